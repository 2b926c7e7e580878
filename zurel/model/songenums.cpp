/*
 * Turns the three song enums into words and back by exact, case-sensitive matching, so Intro is
 * recognised and intro is not. Within each pair the two functions must agree on spelling, and both
 * treat Normal, Triad or Major as the result when no listed case applies. A round trip therefore
 * returns each of the enum's values unchanged.
 */
#include "songenums.h"

QString loopSectionToString(LoopSection section)
{
    switch (section) {
    case LoopSection::Intro: return QStringLiteral("Intro");
    case LoopSection::Intermedio: return QStringLiteral("Intermedio");
    case LoopSection::Final: return QStringLiteral("Final");
    // Catches Normal as well as a number cast to the enum that has no enumerator. A new enumerator
    // without its own case would be written as Normal too, and so lose its value when read back.
    default: return QStringLiteral("Normal");
    }
}

LoopSection loopSectionFromString(const QString& word)
{
    if (word == QLatin1String("Intro"))
        return LoopSection::Intro;
    if (word == QLatin1String("Intermedio"))
        return LoopSection::Intermedio;
    if (word == QLatin1String("Final"))
        return LoopSection::Final;
    return LoopSection::Normal;
}

QString chordExtensionToString(ChordExtension extension)
{
    switch (extension) {
    case ChordExtension::Seventh: return QStringLiteral("Seventh");
    case ChordExtension::Ninth: return QStringLiteral("Ninth");
    default: return QStringLiteral("Triad");
    }
}

ChordExtension chordExtensionFromString(const QString& word)
{
    if (word == QLatin1String("Seventh"))
        return ChordExtension::Seventh;
    if (word == QLatin1String("Ninth"))
        return ChordExtension::Ninth;
    return ChordExtension::Triad;
}

QString keyModeToString(KeyMode mode)
{
    switch (mode) {
    case KeyMode::Minor: return QStringLiteral("Minor");
    case KeyMode::Dorian: return QStringLiteral("Dorian");
    case KeyMode::Lydian: return QStringLiteral("Lydian");
    default: return QStringLiteral("Major");
    }
}

KeyMode keyModeFromString(const QString& word)
{
    if (word == QLatin1String("Minor"))
        return KeyMode::Minor;
    if (word == QLatin1String("Dorian"))
        return KeyMode::Dorian;
    if (word == QLatin1String("Lydian"))
        return KeyMode::Lydian;
    return KeyMode::Major;
}
