# `make install` (or `cmake --install`, with DESTDIR and PREFIX) and the Debian package from the
# same rules. Laid out as a Linux desktop app expects:
#   <prefix>/bin/orvale-play                                    the app
#   <prefix>/share/orvale-play/assets/                          scenes, resources, sprites, sounds
#   <prefix>/share/applications/orvale-play.desktop             the menu entry
#   <prefix>/share/icons/hicolor/scalable/apps/orvale-play.svg  the icon
# The installed app finds its assets relative to its own executable (src/main.cpp).
if(NOT TARGET orvale-play)
  return()
endif()

# The binary holds its modules (src/CMakeLists.txt); only system libraries are loaded beside it.
install(TARGETS orvale-play RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orvale-play/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvale-play.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvale-play.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package: `cpack -G DEB` in a build folder (or `cmake --build <build> --target package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvale-play)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvale")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tangram puzzles, a sound signal to send and a drawing board for children")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvale Play developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The binary's libraries come from dpkg-shlibdeps; the fonts the app draws with are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl and ICU are opened at first use rather than linked, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-core, libcurl4")
pkg_check_modules(ORVALE_PACKAGE_ICU QUIET icu-uc)
if(ORVALE_PACKAGE_ICU_FOUND)
  string(REGEX MATCH "^[0-9]+" orvale_icu_major "${ORVALE_PACKAGE_ICU_VERSION}")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libicu${orvale_icu_major}")
endif()
include(CPack)
