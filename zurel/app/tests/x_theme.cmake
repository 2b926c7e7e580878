# Both themes on a real X server: a ring on each kind of control that Tab reaches, text
# that reads against its background, no light square between the dark scroll bars
# (zurel-focus-<theme>-<control>.png, zurel-scroll-corner-dark.png).
orvane_add_x_test(app_x_theme TARGET app_tests LABEL app
    ARGS focus_tabbedControl_showsARing text_rendered_readsOnItsBackground
         scrollBars_dark_noLightCorner)
