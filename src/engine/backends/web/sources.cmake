# The web backend (Emscripten): the page's canvas with WebGL, browser-drawn sprites and texts, Web
# Audio, local storage, the translations; and the silent sound device. browser/ is its JavaScript
# side: the library files, and packages.js, which runs before the program and mounts the page's data
# packages.
set(LODESTAR_WEB_BACKEND_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WebCanvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebGlRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpriteTextures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextTextures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebAudio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebStorage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebPlatform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebDownloader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebTranslations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../null/SilentAudio.cpp
)
set(LODESTAR_WEB_BROWSER_JS
    ${CMAKE_CURRENT_LIST_DIR}/browser/core.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/art.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/input.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/keys.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/loop.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/audio.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/fetch.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/storage.js
    ${CMAKE_CURRENT_LIST_DIR}/browser/page.js
)
set(LODESTAR_WEB_PRE_JS ${CMAKE_CURRENT_LIST_DIR}/browser/packages.js)
set(LODESTAR_WEB_COMPAT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/compat)
