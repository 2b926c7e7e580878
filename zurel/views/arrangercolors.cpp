/*
 * Defines the fixed block and lane colours as globals and chooses the two header row colours on
 * demand. Those two read ThemeManager's flag at each call, so a repaint after a theme switch gets
 * the new colour.
 */
#include "zurel/views/arrangercolors.h"

#include "zurel/theme/thememanager.h"

// The theme's constants are constant-initialised, so copying them here at start-up is safe.
const QColor kMelodyBlock = QColor(0x4a, 0x73, 0x25);
const QColor kLoopBlock = QColor(0x00, 0x69, 0x5c);
const QColor kAudioBlock = QColor(0xc2, 0x18, 0x5b);
const QColor kZurelAccent = ThemeManager::kAccent;
const QColor kLaneSelected = ThemeManager::kAccentDeep;
const QColor kLaneSelectedAlt = QColor(0x55, 0x84, 0x2a);

QColor arrangerSectionColor()
{
    return ThemeManager::instance()->dark ? QColor(0x2b, 0x36, 0x1b) : QColor(0xd7, 0xe1, 0xc9);
}

QColor arrangerGroupColor()
{
    return ThemeManager::instance()->dark ? QColor(0x21, 0x2a, 0x14) : QColor(0xc9, 0xe0, 0xb0);
}
