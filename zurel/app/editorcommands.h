#pragma once

#include <QObject>
#include <QString>

class LoopLibrary;
class PlaybackEngine;
class QMainWindow;
class SongSession;
class TrackArranger;
struct LoopBlock;

// The commands that add and remove tracks and place accompaniment loops: larger steps
// than the views take, each ending in the session's edit step. Boxes open over `window`,
// confirmations go to its status bar.
class EditorCommands : public QObject
{
    Q_OBJECT

public:
    // None is owned; the arranger's selection says which track a removal takes.
    EditorCommands(SongSession* session, LoopLibrary* loops, PlaybackEngine* engine,
                   TrackArranger* arranger, QMainWindow* window);

    // A melody track above the accompaniment, 13 note tracks at most.
    void addTrack();
    void removeSelectedTrack();
    // On the accompaniment track of the block's layer, made when there is none; a start
    // below 0 means the bar under the playhead.
    void handleLoopChosen(const LoopBlock& block, const QString& instrumentId,
                          const QString& suggestedTrackName);
    // A variation dropped at `startBeat` (0 before the song); unknown content is ignored.
    void placeLoop(const QString& rhythmId, const QString& layerId, int section,
                   int variantIndex, double startBeat);

private:
    SongSession* m_session = nullptr;
    LoopLibrary* m_loops = nullptr;
    PlaybackEngine* m_engine = nullptr;
    TrackArranger* m_arranger = nullptr;
    QMainWindow* m_window = nullptr;
};
