# The Debian package quillon_<version>_amd64.deb, made by `cpack -G DEB` in
# the build tree (./build.sh package). It holds everything `cmake --install`
# installs, under /usr: the programs, libLexavar.so (private, in
# /usr/lib/quillon), the dictionary and the help, the menu entry, the icon
# and the manual pages. Dependencies on shared libraries are computed by
# dpkg-shlibdeps; the Qt translations and the Qt database drivers, which are
# loaded at run time and so invisible to it, are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "Quillon developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillon developers <maintainers@quillon.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "statistical and structural analysis of Russian texts")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillon counts the letters of a Russian text, builds its vocabulary of
normal forms with frequencies and parts of speech, its list of sentences,
the pairs of words that stand in one sentence with a weighted word network,
and the distribution of word frequencies. Results are kept in a database
(SQLite or PostgreSQL), filed by category, exported and printed.
.
The package holds the program with its Russian interface and help, the
batch tool quillon-batch, the account tool quillon-users, the morphology
library Lexavar and its Russian dictionary.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quillon_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
