# The Debian package, built by CPack: `cpack --preset package` (tools/package).
# The version is the project's; the dependencies on shared libraries come from
# the binary itself through dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnel developers")
set(CPACK_PACKAGE_CONTACT "Tarnel developers <dev@tarnel.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tarnel.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tarnel外链添加助手 - builds inbound links through SEO query pages")
# Lines of the long description, wrapped for the control file; an empty line
# becomes the control file's " .".
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Public SEO query sites (site rank, page rank, search-engine index counts)"
    "list every site that is queried on them, with a link to it. This desktop"
    "program walks a hidden browser pane through 52 such query pages for your"
    "domain, one every 15 to 30 seconds, and counts them in its window."
    ""
    "It serves the batch-query page itself on 127.0.0.1 and records every run"
    "in a CSV file that a spreadsheet opens.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/TarnelStripPackage.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no linked library brings: the faces the window's text is set in, Qt's
# Chinese translations, Qt SQL's SQLite driver, a plugin that the history
# loads by name, and the Public Suffix List's file, which libpsl5 (through its
# shlibs) only recommends. Qt WebEngine's helper process (libqt6webenginecore6-bin),
# which Qt starts as a program, comes through the shlibs of libqt6webenginecore6.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-arphic-uming, fonts-wqy-microhei, qt6-translations-l10n, libqt6sql6-sqlite, publicsuffix")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
