# The terminfo library that services/terminfo_lookup.cpp reads the
# terminal's capabilities with, and the folder of its <term.h>: as
# pkg-config gives them (tinfo, or ncurses where tinfo is a part of it),
# else looked for by name in the usual places (a system whose term.h is
# only in ncursesw/ or ncurses/ last). Sets TINFO_LIBRARY (the library's
# path) and TINFO_INCLUDE_DIR (the folder of <term.h>).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_search_module(TINFO_PC QUIET tinfo ncursesw ncurses)
endif()
if(TINFO_PC_FOUND)
  set(TINFO_LIBRARY ${TINFO_PC_LINK_LIBRARIES})
  # pkg-config leaves the compiler's own folders out of its flags: its
  # includedir says where they are.
  pkg_get_variable(TINFO_PC_INCLUDEDIR ${TINFO_PC_MODULE_NAME} includedir)
  find_path(TINFO_INCLUDE_DIR term.h HINTS ${TINFO_PC_INCLUDE_DIRS} ${TINFO_PC_INCLUDEDIR}
            NO_DEFAULT_PATH)
else()
  find_library(TINFO_LIBRARY NAMES tinfo ncursesw ncurses REQUIRED)
endif()
find_path(TINFO_INCLUDE_DIR term.h)
find_path(TINFO_INCLUDE_DIR term.h PATH_SUFFIXES ncursesw ncurses REQUIRED)
if(TINFO_PC_FOUND)
  message(STATUS "terminfo: ${TINFO_LIBRARY}, <term.h> in ${TINFO_INCLUDE_DIR} (pkg-config ${TINFO_PC_MODULE_NAME})")
else()
  message(STATUS "terminfo: ${TINFO_LIBRARY}, <term.h> in ${TINFO_INCLUDE_DIR}")
endif()
