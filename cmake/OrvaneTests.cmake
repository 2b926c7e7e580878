# orvane_add_tests(<target> LABEL <label> SOURCES <files...> LIBS <libs...>)
# One Qt Test binary per library, run offscreen inside a temporary home.
function(orvane_add_tests target)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} testsupport Qt6::Test)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        LABELS ${ARG_LABEL}
        TIMEOUT 600
        FIXTURES_REQUIRED untouched_tree
        # Qt's crash handler attaches gdb for a stack dump, which can hang without a
        # terminal; the sanitizer build prints the stack instead.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_DUMP=1")
endfunction()

# orvane_add_x_test(<name> TARGET <test binary> LABEL <label> [SCREEN <WxHxD>] [ARGS <args...>])
# Runs a test binary (or the test functions named in ARGS) on a real X server, for the
# checks of what a user sees; screenshots land in <build>/screenshots. The screen is
# 1600x1000x24 unless SCREEN names another. One X test at a time: parallel `xvfb-run -a`
# calls race for the display number.
function(orvane_add_x_test name)
    cmake_parse_arguments(ARG "" "TARGET;LABEL;SCREEN" "ARGS" ${ARGN})
    if(NOT ARG_SCREEN)
        set(ARG_SCREEN 1600x1000x24)
    endif()
    find_program(ORVANE_XVFB_RUN xvfb-run)
    if(NOT ORVANE_XVFB_RUN)
        message(WARNING "xvfb-run not found: ${name} is not registered")
        return()
    endif()
    add_test(NAME ${name}
             COMMAND ${ORVANE_XVFB_RUN} -a -s "-screen 0 ${ARG_SCREEN}"
                     $<TARGET_FILE:${ARG_TARGET}> ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_LABEL}
        TIMEOUT 600
        RESOURCE_LOCK xserver
        FIXTURES_REQUIRED untouched_tree
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;QTEST_DISABLE_STACK_DUMP=1;ORVANE_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
endfunction()

# Before and after every test: the source tree, the staged suite and the test binaries'
# folders must come out as they went in (tests write only inside their temporary folders).
function(orvane_add_tree_check)
    add_test(NAME tree_state_before
             COMMAND ${PROJECT_SOURCE_DIR}/tools/treestate.sh record ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    add_test(NAME tree_state_after
             COMMAND ${PROJECT_SOURCE_DIR}/tools/treestate.sh check ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set_tests_properties(tree_state_before PROPERTIES FIXTURES_SETUP untouched_tree LABELS tree)
    set_tests_properties(tree_state_after PROPERTIES FIXTURES_CLEANUP untouched_tree LABELS tree)
endfunction()
