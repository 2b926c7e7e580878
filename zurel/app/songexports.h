#pragma once

#include <QObject>
#include <QString>

class QMainWindow;
class SongSession;
struct EditorServices;

// The song written as a Standard MIDI File, a WAV or an MP3 at a path the user picks
// (proposed in the documents folder's "Zurel", named after the song). Exports change
// nothing in the song; they run on the GUI thread under the wait cursor.
class SongExports : public QObject
{
    Q_OBJECT

public:
    // The services are not owned: the libraries, the bank and its absence are read there.
    SongExports(SongSession* session, const EditorServices& services, QMainWindow* window);

    void exportMidi();
    // Refused before any question while the General MIDI bank is missing; while it is
    // still loading, the export starts once it is in.
    void exportAudio(bool mp3);

private:
    // The whole path an export dialog proposes, `suffix` its extension.
    QString exportProposal(const QString& suffix) const;

    SongSession* m_session = nullptr;
    const EditorServices& m_services;
    QMainWindow* m_window = nullptr;
    bool m_waitingForBank = false;
};
