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
