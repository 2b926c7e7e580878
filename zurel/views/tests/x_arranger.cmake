# The arrangement timeline in a window on a real X server: block colours inside their lanes,
# before and after a zoom (screenshots zurel-arranger.png, zurel-arranger-zoom2.png).
orvane_add_x_test(views_x_arranger TARGET views_tests LABEL views
    ARGS screenshot_BlocksInTheirLanes)
