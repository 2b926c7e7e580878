# The piano roll's grid following the song's key, meter and chords on a real X server, as
# the screen shows it (zurel-piano-roll-followed.png).
orvane_add_x_test(app_x_pianoroll TARGET app_tests LABEL app
    ARGS pianoRollBackground_followsTheSong pianoRollBackground_screenshot)
