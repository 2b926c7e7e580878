#pragma once

#include "zurel/model/songenums.h"
#include "zurel/model/timesignature.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class ContentCatalog;
class ContentDownloadManager;
class InstalledContentRegistry;
class InstrumentLibrary;
class LoopLibrary;
class PlaybackEngine;
class QWidget;
class SoundfontPlayer;

namespace testsupport {
class LoopbackHttpServer;
}

// Content for the loop browser, the search dialog and the inspector, in a temporary
// resources folder ("loops", "soundfonts"):
// - style "andina" ("Andina"):
//   - "chacarera" ("Chacarera", 6/8 compound, 90 bpm): layer "chacarera_bombo" "Bombo" on
//     gm_bateria, Normal 1 of two bars;
//   - "huayno" ("Huayno", 4/4, 120 bpm): layer "huayno_bajo" "Bajo andino" on gm_bajo with
//     Intro 1 (69 at 0 and 81 at 1, half a beat each), Normal 2 and 1, Intermedio 1,
//     Final 1; layer "huayno_flauta" "flauta de pan" on gm_flauta_pan with only Final 1 and
//     Intro 2; layer "huayno_charango" "Charango" on the custom instrument "charango"
//     (bank "charango.sf2", not there), Normal 1;
// - style "litoral" ("Litoral"): "chamame" ("Chamamé", 6/8 compound), layer "chamame_acordeon"
//   "Acordeón" on gm_bajo, Normal 1 and 2;
// - style "rota" ("Rota"): "roto" ("Roto", 4/0 as a broken download brings it), layer
//   "roto_bajo", Normal 1 of one bar.
// The files load in name order, so the styles come as andina, litoral, rota.
namespace panelfixtures {

constexpr TimeSignature kFourFour{4, 4, false};
constexpr TimeSignature kSixEight{6, 8, true};

QJsonObject packageJson(const QString& rhythmId, const QString& displayName,
                        const QString& styleId, const QString& styleName,
                        const TimeSignature& meter, int referenceBpm, const QJsonArray& layers,
                        const QJsonArray& variants, const QJsonArray& instruments = {});
QJsonObject layerJson(const QString& id, const QString& rhythmId, const QString& label,
                      const QString& instrumentId);
// The package the content server hands out for `rhythmId` ("zamba": 3/4, layer "zamba_bajo").
QByteArray serverPackage(const QString& rhythmId, const QString& displayName);
QByteArray serverGroove(const QString& rhythmId);

// Every content service of the music editor on the fixture content, the catalogue at
// `catalogUrl` (may be empty), and a real engine on the tiny General MIDI bank.
class PanelServices
{
public:
    explicit PanelServices(const QUrl& catalogUrl = QUrl());
    ~PanelServices();

    bool isValid() const { return valid; }
    QString loopsDir() const { return dir.path() + QStringLiteral("/loops"); }
    QString soundfontsDir() const { return dir.path() + QStringLiteral("/soundfonts"); }
    // Marks a rhythm of the fixture content as installed from the server.
    void registerInstalled(const QString& rhythmId);

    QTemporaryDir dir;
    std::unique_ptr<InstrumentLibrary> instruments;
    std::unique_ptr<LoopLibrary> loops;
    std::unique_ptr<InstalledContentRegistry> registry;
    std::unique_ptr<ContentCatalog> catalog;
    std::unique_ptr<ContentDownloadManager> downloads;
    std::unique_ptr<SoundfontPlayer> player;
    std::unique_ptr<PlaybackEngine> engine;

private:
    bool valid = false;
};

// Routes "/catalog.json" (the installed "huayno", "zamba" of 1572864 bytes, "carnavalito" of
// 524288 bytes) and zamba's package and groove.
void serveCatalog(testsupport::LoopbackHttpServer& server);

// The texts of the header labels of the section cards of a loop browser, top to bottom,
// and their "alt" values.
QStringList cardTitles(QWidget* browser);
QStringList cardAlts(QWidget* browser);

} // namespace panelfixtures
