# Installation and packages: the program, its data, the desktop entry, the icons, the AppStream
# metadata, the manual page and the licences in the usual places, and a .deb made by `cpack` in the
# build folder. A package build (LODESTAR_PACKAGED, the `package` preset) lays the files out as
# Debian lays out a game and keeps no path of the build in the program.
include(GNUInstallDirs)

set(LODESTAR_APP_ID "org.lodestargame.lodestar" CACHE STRING "Desktop and AppStream id of the game")
set(LODESTAR_RELEASE_DATE "2026-12-24")
set(LODESTAR_CONTACT "Lodestar Games <lodestar@lodestargame.org>")
set(LODESTAR_HOMEPAGE "https://lodestargame.org/")
if(LODESTAR_PACKAGED)
  set(LODESTAR_BIN_DESTINATION games)
  set(LODESTAR_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/games/lodestar)
else()
  set(LODESTAR_BIN_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(LODESTAR_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/lodestar)
  # A build run from its tree uses the tree's data (see DataLocation.h).
  target_compile_definitions(lodestar_app PRIVATE LODESTAR_BUILD_TREE="${CMAKE_BINARY_DIR}"
                             LODESTAR_SOURCE_RESOURCES="${CMAKE_SOURCE_DIR}/Resources"
                             LODESTAR_BUILD_LOCALE="${LODESTAR_LOCALE_DIR}")
endif()
set(LODESTAR_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lodestar)

# The installed program finds its data relative to itself, so the installed tree can be moved.
file(RELATIVE_PATH LODESTAR_DATA_FROM_PROGRAM "${CMAKE_INSTALL_PREFIX}/${LODESTAR_BIN_DESTINATION}"
     "${CMAKE_INSTALL_PREFIX}/${LODESTAR_DATA_DESTINATION}")
file(RELATIVE_PATH LODESTAR_LOCALE_FROM_PROGRAM "${CMAKE_INSTALL_PREFIX}/${LODESTAR_BIN_DESTINATION}"
     "${CMAKE_INSTALL_FULL_LOCALEDIR}")
target_compile_definitions(lodestar_app PRIVATE
  LODESTAR_INSTALLED_RESOURCES="${LODESTAR_DATA_FROM_PROGRAM}"
  LODESTAR_INSTALL_RESOURCES="${CMAKE_INSTALL_PREFIX}/${LODESTAR_DATA_DESTINATION}"
  LODESTAR_INSTALLED_LOCALE="${LODESTAR_LOCALE_FROM_PROGRAM}"
  LODESTAR_INSTALL_LOCALE="${CMAKE_INSTALL_FULL_LOCALEDIR}")

install(TARGETS lodestar RUNTIME DESTINATION ${LODESTAR_BIN_DESTINATION})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ DESTINATION ${LODESTAR_DATA_DESTINATION}
        PATTERN "LICENSE-*" EXCLUDE)  # the licences are in the copyright file
# The translations, in the system's locale folder (po/Translations.cmake compiles them).
foreach(language IN LISTS LODESTAR_LANGUAGES)
  install(FILES ${LODESTAR_LOCALE_DIR}/${language}/LC_MESSAGES/lodestar.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()

set(LODESTAR_EXEC lodestar)
if(LODESTAR_PACKAGED)
  set(LODESTAR_EXEC "${CMAKE_INSTALL_PREFIX}/${LODESTAR_BIN_DESTINATION}/lodestar")  # /usr/games is not on every PATH
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/lodestar.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${LODESTAR_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lodestar.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${LODESTAR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${LODESTAR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${LODESTAR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/Resources/Icons/lodestar-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LODESTAR_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/Resources/Sprites/app_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LODESTAR_APP_ID}.svg)

# The manual page and the changelog, compressed as Debian keeps them; the copyright file says every
# licence in full (LICENSE and LICENSE-assets in the source tree).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog LODESTAR_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT LODESTAR_CHANGELOG_TOP MATCHES "^lodestar \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${LODESTAR_CHANGELOG_TOP}\", not an entry for ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/lodestar.6.in ${CMAKE_BINARY_DIR}/packaging/lodestar.6 @ONLY)
set(LODESTAR_GZIPPED ${CMAKE_BINARY_DIR}/packaging/lodestar.6.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${LODESTAR_GZIPPED}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/packaging/lodestar.6 > ${CMAKE_BINARY_DIR}/packaging/lodestar.6.gz
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/lodestar.6 ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(lodestar_docs ALL DEPENDS ${LODESTAR_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/lodestar.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${LODESTAR_DOC_DESTINATION})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lodestar")
set(CPACK_PACKAGE_VENDOR "Lodestar Games")
set(CPACK_PACKAGE_CONTACT "${LODESTAR_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LODESTAR_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LODESTAR_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "match-three puzzle game with levels and an endless mode")
# Lines of the long description stay under 80 columns in the package's control file.
set(CPACK_PACKAGE_DESCRIPTION "Swap neighbouring jewels on a 7 x 9 board to make runs of three or more.
Longer runs and crossings leave bombs and colour bombs; layered, locked and
iced cells stand in the way. In level mode the star jewel must reach the
bottom of the board before the time runs out; classic mode is an endless game.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "lodestar")
# The package installs where the build was configured to (the `package` preset: /usr), so the
# program's own idea of where its data lives is right even without /proc.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # what the program links (SDL2, pugixml, liblz4, ...)
# Loaded at run time rather than linked (pictures while the window opens, sound when it starts, curl
# with the first web download), so the scan above does not see them. Text needs no library (its
# rasteriser is built in).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-image-2.0-0 (>= 2.6), libvorbisfile3 (>= 1.3), libcurl4 (>= 7.85) | libcurl3-gnutls (>= 7.85)")
include(CPack)
