/*
 * Runs one generated song through the loop library, the note renderer, the three exporters and the
 * JSON code, using the resources on disk. The public runSelfTest forms only choose the output
 * stream and flush it; runSteps does the work in order and stops at the first failure, because
 * later steps use what earlier ones loaded or built. All the steps share one song, so a step that
 * changes it has to put it back. The default folder functions stand apart: they name and prepare
 * an output folder, and runSelfTest does not call them.
 */
#include "zurel/app/selftest.h"

#include "zurel/app/accompanimentcheck.h"

#include "zurel/audio/audioexporter.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

const QString kTestRhythm = QStringLiteral("folklore_carnavalito");

HumanizeSettings testHumanize()
{
    HumanizeSettings humanize;
    humanize.enabled = true;
    humanize.intensity = 0.4f;
    humanize.seed = 1;
    return humanize;
}

// One list per track, in track order, holding pitches only. Differences in timing or loudness
// therefore do not count when two renderings are compared.
QList<QList<int>> renderedPitches(const Project& song, const LoopLibrary& library)
{
    QList<QList<int>> pitches;
    for (const Track& track : song.tracks) {
        QList<int> trackPitches;
        for (const NoteEvent& note : PlaybackEngine::renderTrackNotes(song, track, &library))
            trackPitches.append(note.pitch);
        pitches.append(trackPitches);
    }
    return pitches;
}

// Prints "<label> OK: <size> bytes" or "FALLO <label>: <error>"; true on success.
bool reportExport(std::FILE* out, const char* label, bool exported, const QString& path,
                  const QString& error)
{
    if (!exported) {
        std::fprintf(out, "FALLO %s: %s\n", label, error.toUtf8().constData());
        return false;
    }
    std::fprintf(out, "%s OK: %lld bytes\n", label, static_cast<long long>(QFileInfo(path).size()));
    return true;
}

// The libraries are locals, and loops is given the address of instruments. Locals are destroyed in
// reverse order, so instruments has to be declared first to outlive loops.
int runSteps(const QString& resourcesDir, const QString& outputDir, std::FILE* out)
{
    InstrumentLibrary instruments(resourcesDir + QStringLiteral("/soundfonts"), nullptr);
    instruments.loadBuiltinGmInstruments();
    LoopLibrary loops(resourcesDir + QStringLiteral("/loops"), &instruments, nullptr);
    loops.reload();

    std::fprintf(out, "estilos: %d, ritmos: %d\n", int(loops.styles().size()),
                 int(loops.rhythms().size()));
    if (loops.rhythms().size() < 2) {
        std::fprintf(out, "FALLO: no se cargaron los ritmos preinstalados\n");
        return 1;
    }
    const Rhythm* rhythm = loops.findRhythm(kTestRhythm);
    // The groove is tested here too, so a rhythm without one ends the run with a clear message
    // before a song is built on it.
    if (!rhythm || !loops.grooveForRhythm(kTestRhythm)) {
        std::fprintf(out, "FALLO: falta el Carnavalito o su groove\n");
        return 1;
    }

    const std::unique_ptr<Project> song = makeSelfTestSong(*rhythm, loops);

    if (!checkAccompanimentFollowsChords(*song, loops, out))
        return 1;
    std::fprintf(out, "acompañamiento sigue los acordes: OK\n");

    const QList<QList<int>> withChords = renderedPitches(*song, loops);
    // The same song is rendered with the chord track sounding and then muted. Muting may silence
    // the chords but must not change which notes the other tracks play.
    song->harmonyTrack.muted = true;
    const QList<QList<int>> withChordsMuted = renderedPitches(*song, loops);
    // Restored before the comparison, so the exports and the round trip below work on the unmuted
    // song.
    song->harmonyTrack.muted = false;
    if (withChords != withChordsMuted) {
        std::fprintf(out, "FALLO: silenciar los acordes cambió el acompañamiento\n");
        return 1;
    }
    std::fprintf(out, "acordes silenciados sin tocar el arreglo: OK\n");

    // mkpath also creates missing parent folders and accepts a folder that is already there.
    QDir().mkpath(outputDir);

    // Shared by the three exports; its text is printed only for an export that returned false.
    QString error;
    const QString midiPath = outputDir + QStringLiteral("/selftest.mid");
    const bool midiOk = MidiExporter::exportProject(*song, &loops, &instruments, midiPath, &error);
    if (!reportExport(out, "MIDI", midiOk, midiPath, error))
        return 1;

    // The output folder doubles as the voice folder: the test song has no voice clips.
    const QString bank = resourcesDir + QStringLiteral("/soundfonts/zurel_bank_gm.sf2");
    const QString wavPath = outputDir + QStringLiteral("/selftest.wav");
    const bool wavOk = AudioExporter::exportWav(*song, outputDir, &loops, &instruments, bank,
                                                wavPath, &error);
    if (!reportExport(out, "WAV", wavOk, wavPath, error))
        return 1;

    const QString mp3Path = outputDir + QStringLiteral("/selftest.mp3");
    const bool mp3Ok = AudioExporter::exportMp3(*song, outputDir, &loops, &instruments, bank,
                                                mp3Path, &error);
    if (!reportExport(out, "MP3", mp3Ok, mp3Path, error))
        return 1;

    // Both sides of the comparison are JSON, so it covers exactly what toJson writes: the song is
    // written, read into a second Project and written again.
    const QJsonObject first = song->toJson();
    const std::unique_ptr<Project> copy(Project::fromJson(first, nullptr));
    const bool same = copy->toJson() == first;
    std::fprintf(out, "roundtrip JSON: %s\n", same ? "OK" : "FALLO");
    return same ? 0 : 1;
}

} // namespace

// With the temporary folder /tmp and user id 1000 this gives /tmp/zurel_selftest-1000.
QString defaultSelfTestFolder()
{
    return QDir::tempPath() + QStringLiteral("/zurel_selftest-") + QString::number(orvane::platform::currentUserId());
}

// Either creates the folder or checks the one found, and never changes the permissions of an
// existing one. error must not be null, since each failure writes to it.
bool prepareDefaultSelfTestFolder(const QString& folder, QString* error)
{
    const QFileInfo existing(folder);
    // exists() follows links, so a link to a missing target looks absent. The isSymLink test sends
    // it to the refusal below instead of to mkdir.
    if (!existing.exists() && !existing.isSymLink()) {
        // mkdir fails when the name is already taken, so a folder that appears between the test
        // and this call is reported as an error, not adopted. The permissions then leave access to
        // the owner alone.
        if (!QDir().mkdir(folder)
            || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            *error = QStringLiteral("no pude crear la carpeta %1").arg(folder);
            return false;
        }
        return true;
    }
    // Someone else may have planted the name in the shared temporary folder first.
    if (existing.isSymLink() || !existing.isDir() || existing.ownerId() != orvane::platform::currentUserId()) {
        *error = QStringLiteral("la carpeta %1 no es una carpeta propia (es un enlace o de otro usuario)")
                     .arg(folder);
        return false;
    }
    return true;
}

// Everything but the rhythm's own data is fixed, so runs with the same content build the same
// song. Melody and loops both span beats 0 to 8.
std::unique_ptr<Project> makeSelfTestSong(const Rhythm& rhythm, const LoopLibrary& library)
{
    auto song = std::make_unique<Project>(nullptr);
    song->name = QStringLiteral("selftest");
    song->bpm = rhythm.referenceBpm;
    song->timeSignature = rhythm.timeSignature;
    // Pitch class 9 is A counted from C = 0, which matches the melody's first note: 69 modulo 12
    // is 9.
    song->keySignature.rootPitchClass = 9;
    song->keySignature.mode = KeyMode::Minor;

    Track melody;
    melody.name = QStringLiteral("Melodía");
    melody.instrumentId = QStringLiteral("gm_flauta");
    melody.volume = 0.8f;
    melody.humanize = testHumanize();
    MelodyBlock block;
    block.startBeat = 0;
    block.durationBeats = 8.0;
    const int pitches[] = {69, 71, 72, 74, 76, 74, 72, 71};
    for (int i = 0; i < 8; ++i) {
        NoteEvent note;
        note.pitch = pitches[i];
        // One note per beat: the last has i = 7 and ends at beat 8, exactly the block's length.
        note.startBeat = i;
        note.durationBeats = 1.0;
        note.velocity = 100;
        block.notes.append(note);
    }
    melody.melodyBlocks.append(block);
    song->tracks.append(melody);

    // A rhythm without layers would leave only the melody track in the song.
    for (const LoopLayer& layer : library.layersForRhythm(rhythm.id)) {
        Track track;
        track.name = layer.label;
        track.instrumentId = layer.instrumentId;
        track.volume = 0.8f;
        track.humanize = testHumanize();
        LoopBlock loop;
        loop.startBeat = 0;
        loop.durationBeats = 8.0;
        loop.rhythmId = rhythm.id;
        loop.layerId = layer.id;
        loop.section = LoopSection::Normal;
        loop.variantIndex = 1;
        track.loopBlocks.append(loop);
        song->tracks.append(track);
    }

    // Scale degrees, not pitches, one for each bar; the key set above turns them into chords.
    const int degrees[] = {1, 4, 5, 1};
    for (int bar = 0; bar < 4; ++bar) {
        HarmonyBlock harmony;
        harmony.barIndex = bar;
        HarmonyDegreeEvent chord;
        chord.degree = degrees[bar];
        chord.extension = ChordExtension::Triad;
        chord.startBeat = 0.0;
        // Each chord covers the first two beats of its bar. In a two-beat meter the four bars fill
        // the same 8 beats as the loops.
        chord.durationBeats = 2.0;
        harmony.events.append(chord);
        song->harmonyTrack.blocks.append(harmony);
    }
    return song;
}

int runSelfTest(const QString& resourcesDir, const QString& outputDir)
{
    // Reopens standard output first when the program has none of its own.
    orvane::platform::attachConsole();
    // stdout is read only after attachConsole has run, so the other form gets the stream as it
    // stands after any reopening.
    return runSelfTest(resourcesDir, outputDir, stdout);
}

int runSelfTest(const QString& resourcesDir, const QString& outputDir, std::FILE* out)
{
    const int result = runSteps(resourcesDir, outputDir, out);
    // Flushed on success and failure alike, so the lines are out before the caller acts on the
    // result. The stream stays open and remains the caller's.
    std::fflush(out);
    return result;
}
