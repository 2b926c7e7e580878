#pragma once

#include "platform/platform.h"

#include <QString>
#include <QStringList>

// What the pupil of the journey types and chooses, shared by the steps that do it and the
// checks of the files they leave.
namespace journey {

inline QString profileName() { return QStringLiteral("Ana"); }

inline QString songName() { return QStringLiteral("Canción del río"); }
constexpr int kSongBpm = 96;
constexpr int kSongKey = 7; // G major
// The three accompaniment layers of the cumbia, each with its first normal variation.
inline QStringList songLayers()
{
    return {QStringLiteral("tropical_cumbia_percusion"), QStringLiteral("tropical_cumbia_bajo"),
            QStringLiteral("tropical_cumbia_acordeon")};
}
// I, IV, V, I over the first four bars.
constexpr int kSongChordDegrees[] = {1, 4, 5, 1};
// G A B C B A G, one beat each from beat 0.
constexpr int kSongMelody[] = {67, 69, 71, 72, 71, 69, 67};
// The take is sung from bar 3: a click on the ruler there plays the song, a click on
// "Reproducir" pauses it a moment later, and "Grabar" records from where it paused.
constexpr double kTakeBeat = 8.0;
constexpr double kTakeStartSlackBeats = 0.25;
// How far a take may land from where it was sung.
constexpr double kTakeToleranceSeconds = 0.030;

inline QString houseName() { return QStringLiteral("Mi casa"); }
inline QString treeName() { return QStringLiteral("Mi árbol"); }

// Where an editor proposes to export a work, in the documents folder, which the pupil accepts.
inline QString exportPath(const QString& appFolder, const QString& name, const QString& suffix)
{
    return orvane::platform::documentsFolder() + QLatin1Char('/') + appFolder + QLatin1Char('/')
           + name + suffix;
}

// Set by the journey to the temporary home it made; a step refuses to run in any other.
constexpr const char* kHomeVariable = "ORVANE_JOURNEY_HOME";
// The copy of the staged suite the steps run in.
constexpr const char* kSuiteVariable = "ORVANE_JOURNEY_SUITE";

} // namespace journey
