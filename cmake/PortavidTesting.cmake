include(GoogleTest)

# In a sanitized build every test, and every program a test starts, reports through these settings:
# a stack trace for undefined behaviour, and leaks checked except those the suppression file names
# (libraries not our own).
set(PV_SANITIZER_ENV "")
if(PV_SANITIZE)
    set(PV_SANITIZER_ENV
        "ASAN_OPTIONS=detect_leaks=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/leaks.supp:print_suppressions=0")
endif()

# pv_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LEAK_SUPPRESSIONS file])
# A GoogleTest suite run under CTest without a display: widgets use the offscreen platform.
# Tests find the program folder and the shared sample media through the environment.
# LEAK_SUPPRESSIONS names a suite's own leak suppressions (beside its CMakeLists.txt), added to
# the common ones in a sanitized build.
function(pv_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT;LEAK_SUPPRESSIONS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                                          pv_test_support)
    # The environment goes through `cmake -E env` as the tests' launcher: a list given to the
    # ENVIRONMENT property of discovered tests loses all but its first item (CMake 3.25).
    set(sanitizer_env ${PV_SANITIZER_ENV})
    if(PV_SANITIZE AND ARG_LEAK_SUPPRESSIONS)
        file(READ ${CMAKE_SOURCE_DIR}/tests/sanitizer/leaks.supp common)
        file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_LEAK_SUPPRESSIONS} own)
        set(combined ${CMAKE_CURRENT_BINARY_DIR}/${name}-leaks.supp)
        file(WRITE ${combined} "${common}${own}")
        list(TRANSFORM sanitizer_env REPLACE "^LSAN_OPTIONS=suppressions=[^:]*"
                       "LSAN_OPTIONS=suppressions=${combined}")
    endif()
    set(launcher ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen PV_BIN_DIR=${PV_BIN_DIR}
                 PV_SHARED_MEDIA_DIR=${PV_SHARED_MEDIA_DIR} PV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                 ${sanitizer_env})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            TIMEOUT ${ARG_TIMEOUT})
endfunction()
