include(GoogleTest)

# pv_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest suite run under CTest without a display: widgets use the offscreen platform.
# Tests find the program folder and the shared sample media through the environment.
function(pv_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                                          pv_test_support)
    # The environment goes through `cmake -E env` as the tests' launcher: a list given to the
    # ENVIRONMENT property of discovered tests loses all but its first item (CMake 3.25).
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;PV_BIN_DIR=${PV_BIN_DIR};PV_SHARED_MEDIA_DIR=${PV_SHARED_MEDIA_DIR};PV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            TIMEOUT ${ARG_TIMEOUT})
endfunction()
