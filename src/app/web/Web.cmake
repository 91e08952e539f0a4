# The web build (Emscripten, Debian's emscripten package): the engine, the game and the web backend
# compiled to WebAssembly, and the site around it in build/web/site/: the page, index.js and
# index.wasm, the data packages (tools/web/make_site.py), the service worker, the web app manifest
# with its icons, and compressed copies of everything that shrinks.
set(LODESTAR_WEB_SITE ${CMAKE_BINARY_DIR}/site)
include(${CMAKE_SOURCE_DIR}/src/engine/backends/web/sources.cmake)

# Optimised for size throughout: every byte is downloaded over a phone's network before the first
# frame, and the game's frames take a small share of a phone's time. Exceptions are WebAssembly's
# own (browsers since 2021-22: Chrome 95, Firefox 100, Safari 15.2), a quarter less code than
# Emscripten's emulation of them.
add_compile_options(-Os -fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-Os -fwasm-exceptions)

# Header-only libraries come from the build machine's Debian packages.
find_path(LODESTAR_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${LODESTAR_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web-include)
add_library(lodestar_web_headers INTERFACE)
target_include_directories(lodestar_web_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/web-include
                           ${LODESTAR_WEB_COMPAT_INCLUDE})

# pugixml is compiled from its Debian source (tools/web-sources.sh fetches it once).
set(LODESTAR_PUGIXML_SOURCE ${CMAKE_SOURCE_DIR}/build/web-sources/pugixml/src CACHE PATH
    "Folder with pugixml.cpp for the web build")
if(NOT EXISTS ${LODESTAR_PUGIXML_SOURCE}/pugixml.cpp)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web-sources.sh RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0 OR NOT EXISTS ${LODESTAR_PUGIXML_SOURCE}/pugixml.cpp)
    message(FATAL_ERROR "no pugixml source in ${LODESTAR_PUGIXML_SOURCE} (tools/web-sources.sh fetches it)")
  endif()
endif()
add_library(pugixml STATIC ${LODESTAR_PUGIXML_SOURCE}/pugixml.cpp)
target_include_directories(pugixml SYSTEM PUBLIC ${LODESTAR_PUGIXML_SOURCE})
add_library(pugixml::pugixml ALIAS pugixml)

add_library(lodestar_engine STATIC ${LODESTAR_ENGINE_SOURCES})
target_include_directories(lodestar_engine PUBLIC src)
target_link_libraries(lodestar_engine PUBLIC lodestar_web_headers)

add_library(lodestar_game OBJECT ${LODESTAR_GAME_SOURCES})
target_link_libraries(lodestar_game PUBLIC lodestar_engine pugixml::pugixml)

add_library(lodestar_backends STATIC ${LODESTAR_WEB_BACKEND_SOURCES})
target_link_libraries(lodestar_backends PUBLIC lodestar_engine)

# The program: index.js and index.wasm. The page (index.html) downloads them and the data itself.
add_executable(lodestar src/app/web/WebMain.cpp src/app/CommandLine.cpp src/app/GameLanguage.cpp)
target_link_libraries(lodestar PRIVATE lodestar_game lodestar_backends)
set_target_properties(lodestar PROPERTIES
  OUTPUT_NAME index SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${LODESTAR_WEB_SITE}
  LINK_DEPENDS "${LODESTAR_WEB_BROWSER_JS};${LODESTAR_WEB_PRE_JS}")
foreach(library IN LISTS LODESTAR_WEB_BROWSER_JS)
  target_link_options(lodestar PRIVATE "SHELL:--js-library ${library}")
endforeach()
target_link_options(lodestar PRIVATE
  "SHELL:--pre-js ${LODESTAR_WEB_PRE_JS}"
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_lodestar_frame,_lodestar_state,_lodestar_cell_point,_lodestar_world_point
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
# Emscripten's JavaScript optimiser needs the node modules of Debian's packages.
set_property(TARGET lodestar PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# The build's tools are Debian's: its Python with fonttools, lame (through make_sounds.sh), brotli
# and gzip.
find_program(LODESTAR_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# The font cut to what the game draws in every language it speaks: every Latin-1 and Latin
# Extended-A letter, the typographic punctuation, the euro and the minus. CataloguesTest reads these
# ranges and holds every translation to them.
set(LODESTAR_WEB_FONT ${CMAKE_BINARY_DIR}/font/game.ttf)
add_custom_command(OUTPUT ${LODESTAR_WEB_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND ${LODESTAR_DEBIAN_PYTHON} -m fontTools.subset ${CMAKE_SOURCE_DIR}/Resources/Fonts/game.ttf
          --unicodes=U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2212
          --layout-features=* --no-hinting --desubroutinize --output-file=${LODESTAR_WEB_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/Resources/Fonts/game.ttf
  COMMENT "Cutting the game's font for the web")

# MP3 copies of the sounds, from the same masters as the Ogg files.
set(LODESTAR_WEB_MP3 ${CMAKE_BINARY_DIR}/sounds-mp3)
file(GLOB LODESTAR_OGG_SOUNDS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/Sounds/*.ogg)
set(LODESTAR_MP3_SOUNDS "")
foreach(ogg IN LISTS LODESTAR_OGG_SOUNDS)
  get_filename_component(clip ${ogg} NAME_WE)
  list(APPEND LODESTAR_MP3_SOUNDS ${LODESTAR_WEB_MP3}/${clip}.mp3)
endforeach()
add_custom_command(OUTPUT ${LODESTAR_MP3_SOUNDS}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/sounds/make_sounds.sh --mp3 ${LODESTAR_WEB_MP3} >/dev/null
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/sounds/make_sounds.sh ${CMAKE_SOURCE_DIR}/tools/sounds/lodestar_sounds.py
  COMMENT "Making the MP3 copies of the sounds")

# The first data package holds what the first frames show: the splash (its art, under a night
# overlay that clears within the first second) and the font; the rest comes after the first frame.
set(LODESTAR_WEB_FIRST Sprites/manifest.json Animations/animations.json
    Sprites/bg_3.svg Sprites/splash_logo.svg Sprites/fade.svg)
file(GLOB_RECURSE LODESTAR_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/*)
set(LODESTAR_WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/src/app/web/index.html ${CMAKE_SOURCE_DIR}/src/app/web/sw.js
    ${CMAKE_SOURCE_DIR}/src/app/web/manifest.webmanifest)
file(GLOB LODESTAR_SCREENSHOTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/screenshots/*.png)
set(LODESTAR_WEB_LICENCES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/LICENSE-assets
    ${CMAKE_SOURCE_DIR}/Resources/Fonts/LICENSE-Comfortaa.txt)
add_custom_command(OUTPUT ${LODESTAR_WEB_SITE}/index.html ${LODESTAR_WEB_SITE}/sw.js ${LODESTAR_WEB_SITE}/index.data
  COMMAND ${LODESTAR_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/make_site.py
          --site ${LODESTAR_WEB_SITE} --resources ${CMAKE_SOURCE_DIR}/Resources --font ${LODESTAR_WEB_FONT}
          --mp3 ${LODESTAR_WEB_MP3} --page ${CMAKE_SOURCE_DIR}/src/app/web/index.html
          --worker ${CMAKE_SOURCE_DIR}/src/app/web/sw.js
          --manifest ${CMAKE_SOURCE_DIR}/src/app/web/manifest.webmanifest
          --first ${LODESTAR_WEB_FIRST} --copy ${LODESTAR_WEB_LICENCES}
          --screenshots ${CMAKE_SOURCE_DIR}/packaging/screenshots --locale ${LODESTAR_LOCALE_DIR}
  DEPENDS lodestar translations ${LODESTAR_CATALOGUES} ${LODESTAR_WEB_FONT} ${LODESTAR_MP3_SOUNDS}
          ${LODESTAR_RESOURCE_FILES} ${LODESTAR_WEB_PAGE_FILES}
          ${LODESTAR_WEB_LICENCES} ${LODESTAR_SCREENSHOTS} ${CMAKE_SOURCE_DIR}/tools/web/make_site.py
  COMMENT "Making the site: data packages, page, service worker, compressed copies")
add_custom_target(lodestar_site ALL DEPENDS ${LODESTAR_WEB_SITE}/index.html)
