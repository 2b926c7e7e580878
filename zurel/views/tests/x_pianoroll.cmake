# The piano roll as a user sees it, on a real X server (screen grab zurel-piano-roll.png).
orvane_add_x_test(views_x_pianoroll TARGET views_tests LABEL views
    ARGS pianoRollScreenshot_KeyChordNotesAndKeyboardAgree)
