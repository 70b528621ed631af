# Warnings are errors for our own code.
function(varek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 at -O3 warns of an overlap inside the library's own string concatenation ("x" + std::to_string(n)),
  # a false report of its inliner; the optimised build of the run tests stopped on it.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict>)
endfunction()

# Unity builds: a target's sources are compiled in batches of VAREK_UNITY_BATCH files, one compiler run each, so the
# common headers are read once per batch rather than once per file. File-static names and anonymous namespaces of
# one batch share a scope: give helpers names of their own file. A file that cannot share its batch (it defines a
# macro that leaks, or a helper of the same name as a neighbour's) is set apart in its folder's CMakeLists.txt with
# varek_unity_alone(File.cpp ...) and a comment saying why. So is a library file whose functions a test program
# replaces with doubles: the linker takes a whole object file from a library, and a batch would bring the real
# functions in beside the doubles. -DVAREK_UNITY=OFF compiles every file alone;
# -DVAREK_UNITY_BATCH=0 puts each target's files in one batch, which shows every clash of a target at once.
function(varek_unity target)
  # The behaviour scripts keep short helper names (At, Var, Is) in the anonymous namespace of each file: they compile
  # file by file. Their test programs are batched like the engine's: a test file costs seconds of code for the test
  # framework's templates and the inline engine functions it uses, paid once per batch rather than once per file.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/(Scripts|Tests/Bench/Scripts[^/]*)(/|$)"
     OR (CMAKE_CURRENT_SOURCE_DIR MATCHES "/Tests/Scripts[^/]*$" AND NOT VAREK_UNITY))
    varek_scripts_pch(${target})
    return()
  endif()
  if(VAREK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VAREK_UNITY_BATCH})
    # GCC takes every file of a batch but the first for a header, and warns of a test's fixture in an anonymous
    # namespace as if a header held it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The behaviour scripts' files compile one by one, and most of each one's time went to reading the same engine
# headers again: those headers are read once per target into a precompiled header. A file keeps its own includes,
# so it still builds without it (-DVAREK_PCH=OFF).
function(varek_scripts_pch target)
  if(NOT VAREK_PCH)
    return()
  endif()
  set(headers <algorithm> <cmath> <cstdint> <cstring> <string_view> [["AIstruct.h"]] [["AIcompiled.h"]] [["AIcontext.h"]]
      [["AIinterp.h"]] [["AIlog.h"]] [["AItime.h"]] [["AIfunctions_ai.h"]] [["AIfunctions_obj.h"]] [["AIfunctions_msg.h"]]
      [["AIfunctions_math.h"]] [["AIfunctions_act.h"]] [["AIfunctions_col.h"]] [["OBJstruct.h"]])
  # ScriptsCommon is the library the others stand on: its own headers come with it.
  if(NOT target STREQUAL "ScriptsCommon")
    list(APPEND headers [["SCRvars.h"]] [["SCRguard.h"]] [["SCRresolve.h"]])
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND target MATCHES "^test_")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# varek_unity_alone(FILES...) : files of the calling folder that are compiled alone, outside the unity batches of
# the targets that this folder defines.
function(varek_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# varek_library(NAME SOURCES... [LINK libs...]) : one static library per folder.
function(varek_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  varek_warnings(${name})
  varek_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDE})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
endfunction()

# varek_test(NAME [PROCESSORS n] [COST s] SOURCES... LINK libs...) : one GoogleTest program per library.
# PROCESSORS: the cores each suite takes (a program that runs the game with its
# rasteriser threads), so that ctest -j does not crowd it. COST: about the
# seconds a suite takes; ctest starts the costly ones first when it has no
# timings of its own yet (a fresh build), so that no long suite starts last.
function(varek_test name)
  cmake_parse_arguments(ARG "" "PROCESSORS;COST" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  set(cost "")
  if(ARG_COST)
    set(cost -D COST=${ARG_COST})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  varek_warnings(${name})
  varek_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main Threads::Threads)
  # One CTest test per suite, named <program>:<suite> (cmake/VarekSuites.cmake says why).
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D PROGRAM=${name} -D OUT=${suites} -D TIMEOUT=600
            -D PROCESSORS=${ARG_PROCESSORS} ${cost}
            -P ${PROJECT_SOURCE_DIR}/cmake/VarekSuites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE ${include}
    "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# varek_bench(NAME SOURCES... LINK libs...) : a Google Benchmark program (release preset).
function(varek_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  varek_warnings(${name})
  varek_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests/Bench)
endfunction()
