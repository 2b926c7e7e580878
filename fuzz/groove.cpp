// A groove ("<rhythm>.groove.json") as the loop library loads it, shaping the humanized
// notes of the shipped cumbia's loops and of a melody: memory stays within the run's limit.
#include "fuzzsupport.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/humanizer.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kRhythm = QStringLiteral("tropical_cumbia");

QString root()
{
    return fuzzsupport::workDir() + QStringLiteral("/loops");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    const QString package = QStringLiteral("/installed/") + kRhythm + QStringLiteral(".content.json");
    QDir().mkpath(root() + QStringLiteral("/installed"));
    QDir().mkpath(root() + QStringLiteral("/grooves"));
    fuzzsupport::copyFile(QStringLiteral(ZUREL_SHIPPED_LOOPS_DIR) + package, root() + package);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    fuzzsupport::writeInput(root() + QStringLiteral("/grooves/ritmo.groove.json"), bytes);
    LoopLibrary loops(root(), nullptr);
    loops.reload();

    const QString rhythmId =
        QJsonDocument::fromJson(bytes).object().value(QLatin1String("rhythmId")).toString();
    const GrooveTemplate* groove = loops.grooveForRhythm(rhythmId);
    if (!groove)
        return 0;

    HumanizeSettings settings;
    settings.enabled = true;
    settings.intensity = 1.0f;
    QList<NoteEvent> melody;
    for (int i = 0; i < 32; ++i)
        melody.append({60 + i % 12, i * 0.25, 0.25, 40 + 3 * i});
    Humanizer::apply(melody, settings, groove, 4.0);

    // The groove reaches loops only through its rhythm; the shipped cumbia is the one known.
    Project song;
    Track track;
    track.humanize = settings;
    for (const LoopLayer& layer : loops.layersForRhythm(kRhythm)) {
        LoopBlock block;
        block.durationBeats = 16;
        block.rhythmId = rhythmId;
        block.layerId = layer.id;
        track.loopBlocks.append(block);
    }
    PlaybackEngine::renderTrackNotes(song, track, &loops);
    return 0;
}
