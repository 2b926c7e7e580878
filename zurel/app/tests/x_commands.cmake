# The editor commands tried as a new user would, on a real X server: a track, a clicked and
# a dropped variation card and an imported voice file (zurel-main-arranged.png), and the
# import dialog in Spanish (zurel-import-dialog-es.png).
orvane_add_x_test(app_x_commands TARGET app_tests LABEL app
    ARGS arranged_screenshot importDialog_screenshot)
