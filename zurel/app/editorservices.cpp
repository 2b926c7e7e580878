/*
 * Builds the editor's services one after another, handing each raw pointers to those made before
 * it, and loads the sound bank. The bank is either given to the player's constructor for a
 * background load or left for a later loadBank() call. Both ways record a failure in missingBank,
 * which then holds the path.
 */
#include "zurel/app/editorservices.h"

#include "zurel/app/localstorageprovider.h"

#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// Used when ZUREL_CONTENT_URL is not set.
const QString kDefaultContentUrl = QStringLiteral("http://127.0.0.1:8765");

QString soundfontsFolder(const QString& resourcesDir)
{
    return resourcesDir + QStringLiteral("/soundfonts");
}

} // namespace

EditorServices::EditorServices(const QString& resourcesDir, BankLoad bankLoad)
    : resourcesDir(resourcesDir)
{
    const QString soundfonts = soundfontsFolder(resourcesDir);
    const QString loopsFolder = resourcesDir + QStringLiteral("/loops");

    storage = std::make_unique<LocalStorageProvider>(QString());
    instruments = std::make_unique<InstrumentLibrary>(soundfonts);
    instruments->loadBuiltinGmInstruments();
    loops = std::make_unique<LoopLibrary>(loopsFolder, instruments.get());
    registry = std::make_unique<InstalledContentRegistry>(
        loopsFolder + QStringLiteral("/installed_registry.json"), soundfonts);
    registry->load();
    // Only a variable that is not set selects the default; one set to an empty text is used as it
    // is.
    const QString address = qEnvironmentVariableIsSet("ZUREL_CONTENT_URL")
                                ? qEnvironmentVariable("ZUREL_CONTENT_URL")
                                : kDefaultContentUrl;
    catalog = std::make_unique<ContentCatalog>(QUrl(address, QUrl::TolerantMode));
    downloads = std::make_unique<ContentDownloadManager>(catalog.get(), registry.get(), loops.get(),
                                                         instruments.get());
    loops->reload();

    if (bankLoad == BankLoad::InBackground) {
        // The handler below captures this object and has the player as its context, so the
        // connection ends when the player member is destroyed.
        player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::Realtime, bankPath());
        // Connected before any window is, so the path is there when they hear of it.
        QObject::connect(player.get(), &SoundfontPlayer::gmBankReady, player.get(), [this](bool loaded) {
            if (!loaded)
                missingBank = bankPath();
        });
    } else {
        player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::Realtime);
    }
    // The engine keeps company with three services it does not own. Members are destroyed in
    // reverse order of their declaration, not of these assignments, so a service must stay
    // declared below the ones it is given.
    engine = std::make_unique<PlaybackEngine>(player.get(), loops.get(), instruments.get());
    recorder = std::make_unique<AudioRecorder>();
}

// Defaulted here, where the service types are complete; the header only declares them, and
// unique_ptr cannot delete an incomplete type.
EditorServices::~EditorServices() = default;

QString EditorServices::bankPath() const
{
    return soundfontsFolder(resourcesDir) + QStringLiteral("/zurel_bank_gm.sf2");
}

QString EditorServices::loadingBankText()
{
    return QCoreApplication::translate("EditorServices", "Cargando el banco de sonidos…");
}

bool EditorServices::loadBank()
{
    // A success clears the path left by an earlier failure, so missingBank reflects the latest
    // attempt.
    if (player->loadGmBank(bankPath())) {
        missingBank.clear();
        return true;
    }
    missingBank = bankPath();
    return false;
}
