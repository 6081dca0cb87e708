# The Debian package: `cpack -G DEB` in the build tree (scripts/package.sh).
# Library dependencies come from the binaries (dpkg-shlibdeps); the Qt platform
# plugins are loaded at run time, so they are named by hand.

set(R52_PACKAGE_CONTACT "R52config developers <r52config@example.org>" CACHE STRING
    "Maintainer of the Debian package")
set(r52_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/r52config)

# Debian's documentation files: the copyright and a compressed changelog.
string(TIMESTAMP R52_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${R52_GZIP} -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
                   VERBATIM)
add_custom_target(r52_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${r52_doc_dir})

set(CPACK_PACKAGE_NAME r52config)
set(CPACK_PACKAGE_VENDOR "R52config developers")
set(CPACK_PACKAGE_CONTACT "${R52_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool of the R52 alarm communicator")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "R52config reads the information and the settings of an R52 alarm-reporting
communicator over its USB serial port, edits and writes the settings, keeps
them in configuration files, edits the Contact-ID-to-UNI code table and
uploads firmware.

The package holds the desktop tool, the command-line tool r52cli and the
device simulator r52sim.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
