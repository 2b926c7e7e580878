#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// Colour emoji in a drawing's text. Qt draws the text as glyph outlines, which a colour
// emoji font does not have, and it picks an emoji's glyph from the text's own font first
// (DejaVu Sans has a black-and-white smiley). So a line is cut into runs: text drawn as
// outlines in its font, and emoji drawn as glyphs of the emoji font.
namespace emojitext {

struct Run
{
    QString text;
    bool emoji = false;
};

// The colour emoji fonts, in order of preference: Noto Color Emoji here, Segoe UI Emoji on
// Windows, Apple Color Emoji on a Mac. The SVG names them all.
const QStringList& fontFamilies();

// The first of fontFamilies() that is installed; empty when none is.
QString installedFamily();

// `line` cut into runs, in order, none of them empty. A run is emoji when each of its
// sequences starts with a character shown as emoji by default (or one followed by the
// emoji selector U+FE0F) that the emoji font `emojiFont` has, with the modifiers, joiners,
// selectors, tags and flag halves that follow it. Without an emoji font, one text run.
QList<Run> split(const QString& line, const QFont& emojiFont);

} // namespace emojitext
