/*
 * Writes a small set of rhythm packages as JSON into a temporary folder and builds the content
 * services and playback engine on top of it. The package and layer builders serve both the files
 * on disk and the replies of the loopback server, so both have one shape. PanelServices runs in a
 * fixed order: files first, then the libraries given those folders, then the objects that hold
 * pointers to the libraries. The card helpers read a loop browser's layout back as plain lists for
 * comparison.
 */
#include "panelfixtures.h"

#include "audiofixtures.h"

#include "testsupport/loopbackhttpserver.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/views/loopbrowser.h"

#include <QDir>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

using audiofixtures::noteJson;
using audiofixtures::variantJson;

namespace panelfixtures {

// The style id goes into both the rhythm and the musicalStyle object, which ties the two; layers
// and variants pass through unchecked, so the caller must keep their ids matching.
QJsonObject packageJson(const QString& rhythmId, const QString& displayName,
                        const QString& styleId, const QString& styleName,
                        const TimeSignature& meter, int referenceBpm, const QJsonArray& layers,
                        const QJsonArray& variants, const QJsonArray& instruments)
{
    const QJsonObject timeSignature{{"numerator", meter.numerator},
                                    {"denominator", meter.denominator},
                                    {"isCompound", meter.isCompound}};
    const QJsonObject rhythm{{"id", rhythmId},
                             {"displayName", displayName},
                             {"styleId", styleId},
                             {"referenceBpm", referenceBpm},
                             {"timeSignature", timeSignature}};
    return {{"rhythm", rhythm},
            {"musicalStyle", QJsonObject{{"id", styleId}, {"displayName", styleName}}},
            {"instruments", instruments},
            {"loopLayers", layers},
            {"loopVariants", variants}};
}

QJsonObject layerJson(const QString& id, const QString& rhythmId, const QString& label,
                      const QString& instrumentId)
{
    return {{"id", id}, {"rhythmId", rhythmId}, {"label", label},
            {"instrumentId", instrumentId}, {"pitched", true}};
}

namespace {

const QJsonArray kOneNote{noteJson(60, 0, 1)};

// A variant names its layer by id in its first argument, and a layer its rhythm, so renaming one
// means changing each place it appears. Each package adds a case of its own: two bars, shuffled
// variants, accents, a broken meter.
void writeFixtureContent(const QString& loops)
{
    audiofixtures::writePackage(
        loops, "chacarera",
        packageJson("chacarera", "Chacarera", "andina", "Andina", kSixEight, 90,
                    {layerJson("chacarera_bombo", "chacarera", "Bombo", "gm_bateria")},
                    {variantJson("chacarera_bombo", "Normal", 1, 2, kOneNote)}));

    const QJsonObject charango{{"id", "charango"},
                               {"name", "Charango"},
                               {"category", "Folklorico"},
                               {"source", "CustomRecordedBank"},
                               {"soundfontBankPath", "charango.sf2"}};
    // Normal 2 stands ahead of Normal 1, and the flauta's Final ahead of its Intro, so a browser
    // that shows them sorted must have sorted them itself.
    audiofixtures::writePackage(
        loops, "huayno",
        packageJson("huayno", "Huayno", "andina", "Andina", kFourFour, 120,
                    {layerJson("huayno_bajo", "huayno", "Bajo andino", "gm_bajo"),
                     layerJson("huayno_flauta", "huayno", "flauta de pan", "gm_flauta_pan"),
                     layerJson("huayno_charango", "huayno", "Charango", "charango")},
                    {variantJson("huayno_bajo", "Intro", 1, 1,
                                 {noteJson(69, 0, 0.5), noteJson(81, 1, 0.5)}),
                     variantJson("huayno_bajo", "Normal", 2, 1, kOneNote),
                     variantJson("huayno_bajo", "Normal", 1, 1, kOneNote),
                     variantJson("huayno_bajo", "Intermedio", 1, 1, kOneNote),
                     variantJson("huayno_bajo", "Final", 1, 1, kOneNote),
                     variantJson("huayno_flauta", "Final", 1, 1, kOneNote),
                     variantJson("huayno_flauta", "Intro", 2, 1, kOneNote),
                     variantJson("huayno_charango", "Normal", 1, 1, kOneNote)},
                    {charango}));

    // The accented names are read by QString as UTF-8, so this source must stay in that encoding.
    audiofixtures::writePackage(
        loops, "chamame",
        packageJson("chamame", "Chamamé", "litoral", "Litoral", kSixEight, 100,
                    {layerJson("chamame_acordeon", "chamame", "Acordeón", "gm_bajo")},
                    {variantJson("chamame_acordeon", "Normal", 1, 1, kOneNote),
                     variantJson("chamame_acordeon", "Normal", 2, 1, kOneNote)}));

    // With a denominator of 0, a bar length found by dividing by it is not usable, so code reading
    // this package has to guard for that. Putting 4 here would remove the case.
    audiofixtures::writePackage(
        loops, "roto",
        packageJson("roto", "Roto", "rota", "Rota", TimeSignature{4, 0, false}, 120,
                    {layerJson("roto_bajo", "roto", "Bajo", "gm_bajo")},
                    {variantJson("roto_bajo", "Normal", 1, 1, kOneNote)}));
}

QList<QFrame*> cards(QWidget* browser)
{
    QList<QFrame*> found;
    auto* loopBrowser = qobject_cast<LoopBrowser*>(browser);
    if (!loopBrowser)
        return found;
    // Walks the layout rather than the child widgets, so the cards come in layout order. Spacers
    // have no widget, and qobject_cast turns their null into a skip.
    for (int i = 0; i < loopBrowser->cardsLayout->count(); ++i) {
        if (auto* card = qobject_cast<QFrame*>(loopBrowser->cardsLayout->itemAt(i)->widget()))
            found.append(card);
    }
    return found;
}

} // namespace

// The layer id is built once and used for the layer and its variant, so the two agree for any
// rhythm id.
QByteArray serverPackage(const QString& rhythmId, const QString& displayName)
{
    const QString layer = rhythmId + "_bajo";
    const QJsonObject package =
        packageJson(rhythmId, displayName, "folklore", "Folklore", TimeSignature{3, 4, false},
                    110, {layerJson(layer, rhythmId, "Bajo", "gm_bajo")},
                    {variantJson(layer, "Normal", 1, 1, kOneNote)});
    return QJsonDocument(package).toJson();
}

QByteArray serverGroove(const QString& rhythmId)
{
    return QJsonDocument(QJsonObject{{"rhythmId", rhythmId}, {"offsets", QJsonArray()}})
        .toJson();
}

// Each service takes raw pointers to ones made before it, so the order of construction matters. An
// early return leaves the later pointers null and isValid() false; test that before touching a
// service.
PanelServices::PanelServices(const QUrl& catalogUrl)
{
    if (!dir.isValid())
        return;
    writeFixtureContent(loopsDir());
    QDir().mkpath(soundfontsDir());
    const QString bank = audiofixtures::writeBank(soundfontsDir(), "gm.sf2",
                                                  audiofixtures::gmPresets());
    instruments = std::make_unique<InstrumentLibrary>(soundfontsDir());
    instruments->loadBuiltinGmInstruments();
    loops = std::make_unique<LoopLibrary>(loopsDir(), instruments.get());
    loops->reload();
    registry = std::make_unique<InstalledContentRegistry>(
        loopsDir() + "/installed_registry.json", soundfontsDir());
    registry->load();
    catalog = std::make_unique<ContentCatalog>(catalogUrl);
    downloads = std::make_unique<ContentDownloadManager>(catalog.get(), registry.get(),
                                                         loops.get(), instruments.get());
    player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    if (!player->loadGmBank(bank))
        return;
    engine = std::make_unique<PlaybackEngine>(player.get(), loops.get(), instruments.get());
    valid = true;
}

// After this body the other members go in reverse order of declaration, downloads first and the
// temporary folder last, so the files outlive the services that use them.
PanelServices::~PanelServices()
{
    // The engine's pending preview timers die with it, before the player they call.
    engine.reset();
    player.reset();
}

void PanelServices::registerInstalled(const QString& rhythmId)
{
    registry->registerRhythm(rhythmId, {});
}

void serveCatalog(testsupport::LoopbackHttpServer& server)
{
    // Sizes are in binary units: 1572864 is 1.5 x 1024 x 1024. Of the three entries only zamba has
    // its package and groove routed below, so a download test has to pick that one.
    const QJsonArray rhythms{
        QJsonObject{{"rhythmId", "huayno"}, {"displayName", "Huayno"},
                    {"styleId", "andina"}, {"styleDisplayName", "Andina"},
                    {"estimatedDownloadBytes", 2097152}},
        QJsonObject{{"rhythmId", "zamba"}, {"displayName", "Zamba"},
                    {"styleId", "folklore"}, {"styleDisplayName", "Folklore"},
                    {"estimatedDownloadBytes", 1572864}},
        QJsonObject{{"rhythmId", "carnavalito"}, {"displayName", "Carnavalito"},
                    {"styleId", "andina"}, {"styleDisplayName", "Andina"},
                    {"estimatedDownloadBytes", 524288}},
    };
    server.route("/catalog.json",
                 testsupport::HttpReply::json(
                     QJsonDocument(QJsonObject{{"rhythms", rhythms}}).toJson()));
    server.route("/content/zamba.content.json",
                 testsupport::HttpReply::json(serverPackage("zamba", "Zamba")));
    server.route("/grooves/zamba.groove.json",
                 testsupport::HttpReply::json(serverGroove("zamba")));
}

// A card without the header label is skipped, so positions match cardAlts only while each card has
// one.
QStringList cardTitles(QWidget* browser)
{
    QStringList titles;
    for (QFrame* card : cards(browser)) {
        if (auto* header = card->findChild<QLabel*>("header_grupo"))
            titles.append(header->text());
    }
    return titles;
}

QStringList cardAlts(QWidget* browser)
{
    QStringList alts;
    // A card without the property adds an empty string, which keeps one entry per card.
    for (QFrame* card : cards(browser))
        alts.append(card->property("alt").toString());
    return alts;
}

} // namespace panelfixtures
