# qor_optimize_test_code(<test program>): a test program's own code is compiled with -Og, which
# optimizes what keeps it debuggable and costs a third less compile time than the build type's -O2;
# the libraries it tests keep the build type's flags. The shared test header
# (cmake/QorPrecompiledHeaders.cmake) is made the same way, or it would not fit them.
function(qor_optimize_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
endfunction()

# The wrapper that gives a test program a private Xvfb display (testing/xvfb/qor-xvfb).
set(QOR_XVFB_RUN ${CMAKE_CURRENT_LIST_DIR}/../testing/xvfb/qor-xvfb)

# When a test program's list of tests is read. In the main tree, when it is linked, beside the
# rest of the build: read before the tests instead, the lists of all programs took their turn one
# after the other, half a minute of the test run in which no test ran. The sanitizer tree reads
# them before its tests, as its build runs without the leak checker's silence its tests have.
if(QOR_SANITIZE)
  set(QOR_TEST_DISCOVERY PRE_TEST)
else()
  set(QOR_TEST_DISCOVERY POST_BUILD)
endif()

# qor_add_test_folder(<dir> LIBS <libs...>)
# Builds every *.cpp in <dir> into one GoogleTest program named after the folder path and
# registers its tests with ctest. Widgets run on the offscreen platform. A folder whose tests
# need a real X display (QtWebEngine, root screenshots, real input) holds a file "xvfb.cmake"
# that sets QOR_XVFB_OPTIONS (empty, or "--composite" where translucent windows are read back):
# its program then runs under qor-xvfb, each program on a display of its own.
function(qor_add_test_folder dir)
  cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  if(NOT _sources)
    return()
  endif()
  if(ARG_NAME)
    set(_name ${ARG_NAME})
  else()
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${dir})
    string(REPLACE "/" "_" _name "${_rel}")
    string(REPLACE "-" "_" _name "${_name}")
    string(REGEX REPLACE "_tests$" "" _name "${_name}")
    set(_name "test_${_name}")
  endif()
  add_executable(${_name} ${_sources})
  target_link_libraries(${_name} PRIVATE ${ARG_LIBS} qor_gtest_main Qt5::Test GTest::gtest GTest::gmock)
  target_include_directories(${_name} PRIVATE ${dir})
  qor_optimize_test_code(${_name})
  qor_use_test_pch(${_name})
  target_compile_definitions(${_name} PRIVATE
    QOR_TEST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    QOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(_platform offscreen)
  # A folder's "ctest.cmake" may add test properties in QOR_TEST_PROPERTIES (for example a longer
  # TIMEOUT, or a RESOURCE_LOCK shared with the programs whose processes its tests would disturb;
  # a test in a runtime folder of its own needs none, since programs find and end others by name
  # only within their own runtime folder).
  set(QOR_TEST_PROPERTIES "")
  if(EXISTS ${dir}/ctest.cmake)
    include(${dir}/ctest.cmake)
  endif()
  if(EXISTS ${dir}/xvfb.cmake)
    set(QOR_XVFB_OPTIONS "")
    include(${dir}/xvfb.cmake)
    set_target_properties(${_name} PROPERTIES CROSSCOMPILING_EMULATOR "${QOR_XVFB_RUN};${QOR_XVFB_OPTIONS};--")
    set(_platform xcb)
  endif()
  gtest_discover_tests(${_name}
    DISCOVERY_MODE ${QOR_TEST_DISCOVERY}
    DISCOVERY_TIMEOUT 60
    # One environment entry only: a list would end the property's value at its first item and
    # take the rest, and every later property, for names (the test main sets the console log).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${_platform}" TIMEOUT 120 ${QOR_TEST_PROPERTIES})
endfunction()

# Every tests/ folder below <root> becomes one test program.
function(qor_add_test_folders root)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _all LIST_DIRECTORIES true CONFIGURE_DEPENDS ${root}/*)
  foreach(_d ${_all})
    if(IS_DIRECTORY ${_d} AND _d MATCHES "/tests$")
      qor_add_test_folder(${_d} LIBS ${ARG_LIBS})
    endif()
  endforeach()
endfunction()

# qor_add_screenshot_test(<test program target> <test name>)
# Runs the program's Screenshots.* tests under Xvfb (1920 x 1080); their pictures go to
# artefacts/xvfb in the build tree, for people to look at.
function(qor_add_screenshot_test target name)
  add_test(NAME ${name}
    COMMAND ${QOR_XVFB_RUN} -- $<TARGET_FILE:${target}> --gtest_filter=Screenshots.*)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QOR_ARTEFACT_DIR=${CMAKE_BINARY_DIR}/artefacts/xvfb"
    TIMEOUT 120)
endfunction()

# qor_add_bench_smoke(<benchmark target> [DISPLAY] [ARGS <args...>])
# A short run that keeps a benchmark working: it checks no figure, and fails when the benchmark
# ends non-zero. DISPLAY runs it on a private Xvfb with a compositor, else offscreen.
function(qor_add_bench_smoke target)
  cmake_parse_arguments(ARG "DISPLAY" "" "ARGS" ${ARGN})
  if(ARG_DISPLAY)
    add_test(NAME ${target}_smoke COMMAND ${QOR_XVFB_RUN} --composite -- $<TARGET_FILE:${target}> ${ARG_ARGS})
    set(_platform xcb)
  else()
    add_test(NAME ${target}_smoke COMMAND ${target} ${ARG_ARGS})
    set(_platform offscreen)
  endif()
  # A smoke run takes 10 to 30 s: started first (ctest begins with the costliest tests), it does
  # not come last in a parallel run, when little else is left to run beside it.
  set_tests_properties(${target}_smoke PROPERTIES TIMEOUT 180 ENVIRONMENT "QT_QPA_PLATFORM=${_platform}" COST 60)
endfunction()

# qor_add_fuzzer(<name> <source> [SOURCES <more sources...>] [LIBS <libs...>] [ENVIRONMENT <env>])
# A reader's fuzz target: <source> defines LLVMFuzzerTestOneInput. Under clang it is a libFuzzer
# program; under g++ it is linked with a driver that feeds it every file of its seed folder
# (fuzz/<name>/ next to <source>), so the target always compiles and CI replays its seeds.
# A clang tree is the fuzz tree (scripts/fuzz): every object in it carries the coverage
# instrumentation and the address and undefined-behaviour checks, so the code under test is
# instrumented whichever library it sits in.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(QOR_LIBFUZZER ON)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' run time and libFuzzer's counters live in the program, so a shared library of
  # this tree leaves them undefined: lifts "--no-undefined", last on every link line.
  string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,-z,undefs")
  string(APPEND CMAKE_C_STANDARD_LIBRARIES " -Wl,-z,undefs")
endif()

function(qor_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "SOURCES;LIBS" ${ARGN})
  get_filename_component(_dir ${source} DIRECTORY)
  if(NOT IS_ABSOLUTE ${_dir})
    set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${_dir})
  endif()
  if(QOR_LIBFUZZER)
    add_executable(${name} ${source} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  else()
    # The replay driver is compiled once for all fuzz targets.
    if(NOT TARGET qor_fuzz_replay_main)
      add_library(qor_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/testing/fuzz/FuzzReplayMain.cpp)
      set_target_properties(qor_fuzz_replay_main PROPERTIES AUTOMOC OFF)
      target_link_libraries(qor_fuzz_replay_main PRIVATE Qt5::Core)
    endif()
    add_executable(${name} ${source} ${ARG_SOURCES} $<TARGET_OBJECTS:qor_fuzz_replay_main>)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Core)
  endif()
  # Seeds replay under both builds: one run over the seed folder, no fuzzing time.
  if(EXISTS ${_dir}/${name})
    add_test(NAME ${name}_seeds COMMAND ${name} -runs=0 ${_dir}/${name})
    set_tests_properties(${name}_seeds PROPERTIES TIMEOUT 120)
    if(ARG_ENVIRONMENT)
      set_tests_properties(${name}_seeds PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
  endif()
endfunction()
