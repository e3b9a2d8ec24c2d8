# The Debian package: cpack -G DEB in the build folder (scripts/package does
# it) makes vantrel_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane2D developers")
set(CPACK_PACKAGE_CONTACT "${M2D_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "speed puzzle: click the numbered tiles in order")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Twenty-five numbered tiles, coloured in three bands by number, lie in\n"
    "random cells of a five by five board. Click them in increasing order as\n"
    "fast as you can: the time it takes to clear the board is your score, and\n"
    "the best time is kept with the name you type for it.\n"
    "\n"
    "The package also holds the tools of the Morvane2D engine the game runs\n"
    "on: m2dcheck checks a game's data folder and mkpak packs one.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${M2D_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_prebuild.cmake)
include(CPack)
