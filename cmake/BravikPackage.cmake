# BravikPackage.cmake - the Debian package, made by "cpack -G DEB" in a build configured with the
# prefix /usr (scripts/package.sh does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bravik)
set(CPACK_PACKAGE_VENDOR Lumgate)
set(CPACK_PACKAGE_CONTACT "Bravik developers <bravik@lumgate.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "task scheduler and alarm clock")
set(CPACK_PACKAGE_DESCRIPTION
    "Bravik starts programs at the times of their schedules and rings alarms, waking the \
machine from suspend where it may. A console lists and edits the tasks and alarms, and \
bravikctl makes and inspects them from the terminal and imports crontabs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed as DESTDIR and the prefix /usr, so that what is made at install time (the links, the
# user unit) names the paths of the installed system.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumgate.invalid/bravik")
# The libraries the programs link come from dpkg-shlibdeps; these are what they use at run time
# without linking it: the GStreamer plugins that play the alarm sound, the clock sound of the
# freedesktop theme, and xdg-open for a task whose program is a document.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, sound-theme-freedesktop, xdg-utils")
set(CPACK_STRIP_FILES ON)
# The autostart entry is the package's one file in /etc: a conffile, so that an administrator's
# change to it survives upgrades.
set(_bravik_conffiles "${CMAKE_BINARY_DIR}/package/conffiles")
file(WRITE "${_bravik_conffiles}" "/etc/xdg/autostart/bravik-notifyd.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_bravik_conffiles}")
include(CPack)
