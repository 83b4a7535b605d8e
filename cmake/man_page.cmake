# Run as `cmake -DPAGE=... -DOUT=... -DVERSION=... -P man_page.cmake`: the
# manual page PAGE, its title line naming the release VERSION (the fourth
# field of .TH, "fpupack-demos VERSION", whatever the source has there),
# compressed into OUT as Debian keeps manual pages (gzip -9, no name or time
# in the header: the same bytes at every build).
file(READ "${PAGE}" text)
string(REGEX REPLACE "(^|\n)(\\.TH [^ \n]+ [^ \n]+ [^ \n]+ )\"[^\"\n]*\"" "\\1\\2\"fpupack-demos ${VERSION}\""
       text "${text}")
get_filename_component(dir "${OUT}" DIRECTORY)
get_filename_component(name "${PAGE}" NAME)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/${name}" "${text}")
execute_process(COMMAND gzip -9 -n -c "${dir}/${name}" OUTPUT_FILE "${OUT}" COMMAND_ERROR_IS_FATAL ANY)
