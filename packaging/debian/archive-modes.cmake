# Run by CPack on the package it made (CPACK_POST_BUILD_SCRIPTS): the archive's three members are
# written again in deterministic mode (ar D: mode 644, owner 0, no time stamp), as CPack gives
# them the mode of its scratch files, which follows the packager's umask. Their order is kept:
# debian-binary, the control files, the data.
find_program(LEXIDECK_AR ar REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(scratch "${package}.members")
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}")
  execute_process(COMMAND "${LEXIDECK_AR}" t "${package}" OUTPUT_VARIABLE members
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ar could not read ${package}")
  endif()
  string(REPLACE "\n" ";" members "${members}")
  execute_process(COMMAND "${LEXIDECK_AR}" x "${package}" WORKING_DIRECTORY "${scratch}"
                  RESULT_VARIABLE status)
  if(status EQUAL 0)
    file(REMOVE "${package}")
    execute_process(COMMAND "${LEXIDECK_AR}" rcD "${package}" ${members}
                    WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE status)
  endif()
  file(REMOVE_RECURSE "${scratch}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ar could not write ${package} again")
  endif()
endforeach()
