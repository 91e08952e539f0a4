# Installs the build into a fresh prefix, checks that the desktop files and the translations are where
# desktops and gettext look for them, and runs the installed program from a folder that holds no game
# data, in English and in German.
# cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(expected
  bin/lodestar
  share/lodestar/Sprites/manifest.json
  share/lodestar/Fonts/game.ttf
  share/lodestar/Sounds/music.ogg
  share/lodestar/Maps/classic
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/man/man6/lodestar.6.gz
  share/doc/lodestar/copyright
  share/doc/lodestar/changelog.gz)
foreach(language de es fr it pt_BR)
  list(APPEND expected share/locale/${language}/LC_MESSAGES/lodestar.mo)
endforeach()
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${PREFIX}/empty")
execute_process(COMMAND "${PREFIX}/bin/lodestar" --headless --frames 60 --data-dir "${PREFIX}/saves"
                        --screenshot "${PREFIX}/shot.png"
                WORKING_DIRECTORY "${PREFIX}/empty"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err MATCHES "\\[error\\]" OR NOT EXISTS "${PREFIX}/shot.png")
  message(FATAL_ERROR "the installed program did not run cleanly (status ${rc}):\n${out}${err}")
endif()
execute_process(COMMAND "${PREFIX}/bin/lodestar" --headless --frames 10 --level 1 --lang de --data-dir "${PREFIX}/saves"
                        --dump-state "${PREFIX}/de.json"
                WORKING_DIRECTORY "${PREFIX}/empty" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ "${PREFIX}/de.json" dump)
if(NOT rc EQUAL 0 OR NOT dump MATCHES "\"Punkte\"")
  message(FATAL_ERROR "the installed program does not speak German with --lang de (status ${rc}):\n${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
