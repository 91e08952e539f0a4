# Installation and packages: the program, its data, the desktop entry, the icons and the AppStream
# metadata in the usual places, and a .deb made by `cpack` in the build folder.
include(GNUInstallDirs)

set(LODESTAR_APP_ID "org.lodestargame.lodestar" CACHE STRING "Desktop and AppStream id of the game")
set(LODESTAR_RELEASE_DATE "2026-12-24")
set(LODESTAR_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/lodestar")

# The installed program finds its data relative to itself, so the installed tree can be moved.
file(RELATIVE_PATH LODESTAR_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/lodestar")
target_compile_definitions(lodestar_app PRIVATE
  LODESTAR_INSTALLED_RESOURCES="${LODESTAR_DATA_FROM_PROGRAM}"
  LODESTAR_INSTALL_RESOURCES="${CMAKE_INSTALL_FULL_DATADIR}/lodestar")

install(TARGETS lodestar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ DESTINATION ${LODESTAR_DATA_DESTINATION})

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

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lodestar")
set(CPACK_PACKAGE_VENDOR "Lodestar developers")
set(CPACK_PACKAGE_CONTACT "Lodestar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "match-three puzzle game with levels and an endless mode")
set(CPACK_PACKAGE_DESCRIPTION
    "Swap neighbouring jewels on a 7 x 9 board to make runs of three or more. Longer runs and
crossings leave bombs and colour bombs; layered, locked and iced cells stand in the way. In level
mode the star jewel must reach the bottom of the board before the time runs out; classic mode is an
endless game.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "lodestar")
# The package installs where the build was configured to (the `package` preset: /usr), so the
# program's own idea of where its data lives is right even without /proc.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked (pictures while the window opens, sound when it starts, curl
# with the first web download), so the scan above does not see them. Text needs no library (its
# rasteriser is built in).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-image-2.0-0 (>= 2.6), libvorbisfile3 (>= 1.3), libcurl4 (>= 7.85) | libcurl3-gnutls (>= 7.85)")
include(CPack)
