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

# zv_add_library(<name> FOLDER <src sub-folder> [DEPS <targets>...] [EXCLUDE <file names>...])
# Every .cpp directly in the folder belongs to the library.
function(zv_add_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;EXCLUDE" ${ARGN})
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
  zv_precompile_headers(${name} ${ZV_PRECOMPILED_HEADERS})
endfunction()

# zv_add_test_folder(<folder> LIBS <targets>... [SANITIZE] [PRIVATE_DISPLAY])
# Builds tests/<folder>/*.cpp into test_<folder>. Files ending in Fuzz.cpp form
# fuzz_<folder>, built and run in the sanitizer tree only. SANITIZE also builds
# and runs the whole folder there, labelled asan. PRIVATE_DISPLAY runs each of
# its tests on an X server of its own: tests that change the root window's
# properties or own the clipboard then run side by side without a lock.
function(zv_add_test_folder folder)
  cmake_parse_arguments(ARG "SANITIZE;PRIVATE_DISPLAY" "" "LIBS" ${ARGN})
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
  if(count GREATER 2)
    zv_precompile_headers(${target} ${ZV_TEST_PRECOMPILED_HEADERS})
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
  # only builds them, to keep them compiling.
  target_link_options(${name} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--strip-debug>)
  set_property(GLOBAL APPEND PROPERTY ZV_BENCHMARKS ${name})
endfunction()
