# "cpack -G DEB" in the build folder: a package that installs with apt on Debian 12.
# The triggers of the desktop database, the MIME database and the icon cache
# pick up the installed files, so the package needs no scripts of its own.
set(TALLOWBY_PACKAGE_MAINTAINER "Tallowby developers <${TALLOWBY_SUPPORT_EMAIL}>" CACHE STRING "Maintainer field of the .deb")
set(CPACK_PACKAGE_NAME tallowby)
set(CPACK_PACKAGE_VENDOR Tallowby)
# All four parts: CPack would drop the fourth.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Household ledger with recurring transactions and bank statement import")
# Debian shows the description as it stands: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Records dated expenses, incomes and refunds with categories and notes,
enters recurring transactions when due, shows totals per day, month, year
and category as grids, charts and printed reports, and imports bank
statements (OFX, QFX, QBO, OFC, QIF, CSV).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLOWBY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TALLOWBY_SITE_URL}")
# The libraries come from dpkg-shlibdeps; Qt's window-system plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own dialogs in the program's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
