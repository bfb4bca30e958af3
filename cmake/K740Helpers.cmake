# Small helpers shared by every folder's CMakeLists: tests, benchmarks and fuzz targets.
include(GoogleTest)
find_package(GTest REQUIRED)

# k740_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT])
# One GoogleTest program; QT marks tests that need the Qt offscreen platform.
function(k740_test name)
    cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} k740testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    # One value per property: gtest_discover_tests splits list values into separate arguments.
    set(props ENVIRONMENT "K740_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    if(T_QT)
        list(APPEND props ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} TIMEOUT 300)
endfunction()

# k740_fuzz(NAME SOURCES a.cpp LIBS lib1 RUNS n): a libFuzzer target and a short CI run of it.
function(k740_fuzz name)
    cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT K740_FUZZ)
        return()
    endif()
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(NOT F_RUNS)
        set(F_RUNS 20000)
    endif()
    add_test(NAME ${name}-short COMMAND ${name} -runs=${F_RUNS} -seed=1)
    set_tests_properties(${name}-short PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# k740_bench(NAME SOURCES a.cpp LIBS lib1): a Google Benchmark program (not a test).
function(k740_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} k740testsupport benchmark::benchmark)
endfunction()

# k740_xvfb_test(NAME SCRIPT TIMEOUT seconds [ARGS a b ...] [FIXTURES name]): a script that runs
# the programs on a virtual X server of its own; ARGS default to the build's bin directory.
# These tests hold one lock between them: X servers started together race for display numbers,
# and what the tests click and read is timing-sensitive on a loaded machine.
function(k740_xvfb_test name script)
    cmake_parse_arguments(X "" "TIMEOUT;FIXTURES" "ARGS" ${ARGN})
    if(NOT X_ARGS)
        set(X_ARGS ${CMAKE_BINARY_DIR}/bin)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${X_ARGS})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${X_TIMEOUT}
                         RESOURCE_LOCK xvfb
                         ENVIRONMENT "K740_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    if(X_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${X_FIXTURES})
    endif()
endfunction()
