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
        # Qt's crash handler attaches gdb for a stack dump, which can hang without a
        # terminal; the sanitizer build prints the stack instead.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_DUMP=1")
endfunction()
