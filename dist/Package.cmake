# The Debian package, made by CPack's DEB generator from the install rules of a THISTLEDOWN_DEB
# build (scripts/package.sh): thistledown_VERSION_ARCH.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME thistledown)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Thistledown developers")
set(CPACK_PACKAGE_CONTACT "${THISTLEDOWN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling platform game against the clock")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Run, jump and double-jump through meadow, forest and dusk levels, stomp or
shoot enemies, collect coins and the three keys, ride platforms, break crates,
beat the boss and reach the exit before the countdown ends.
.
Progress, stars and unlocked levels are kept in a save file that is always
written safely. Play with the keyboard or a game controller.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${THISTLEDOWN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/thistledown/thistledown)
# The libraries come from the program itself (dpkg-shlibdeps); the fonts are read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
