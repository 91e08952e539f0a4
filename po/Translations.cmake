# The game's translations: po/<code>.po for each language of po/LINGUAS, compiled by msgfmt into
# <build>/locale/<code>/LC_MESSAGES/lodestar.mo (where the program finds them when run from the
# build folder) and installed into the system's locale folder. `cmake --build ... --target pot`
# makes po/lodestar.pot from the sources (tools/i18n/update-pot.sh).
find_program(LODESTAR_MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS LODESTAR_LANGUAGES REGEX "^[a-z]")
set(LODESTAR_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(LODESTAR_CATALOGUES "")
foreach(language IN LISTS LODESTAR_LANGUAGES)
  set(mo ${LODESTAR_LOCALE_DIR}/${language}/LC_MESSAGES/lodestar.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LODESTAR_LOCALE_DIR}/${language}/LC_MESSAGES
    COMMAND ${LODESTAR_MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/${language}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} catalogue")
  list(APPEND LODESTAR_CATALOGUES ${mo})
endforeach()
add_custom_target(translations ALL DEPENDS ${LODESTAR_CATALOGUES})
add_custom_target(pot COMMAND ${CMAKE_SOURCE_DIR}/tools/i18n/update-pot.sh
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} USES_TERMINAL)
