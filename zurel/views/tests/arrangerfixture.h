#pragma once

#include "zurel/model/project.h"
#include "zurel/views/blockitem.h"
#include "zurel/views/trackarranger.h"

#include <QList>
#include <QPoint>
#include <QPointF>

class PlaybackEngine;
class LoopLibrary;

namespace arrangerfixture {

// An arranger wired to its song as the main window wires it: every edited() records the
// song's JSON and emits Project::changed, which rebuilds the scene; undo() loads the
// previous record the same way. `editedCount` counts edited().
struct Harness
{
    Harness();

    // Binds the song (with optional services), shows the arranger at 1100 x 400 offscreen.
    void bind(PlaybackEngine* engine = nullptr, LoopLibrary* library = nullptr);
    void undo();

    // The grid point that maps to the scene point, in viewport coordinates.
    QPoint viewPoint(const QPointF& scenePos) const;
    BlockItem* item(BlockKind kind, int track, int index) const;
    QList<BlockItem*> items() const;

    Project song;
    QList<QJsonObject> history;
    TrackArranger arranger;
    int editedCount = 0;
};

} // namespace arrangerfixture
