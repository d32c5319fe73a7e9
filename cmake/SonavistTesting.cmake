find_package(GTest REQUIRED)
include(GoogleTest)

# The tests' own JACK server: a user's running server is never touched, and the tests that do not
# ask for JACK see none.
# They take turns on it: clients starting, connecting and dying at once starve one another on a
# loaded machine.
# Each build tree has a server of its own, so that two trees' tests can run at once.
string(MD5 SONAVIST_TREE_HASH "${CMAKE_BINARY_DIR}")
string(SUBSTRING ${SONAVIST_TREE_HASH} 0 8 SONAVIST_TREE_HASH)
set(SONAVIST_JACK_ENV JACK_DEFAULT_SERVER=sonavist-tests-${SONAVIST_TREE_HASH})
set(SONAVIST_JACK_PROPERTIES
    "FIXTURES_REQUIRED jack_server RESOURCE_LOCK jack_server ENVIRONMENT ${SONAVIST_JACK_ENV}")
# The tests labelled winmm run under Wine with the loopback winmm.dll beside them loaded in place
# of Wine's own, and fail rather than skip when it is not.
set(SONAVIST_WINMM_ENV "WINEDLLOVERRIDES=winmm=n,b;SONAVIST_WINMM_LOOPBACK=1")

# sonavist_add_test(NAME sources... [LABELS l...] [LIBS libs...])
# One GoogleTest executable; each test case becomes a CTest test carrying the labels. Tests
# labelled jack get the JACK server fixture (tests/CMakeLists.txt).
function(sonavist_add_test name)
    cmake_parse_arguments(ARG "" "" "LABELS;LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE sonavist_core ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    if("threads" IN_LIST ARG_LABELS)
        add_dependencies(threads_tests ${name})
    endif()
    if(CMAKE_CROSSCOMPILING)
        # Under an emulator (Wine) each start is slow: one CTest test a program.
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
        if("winmm" IN_LIST ARG_LABELS)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${SONAVIST_WINMM_ENV}")
        endif()
        return()
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        DISCOVERY_TIMEOUT 60)
    # Set once the discovered tests are known: passed through the discovery, a list of labels
    # falls apart into separate words.
    set(properties "LABELS \"${ARG_LABELS}\"")
    if("jack" IN_LIST ARG_LABELS)
        string(APPEND properties " ${SONAVIST_JACK_PROPERTIES}")
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${script} "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES ${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Labels tests that run threads and makes their programs part of threads_tests, which is all the
# thread-sanitizer build makes.
function(sonavist_threaded_tests)
    set_property(TEST ${ARGN} APPEND PROPERTY LABELS threads)
    add_dependencies(threads_tests ${ARGN})
endfunction()
