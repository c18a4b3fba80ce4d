# `cpack` builds a Debian package of the install tree; its dependencies come from the
# libraries the programs are linked with, as dpkg-shlibdeps finds them.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvex)
set(CPACK_PACKAGE_VENDOR "Morrowfen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut a large file into smaller slices")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.morrowfen.example/parvex")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morrowfen <parvex@morrowfen.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The summary above is the first line of the package's description; this is its body.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Parvex cuts one large file into smaller slice files, so that they can be\n\
carried elsewhere, and writes a script that joins them back into a\n\
byte-identical copy. The window offers slices of a maximum size, a given\n\
number of slices, or one slice cut from a byte range; parvex-slice does the\n\
same from a terminal. Beside the slices it can write a SHA-256 checksum file\n\
and a POSIX shell script that joins them on Linux and macOS. Its join window\n\
and parvex-join join a slice set back into one file, checking every slice\n\
against the checksum file, or verify a set without writing anything.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The About box opens the maker's web address through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
