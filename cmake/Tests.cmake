# Test suites: one executable per folder of tests/. Files named *_native_test.cpp
# need the Linux build (OpenSSL, the archive writer) and are left out of the
# Windows builds; the rest also run under Wine, 64-bit (win64) and 32-bit
# (win32-tests).
enable_testing()
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
if(WIN32)
  list(FILTER support_sources EXCLUDE REGEX "_native\\.cpp$")
endif()
add_library(ombrix_test_support STATIC ${support_sources} ${CMAKE_SOURCE_DIR}/tests/support/Empty.cpp)
# The feature matrix's cases, read by its runners in the dad and wine suites.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/FeatureMatrix_native.cpp PROPERTIES COMPILE_DEFINITIONS
                            OMBRIX_FEATURE_MATRIX="${CMAKE_SOURCE_DIR}/tests/support/feature_matrix.txt")
target_include_directories(ombrix_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ombrix_test_support PUBLIC ombrix_ui ombrix_ui_headless GTest::gtest)
if(NOT WIN32)
  target_link_libraries(ombrix_test_support PUBLIC ombrix_writer)
endif()

# A suite's executable, and its test of the same name unless NO_TEST (a suite
# that registers its own runs).
function(ombrix_suite name)
  cmake_parse_arguments(suite "NO_TEST" "" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*_test.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_native_test\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ombrix_test_support GTest::gtest_main ${suite_UNPARSED_ARGUMENTS})
  if(NOT suite_NO_TEST)
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  endif()
endfunction()

ombrix_suite(base)
ombrix_suite(crypto)
ombrix_suite(archive)
ombrix_suite(ui)
ombrix_suite(platform)
if(NOT WIN32 AND TARGET ombrix_dad)
  ombrix_suite(dad ombrix_dad)
endif()
# Drives the real stubs under Wine (tests/wine), so it runs natively only; its
# runs, one per stub, are registered in tests/wine.
if(NOT WIN32 AND TARGET ombrix_dad)
  ombrix_suite(wine ombrix_dad NO_TEST)
endif()
# The option lists of the usage text, the completion and dad(1), read from
# the sources.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/dad/option_lists_native_test.cpp
                            PROPERTIES COMPILE_DEFINITIONS OMBRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The interruption test and the feature matrix signal the real dad; the
# workers test runs it short of open files.
if(TARGET dad_tests)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/dad/interruption_native_test.cpp
                              ${CMAKE_SOURCE_DIR}/tests/dad/workers_native_test.cpp
                              ${CMAKE_SOURCE_DIR}/tests/dad/feature_matrix_native_test.cpp
                              PROPERTIES COMPILE_DEFINITIONS OMBRIX_DAD="$<TARGET_FILE:dad>")
  add_dependencies(dad_tests dad)
endif()
# project()'s number, apart from the generated header, for the suites that
# check that dad and the stubs say it.
foreach(suite dad wine)
  if(TARGET ${suite}_tests)
    target_compile_definitions(${suite}_tests PRIVATE OMBRIX_EXPECTED_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()
if(NOT WIN32)
  find_package(OpenSSL REQUIRED)
  foreach(suite base crypto archive ui)
    if(TARGET ${suite}_tests)
      target_link_libraries(${suite}_tests PRIVATE OpenSSL::Crypto)
    endif()
  endforeach()
  # Debian's libargon2: the independent Argon2id our own is checked against.
  target_link_libraries(crypto_tests PRIVATE ${ARGON2_LIBRARY})
endif()

# The win32 backend over real windows: Windows builds only, run under the Wine
# of the build's architecture in a prefix of its own, with a private display
# when none is set.
if(WIN32)
  file(GLOB win32_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*_test.cpp)
  if(win32_sources)
    add_executable(win32_tests ${win32_sources})
    target_link_libraries(win32_tests PRIVATE ombrix_ui_win32 GTest::gtest_main)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(wine_arch win32)
    else()
      set(wine_arch win64)
    endif()
    add_test(NAME win32 COMMAND ${CMAKE_COMMAND} -E env OMBRIX_WINE_ARCH=${wine_arch}
             ${CMAKE_SOURCE_DIR}/scripts/wine-run-windowed $<TARGET_FILE:win32_tests>)
    set_tests_properties(win32 PROPERTIES TIMEOUT 300)
  endif()
endif()

# Fuzz targets, replayed over their corpus (tests/fuzz; scripts/fuzz fuzzes them).
if(NOT WIN32 AND TARGET ombrix_dad)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
endif()

# The feature matrix's table still holds a case for every pair of values
# (scripts/feature-matrix).
if(NOT WIN32)
  add_test(NAME feature_matrix_table COMMAND ${CMAKE_SOURCE_DIR}/scripts/feature-matrix --check
                                             ${CMAKE_SOURCE_DIR}/tests/support/feature_matrix.txt)
endif()

# Damaged archives through the run and dad test (tests/damage).
if(NOT WIN32 AND TARGET ombrix_dad)
  ombrix_suite(damage ombrix_dad)
endif()
