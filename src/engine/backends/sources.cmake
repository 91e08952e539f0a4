# Platform backends: SDL2 (window, drawing, sound, image decoding), SQLite (settings), curl (web
# downloads), POSIX (URL opener, clock), glibc's gettext (the texts in the player's language) and
# the silent sound device; text with stb_truetype. Needs
# SDL2::SDL2, SDL2_image::SDL2_image, SQLite::SQLite3, CURL::libcurl and the libvorbisfile and
# stb_truetype headers.
set(LODESTAR_BACKEND_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SvgArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SvgRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/ArtLibraries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/DisplayHandoff.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/Gamepads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/PackedPixels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/FrameGatherer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/FrameOps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/SdlRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/software/CopyCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/software/HandPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/software/Painters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/software/PixelRows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/SpriteTextures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/TextTextures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/TrueTypeFont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/SdlWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/SdlAudio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl/DecodeImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curl/CurlDownloader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gettext/GettextTranslations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/null/SilentAudio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite/SettingsFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite/SqliteSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/PosixPlatform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/Clock.cpp
)
