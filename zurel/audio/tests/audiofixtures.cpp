/*
 * Builds the inputs of audio tests and measures what comes out. Tiny sound banks give each preset
 * a pitch of its own, render() turns a player's output into interleaved stereo floats, and rms(),
 * peak() and frequency() reduce those to numbers a test can compare. The JSON helpers nest: notes
 * go into variants, variants and layers into a package, and writePackage() puts that under the
 * root folder a LoopLibrary reads. Helpers that write banks or content end the process on failure,
 * so a test never goes on with half its input. The last functions deal with the machine's own
 * sound server and microphone.
 */
#include "audiofixtures.h"

#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

namespace audiofixtures {

testsupport::TinyPreset preset(const QString& name, int bank, int program, int periodFrames,
                               int pan)
{
    testsupport::TinyPreset p;
    p.name = name;
    p.bank = bank;
    p.program = program;
    p.periodFrames = periodFrames;
    p.pan = pan;
    return p;
}

// The periods differ so that frequency() can tell which preset sounds: at 44100 frames a second, a
// period of 100 frames gives 441 Hz and one of 50 gives 882 Hz.
QList<testsupport::TinyPreset> gmPresets(bool withDrums)
{
    QList<testsupport::TinyPreset> presets{preset(QStringLiteral("Piano"), 0, 0, 100),
                                           preset(QStringLiteral("Bass"), 0, 33, 50)};
    if (withDrums)
        presets.append(preset(QStringLiteral("Drums"), 128, 0, 40));
    return presets;
}

QString writeBank(const QString& dir, const QString& fileName,
                  const QList<testsupport::TinyPreset>& presets)
{
    const QString path = dir + QLatin1Char('/') + fileName;
    QString error;
    // qFatal ends the whole test process, not just the running test, so callers can use the
    // returned path without checking it.
    if (!testsupport::writeTinySoundFont(path, presets, &error))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

NoteEvent note(int pitch, double start, double length, int velocity)
{
    // Fields not set here keep the defaults of NoteEvent.
    NoteEvent n;
    n.pitch = pitch;
    n.startBeat = start;
    n.durationBeats = length;
    n.velocity = velocity;
    return n;
}

QVector<float> render(SoundfontPlayer& player, int frames)
{
    // Two floats per frame, left then right. A failed render is only logged and the buffer still
    // comes back at full length, so callers can measure it without a size check.
    QVector<float> buffer(frames * 2, 0.0f);
    if (!player.renderFloat(buffer.data(), frames))
        qWarning("renderFloat failed");
    return buffer;
}

double rms(const QVector<float>& stereo, int channel)
{
    double sum = 0;
    int count = 0;
    // Starting at the channel's index and stepping by 2 picks one side out of the interleaved
    // samples.
    for (int i = channel; i < stereo.size(); i += 2) {
        sum += double(stereo[i]) * stereo[i];
        ++count;
    }
    // An empty buffer counts as silence instead of dividing by zero.
    return count ? std::sqrt(sum / count) : 0.0;
}

double peak(const QVector<float>& stereo)
{
    double best = 0;
    for (float v : stereo)
        best = std::max(best, double(std::fabs(v)));
    return best;
}

// Counts sign changes in both directions, two per period, so half the count over the duration is
// the frequency. In 2048 frames, 41 crossings give 20.5 * 44100 / 2048, about 441 Hz. One crossing
// more or less moves that by about 10.8 Hz, so short buffers give coarse results. Noise around
// zero adds crossings, so check the level with rms() first.
double frequency(const QVector<float>& stereo, int channel)
{
    int crossings = 0;
    int frames = 0;
    // Zero counts as positive here, so a buffer whose first sample is negative gains one crossing
    // at the start.
    float previous = 0;
    for (int i = channel; i < stereo.size(); i += 2, ++frames) {
        const float v = stereo[i];
        if ((previous < 0 && v >= 0) || (previous >= 0 && v < 0))
            ++crossings;
        previous = v;
    }
    return frames ? crossings / 2.0 * kRate / frames : 0.0;
}

QJsonObject noteJson(int pitch, double startBeat, double durationBeats, int velocity)
{
    return {{QStringLiteral("pitch"), pitch},
            {QStringLiteral("startBeat"), startBeat},
            {QStringLiteral("durationBeats"), durationBeats},
            {QStringLiteral("velocity"), velocity}};
}

QJsonObject layerJson(const QString& id, const QString& rhythmId, bool pitched,
                      const QString& instrumentId)
{
    // The id doubles as the label.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("rhythmId"), rhythmId},
            {QStringLiteral("label"), id},
            {QStringLiteral("instrumentId"), instrumentId},
            {QStringLiteral("pitched"), pitched}};
}

QJsonObject variantJson(const QString& layerId, const QString& section, int index, int bars,
                        const QJsonArray& notes)
{
    return {{QStringLiteral("layerId"), layerId},
            {QStringLiteral("section"), section},
            {QStringLiteral("variantIndex"), index},
            {QStringLiteral("durationBars"), bars},
            {QStringLiteral("notes"), notes}};
}

// Assembles the document from the parts made by the helpers above. The style id in the rhythm and
// the id of the musical style must stay equal, as the one refers to the other. The meter is
// written as given, a denominator of 0 included, so that broken content can be built too.
QJsonObject packageJson(const QString& rhythmId, int numerator, int denominator,
                        const QJsonArray& layers, const QJsonArray& variants,
                        const QJsonArray& instruments)
{
    const QJsonObject meter{{QStringLiteral("numerator"), numerator},
                            {QStringLiteral("denominator"), denominator},
                            {QStringLiteral("isCompound"), false}};
    const QJsonObject rhythm{{QStringLiteral("id"), rhythmId},
                             {QStringLiteral("styleId"), QStringLiteral("prueba")},
                             {QStringLiteral("timeSignature"), meter}};
    return {{QStringLiteral("rhythm"), rhythm},
            {QStringLiteral("musicalStyle"),
             QJsonObject{{QStringLiteral("id"), QStringLiteral("prueba")}}},
            {QStringLiteral("instruments"), instruments},
            {QStringLiteral("loopLayers"), layers},
            {QStringLiteral("loopVariants"), variants}};
}

namespace {

void writeJsonFile(const QString& path, const QJsonObject& object)
{
    // The folders "installed" and "grooves" need not exist beforehand; they are made on the first
    // write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray bytes = QJsonDocument(object).toJson();
    if (file.write(bytes) != bytes.size())
        qFatal("short write to %s", qPrintable(path));
}

} // namespace

// The rhythm id names the file, so a second package with the same id under the same root replaces
// the first.
void writePackage(const QString& root, const QString& rhythmId, const QJsonObject& package)
{
    writeJsonFile(root + QStringLiteral("/installed/") + rhythmId
                      + QStringLiteral(".content.json"),
                  package);
}

void writeGroove(const QString& root, const QString& rhythmId, const QJsonArray& offsets)
{
    writeJsonFile(root + QStringLiteral("/grooves/") + rhythmId + QStringLiteral(".groove.json"),
                  {{QStringLiteral("rhythmId"), rhythmId}, {QStringLiteral("offsets"), offsets}});
}

// Adds one track per layer, in the order the library lists them, after the tracks the song already
// has. The library must have read its content by then; for a rhythm it doesn't know layers of,
// nothing is added.
void addRhythmTracks(Project& song, const LoopLibrary& loops, const QString& rhythm,
                     double beats)
{
    for (const LoopLayer& layer : loops.layersForRhythm(rhythm)) {
        Track track;
        track.instrumentId = layer.instrumentId;
        LoopBlock block;
        block.rhythmId = rhythm;
        block.layerId = layer.id;
        block.durationBeats = beats;
        track.loopBlocks.append(block);
        song.tracks.append(track);
    }
}

void writeStandardContent(const QString& root)
{
    const QString prueba = QStringLiteral("prueba");
    const QString bajo = QStringLiteral("bajo");
    const QString normal = QStringLiteral("Normal");
    // The note 64 lasts from beat 1 to 2.5 and so overlaps the 67 that starts at 2. Variants 2 and
    // 3 have lengths of 0 and -1 bars on purpose, and the Intro has a length but no notes: edge
    // cases for code that repeats or picks variants.
    writePackage(
        root, prueba,
        packageJson(prueba, 4, 4,
                    {layerJson(bajo, prueba, true, QStringLiteral("gm_bajo")),
                     layerJson(QStringLiteral("bombo"), prueba, false,
                               QStringLiteral("gm_bateria"))},
                    {variantJson(bajo, normal, 1, 1,
                                 {noteJson(60, 0, 1, 90), noteJson(64, 1, 1.5, 80),
                                  noteJson(67, 2, 1, 70)}),
                     variantJson(bajo, normal, 2, 0, {noteJson(60, 0, 1)}),
                     variantJson(bajo, normal, 3, -1, {noteJson(60, 0, 1)}),
                     variantJson(bajo, QStringLiteral("Intro"), 1, 1, {}),
                     variantJson(QStringLiteral("bombo"), normal, 1, 1,
                                 {noteJson(36, 0, 0.5), noteJson(38, 2, 0.5)})}));
    const QString vals = QStringLiteral("vals");
    writePackage(root, vals,
                 packageJson(vals, 3, 4, {layerJson(QStringLiteral("vals_bajo"), vals, true)},
                             {variantJson(QStringLiteral("vals_bajo"), normal, 1, 1,
                                          {noteJson(60, 0, 1)})}));
    const QString roto = QStringLiteral("roto");
    // The denominator of 0 is the point of this package: code that turns the meter into beats per
    // bar would divide by it.
    writePackage(root, roto,
                 packageJson(roto, 4, 0, {layerJson(QStringLiteral("roto_bajo"), roto, true)},
                             {variantJson(QStringLiteral("roto_bajo"), normal, 1, 1,
                                          {noteJson(60, 0, 1)})}));
}

// Writes a PulseAudio client configuration into the user's configuration folder, which on Linux
// follows XDG_CONFIG_HOME. A client.conf already there is overwritten, so that variable should
// point to a folder of the test's own. If the file can't be opened, nothing is reported.
void forbidAutospawn()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                        + QStringLiteral("/pulse");
    QDir().mkpath(dir);
    QFile conf(dir + QStringLiteral("/client.conf"));
    if (conf.open(QIODevice::WriteOnly))
        conf.write("autospawn = no\n");
}

qint64 microphoneUSecs(const QObject* owner)
{
    // findChild searches the whole tree below the owner, so the source may belong to a nested
    // object.
    const QAudioSource* microphone = owner->findChild<QAudioSource*>();
    return microphone ? microphone->processedUSecs() : -1;
}

// Finds out by really opening a recording and dropping it at once, as a listed device may still
// refuse to open.
bool hasMicrophone()
{
    AudioRecorder probe;
    const bool opened = probe.startRecording();
    probe.cancelRecording();
    return opened;
}

bool recordFor(const AudioRecorder& recorder, double seconds)
{
    // qWaitFor keeps the event loop running while it waits, so events and timers are still
    // handled; a plain sleep would block them. The bound is 30 seconds.
    return QTest::qWaitFor([&] { return recorder.capturedSeconds() >= seconds; }, 30000);
}

} // namespace audiofixtures
