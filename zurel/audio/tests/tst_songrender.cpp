#include "audiofixtures.h"

#include "testsupport/testselect.h"
#include "zurel/audio/songrender/channelsetup.h"
#include "zurel/audio/songrender/songrender.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/model/project.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using audiofixtures::note;

namespace {

using Channels = SongRenderOptions::Channels;
using SoloRule = SongRenderOptions::SoloRule;

Track melody(const QString& instrumentId)
{
    Track track;
    track.instrumentId = instrumentId;
    track.humanize.enabled = false;
    MelodyBlock block;
    block.notes.append(note(60, 0, 1));
    track.melodyBlocks.append(block);
    return track;
}

// The parts that got notes, in the order they come: "0 1 chords clicks".
QString heardParts(const RenderedSong& song)
{
    QStringList parts;
    for (const SongEvent& e : song.events) {
        if (e.kind != SongEvent::Kind::NoteOn)
            continue;
        const QString part = e.part == SongEvent::kChordPart       ? QStringLiteral("chords")
                             : e.part == SongEvent::kMetronomePart ? QStringLiteral("clicks")
                                                                   : QString::number(e.part);
        if (!parts.contains(part))
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// The set-up of the parts that are no note track: "program 15, volume 15, drums 14, ...".
QString otherSetup(const QList<SongEvent>& events)
{
    QStringList out;
    for (const SongEvent& e : events) {
        if (e.part >= 0)
            continue;
        switch (e.kind) {
        case SongEvent::Kind::Program:
            out.append(QStringLiteral("program %1 on %2").arg(e.program).arg(e.channel));
            break;
        case SongEvent::Kind::Volume:
            out.append(QStringLiteral("volume on %1").arg(e.channel));
            break;
        case SongEvent::Kind::DrumKit:
            out.append(QStringLiteral("drums on %1").arg(e.channel));
            break;
        default:
            out.append(QStringLiteral("other"));
            break;
        }
    }
    return out.join(QStringLiteral(", "));
}

// Tracks written as "60@0+2 60@1+1 | 36@0+1": notes as key@start+length, tracks apart by
// "|", every track playing `instrumentId`, not humanized.
QList<Track> tracksOf(const QString& text, const QString& instrumentId)
{
    QList<Track> tracks;
    for (const QString& part : text.split(QLatin1Char('|'))) {
        Track track = melody(instrumentId);
        MelodyBlock& block = track.melodyBlocks[0];
        block.notes.clear();
        block.durationBeats = 16;
        for (const QString& n : part.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList fields = n.split(QRegularExpression(QStringLiteral("[@+]")));
            block.notes.append(note(fields[0].toInt(), fields[1].toDouble(), fields[2].toDouble()));
        }
        tracks.append(track);
    }
    return tracks;
}

// Each part's notes as sent, "key on-off" in beats, parts apart by " | ".
QString notesSent(const RenderedSong& song)
{
    QMap<int, QStringList> parts;
    QHash<int, double> onAt; // each part's last note-on: its note-off comes next
    for (int i = 0; i < int(song.events.size()); ++i) {
        const SongEvent& e = song.events.at(i);
        if (e.kind == SongEvent::Kind::NoteOn)
            onAt[e.part] = e.beat;
        else if (e.kind == SongEvent::Kind::NoteOff)
            parts[e.part].append(
                QStringLiteral("%1 %2-%3").arg(e.key).arg(onAt[e.part]).arg(e.beat));
    }
    QStringList out;
    for (const QStringList& notes : parts)
        out.append(notes.join(QStringLiteral(", ")));
    return out.join(QStringLiteral(" | "));
}

} // namespace

class SongRenderTest : public QObject
{
    Q_OBJECT

private slots:
    void render_WhoIsHeardPerSoloRule_data();
    void render_WhoIsHeardPerSoloRule();
    void render_TracksPastThePlayersThirteen();
    void render_NoteEndsBeforeItsKeyIsStruckAgain_data();
    void render_NoteEndsBeforeItsKeyIsStruckAgain();
    void channelSetup_ChordAndMetronomeChannels_data();
    void channelSetup_ChordAndMetronomeChannels();
};

void SongRenderTest::render_WhoIsHeardPerSoloRule_data()
{
    // Two note tracks, a voice track and a chord; the flags set, then the parts heard live,
    // in the audio export and in the MIDI file.
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("midi");

    QTest::newRow("nothing set") << "" << "0 1 chords" << "0 1 chords" << "0 1 chords";
    QTest::newRow("track 1 solo") << "solo1" << "1 chords" << "1 chords" << "0 1 chords";
    QTest::newRow("voice solo") << "soloVoice" << "0 1 chords" << "chords" << "0 1 chords";
    QTest::newRow("track 0 and chords muted")
        << "mute0 muteChords" << "1" << "1" << "0 1 chords";
    QTest::newRow("muted solo track") << "solo1 mute1" << "chords" << "chords" << "0 1 chords";
}

void SongRenderTest::render_WhoIsHeardPerSoloRule()
{
    QFETCH(QString, flags);
    QFETCH(QString, live);
    QFETCH(QString, audio);
    QFETCH(QString, midi);
    const QStringList set = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // Given the song with its flags.
    Project song;
    song.tracks = {melody(QString()), melody(QString())};
    song.audioTracks.append(AudioTrack());
    HarmonyDegreeEvent chord;
    song.harmonyTrack.ensureBlockForBar(0).events.append(chord);
    song.tracks[0].muted = set.contains(QStringLiteral("mute0"));
    song.tracks[1].muted = set.contains(QStringLiteral("mute1"));
    song.tracks[1].solo = set.contains(QStringLiteral("solo1"));
    song.audioTracks[0].solo = set.contains(QStringLiteral("soloVoice"));
    song.harmonyTrack.muted = set.contains(QStringLiteral("muteChords"));

    // When it is rendered for each user, then each hears its own parts.
    const auto heard = [&song](Channels channels, SoloRule rule) {
        SongRenderOptions options;
        options.channels = channels;
        options.solo = rule;
        return heardParts(songrender::render(song, nullptr, nullptr, options));
    };
    QCOMPARE(heard(Channels::Player, SoloRule::NoteTracks), live);
    QCOMPARE(heard(Channels::Player, SoloRule::NoteAndVoiceTracks), audio);
    QCOMPARE(heard(Channels::MidiFile, SoloRule::EveryTrack), midi);
}

void SongRenderTest::render_TracksPastThePlayersThirteen()
{
    // Given fourteen note tracks, the fourteenth soloed with the metronome on.
    Project song;
    for (int i = 0; i < 14; ++i)
        song.tracks.append(melody(QString()));
    song.tracks[13].solo = true;
    SongRenderOptions options;
    options.metronome = true;

    // A player neither sounds nor sets up the fourteenth, and still honours its solo...
    const RenderedSong player = songrender::render(song, nullptr, nullptr, options);
    QCOMPARE(heardParts(player), QStringLiteral("clicks"));
    QVERIFY(std::none_of(player.events.cbegin(), player.events.cend(),
                         [](const SongEvent& e) { return e.part == 13; }));

    // ...while a MIDI file takes it on the fifteenth channel it hands out.
    options.channels = Channels::MidiFile;
    options.solo = SoloRule::EveryTrack;
    options.metronome = false;
    const ChannelSetup setup = ChannelSetup::make(song, nullptr, options);
    QCOMPARE(setup.trackChannels.at(13), 14);
    QCOMPARE(heardParts(songrender::render(song, nullptr, nullptr, options)).split(' ').size(),
             14);
}

void SongRenderTest::render_NoteEndsBeforeItsKeyIsStruckAgain_data()
{
    QTest::addColumn<QString>("tracks");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<double>("endBeat");

    const int player = int(Channels::Player);
    const int midi = int(Channels::MidiFile);
    const QString piano = QStringLiteral("gm_piano");
    const QString drums = QStringLiteral("gm_bateria");
    QTest::newRow("rings into its next strike")
        << "60@0+2 60@1+1" << piano << player << "60 0-1, 60 1-2" << 2.0;
    QTest::newRow("ends where the next starts")
        << "60@0+1 60@1+1" << piano << player << "60 0-1, 60 1-2" << 2.0;
    QTest::newRow("another key rings on")
        << "60@0+2 62@1+1" << piano << player << "60 0-2, 62 1-2" << 2.0;
    // The key fell silent with the short note before, too: the song now ends with it.
    QTest::newRow("long note over a short one")
        << "60@0+4 60@1+0.5" << piano << player << "60 0-1, 60 1-1.5" << 1.5;
    QTest::newRow("written shorter than the shortest note")
        << "60@0+0.01 60@0.06+1" << piano << player << "60 0-0.05, 60 0.06-1.06" << 1.06;
    // The later strike sounds whole even when it comes sooner than the shortest note.
    QTest::newRow("struck again sooner than the shortest note")
        << "60@0+0.01 60@0.04+1" << piano << player << "60 0-0.04, 60 0.04-1.04" << 1.04;
    QTest::newRow("struck twice at once")
        << "60@2+1 60@2+0.5" << piano << player << "60 2-2, 60 2-2.5" << 2.5;
    // A MIDI file puts every drum track on channel 9; a player gives each its own channel.
    QTest::newRow("two drum tracks, one channel in a file")
        << "36@0+1 | 36@0.5+1" << drums << midi << "36 0-0.5 | 36 0.5-1.5" << 1.5;
    QTest::newRow("two drum tracks, two channels in a player")
        << "36@0+1 | 36@0.5+1" << drums << player << "36 0-1 | 36 0.5-1.5" << 1.5;
}

void SongRenderTest::render_NoteEndsBeforeItsKeyIsStruckAgain()
{
    QFETCH(QString, tracks);
    QFETCH(QString, instrument);
    QFETCH(int, channels);
    QFETCH(QString, sent);
    QFETCH(double, endBeat);
    QTemporaryDir dir;
    InstrumentLibrary instruments(dir.path());
    instruments.loadBuiltinGmInstruments();
    Project song;
    song.tracks = tracksOf(tracks, instrument);
    SongRenderOptions options;
    options.channels = Channels(channels);
    options.solo = SoloRule::EveryTrack;

    const RenderedSong rendered = songrender::render(song, nullptr, &instruments, options);
    QCOMPARE(notesSent(rendered), sent);
    QCOMPARE(rendered.endBeat, endBeat);
}

void SongRenderTest::channelSetup_ChordAndMetronomeChannels_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("metronome");
    QTest::addColumn<bool>("chordsMuted");
    QTest::addColumn<bool>("withChords");
    QTest::addColumn<QString>("setup");

    const int player = int(Channels::Player);
    const int midi = int(Channels::MidiFile);
    // Live playback keeps the chord and metronome channels ready whatever is muted or on.
    QTest::newRow("live, chords muted") << player << true << false << true << true
                                        << "program 0 on 15, volume on 15, drums on 14, "
                                           "volume on 14";
    QTest::newRow("export, chords heard") << player << false << false << false << true
                                          << "program 0 on 15, volume on 15";
    QTest::newRow("export, chords muted") << player << false << false << true << true << "";
    QTest::newRow("export, no chords yet") << player << false << false << false << false
                                           << "program 0 on 15, volume on 15";
    QTest::newRow("metronome without preview") << player << false << true << true << false
                                               << "drums on 14, volume on 14";
    // A MIDI file names the chords' program only when it has a chord track to write, on the
    // next melodic channel: two melodic tracks and a drum track before it.
    QTest::newRow("file, muted chords") << midi << false << false << true << true
                                        << "program 0 on 2";
    QTest::newRow("file, no chords") << midi << false << false << false << false << "";
}

void SongRenderTest::channelSetup_ChordAndMetronomeChannels()
{
    QFETCH(int, channels);
    QFETCH(bool, preview);
    QFETCH(bool, metronome);
    QFETCH(bool, chordsMuted);
    QFETCH(bool, withChords);
    QFETCH(QString, setup);

    QTemporaryDir dir;
    InstrumentLibrary instruments(dir.path());
    instruments.loadBuiltinGmInstruments();
    Project song;
    song.tracks = {melody(QStringLiteral("gm_piano")), melody(QStringLiteral("gm_bateria")),
                   melody(QStringLiteral("gm_bajo"))};
    song.harmonyTrack.muted = chordsMuted;
    if (withChords)
        song.harmonyTrack.ensureBlockForBar(0).events.append(HarmonyDegreeEvent());
    SongRenderOptions options;
    options.channels = Channels(channels);
    options.preview = preview;
    options.metronome = metronome;
    options.solo = options.channels == Channels::MidiFile ? SoloRule::EveryTrack
                                                          : SoloRule::NoteAndVoiceTracks;

    QCOMPARE(otherSetup(ChannelSetup::make(song, &instruments, options).events), setup);
}

int runSongRenderTests(int argc, char** argv)
{
    SongRenderTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_songrender.moc"
