# What an install holds besides the programs and the manual pages (those
# install themselves: crv_program() and man/), and the Debian package that
# CPack makes of the same install rules.

set(CRV_MAINTAINER "Corvelle maintainers <maintainers@corvelle.example>"
    CACHE STRING "The package's maintainer, as Debian's control file writes it")

set(CRV_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvelle)
# The copyright file stays as it is, wherever it is read from.
install(FILES ${CMAKE_SOURCE_DIR}/package/copyright DESTINATION ${CRV_DOCDIR})

# The README for users: the repository's without its part for those who
# build from the source (between <!-- source --> and <!-- /source -->).
# Like every doc over 4 KB it is installed compressed, as Debian installs
# docs, without a name or time in the gzip header.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
file(READ ${CMAKE_SOURCE_DIR}/README.md crv_readme)
string(REGEX REPLACE "<!-- source -->.*<!-- /source -->\n\n?" "" crv_readme "${crv_readme}")
file(WRITE ${CMAKE_BINARY_DIR}/package/README.md.new "${crv_readme}")
configure_file(${CMAKE_BINARY_DIR}/package/README.md.new ${CMAKE_BINARY_DIR}/package/README.md
               COPYONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(crv_docs)
foreach(doc ${CMAKE_BINARY_DIR}/package/README.md)
  file(SIZE ${doc} size)
  if(size GREATER 4096)
    add_custom_command(
      OUTPUT ${doc}.gz
      COMMAND ${GZIP_EXECUTABLE} -9nf -k ${doc}
      DEPENDS ${doc})
    list(APPEND crv_docs ${doc}.gz)
    install(FILES ${doc}.gz DESTINATION ${CRV_DOCDIR})
  else()
    install(FILES ${doc} DESTINATION ${CRV_DOCDIR})
  endif()
endforeach()
add_custom_target(docs ALL DEPENDS ${crv_docs})

# The launcher of desktop environments: the shell in a window of its own.
# It stays with its command, crv10, in the core; the window it opens comes
# with corvelle-window.
install(FILES ${CMAKE_SOURCE_DIR}/package/corvelle.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/package/corvelle.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# A Debian changelog of one entry, compressed as Debian installs it, for the
# build being packaged.
# Dated with the build's date rather than today's, so that the same source
# makes the same changelog.
execute_process(
  COMMAND date -u -d ${CRV_BUILD_DATE} "+%a, %d %b %Y 00:00:00 +0000"
  OUTPUT_VARIABLE CRV_BUILD_RFC2822
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/package/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nf -k ${CMAKE_BINARY_DIR}/package/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${CRV_DOCDIR})

# The packages, one per install component: the desktop in the terminal
# (core), and apart from it what would load large libraries into it: the
# window module (SDL2 with X11, Wayland and sound), SCAN (the virus engine,
# with curl, XML and more behind it) and the Printers companion (the print
# spooler's client). Each of these depends on the core of the same build and
# holds its own copyright and changelog, as every Debian package does.
set(CRV_EXTRA_PACKAGES window scan print)
foreach(component ${CRV_EXTRA_PACKAGES})
  install(FILES ${CMAKE_SOURCE_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvelle-${component} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvelle)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL core ${CRV_EXTRA_PACKAGES})
set(CPACK_DEBIAN_CORE_PACKAGE_NAME corvelle)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME corvelle-window)
set(CPACK_DEBIAN_SCAN_PACKAGE_NAME corvelle-scan)
set(CPACK_DEBIAN_PRINT_PACKAGE_NAME corvelle-print)
foreach(component WINDOW SCAN PRINT)
  set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "corvelle (= ${CRV_BUILD_VERSION})")
endforeach()
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "PC text screen of Corvelle in a window of its own
Corvelle's programs show the PC text screen in the terminal they are run
in. With this package they can show it in a window of its own, drawn as the
VGA draws text mode (crv10 --window, or the display setting), with the PC's
own keyboard, mouse and speaker. The window draws with the Linux console's
VGA font (console-data).")
set(CPACK_COMPONENT_SCAN_DESCRIPTION
    "virus scan of Corvelle's DOS drives
SCAN, the virus scan of Corvelle's DOS, checks the DOS drives with the
ClamAV engine and its signatures (which it reads and never fetches; the
signature updater of ClamAV fetches them).")
set(CPACK_COMPONENT_PRINT_DESCRIPTION
    "printers and print queues in Corvelle's shell
The Printers program of Corvelle's shell shows the print spooler's printers
and the chosen one's queue, prints DOS files to them and cancels jobs.")
set(CPACK_PACKAGE_VERSION ${CRV_BUILD_VERSION})
set(CPACK_PACKAGE_CONTACT ${CRV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CRV_MAINTAINER})
# Each package's description: its summary line, then the long description,
# wrapped for the control file (CPack puts the blank before each line). No
# CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put that one summary before
# every package's own.
set(CPACK_COMPONENT_CORE_DESCRIPTION
    "menu-driven desktop for the PC text screen in a terminal
Corvelle is a menu-driven desktop of the DOS era rebuilt for Linux terminals:
the shell crv10, with a menu bar, pull-down menus and the file, directory and
disk dialogues, the scheduler crvap, one day's appointments in twelve hourly
slots, and the month calendar crvai. Each DOS drive letter is a host
directory, so the desktop works on the user's own files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the shared libraries the programs link, as
# dpkg-shlibdeps finds them, never from a list kept by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The internal libraries a package's programs load from the core: found
# there for dpkg-shlibdeps, which then adds nothing for them (the packages
# depend on the core of their build instead).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# The window draws with the Linux console fonts, data files that no library
# dependency brings. Only console-data's default8x16 has every character of
# code page 437 (console-setup's fonts lack the smileys, the half blocks and
# more), but console-data and console-setup-linux bring in the console's
# keyboard set-up, which asks its questions during the install: so they are
# suggested, and a window without its font says which package to install.
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "console-data, console-setup-linux")
# DOSBox runs DOS programs (.COM, .EXE) for the command interpreter; without
# it they are refused with a line that names the package. It needs a
# graphical session as the window does, so the window's package recommends
# it; the terminal core only suggests it (a recommendation apt installs by
# default, and DOSBox brings its own graphics and sound stack).
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "dosbox")
# SCAN reads virus signatures and never fetches them; Debian's updater does.
set(CPACK_DEBIAN_SCAN_PACKAGE_SUGGESTS "clamav-freshclam")
# The window, SCAN and Printers are packages of their own.
set(CPACK_DEBIAN_CORE_PACKAGE_SUGGESTS "corvelle-window, corvelle-scan, corvelle-print, dosbox")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
