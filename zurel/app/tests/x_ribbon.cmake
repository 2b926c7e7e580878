# The ribbon with the loop browser and the inspector as a user sees them, on a real X server
# (zurel-panels.png).
orvane_add_x_test(app_x_ribbon TARGET app_tests LABEL app ARGS panels_Screenshot)
