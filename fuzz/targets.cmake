# The fuzz targets, listed once: each is fuzz/<name>.cpp, built as
# fuzz_<name> with libFuzzer (fuzz/CMakeLists.txt, run by fuzz/run.sh) and as
# replay_<name>, which every test run starts on the saved inputs of
# fuzz/regressions/<name>/ (tests/hardening/CMakeLists.txt).
set(FUZZ_TARGETS parse_integer parse_real key_decoder real48 encode_sixel encode_text_cells
                 encode_kitty terminal_replies)

# A program of the fuzz target NAME: its source, the libraries it needs and
# whatever further sources are given (a main of its own, for the replays).
function(add_fuzz_program program name)
  add_executable(${program} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp ${ARGN})
  target_link_libraries(${program} PRIVATE graphics services)
  # The six-byte real is ODDSUM's own, not a library's.
  if(name STREQUAL "real48")
    target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/oddsum/real48.cpp)
  endif()
endfunction()
