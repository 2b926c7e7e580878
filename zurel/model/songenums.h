#pragma once

#include <QMetaType>
#include <QString>

// Stored as words in files; any word not listed reads as the fallback value.
enum class LoopSection : int { Intro = 0, Intermedio = 1, Normal = 2, Final = 3 };
enum class ChordExtension : int { Triad = 0, Seventh = 1, Ninth = 2 };
enum class KeyMode : int { Major = 0, Minor = 1, Dorian = 2, Lydian = 3 };

QString loopSectionToString(LoopSection section);
LoopSection loopSectionFromString(const QString& word);

QString chordExtensionToString(ChordExtension extension);
ChordExtension chordExtensionFromString(const QString& word);

QString keyModeToString(KeyMode mode);
KeyMode keyModeFromString(const QString& word);

Q_DECLARE_METATYPE(LoopSection)
