# The online rhythm search as a user sees it, on a real X server (zurel-loop-search.png).
orvane_add_x_test(views_x_panels TARGET views_tests LABEL views
    ARGS searchDialog_Screenshot)
