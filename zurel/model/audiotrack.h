#pragma once

#include <QList>
#include <QString>

struct VoiceTuneSettings
{
    bool enabled = false;
    float intensity = 0.5f; // share of the correction, 0 to 1
};

struct AudioClip
{
    QString audioFilePath;      // relative paths resolve against the project folder
    double offsetBeats = 0;     // absolute start
    double durationBeats = 0;   // 0 or less plays the whole file
    float gain = 1.0f;
    float fadeInSeconds = 0;
    float fadeOutSeconds = 0;
    VoiceTuneSettings tune;
};

// A voice track.
struct AudioTrack
{
    QString name;
    float volume = 0.8f;
    bool muted = false;
    bool solo = false;
    QList<AudioClip> clips;
};
