# Run by CPack on the staged files, before it makes the Debian packages.
# The changelog's latest entry must be of the version being packaged (the
# project's): a release is not packaged before its entry is written. Then
# the programs lose the sections a package does not need (.comment, .note),
# as Debian's own builds strip them, the static archive loses its debugging
# information and the same sections (as Debian's dh_strip does it), and each
# package gets its copyright file and compressed changelog under
# /usr/share/doc/<package>. Each package's files are staged in a folder named
# after its component.
file(STRINGS "${CPACK_FPUPACK_DEBIAN_DIR}/changelog" latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\)" OR
   NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog: the latest entry (${latest}) is not of version "
                      "${CPACK_PACKAGE_VERSION}, the project's")
endif()

file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(staged_programs ${staged_files})
list(FILTER staged_programs INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS staged_programs)
  execute_process(COMMAND ${CPACK_FPUPACK_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(staged_archives ${staged_files})
list(FILTER staged_archives INCLUDE REGEX "\\.a$")
foreach(archive IN LISTS staged_archives)
  execute_process(COMMAND ${CPACK_FPUPACK_STRIP} --strip-debug --remove-section=.comment
                          --remove-section=.note --enable-deterministic-archives ${archive}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")
  file(COPY "${CPACK_FPUPACK_DEBIAN_DIR}/copyright" DESTINATION "${doc}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND gzip -9 -n -c "${CPACK_FPUPACK_DEBIAN_DIR}/changelog"
                  OUTPUT_FILE "${doc}/changelog.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${doc}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
