# The web build (Emscripten, Debian's emscripten package): the engine, the game and the web backend
# compiled to WebAssembly, with the data in one package the page downloads. Output: build/web/site/
# (index.html, index.js, index.wasm, index.data and the page's icons).
set(LODESTAR_WEB_SITE ${CMAKE_BINARY_DIR}/site)
include(${CMAKE_SOURCE_DIR}/src/engine/backends/web/sources.cmake)

add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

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

add_executable(lodestar src/app/web/WebMain.cpp src/app/CommandLine.cpp)
target_link_libraries(lodestar PRIVATE lodestar_game lodestar_backends)
file(GLOB_RECURSE LODESTAR_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/*)
set(LODESTAR_WEB_SHELL ${CMAKE_SOURCE_DIR}/src/app/web/shell.html)
set_target_properties(lodestar PROPERTIES
  OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${LODESTAR_WEB_SITE}
  LINK_DEPENDS "${LODESTAR_WEB_BROWSER_JS};${LODESTAR_WEB_SHELL};${LODESTAR_RESOURCE_FILES}")
target_link_options(lodestar PRIVATE
  "SHELL:--js-library ${LODESTAR_WEB_BROWSER_JS}"
  "SHELL:--shell-file ${LODESTAR_WEB_SHELL}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/Resources@/Resources"
  "SHELL:--exclude-file *Icons*"
  # The desktop game's copy of the music: the browser decodes the Ogg itself.
  "SHELL:--exclude-file *music.wav"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_lodestar_state,_lodestar_cell_point,_lodestar_world_point
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  -sMINIFY_HTML=0)
# Emscripten's JavaScript optimiser needs the node modules of Debian's packages.
set_property(TARGET lodestar PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
foreach(size 32 256)
  configure_file(${CMAKE_SOURCE_DIR}/Resources/Icons/lodestar-${size}.png ${LODESTAR_WEB_SITE}/lodestar-${size}.png COPYONLY)
endforeach()
