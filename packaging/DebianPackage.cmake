# The Debian package of the installation: cpack -G DEB in the build folder makes
# kristall_VERSION-1_ARCH.deb with everything cmake --install puts under /usr, the programs and
# the Python module stripped, its library dependencies found by dpkg-shlibdeps from the binaries.

set(KRISTALL_PACKAGE_MAINTAINER "The Kristall developers <kristall@example.org>" CACHE STRING
    "The Debian package's maintainer, as Name <address>")

set(CPACK_PACKAGE_NAME kristall)
set(CPACK_PACKAGE_VENDOR "The Kristall developers")
set(CPACK_PACKAGE_CONTACT "${KRISTALL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "crystal growth simulation with window, tools and Python module")
set(CPACK_PACKAGE_DESCRIPTION "Kristall grows crystals from random seeds on a field of cells.
The window kristall shows the growth as a grey picture; kristall-run plays
sweeps of settings and seeds and writes their tables, pictures and movies;
kristall-report summarises the tables and kristall-plot draws their figure.
The Python module kristall plays fields and sweeps for notebooks, with NumPy
arrays and pandas tables.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME kristall)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KRISTALL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the interpreter and the packages the module and kristall-plot
# import.
if(KRISTALL_BUILD_PYTHON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-numpy, python3-pandas, python3-matplotlib")
endif()

# Debian's own files, added to the staged tree before it is packed
# (debian_package_files.cmake): the copyright file in Debian's format, the changelog, and
# compressed manual pages.
set(KRISTALL_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
string(TIMESTAMP KRISTALL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_KRISTALL_DEBIAN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
configure_file(debian/changelog.in ${CPACK_KRISTALL_DEBIAN_CHANGELOG} @ONLY)
set(CPACK_KRISTALL_DEBIAN_COPYRIGHT ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright)
set(CPACK_KRISTALL_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_KRISTALL_MAN_DIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian_package_files.cmake)

include(CPack)
