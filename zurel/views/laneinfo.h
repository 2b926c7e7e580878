#pragma once

#include <QMetaType>
#include <QString>

// The rows of the arrangement, top to bottom.
enum class LaneKind : int {
    ChordLane = 0,
    SectionHeader = 1,
    GroupHeader = 2,
    NoteTrackLane = 3,  // a melody or accompaniment Track
    AudioTrackLane = 4, // a voice AudioTrack
};

// One row of the arrangement, rebuilt from the song with every scene build.
struct LaneInfo
{
    LaneKind kind = LaneKind::ChordLane;
    int index = -1;        // into Project::tracks or Project::audioTracks; -1 for other kinds
    int top = 0;           // scene y of the top edge
    int height = 0;
    QString label;         // shown in the header column
    QString groupKey;      // GroupHeader only
    bool collapsed = false; // GroupHeader only
    int count = 0;         // GroupHeader only: tracks in the group

    friend bool operator==(const LaneInfo& a, const LaneInfo& b)
    {
        return a.kind == b.kind && a.index == b.index && a.top == b.top && a.height == b.height
               && a.label == b.label && a.groupKey == b.groupKey && a.collapsed == b.collapsed
               && a.count == b.count;
    }
    friend bool operator!=(const LaneInfo& a, const LaneInfo& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(LaneInfo)
