/*
 * Takes the session's current song, asks for a target path, hands both to the MIDI or audio
 * exporter and reports the outcome: success in the status bar, failure in a warning box. With no
 * song, or when the path comes back empty, an export ends without a message. Audio first has to
 * pass two checks on the sound bank, and a request made while it loads is remembered and run again
 * later.
 */
#include "zurel/app/songexports.h"

#include "zurel/app/editorservices.h"
#include "zurel/app/songsession.h"
#include "zurel/app/statustimes.h"

#include "zurel/audio/audioexporter.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/model/project.h"

#include "dialogs/filechooser.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

// The window is also the QObject parent and deletes this object; `services` is kept by reference
// and must outlive it.
SongExports::SongExports(SongSession* session, const EditorServices& services, QMainWindow* window)
    : QObject(window), m_session(session), m_services(services), m_window(window)
{
}

// In the documents folder's "Zurel", named after the song.
QString SongExports::exportProposal(const QString& suffix) const
{
    const Project* project = m_session->project();
    return orvane::proposedSavePath(QStringLiteral("Zurel"), project ? project->name : QString(),
                                    tr("obra"), suffix);
}

void SongExports::exportMidi()
{
    const Project* project = m_session->project();
    if (!project)
        return;
    const QString path = orvane::chooseSaveFile(m_window, tr("Exportar MIDI"),
                                                exportProposal(QStringLiteral(".mid")),
                                                tr("MIDI (*.mid)"));
    if (path.isEmpty())
        return;
    QString error;
    // MIDI gets the two libraries but no bank path, so it need not wait for the bank as audio
    // does.
    if (MidiExporter::exportProject(*project, m_services.loops.get(), m_services.instruments.get(),
                                    path, &error))
        m_window->statusBar()->showMessage(tr("Exportado a %1").arg(path), statustimes::kExportMsecs);
    else
        QMessageBox::warning(m_window, tr("Exportar MIDI"), tr("Falló la exportación: %1").arg(error));
}

void SongExports::exportAudio(bool mp3)
{
    const Project* project = m_session->project();
    if (!project)
        return;
    if (m_services.player->isLoading()) {
        m_window->statusBar()->showMessage(EditorServices::loadingBankText());
        // One request waits at a time. If MP3 is asked for and then WAV during the load, the
        // second call just repeats the message, and MP3 runs when the bank is in.
        if (m_waitingForBank)
            return;
        m_waitingForBank = true;
        connect(m_services.player.get(), &SoundfontPlayer::gmBankReady, this,
                [this, mp3] {
                    // Cleared before the new call: if the player still reported loading, a set
                    // flag would make that call return without connecting again. The call starts
                    // from the top, so it exports the song that is current by then.
                    m_waitingForBank = false;
                    exportAudio(mp3);
                },
                Qt::SingleShotConnection);
        return;
    }
    if (!m_services.missingBank.isEmpty()) {
        // Without instruments the file would hold only the voices: refuse before asking.
        QMessageBox::warning(m_window, mp3 ? tr("Exportar MP3") : tr("Exportar WAV"),
                             tr("Falta el banco de sonidos %1: sin él no se puede exportar "
                                "audio. La exportación MIDI funciona igual.")
                                 .arg(m_services.missingBank));
        return;
    }
    const QString path = orvane::chooseSaveFile(
        m_window, mp3 ? tr("Exportar MP3") : tr("Exportar WAV"),
        exportProposal(mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav")),
        mp3 ? tr("MP3 (*.mp3)") : tr("WAV (*.wav)"));
    if (path.isEmpty())
        return;
    // Set after the path dialog, so the user picks with a normal cursor. Override cursors stack,
    // so each set needs its restore, and it comes before the warning box opens.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString bank = m_services.bankPath();
    // For an unsaved song this is the projects root, where its takes lie until the first save.
    const QString voiceFolder = m_session->songFolder();
    LoopLibrary* loops = m_services.loops.get();
    InstrumentLibrary* instruments = m_services.instruments.get();
    QString error;
    const bool ok = mp3 ? AudioExporter::exportMp3(*project, voiceFolder, loops, instruments, bank,
                                                   path, &error)
                        : AudioExporter::exportWav(*project, voiceFolder, loops, instruments, bank,
                                                   path, &error);
    QGuiApplication::restoreOverrideCursor();
    if (ok)
        m_window->statusBar()->showMessage(tr("Exportado a %1").arg(path), statustimes::kExportMsecs);
    else
        QMessageBox::warning(m_window, tr("Exportar"), tr("Falló la exportación: %1").arg(error));
}
