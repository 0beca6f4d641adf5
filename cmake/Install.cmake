# Install rules and the Debian package. The installed tree has the build
# tree's layout, so the programs find their data and libraries from their own
# folder under any prefix:
#   bin/                  Scrivo, ScrivoPlayer, their helpers
#   lib/scrivo/           libFramepress.so, the virtual printer's notifiers
#   lib/cups/backend/     the virtual printer's CUPS backend (root's, mode 0700)
#   share/scrivo/         pictures, language files, profiles, templates, html5 assets
#   share/applications/, share/mime/packages/, share/icons/hicolor/
# Nothing is written outside the prefix.

set(_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS Scrivo ScrivoPlayer scrivo-deskguard RUNTIME DESTINATION bin)
if(TARGET Drevane)
  install(TARGETS Drevane RUNTIME DESTINATION bin)
endif()
install(TARGETS Framepress LIBRARY DESTINATION lib/scrivo)
install(TARGETS Vantlo Quorrel RUNTIME DESTINATION lib/scrivo)
# The scheduler runs a backend of mode 0700 as root; the backend then becomes
# the job's owner. CUPS's own folder is lib/cups/backend under /usr.
install(TARGETS scrivo-vprinter RUNTIME DESTINATION lib/cups/backend
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The build tree's data folder, filled by resources/ (scrivo_share_data).
install(DIRECTORY ${SCRIVO_SHARE_DIR}/ DESTINATION share/scrivo)

install(FILES ${_desktop}/Scrivo.desktop ${_desktop}/ScrivoPlayer.desktop DESTINATION share/applications)
install(FILES ${_desktop}/scrivo.xml DESTINATION share/mime/packages)
install(FILES ${_desktop}/icons/scrivo.svg ${_desktop}/icons/scrivo-player.svg
  DESTINATION share/icons/hicolor/scalable/apps)
install(FILES
  ${_desktop}/icons/application-x-scrivo-project.svg
  ${_desktop}/icons/application-x-scrivo-contents.svg
  ${_desktop}/icons/application-x-scrivo-ticket.svg
  DESTINATION share/icons/hicolor/scalable/mimetypes)

# The Debian package: cpack -G DEB in the build folder. Its dependencies are
# the runtime packages scripts/install-deps also installs.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/runtime-packages)
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/runtime-packages _lines)
set(_depends)
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line)
    list(APPEND _depends ${_line})
  endif()
endforeach()
list(JOIN _depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Scrivo developers <scrivo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classroom whiteboard that records lectures, and their player")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_STRIP_FILES ON)
# The backend finds the notifiers at a path compiled into it.
if(NOT SCRIVO_VPRINTER_TOOLS_DIR STREQUAL "${CPACK_PACKAGING_INSTALL_PREFIX}/lib/scrivo")
  message(STATUS "Debian package: its printer backend looks for the notifiers in ${SCRIVO_VPRINTER_TOOLS_DIR}; "
    "configure with -DCMAKE_INSTALL_PREFIX=/usr for a package whose printer works")
endif()
include(CPack)
