# install_service_files.cmake - run by "cmake --install": writes the notification service's user
# unit, enabled for the user's service manager unless BRAVIK_ENABLE_USER_UNIT is off, and its
# autostart entry, each naming the service by its path under the prefix being installed into.
# Set before: BRAVIK_PROGRAM_DIR and BRAVIK_SYSCONFDIR (absolute, or relative to the prefix),
# BRAVIK_DATA_SOURCE (the .in files), BRAVIK_ENABLE_USER_UNIT.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(program_dir "${BRAVIK_PROGRAM_DIR}")
if(NOT IS_ABSOLUTE "${program_dir}")
    set(program_dir "${prefix}/${program_dir}")
endif()
set(BRAVIK_NOTIFYD_INSTALLED "${program_dir}/bravik-notifyd")
# As GNUInstallDirs has it: the prefix /usr keeps its configuration in /etc.
if(IS_ABSOLUTE "${BRAVIK_SYSCONFDIR}")
    set(sysconf "${BRAVIK_SYSCONFDIR}")
elseif(prefix STREQUAL "/usr" AND BRAVIK_SYSCONFDIR STREQUAL "etc")
    set(sysconf /etc)
else()
    set(sysconf "${prefix}/${BRAVIK_SYSCONFDIR}")
endif()

function(_bravik_install_configured source destination)
    message(STATUS "Installing: $ENV{DESTDIR}${destination}")
    configure_file("${BRAVIK_DATA_SOURCE}/${source}" "$ENV{DESTDIR}${destination}" @ONLY)
endfunction()

# systemd looks for user units in lib/systemd/user of the prefix, whatever the library folder.
set(units "${prefix}/lib/systemd/user")
_bravik_install_configured(bravik-notifyd.service.in "${units}/bravik-notifyd.service")
# Enabled for every user, as "systemctl --global enable" would, but without a running systemd: a
# link in the wants folder of the target that the unit names. A package enables it from its
# maintainer scripts instead.
if(BRAVIK_ENABLE_USER_UNIT)
    set(wants "$ENV{DESTDIR}${units}/default.target.wants")
    message(STATUS "Installing: ${wants}/bravik-notifyd.service")
    file(MAKE_DIRECTORY "${wants}")
    file(CREATE_LINK ../bravik-notifyd.service "${wants}/bravik-notifyd.service" SYMBOLIC)
endif()
_bravik_install_configured(bravik-notifyd.desktop.in "${sysconf}/xdg/autostart/bravik-notifyd.desktop")
