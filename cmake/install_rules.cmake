# What `make install` and `make deb` put on a machine: the two programs, the
# diagnostic tool termprobe where the build has it, and their manual pages,
# compressed as Debian keeps them. Included at the end of the top
# CMakeLists.txt, once every target is known.
include(GNUInstallDirs)
# The programs, their pages and the package's documentation; FPUPACK for
# other programs is the component "dev" (below).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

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

# FPUPACK for other programs, the component "dev": the header as
# <fpupack/fpupack.h>, the archive of the unit with the services it calls,
# the CMake package (find_package(fpupack) gives fpupack::fpupack; its
# version file takes the project's version, any 1.x answering a request for
# 1.0), fpupack.pc for pkg-config, and the manual page fpupack(3). The CMake
# package and the .pc file find the rest relative to where they are, so the
# install works under any prefix and DESTDIR.
# The library folder is the multiarch one where the compiler has it
# (lib/x86_64-linux-gnu on Debian and Ubuntu: where pkg-config, also a
# cross-compiling one, and CMake look for this architecture), under any
# prefix.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(fpupack_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(fpupack_libdir ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS fpupack_installed EXPORT fpupack_targets
        ARCHIVE DESTINATION ${fpupack_libdir} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/fpupack/fpupack.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fpupack COMPONENT dev)
set(fpupack_cmake_dir ${fpupack_libdir}/cmake/fpupack)
install(EXPORT fpupack_targets NAMESPACE fpupack:: FILE fpupack-targets.cmake
        DESTINATION ${fpupack_cmake_dir} COMPONENT dev)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fpupack/fpupack-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/fpupack/fpupack-config.cmake
              ${PROJECT_BINARY_DIR}/fpupack/fpupack-config-version.cmake
        DESTINATION ${fpupack_cmake_dir} COMPONENT dev)
file(RELATIVE_PATH fpupack_pc_to_prefix /prefix/${fpupack_libdir}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" fpupack_pc_to_prefix ${fpupack_pc_to_prefix})
configure_file(${PROJECT_SOURCE_DIR}/cmake/fpupack/fpupack.pc.in
               ${PROJECT_BINARY_DIR}/fpupack/fpupack.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/fpupack/fpupack.pc
        DESTINATION ${fpupack_libdir}/pkgconfig COMPONENT dev)
set(fpupack_page ${PROJECT_BINARY_DIR}/man/fpupack.3.gz)
add_custom_command(
  OUTPUT ${fpupack_page}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/docs/man/fpupack.3 -DOUT=${fpupack_page}
          -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/fpupack.3 ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
  COMMENT "Compressing the manual page fpupack(3)"
  VERBATIM)
add_custom_target(fpupack_man_page ALL DEPENDS ${fpupack_page})
install(FILES ${fpupack_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)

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
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS tmux)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# The copyright file, the changelog and the stripping of unneeded sections
# (cmake/debian/stage.cmake), which lintian asks of a Debian package.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/stage.cmake)
set(CPACK_FPUPACK_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/cmake/debian)
set(CPACK_FPUPACK_STRIP ${CMAKE_STRIP})
# Two packages: the programs, and libfpupack-dev with FPUPACK for other
# programs (no program needs it).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
# Each package's description is its own, summary line first: the common
# summary would otherwise head both, so it goes (CPack's default summary is
# never prepended).
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n" "${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libfpupack-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
    "x87 co-processor maths unit FPUPACK (static library)\n"
    "FPUPACK refuses a machine without a 387-class co-processor, computes\n"
    "Euler's number with x87 instructions and offers sines that are the x87\n"
    "FSIN instruction alone. The header <fpupack/fpupack.h>, a static\n"
    "archive, a CMake package (fpupack::fpupack), fpupack.pc for pkg-config\n"
    "and the manual page fpupack(3).")
include(CPack)
