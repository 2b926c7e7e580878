# Both themes on a real X server: a ring on each kind of control that Tab reaches (a frame
# inside the piano roll's and the arranger's grid), text that reads against its
# background, no light square between the dark scroll bars
# (zurel-focus-<theme>-<control>.png, zurel-scroll-corner-dark.png), and Tab through the
# side panel's controls without stopping at its scroll areas.
orvane_add_x_test(app_x_theme TARGET app_tests LABEL app
    ARGS focus_tabbedControl_showsARing text_rendered_readsOnItsBackground
         scrollBars_dark_noLightCorner sidePanel_tab_reachesEveryControlAndNoArea)
