# The ribbon's spin boxes with their arrows in both themes, on a real X server
# (zurel-flechas-claro.png, zurel-flechas-oscuro.png).
orvane_add_x_test(app_x_spinboxes TARGET app_tests LABEL app ARGS ribbonSpinBoxes_drawTheirArrows)
