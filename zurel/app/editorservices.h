#pragma once

#include <QString>

#include <memory>

class AudioRecorder;
class ContentCatalog;
class ContentDownloadManager;
class InstalledContentRegistry;
class InstrumentLibrary;
class LoopLibrary;
class PlaybackEngine;
class ProjectStorageProvider;
class SoundfontPlayer;

// The music editor's long-lived services, made once by start-up and handed to the window,
// which owns none of them. Built in the order they need each other and destroyed in the
// reverse order; none is a Qt child, so they outlive every window built on them.
struct EditorServices
{
    enum class BankLoad : int {
        Later,        // the player starts without a bank: see loadBank()
        InBackground, // the player makes its synth and loads the bank on a worker thread
    };

    // Everything is read under `resourcesDir` ("soundfonts", "loops"); the catalogue asks
    // ZUREL_CONTENT_URL when it is set.
    explicit EditorServices(const QString& resourcesDir, BankLoad bankLoad = BankLoad::Later);
    ~EditorServices();
    EditorServices(const EditorServices&) = delete;
    EditorServices& operator=(const EditorServices&) = delete;

    // The General MIDI bank the player and the audio exports use.
    QString bankPath() const;
    // What the status line says while the bank loads in the background.
    static QString loadingBankText();
    // Loads that bank into the player: the one slow step of the services (the shipped bank
    // is large), so it stands apart from the rest. False leaves the editor without sound,
    // `missingBank` holding the path.
    bool loadBank();

    const QString resourcesDir;
    std::unique_ptr<ProjectStorageProvider> storage;
    std::unique_ptr<InstrumentLibrary> instruments;
    std::unique_ptr<LoopLibrary> loops;
    std::unique_ptr<InstalledContentRegistry> registry;
    std::unique_ptr<ContentCatalog> catalog;
    std::unique_ptr<ContentDownloadManager> downloads;
    std::unique_ptr<SoundfontPlayer> player; // realtime
    std::unique_ptr<PlaybackEngine> engine;
    std::unique_ptr<AudioRecorder> recorder;
    // Empty until a loadBank() or the background load fails; set before the player's
    // gmBankReady reaches anyone else.
    QString missingBank;
};
