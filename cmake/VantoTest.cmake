# vanto_add_test(NAME SOURCES ... LIBS ... [LABELS ...])
# One test executable is one CTest test: under Wine each process start is costly, so the
# cases live together in one executable (GoogleTest runs them all).
function(vanto_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  if(VANTO_WINDOWS)
    # Console program: GoogleTest's output goes to the terminal running Wine.
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VANTO_SOURCE_DIR=${CMAKE_SOURCE_DIR};VANTO_BINARY_DIR=${CMAKE_BINARY_DIR};VANTO_PROGRAM_DIR=${VANTO_PROGRAM_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
