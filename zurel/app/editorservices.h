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
    // Everything is read under `resourcesDir` ("soundfonts", "loops"); the catalogue asks
    // ZUREL_CONTENT_URL when it is set. A bank that does not load leaves the editor
    // without sound: `missingBank` then holds its path.
    explicit EditorServices(const QString& resourcesDir);
    ~EditorServices();
    EditorServices(const EditorServices&) = delete;
    EditorServices& operator=(const EditorServices&) = delete;

    // The General MIDI bank the player and the audio exports use.
    QString bankPath() const;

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
    // Empty when the bank loaded.
    QString missingBank;
};
