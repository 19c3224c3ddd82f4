# A manual page formatted as man(1) and lintian do, 80 columns wide, with all
# of groff's warnings: any warning fails.
#   cmake -DPAGE=build/man/crv10.1 -P check_man.cmake
if(NOT EXISTS ${PAGE})
  message(FATAL_ERROR "${PAGE} was not built")
endif()
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
execute_process(
  COMMAND man --warnings=w -E UTF-8 -l -Tutf8 -Z ${PAGE}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PAGE}: man exits with ${rc}:\n${err}")
endif()
if(out STREQUAL "")
  message(FATAL_ERROR "${PAGE}: man formats nothing")
endif()
