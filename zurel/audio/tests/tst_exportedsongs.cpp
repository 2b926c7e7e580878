// What users get out of a song, byte for byte: representative songs exported to MIDI, WAV
// and MP3 through the real General MIDI bank, and their live schedules, compared with what
// the editor wrote before and kept in data/exportedsongs/. The MIDI files are kept whole
// (a few kilobytes); the WAV and MP3 files (megabytes) and the schedules are kept as their
// SHA-256 sums in "sha256.txt". When a comparison fails, the test's folder is kept with
// the files of this run and a "sha256.txt" of their sums. "antes/" keeps the MIDI files
// written before a note was released ahead of its key's next strike, and "note-offs.txt"
// there lists every note-off that moved since.
#include "audiofixtures.h"
#include "midireader.h"
#include "soundfiles.h"

#include "testsupport/copyfolder.h"
#include "testsupport/testselect.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using audiofixtures::note;

namespace {

const QString kKept = QStringLiteral(EXPORTED_SONGS_DIR);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// "<sum>  <name>" lines, as sha256sum writes them.
QHash<QString, QByteArray> readSums(const QString& path)
{
    QHash<QString, QByteArray> sums;
    for (const QByteArray& line : readAll(path).split('\n')) {
        const int gap = line.indexOf("  ");
        if (gap > 0)
            sums.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
    }
    return sums;
}

// Every event exactly: beats as hexadecimal floating point.
QByteArray scheduleText(const PlaybackSchedule& schedule)
{
    QString text = QString::asprintf("end %a\n", schedule.endBeat);
    for (const ScheduledEvent& e : schedule.events)
        text += QString::asprintf("%a %d %d %d %d\n", e.beat, int(e.noteOn), e.channel, e.key,
                                  e.velocity);
    return text.toLatin1();
}

void addChords(Project& song, const QList<int>& degrees, double chordBeats,
               ChordExtension extension = ChordExtension::Triad)
{
    for (int bar = 0; bar < degrees.size(); ++bar) {
        HarmonyDegreeEvent chord;
        chord.degree = degrees.at(bar);
        chord.extension = extension;
        chord.durationBeats = chordBeats;
        song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
    }
}

Track loopTrack(const LoopLayer& layer, const QList<LoopBlock>& blocks)
{
    Track track;
    track.name = layer.label;
    track.instrumentId = layer.instrumentId;
    track.isAccompaniment = true;
    track.layerId = layer.id;
    for (LoopBlock block : blocks) {
        block.rhythmId = layer.rhythmId;
        block.layerId = layer.id;
        track.loopBlocks.append(block);
    }
    return track;
}

LoopBlock loopBlock(double start, double length, LoopSection section = LoopSection::Normal,
                    int variant = 1)
{
    LoopBlock block;
    block.startBeat = start;
    block.durationBeats = length;
    block.section = section;
    block.variantIndex = variant;
    return block;
}

Track melodyTrack(const QString& name, const QString& instrumentId, const QList<NoteEvent>& notes,
                  double blockBeats)
{
    Track track;
    track.name = name;
    track.instrumentId = instrumentId;
    MelodyBlock block;
    block.durationBeats = blockBeats;
    block.notes = notes;
    track.melodyBlocks.append(block);
    return track;
}

bool isNoteOff(const ReadEvent& e)
{
    return (e.status & 0xf0) == 0x80;
}

QString describe(const ReadEvent& e)
{
    return QStringLiteral("%1 %2 %3").arg(e.tick).arg(e.status, 2, 16, QLatin1Char('0')).arg(
        QString::fromLatin1(e.data.toHex(' ')));
}

// What differs between two MIDI files of a song, chunk by chunk: in `moved` the note-offs
// that come earlier in `after`, at a strike of their key on their channel ("chunk 3, key
// 48: 1234 -> 1220"), in `other` everything else. The events of a chunk are compared as
// they are, tick included; a note-off is matched with one of the same channel and key.
void compareMidi(const ReadFile& before, const ReadFile& after, QStringList* moved,
                 QStringList* other)
{
    if (before.tracks.size() != after.tracks.size()) {
        other->append(QStringLiteral("%1 chunks, then %2").arg(before.tracks.size()).arg(
            after.tracks.size()));
        return;
    }
    for (int c = 0; c < int(before.tracks.size()); ++c) {
        QMap<QString, int> count; // events of `before` less those of `after`
        QMap<QString, ReadEvent> events;
        for (const ReadEvent& e : before.tracks[c].events) {
            ++count[describe(e)];
            events.insert(describe(e), e);
        }
        for (const ReadEvent& e : after.tracks[c].events) {
            --count[describe(e)];
            events.insert(describe(e), e);
        }
        // Per channel and key, the ticks of the note-offs only one file has.
        QMap<QByteArray, QList<qint64>> gone;
        QMap<QByteArray, QList<qint64>> come;
        for (auto it = count.cbegin(); it != count.cend(); ++it) {
            const ReadEvent& e = events.value(it.key());
            const QByteArray noteOff = QByteArray(1, char(e.status)) + e.data;
            for (int n = 0; n < std::abs(it.value()); ++n) {
                if (!isNoteOff(e))
                    other->append(QStringLiteral("chunk %1: %2 %3").arg(c).arg(
                        it.value() > 0 ? QStringLiteral("lost") : QStringLiteral("new"),
                        it.key()));
                else
                    (it.value() > 0 ? gone : come)[noteOff].append(e.tick);
            }
        }
        for (auto it = gone.begin(); it != gone.end(); ++it) {
            QList<qint64> from = it.value();
            QList<qint64> to = come.take(it.key());
            std::sort(from.begin(), from.end());
            std::sort(to.begin(), to.end());
            const int noteOn = quint8(it.key().at(0)) | 0x10;
            const int key = quint8(it.key().at(1));
            if (from.size() != to.size()) {
                other->append(QStringLiteral("chunk %1, key %2: %3 note-offs, then %4")
                                  .arg(c).arg(key).arg(from.size()).arg(to.size()));
                continue;
            }
            // Released at a strike of its key on its channel, in any chunk.
            const auto isStrike = [&after, noteOn, key](qint64 tick) {
                for (const ReadTrack& track : after.tracks) {
                    for (const ReadEvent& e : track.events) {
                        if (e.tick == tick && e.status == noteOn && quint8(e.data.at(0)) == key)
                            return true;
                    }
                }
                return false;
            };
            for (int n = 0; n < int(from.size()); ++n) {
                const QString text = QStringLiteral("chunk %1, key %2: %3 -> %4")
                                         .arg(c).arg(key).arg(from[n]).arg(to[n]);
                (to[n] < from[n] && isStrike(to[n]) ? moved : other)->append(text);
            }
        }
        for (auto it = come.cbegin(); it != come.cend(); ++it)
            other->append(QStringLiteral("chunk %1: %2 new note-offs of key %3")
                              .arg(c).arg(it.value().size()).arg(quint8(it.key().at(1))));
    }
}

AudioTrack voiceTrack(const QString& file, double offsetBeats)
{
    AudioClip clip;
    clip.audioFilePath = file;
    clip.offsetBeats = offsetBeats;
    clip.gain = 0.9f;
    clip.fadeInSeconds = 0.2f;
    clip.fadeOutSeconds = 0.5f;
    AudioTrack track;
    track.name = QStringLiteral("Voz");
    track.clips.append(clip);
    return track;
}

} // namespace

class ExportedSongsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void exports_RepresentativeSongs_MatchKeptFiles_data();
    void exports_RepresentativeSongs_MatchKeptFiles();
    void midiExports_DifferFromBeforeOnlyInEarlierNoteOffs_data();
    void midiExports_DifferFromBeforeOnlyInEarlierNoteOffs();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    std::unique_ptr<Project> song(const QString& name) const;
    // Compares one output with what was kept; records this run's sum either way.
    void check(const QString& name, const QByteArray& bytes, bool keptWhole,
               QStringList& differences);

    QTemporaryDir m_dir;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    std::unique_ptr<LoopLibrary> m_loops;
    QHash<QString, QByteArray> m_kept;
    QByteArray m_sums;
    bool m_failed = false;
};

void ExportedSongsTest::initTestCase()
{
    if (!QFileInfo::exists(QStringLiteral(TIMGM_BANK)))
        QSKIP("timgm6mb-soundfont is not installed");
    QVERIFY(m_dir.isValid());
    QVERIFY(testsupport::copyFolder(QStringLiteral(ZUREL_RESOURCES_DIR "/loops"),
                                    path(QStringLiteral("loops"))));
    const QString soundfonts = path(QStringLiteral("soundfonts"));
    QVERIFY(QDir().mkpath(soundfonts));
    audiofixtures::writeBank(soundfonts, QStringLiteral("arpa.sf2"),
                             {audiofixtures::preset(QStringLiteral("Arpa"), 0, 0, 25)});
    m_instruments = std::make_unique<InstrumentLibrary>(soundfonts);
    m_instruments->loadBuiltinGmInstruments();
    // A custom bank that loads, and two whose files are missing (melodic and drums).
    const struct
    {
        const char* id;
        InstrumentCategory category;
        const char* bank;
    } custom[] = {{"arpa_propia", InstrumentCategory::Strings, "arpa.sf2"},
                  {"violin_perdido", InstrumentCategory::Strings, "falta.sf2"},
                  {"tambor_perdido", InstrumentCategory::Percussion, "falta.sf2"}};
    for (const auto& c : custom) {
        Instrument instrument;
        instrument.id = QString::fromLatin1(c.id);
        instrument.name = instrument.id;
        instrument.category = c.category;
        instrument.source = InstrumentSource::CustomRecordedBank;
        instrument.generalMidiProgram = 40;
        instrument.soundfontBankPath = QString::fromLatin1(c.bank);
        m_instruments->registerInstrument(instrument);
    }
    m_loops = std::make_unique<LoopLibrary>(path(QStringLiteral("loops")), m_instruments.get());
    m_loops->reload();
    QVERIFY(m_loops->findRhythm(QStringLiteral("tropical_cumbia")));
    QVERIFY(m_loops->findRhythm(QStringLiteral("folklore_chacarera")));

    // A sung line at half the export rate, so the voice mix resamples it.
    QList<float> voice = soundfiles::tone(330, 1.5, 22050, 0.4f, 3);
    voice.append(soundfiles::tone(392, 1.5, 22050, 0.4f, 3));
    QVERIFY(soundfiles::write(path(QStringLiteral("voz_1.wav")), soundfiles::wavPcm16(), 22050,
                              1, voice));

    m_kept = readSums(kKept + QStringLiteral("/sha256.txt"));
}

void ExportedSongsTest::cleanup()
{
    if (QTest::currentTestFailed())
        m_failed = true;
}

void ExportedSongsTest::cleanupTestCase()
{
    if (!m_failed)
        return;
    m_dir.setAutoRemove(false);
    QFile sums(path(QStringLiteral("sha256.txt")));
    if (sums.open(QIODevice::WriteOnly))
        sums.write(m_sums);
    qWarning("this run's files are kept in %s", qPrintable(m_dir.path()));
}

std::unique_ptr<Project> ExportedSongsTest::song(const QString& name) const
{
    auto song = std::make_unique<Project>();
    song->name = name;
    const LoopLibrary& loops = *m_loops;
    auto layers = [&loops](const char* rhythm) {
        return loops.layersForRhythm(QString::fromLatin1(rhythm));
    };

    if (name == QLatin1String("capas")) {
        // Eight layers of the shipped 4/4 rhythms over eight bars, humanized on their
        // grooves, and a chord a bar.
        song->name = QStringLiteral("Prueba de exportación");
        song->bpm = 96;
        for (const char* rhythm : {"tropical_cumbia", "tropical_salsa"}) {
            for (const LoopLayer& layer : layers(rhythm))
                song->tracks.append(loopTrack(layer, {loopBlock(0, 32)}));
        }
        addChords(*song, {1, 4, 5, 1, 6, 2, 5, 1}, 4);
    } else if (name == QLatin1String("chacarera")) {
        // A compound meter in a minor key: intro, normal and final variations, a melody with
        // a note too short, one past its block and one ringing past it, seventh chords.
        song->bpm = 120;
        song->timeSignature = {6, 8, true};
        song->keySignature.rootPitchClass = 2;
        song->keySignature.mode = KeyMode::Minor;
        int seed = 3;
        for (const LoopLayer& layer : layers("folklore_chacarera")) {
            Track track = loopTrack(layer, {loopBlock(0, 6, LoopSection::Intro),
                                            loopBlock(6, 12, LoopSection::Normal, 2),
                                            loopBlock(18, 4.5, LoopSection::Final)});
            track.humanize.seed = quint32(seed++);
            track.humanize.intensity = 1.0f;
            song->tracks.append(track);
        }
        song->tracks[1].humanize.enabled = false;
        song->tracks.append(melodyTrack(
            QStringLiteral("Melodía"), QStringLiteral("gm_flauta"),
            {note(74, 0, 1.5, 96), note(77, 1.5, 0.01, 90), note(76, 3, 4, 100),
             note(72, 7.5, 1.5, 70), note(69, 12, 1, 127), note(81, 24, 1, 80)},
            12));
        addChords(*song, {1, 4, 5, 1, 6, 2, 5, 1}, 3, ChordExtension::Seventh);
        song->harmonyTrack.blocks[3].events[0].extension = ChordExtension::Ninth;
        song->harmonyTrack.blocks[5].events[0].durationBeats = 0;
    } else if (name == QLatin1String("solo")) {
        // A soloed note track, a muted one, a voice: the export silences the voice.
        song->bpm = 100;
        song->keySignature.rootPitchClass = 7;
        const QList<LoopLayer> cumbia = layers("tropical_cumbia");
        song->tracks.append(loopTrack(cumbia.at(0), {loopBlock(0, 16)}));
        song->tracks.append(loopTrack(cumbia.at(1), {loopBlock(0, 16)}));
        song->tracks.append(melodyTrack(QStringLiteral("Piano"), QStringLiteral("gm_piano"),
                                        {note(67, 0, 2, 100), note(71, 2, 2, 100),
                                         note(74, 4, 4, 100)},
                                        16));
        song->tracks[1].solo = true;
        song->tracks[2].muted = true;
        song->audioTracks.append(voiceTrack(QStringLiteral("voz_1.wav"), 2));
        addChords(*song, {1, 5, 6, 4}, 4);
    } else if (name == QLatin1String("voz")) {
        // A soloed voice over two note tracks, chords muted: the export plays the voice
        // alone, live playback the note tracks too.
        song->bpm = 90;
        song->tracks.append(melodyTrack(QStringLiteral("Bajo"), QStringLiteral("gm_bajo"),
                                        {note(40, 0, 2, 100), note(45, 4, 2, 100)}, 8));
        song->tracks.append(loopTrack(layers("tropical_salsa").at(0), {loopBlock(0, 8)}));
        song->audioTracks.append(voiceTrack(QStringLiteral("voz_1.wav"), 1));
        song->audioTracks[0].solo = true;
        addChords(*song, {1, 4}, 4);
        song->harmonyTrack.muted = true;
    } else if (name == QLatin1String("diecisiete")) {
        // Seventeen tracks: past the thirteen a player sounds, past the sixteen channels of
        // a MIDI file; drums, custom banks, an unknown and an empty instrument.
        song->bpm = 140;
        const char* instruments[] = {"gm_piano",      "gm_bateria",     "arpa_propia",
                                     "violin_perdido", "tambor_perdido", "no_existe",
                                     "",              "gm_bajo",        "gm_flauta",
                                     "gm_violin",     "gm_trompeta",    "gm_piano",
                                     "gm_bajo",       "gm_flauta",      "gm_bateria",
                                     "gm_violin",     "gm_trompeta"};
        for (int t = 0; t < 17; ++t) {
            const int pitch = QLatin1String(instruments[t]) == QLatin1String("gm_bateria") ? 38
                                                                                 : 55 + t;
            Track track = melodyTrack(QStringLiteral("Pista %1").arg(t + 1),
                                      QString::fromLatin1(instruments[t]),
                                      {note(pitch, t * 0.5, 1, 90),
                                       note(pitch + 4, 9 + t * 0.25, 0.5, 110)},
                                      16);
            track.humanize.seed = quint32(t);
            track.volume = 0.4f + 0.03f * t;
            song->tracks.append(track);
        }
        addChords(*song, {1, 6, 2, 5}, 2);
    } else if (name == QLatin1String("vacia")) {
        // Nothing at all, at a tempo of 0, without a name.
        song->name.clear();
        song->bpm = 0;
    }
    return song;
}

void ExportedSongsTest::check(const QString& name, const QByteArray& bytes, bool keptWhole,
                              QStringList& differences)
{
    const QByteArray sum = sha256(bytes);
    if (!keptWhole)
        m_sums += sum + "  " + name.toUtf8() + '\n';
    const bool same = keptWhole ? readAll(kKept + QLatin1Char('/') + name) == bytes
                                : m_kept.value(name) == sum;
    if (same)
        return;
    differences.append(name);
    if (!keptWhole)
        return;
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

void ExportedSongsTest::exports_RepresentativeSongs_MatchKeptFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"capas", "chacarera", "solo", "voz", "diecisiete", "vacia"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ExportedSongsTest::exports_RepresentativeSongs_MatchKeptFiles()
{
    QFETCH(QString, name);
    const std::unique_ptr<Project> project = song(name);
    const QString bank = QStringLiteral(TIMGM_BANK);
    const QString voices = m_dir.path();
    QStringList differences;

    // When the song is exported in the three formats...
    const QString mid = path(name + QStringLiteral(".mid"));
    const QString wav = path(name + QStringLiteral(".wav"));
    const QString mp3 = path(name + QStringLiteral(".mp3"));
    QString error;
    QVERIFY2(MidiExporter::exportProject(*project, m_loops.get(), m_instruments.get(), mid, &error),
             qPrintable(error));
    QVERIFY2(AudioExporter::exportWav(*project, voices, m_loops.get(), m_instruments.get(), bank,
                                      wav, &error),
             qPrintable(error));
    QVERIFY2(AudioExporter::exportMp3(*project, voices, m_loops.get(), m_instruments.get(), bank,
                                      mp3, &error),
             qPrintable(error));
    check(name + QStringLiteral(".mid"), readAll(mid), true, differences);
    check(name + QStringLiteral(".wav"), readAll(wav), false, differences);
    check(name + QStringLiteral(".mp3"), readAll(mp3), false, differences);
    QFile::remove(wav);
    QFile::remove(mp3);

    // ...and scheduled for live playback without and with the metronome (reaching a loop
    // end past the song)...
    PlaybackSchedule::Options options;
    check(name + QStringLiteral(".schedule"),
          scheduleText(PlaybackSchedule::build(project.get(), m_loops.get(), options)), false,
          differences);
    options.metronomeEnabled = true;
    options.loopEnabled = true;
    options.loopEndBeat = 40;
    check(name + QStringLiteral(".metronome.schedule"),
          scheduleText(PlaybackSchedule::build(project.get(), m_loops.get(), options)), false,
          differences);

    // ...then every byte is as it was.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral(", "))));
}

void ExportedSongsTest::midiExports_DifferFromBeforeOnlyInEarlierNoteOffs_data()
{
    exports_RepresentativeSongs_MatchKeptFiles_data();
}

void ExportedSongsTest::midiExports_DifferFromBeforeOnlyInEarlierNoteOffs()
{
    QFETCH(QString, name);
    // Given the MIDI file the editor wrote before notes were released ahead of their key's
    // next strike, and the one it writes now...
    const ReadFile before = readMidi(readAll(kKept + QStringLiteral("/antes/") + name
                                             + QStringLiteral(".mid")));
    QVERIFY2(before.ok, qPrintable(before.error));
    const std::unique_ptr<Project> project = song(name);
    const QString mid = path(name + QStringLiteral(".ahora.mid"));
    QVERIFY(MidiExporter::exportProject(*project, m_loops.get(), m_instruments.get(), mid));
    const ReadFile after = readMidi(readAll(mid));
    QVERIFY2(after.ok, qPrintable(after.error));

    // ...then they differ only in note-offs that now come at the next strike of their key,
    // and in exactly those listed.
    QStringList moved;
    QStringList other;
    compareMidi(before, after, &moved, &other);
    QVERIFY2(other.isEmpty(), qPrintable(other.join(QStringLiteral("; "))));
    QStringList listed;
    const QString prefix = name + QStringLiteral(", ");
    for (const QByteArray& line :
         readAll(kKept + QStringLiteral("/antes/note-offs.txt")).split('\n')) {
        if (line.startsWith(prefix.toUtf8()))
            listed.append(QString::fromUtf8(line.mid(prefix.size())));
    }
    QCOMPARE(moved, listed);
}

int runExportedSongsTests(int argc, char** argv)
{
    ExportedSongsTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_exportedsongs.moc"
