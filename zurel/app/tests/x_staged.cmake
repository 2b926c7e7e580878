# The staged program is run as a process by the start-up tests (zurel --selftest with no
# display, zurel --proyecto <id>); included with the x_*.cmake files.
target_compile_definitions(app_tests PRIVATE ZUREL_PROGRAM="${ZUREL_STAGE_DIR}/zurel")
add_dependencies(app_tests zurel)
