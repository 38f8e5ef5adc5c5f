include(GoogleTest)

# Conventions shared by every folder: one static library per src/ folder,
# one GoogleTest executable per tests/ folder, registered with CTest.

set(ZV_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
set(ZV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(zv_apply_common target)
  target_compile_options(${target} PRIVATE ${ZV_WARNINGS})
  if(ZV_SANITIZE)
    target_compile_options(${target} PRIVATE ${ZV_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${ZV_SANITIZER_FLAGS})
  endif()
endfunction()

# A test file's own code is checked for memory errors; the undefined-behaviour
# checks stay on the libraries it exercises, where they cost once, not once a
# test file (they made each test file half as slow again to compile). Test
# code needs no more than -O1 to run fast.
function(zv_apply_test_common target)
  target_compile_options(${target} PRIVATE ${ZV_WARNINGS})
  if(ZV_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE ${ZV_SANITIZER_FLAGS})
  else()
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  endif()
endfunction()

# Headers most files of a library or test program include, parsed once a
# target instead of once a file.
set(ZV_PRECOMPILED_HEADERS
  <algorithm> <cmath> <cstdint> <cstring> <functional> <memory> <optional> <vector>
  <QByteArray> <QImage> <QPainter> <QPointer> <QString> <QStringList> <QVariantMap> <QWidget>)
set(ZV_TEST_PRECOMPILED_HEADERS ${ZV_PRECOMPILED_HEADERS}
  <gtest/gtest.h> <QApplication> <QDir> <QFile> <QTest> <QTimer>)

function(zv_precompile_headers target)
  foreach(header IN LISTS ARGN)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()

# Automatic moc remembers only the files it scanned last time, so a globbed
# file added later (say by a pull) would never get its moc. When the list of
# a target's files changes, drop its stamp so the next build scans again.
function(zv_rescan_moc_when_sources_change target sources)
  string(SHA1 digest "${sources}")
  set(record ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.sources-digest)
  set(previous "")
  if(EXISTS ${record})
    file(READ ${record} previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${record} ${digest})
  endif()
endfunction()

# Unity builds: a library or test program compiles its files a batch at a
# time, each batch one translation unit, which parses the headers they share
# once and halves the processor time of both trees. Every file of a folder
# must therefore compile beside every other one of it, in any order, since
# adding a file shifts the batches:
# - a test file (…Test.cpp, …Fuzz.cpp) puts its code in a namespace named
#   after the file (after its includes, before its moc include), so its
#   helpers, aliases and `using` lines stay its own, whatever batch it lands
#   in (a QObject stand-in looked for by its class name stays outside: the
#   namespace is part of that name); one without it is compiled on its own,
#   which configuring says;
# - a library file whose file-local names (anonymous namespace, static) are
#   also another file's is listed in its folder's SEPARATE list, compiled on
#   its own, until the names are made distinct. A new file that collides
#   fails to compile (redefinition, ambiguous call) in every build, never only
#   on one machine; mind the quiet case, a helper overloading another file's
#   helper of the same name: give file-local helpers names of their own.
# Files with options of their own (-ffp-contract=off) and Highway's
# per-target files are compiled on their own as well. -DZV_UNITY_BUILD=OFF
# compiles every file on its own, as a check that each still stands alone.
option(ZV_UNITY_BUILD "Compile each library and test program in batches of files" ON)
set(ZV_UNITY_BATCH_SIZE 8 CACHE STRING "Files a batch of a test program")
set(ZV_LIBRARY_UNITY_BATCH_SIZE 16 CACHE STRING "Files a batch of a library")

# How many files the compiler is run on: a precompiled header costs about
# three parses of its headers, and pays only for more translation units.
function(zv_translation_units out count separate_count batch_size)
  if(ZV_UNITY_BUILD)
    math(EXPR count "(${count} - ${separate_count} + ${batch_size} - 1) / ${batch_size} + ${separate_count}")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(zv_unity_build target batch_size)
  if(NOT ZV_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} highway_dispatch REGEX "hwy/foreach_target\\.h")
      if(highway_dispatch)
        # It includes itself once per target Highway compiles for.
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# zv_add_library(<name> FOLDER <src sub-folder> [DEPS <targets>...] [EXCLUDE <file names>...]
#                [SEPARATE <file names>...])
# Every .cpp directly in the folder belongs to the library. SEPARATE files are
# compiled on their own, outside the unity batches.
function(zv_add_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;EXCLUDE;SEPARATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER}/*.cpp
    ${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER}/*.h)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(NOT sources)
    # A folder whose first files have not landed yet still names a target.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(ZV_SANITIZE)
    # The sanitizer tree builds only what its tests link.
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zv_rescan_moc_when_sources_change(${name} "${sources}")
  zv_apply_common(${name})
  list(LENGTH sources count)
  list(LENGTH ARG_SEPARATE separate_count)
  zv_translation_units(units ${count} ${separate_count} ${ZV_LIBRARY_UNITY_BATCH_SIZE})
  if(units GREATER 2)
    zv_precompile_headers(${name} ${ZV_PRECOMPILED_HEADERS})
  endif()
  zv_unity_build(${name} ${ZV_LIBRARY_UNITY_BATCH_SIZE})
  foreach(separate IN LISTS ARG_SEPARATE)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER}/${separate}
      TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# zv_add_test_folder(<folder> LIBS <targets>... [SANITIZE] [PRIVATE_DISPLAY] [SEPARATE <file names>...])
# Builds tests/<folder>/*.cpp into test_<folder>. Files ending in Fuzz.cpp form
# fuzz_<folder>, built and run in the sanitizer tree only. SANITIZE also builds
# and runs the whole folder there, labelled asan. PRIVATE_DISPLAY runs each of
# its tests on an X server of its own: tests that change the root window's
# properties or own the clipboard then run side by side without a lock.
# SEPARATE files (helpers shared by the folder's tests, without a namespace of
# their own) are compiled outside the unity batches.
function(zv_add_test_folder folder)
  cmake_parse_arguments(ARG "SANITIZE;PRIVATE_DISPLAY" "" "LIBS;SEPARATE" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  set(fuzz_sources ${all_sources})
  list(FILTER fuzz_sources INCLUDE REGEX "Fuzz\\.cpp$")
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "Fuzz\\.cpp$")

  if(sources AND (NOT ZV_SANITIZE OR ARG_SANITIZE))
    set(label unit)
    if(ZV_SANITIZE)
      set(label asan)
    endif()
    zv_add_test_executable(test_${folder} "${sources}" "${ARG_LIBS}" ${label} ${ARG_PRIVATE_DISPLAY})
    foreach(separate IN LISTS ARG_SEPARATE)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/${folder}/${separate}
        TARGET_DIRECTORY test_${folder} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  if(fuzz_sources AND ZV_SANITIZE)
    zv_add_test_executable(fuzz_${folder} "${fuzz_sources}" "${ARG_LIBS}" fuzz FALSE)
  endif()
endfunction()

function(zv_add_test_executable target sources libs label private_display)
  add_executable(${target} ${sources})
  zv_rescan_moc_when_sources_change(${target} "${sources}")
  target_link_libraries(${target} PRIVATE zv_test_support ${libs} GTest::gtest GTest::gmock)
  zv_apply_test_common(${target})
  list(LENGTH sources count)
  zv_translation_units(units ${count} 0 ${ZV_UNITY_BATCH_SIZE})
  if(units GREATER 2)
    zv_precompile_headers(${target} ${ZV_TEST_PRECOMPILED_HEADERS})
  endif()
  zv_unity_build(${target} ${ZV_UNITY_BATCH_SIZE})
  if(ZV_UNITY_BUILD)
    foreach(source IN LISTS sources)
      get_filename_component(stem ${source} NAME_WE)
      if(stem MATCHES "(Test|Fuzz)$")
        file(STRINGS ${source} own_namespace REGEX "^namespace ${stem} {")
        if(NOT own_namespace)
          message(STATUS "${source} has no namespace ${stem}: compiled outside the unity batches")
          set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
  endif()
  set(properties LABELS ${label} TIMEOUT 120)
  if(private_display)
    list(APPEND properties ENVIRONMENT ZV_TEST_PRIVATE_DISPLAY=1)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()

# zv_add_benchmark(<name> SOURCES <files>... LIBS <targets>...)
function(zv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  zv_apply_common(${name})
  # Benchmarks are timed from the release tree; a tree with debug sections
  # only builds them, to keep them compiling, as cheaply as it can.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-O0 -g0>)
  target_link_options(${name} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--strip-debug>)
  set_property(GLOBAL APPEND PROPERTY ZV_BENCHMARKS ${name})
endfunction()
