# The messages about a damaged song over the window, on a real X server.
orvane_add_x_test(app_x_damaged TARGET app_tests LABEL app ARGS damagedSong_screenshots)
