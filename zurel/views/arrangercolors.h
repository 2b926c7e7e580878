#pragma once

#include <QColor>

// Fixed colours of the arrangement timeline and its lane headers (the theme's colours come
// from canvasColors()).
extern const QColor kMelodyBlock;     // #4a7325
extern const QColor kLoopBlock;       // #00695c
extern const QColor kAudioBlock;      // #c2185b, also a muted mute box
extern const QColor kZurelAccent;     // ThemeManager::kAccent: outline of a selected block
extern const QColor kLaneSelected;    // ThemeManager::kAccentDeep
extern const QColor kLaneSelectedAlt; // #55842a: the other selected melody lanes

// Section header rows of the grid in the current theme.
QColor arrangerSectionColor();
// Group header rows of the header column in the current theme.
QColor arrangerGroupColor();
