# The music editor's window in each theme and its dialogs over it, on a real X server.
orvane_add_x_test(app_x_window TARGET app_tests LABEL app
    ARGS mainWindow_lightScreenshot mainWindow_darkScreenshot openDialog_screenshot
         saveName_screenshot unsaved_screenshot)
