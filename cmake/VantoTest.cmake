# vanto_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [PUBLISHER])
# One test executable is one CTest test: under Wine each process start is costly, so the
# cases live together in one executable (GoogleTest runs them all).
# PUBLISHER: the test runs inside tools/publisher_server.py (a fresh root folder beside the
# test, ports and root in VANTO_PUBLISHER_* variables); the server ends with the test.
# vanto_use_posix_threads(TARGET...): builds and links the targets with the posix thread model
# (GoogleTest needs it); everything else, the shipped programs above all, keeps the win32 model.
function(vanto_use_posix_threads)
  if(NOT VANTO_WINDOWS)
    return()
  endif()
  set(launcher ${CMAKE_SOURCE_DIR}/cmake/posix-threads-launcher.sh)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER ${launcher}
                          CXX_COMPILER_LAUNCHER ${launcher} C_LINKER_LAUNCHER ${launcher}
                          CXX_LINKER_LAUNCHER ${launcher})
  endforeach()
endfunction()

function(vanto_add_test name)
  cmake_parse_arguments(T "PUBLISHER" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  vanto_use_posix_threads(${name})
  if(VANTO_WINDOWS)
    # Console program: GoogleTest's output goes to the terminal running Wine.
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF)
    # Debug information is for the shipped programs' crash reports; test sources compile
    # much faster without it.
    target_compile_options(${name} PRIVATE -g0)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_PUBLISHER)
    # The server stops the test a little before CTest would kill the server and orphan it.
    math(EXPR server_life "${T_TIMEOUT} - 10")
    add_test(NAME ${name} COMMAND ${VANTO_PYTHON} ${CMAKE_SOURCE_DIR}/tools/publisher_server.py
             --root ${CMAKE_CURRENT_BINARY_DIR}/${name}.publisher --clean
             --max-seconds ${server_life} -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VANTO_SOURCE_DIR=${CMAKE_SOURCE_DIR};VANTO_BINARY_DIR=${CMAKE_BINARY_DIR};VANTO_PROGRAM_DIR=${VANTO_PROGRAM_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
