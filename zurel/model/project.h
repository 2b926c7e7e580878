#pragma once

#include "audiotrack.h"
#include "harmonytrack.h"
#include "keysignature.h"
#include "timesignature.h"
#include "track.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct SongReadReport;

// The song. Fields are edited in place; whoever edits them emits changed().
class Project : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultBpm = 120;

    explicit Project(QObject* parent = nullptr);

    QString name;
    int bpm = kDefaultBpm;
    TimeSignature timeSignature;
    KeySignature keySignature;
    QList<Track> tracks;            // note tracks, in channel order
    QList<AudioTrack> audioTracks;  // voice tracks
    HarmonyTrack harmonyTrack;
    QStringList collapsedGroups;    // lane groups the timeline shows collapsed

    // Where the song ends, in beats: always a whole number of bars, never negative.
    double endBeat() const;
    // Bars the views show: the song's bars, at least `minimum`.
    int barCount(int minimum) const;

    QJsonObject toJson() const;
    // Replaces the whole content; emits nothing. Every value the file holds but the song
    // cannot take as it stands reads as its default; `report` (optional) says which.
    void loadJson(const QJsonObject& object, SongReadReport* report = nullptr);
    static Project* fromJson(const QJsonObject& object, QObject* parent = nullptr,
                             SongReadReport* report = nullptr);

signals:
    void changed();
};
