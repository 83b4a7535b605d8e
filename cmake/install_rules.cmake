# What `make install` and `make deb` put on a machine: the two programs, the
# diagnostic tool termprobe where the build has it, and their manual pages,
# compressed as Debian keeps them. Included at the end of the top
# CMakeLists.txt, once every target is known.
include(GNUInstallDirs)

set(installed_programs oddsum sinbench)
if(TARGET termprobe)
  list(APPEND installed_programs termprobe)
endif()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(man_pages)
foreach(program IN LISTS installed_programs)
  set(page ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
  if(EXISTS ${page})
    set(packed ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    # The page's title line names the project's version.
    add_custom_command(
      OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DOUT=${packed} -DVERSION=${PROJECT_VERSION} -P
              ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
      DEPENDS ${page} ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
      COMMENT "Compressing the manual page ${program}(1)"
      VERBATIM)
    list(APPEND man_pages ${packed})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: `make deb`, from a Release build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fpupack-demos)
set(CPACK_PACKAGE_VENDOR "The FPUPACK developers")
set(CPACK_PACKAGE_CONTACT
    "The FPUPACK developers <fpupack-developers@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "x87 sine demonstrations: ODDSUM and SINBENCH")
# Lines of at most 72 characters: the package's description as dpkg and apt
# show it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ODDSUM plots a square wave as a sum of odd harmonics, once with the C\n"
    "library's sine and once with the x87 FSIN instruction, and times both.\n"
    "SINBENCH computes a sine three hundred thousand times each way. Both\n"
    "run in a terminal; ODDSUM draws with kitty graphics, sixel, braille or\n"
    "plain characters, whichever the terminal has.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ODDSUM's pictures work inside tmux too; termprobe reports on the pane.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS tmux)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# The copyright file, the changelog and the stripping of unneeded sections
# (cmake/debian/stage.cmake), which lintian asks of a Debian package.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/stage.cmake)
set(CPACK_FPUPACK_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/cmake/debian)
set(CPACK_FPUPACK_STRIP ${CMAKE_STRIP})
include(CPack)
