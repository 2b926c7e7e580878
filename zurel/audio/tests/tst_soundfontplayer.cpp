#include "audiofixtures.h"

#include "testsupport/libraryleaks.h"

#include "zurel/audio/soundfontplayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <unistd.h>

using namespace audiofixtures;

namespace {

constexpr int kKey = 69; // the tiny banks' root key: each preset sounds its own frequency

// Whatever the code under test prints to standard error while the object lives.
class StderrCapture
{
public:
    // Swaps file descriptor 2 rather than a C++ stream, so text printed by C libraries such as
    // FluidSynth is caught as well. The original descriptor is duplicated first, because dup2
    // closes whatever descriptor 2 held.
    StderrCapture()
    {
        // Sends text printed before the capture to its old destination; left in the buffer, it
        // would end up in the file.
        std::fflush(stderr);
        m_file.open();
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    // Puts the original standard error back and returns what was written meanwhile. Call it once:
    // it closes the saved descriptor it restores from.
    QByteArray finish()
    {
        // Text still waiting in the stdio buffer must reach the file before descriptor 2 points
        // elsewhere.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        // The duplicated descriptor shares its file offset with m_file, so the writes have left
        // the position at the end; without rewinding, readAll could come back empty.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    // Duplicate of the original standard error, held from construction until finish() closes it.
    int m_saved = -1;
};

// A released voice leaves a residue far below hearing, not exact zeros.
bool isSilent(const QVector<float>& stereo)
{
    return peak(stereo) < 1e-5;
}

// The second half of a short render: past the attack or the release.
QVector<float> settled(SoundfontPlayer& player)
{
    // Rendering moves the synth's time forward, so these 2205 frames are played and dropped, and
    // the next 4410 are returned. A later call carries on from there, which lets a test strike,
    // measure, release and measure again on one player.
    render(player, 2205);
    return render(player, 4410);
}

} // namespace

class SoundfontPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void realtime_NoSoundServer_ComesUpSilentAndQuiet();
    void offline_HasSynthWithoutDriver();
    void loadGmBank_MissingOrRefusedFile_FailsWithSignal_data();
    void loadGmBank_MissingOrRefusedFile_FailsWithSignal();
    void volumeToController_Table_data();
    void volumeToController_Table();
    void setChannelVolume_OutOfRange_Clamped();
    void noteOn_OutOfRangeValues_StillSound_data();
    void noteOn_OutOfRangeValues_StillSound();
    void selectGmProgram_ClampsProgram_data();
    void selectGmProgram_ClampsProgram();
    void allNotesOff_OneChannelOrAll();
    void allSoundOff_SilencesEveryChannel();
    void selectGmDrums_UsesBank128OrFallsBack_data();
    void selectGmDrums_UsesBank128OrFallsBack();
    void gmSelection_BeforeBankLoaded_ChangesNothing();
    void loadInstrumentBank_SameIdTwice_LoadsOnce();
    void loadInstrumentBank_AfterFailure_LoadsLater();
    void loadInstrumentBank_DamagedBank_RefusedAndGmStillSounds();
    void selectInstrumentBank_UnknownId_False();
    void renderFloat_WritesExactlyTheFramesAsked();
    void backgroundLoad_InertUntilReady_ThenSounds();
    void backgroundLoad_MissingOrRefusedBank_ReadyWithoutIt_data();
    void backgroundLoad_MissingOrRefusedBank_ReadyWithoutIt();
    void backgroundLoad_PlayerGoneBeforeReady_WaitsForTheWorker();
    void holdsGmBank_WhileAPlayerHoldsIt();
    void holdsGmBank_BackgroundLoad();

private:
    // "bad.sf2" holding `content`; with no content, a path where no file is.
    QString badBank(const QByteArray& content);

    // One folder for the whole test object: files written by one test or data row are still there
    // for the next, so file names matter.
    QTemporaryDir m_dir;
    QString m_gmBank;
};

// Qt Test calls this before each test function and again before each data row, so gm.sf2 is
// rewritten every time.
void SoundfontPlayerTest::init()
{
    QVERIFY(m_dir.isValid());
    m_gmBank = writeBank(m_dir.path(), QStringLiteral("gm.sf2"), gmPresets());
}

QString SoundfontPlayerTest::badBank(const QByteArray& content)
{
    const QString path = m_dir.filePath(QStringLiteral("bad.sf2"));
    if (!content.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void SoundfontPlayerTest::realtime_NoSoundServer_ComesUpSilentAndQuiet()
{
    // Given a machine with no sound card and no server (JACK may not start one), when the
    // live player comes up, plays and goes, nothing hangs, crashes or reaches the console.
    StderrCapture capture;
    {
        // The player lives in an inner block so that its destructor runs while the capture is
        // active; messages printed during shutdown count too.
        SoundfontPlayer player(SoundfontPlayer::Mode::Realtime);
        QCOMPARE(player.mode(), SoundfontPlayer::Mode::Realtime);
        QVERIFY(player.hasSynth());
        QVERIFY(player.loadGmBank(m_gmBank));
        player.selectGmProgram(0, 0);
        player.noteOn(0, kKey, 100);
        // Proves a note sounding in the driver prints nothing: 20 ms are many driver periods.
        QTest::qWait(20);
        player.noteOff(0, kKey);
        // A refused file makes FluidSynth complain; the complaint must stay quiet too.
        const QString junk = m_dir.filePath(QStringLiteral("junk.sf2"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a soundfont at all");
        // The text must be on disk before the player opens the file by its path.
        file.close();
        QVERIFY(!player.loadGmBank(junk));
    }
    // FluidSynth's own log lines start with its name. (The sound system's libraries may
    // still report a missing card in their own words.)
    const QByteArray console = capture.finish();
    // The comparison is case sensitive and looks for the lower-case name; on failure the captured
    // text becomes the message.
    QVERIFY2(!console.contains("fluidsynth"), console.constData());
}

void SoundfontPlayerTest::offline_HasSynthWithoutDriver()
{
    // The first render happens with a bank loaded but no note struck, so sound here would come
    // from the synth itself.
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.hasSynth());
    QVERIFY(!player.hasAudioDriver());
    QVERIFY(player.loadGmBank(m_gmBank));
    // Nothing plays until a note is struck.
    QVERIFY(isSilent(render(player, 1024)));
}

// The row without a file has to come first. The second row writes bad.sf2 into the shared folder,
// where it stays, and the "missing" row would then find it.
void SoundfontPlayerTest::loadGmBank_MissingOrRefusedFile_FailsWithSignal_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    // The length is given because the literal holds zero bytes; without it the array would end
    // after the fifth byte. The 12 bytes are "RIFF", a 4-byte size and "WAVE": a valid container
    // start of the wrong kind, so a check of the first four letters alone is not enough to refuse
    // it.
    QTest::newRow("not a soundfont") << QByteArray("RIFF\x04\x00\x00\x00WAVE", 12);
}

void SoundfontPlayerTest::loadGmBank_MissingOrRefusedFile_FailsWithSignal()
{
    QFETCH(QByteArray, content);
    const QString path = badBank(content);
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QSignalSpy failed(&player, &SoundfontPlayer::bankLoadFailed);
    QVERIFY(!player.loadGmBank(path));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), path);

    // The player keeps working: a good bank still loads and plays.
    QVERIFY(player.loadGmBank(m_gmBank));
    player.selectGmProgram(0, 0);
    player.noteOn(0, kKey, 100);
    QVERIFY(rms(settled(player), 0) > 0.01);
}

void SoundfontPlayerTest::volumeToController_Table_data()
{
    QTest::addColumn<float>("volume");
    QTest::addColumn<int>("controller");
    QTest::newRow("0.8") << 0.8f << 101;
    QTest::newRow("0.9") << 0.9f << 114;
    QTest::newRow("0.7") << 0.7f << 88;
    QTest::newRow("1.0") << 1.0f << 127;
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("1.5 clamped") << 1.5f << 127;
    QTest::newRow("-0.2 clamped") << -0.2f << 0;
    QTest::newRow("huge") << 1e30f << 127;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
}

void SoundfontPlayerTest::volumeToController_Table()
{
    QFETCH(float, volume);
    QFETCH(int, controller);
    QCOMPARE(SoundfontPlayer::volumeToController(volume), controller);
}

void SoundfontPlayerTest::setChannelVolume_OutOfRange_Clamped()
{
    // Given the same note rendered at several volumes, the out-of-range ones sound like
    // the range's ends.
    auto levelAt = [this](float volume) {
        // A new player for each level keeps earlier notes and controller values out of the
        // measurement, so two runs with equal settings can be compared with QCOMPARE.
        SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
        // The result is not checked here because QVERIFY returns without a value, which a lambda
        // returning double cannot do. A failed load shows up below, where the full level must
        // exceed 0.01.
        player.loadGmBank(m_gmBank);
        player.selectGmProgram(0, 0);
        player.setChannelVolume(0, volume);
        player.noteOn(0, kKey, 100);
        return rms(settled(player), 0);
    };
    const double full = levelAt(1.0f);
    QVERIFY(full > 0.01);
    QCOMPARE(levelAt(1.5f), full);
    QCOMPARE(levelAt(-0.2f), levelAt(0.0f));
    QVERIFY(levelAt(0.0f) < full * 1e-3);
    // Volume 0.5 becomes controller 63, since 63.5 is cut off. The synth's volume curve is steeper
    // than a straight line, so the level drops below half and not just to it.
    QVERIFY(levelAt(0.5f) < full * 0.5);
}

// Frequencies are worked out from key 69, where the piano preset sounds at kPianoHz. Key 60 lies 9
// semitones lower, hence 2^(-9/12), about 0.595. Key 200 is limited to 127, which is 58 semitones
// higher. Key -5 is limited to 0. In MIDI a note-on with velocity 0 means note-off, so velocity 0
// has to be raised to 1 for the first row to sound.
void SoundfontPlayerTest::noteOn_OutOfRangeValues_StillSound_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("velocity");
    QTest::addColumn<double>("hz"); // of the sounding key; 0: too low to measure
    QTest::newRow("velocity 0 sounds at 1") << 60 << 0 << kPianoHz * std::pow(2.0, -9 / 12.0);
    QTest::newRow("key 200, velocity 300") << 200 << 300 << kPianoHz * std::pow(2.0, 58 / 12.0);
    QTest::newRow("negative key and velocity") << -5 << -20 << 0.0;
}

void SoundfontPlayerTest::noteOn_OutOfRangeValues_StillSound()
{
    QFETCH(int, key);
    QFETCH(int, velocity);
    QFETCH(double, hz);
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(m_gmBank));
    player.selectGmProgram(0, 0);
    player.noteOn(0, key, velocity);
    const QVector<float> sound = settled(player);
    QVERIFY(rms(sound, 0) > 0.01);
    if (hz > 0)
        QVERIFY2(qAbs(frequency(sound, 0) - hz) < hz * 0.03,
                 qPrintable(QString::number(frequency(sound, 0))));
    // The off of the out-of-range key reaches the key that sounds.
    player.noteOff(0, key);
    // noteOff has to limit the key just as noteOn did: an off sent for 200 instead of 127 would
    // leave the voice sounding.
    QVERIFY(isSilent(settled(player)));
}

void SoundfontPlayerTest::selectGmProgram_ClampsProgram_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<double>("hz");
    QTest::newRow("33") << 33 << kBassHz;
    QTest::newRow("-5 is 0") << -5 << kPianoHz;
    QTest::newRow("500 is 127") << 500 << kOtherCustomHz;
}

void SoundfontPlayerTest::selectGmProgram_ClampsProgram()
{
    QFETCH(int, program);
    QFETCH(double, hz);
    QList<testsupport::TinyPreset> presets = gmPresets();
    // Program 127 gets a preset with a frequency of its own, so the row that asks for 500 can
    // prove it landed on 127 and not on some fallback.
    presets.append(preset(QStringLiteral("Gunshot"), 0, 127, 20));
    const QString bank = writeBank(m_dir.path(), QStringLiteral("gm127.sf2"), presets);
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(bank));
    player.selectGmProgram(0, program);
    player.noteOn(0, kKey, 100);
    // The 3% margin is about half a semitone, which is 5.9%, so a neighbouring key would not pass.
    QVERIFY(qAbs(frequency(settled(player), 0) - hz) < hz * 0.03);
}

// Channel 0 plays the piano and channels 13 and 15 the bass, so the frequency shows who is still
// sounding after a release.
void SoundfontPlayerTest::allNotesOff_OneChannelOrAll()
{
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(m_gmBank));
    player.selectGmProgram(0, 0);
    player.selectGmProgram(13, 33);
    player.selectGmProgram(15, 33);

    // Only channel 13 is released: channel 0's piano alone remains.
    player.noteOn(0, kKey, 100);
    player.noteOn(13, kKey, 100);
    player.allNotesOff(13);
    const QVector<float> afterOne = settled(player);
    QVERIFY(qAbs(frequency(afterOne, 0) - kPianoHz) < kPianoHz * 0.03);

    // -1 releases all 16, the last one included.
    player.noteOn(13, kKey, 100);
    // Channel 15 is the highest of the 16: a loop that ended one channel early would leave its
    // bass audible. The piano on channel 0 is also still held from the first part.
    player.noteOn(15, kKey, 100);
    player.allNotesOff(-1);
    QVERIFY(isSilent(settled(player)));
}

// Unlike the release tests, this one does not use settled() after the call. Only 64 frames are
// dropped, so a mere note-off, whose release goes on longer, could not pass for an immediate stop.
void SoundfontPlayerTest::allSoundOff_SilencesEveryChannel()
{
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(m_gmBank));
    for (int channel = 0; channel < 16; ++channel) {
        player.selectGmProgram(channel, 0);
        player.noteOn(channel, kKey, 100);
    }
    // These 2205 + 4410 = 6615 frames end 23 frames into a block of 64, so 41 frames of it are
    // still to come when the sound is cut.
    QVERIFY(rms(settled(player), 0) > 0.01);
    player.allSoundOff();
    // FluidSynth renders in blocks of 64 frames: the rest of the current block still sounds.
    render(player, 64);
    QVERIFY(isSilent(render(player, 512)));
}

void SoundfontPlayerTest::selectGmDrums_UsesBank128OrFallsBack_data()
{
    QTest::addColumn<bool>("withDrums");
    QTest::addColumn<double>("hz");
    QTest::newRow("drum kit on bank 128") << true << kDrumsHz;
    QTest::newRow("no bank 128: program 0") << false << kPianoHz;
}

void SoundfontPlayerTest::selectGmDrums_UsesBank128OrFallsBack()
{
    QFETCH(bool, withDrums);
    QFETCH(double, hz);
    const QString bank = writeBank(m_dir.path(), QStringLiteral("drums.sf2"), gmPresets(withDrums));
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(bank));
    // The channel is first moved to program 33, so a drum selection that did nothing would be
    // heard as the bass and not mistaken for the fallback to program 0.
    player.selectGmProgram(9, 33);
    player.selectGmDrums(9);
    player.noteOn(9, kKey, 100);
    QVERIFY(qAbs(frequency(settled(player), 0) - hz) < hz * 0.03);
}

void SoundfontPlayerTest::gmSelection_BeforeBankLoaded_ChangesNothing()
{
    const QString custom = writeBank(m_dir.path(), QStringLiteral("custom.sf2"),
                                     {preset(QStringLiteral("Charango"), 0, 0, 25)});
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadInstrumentBank(QStringLiteral("charango"), custom));
    QVERIFY(player.selectInstrumentBank(0, QStringLiteral("charango")));

    // Given no General MIDI bank yet, program and drum selections leave the channel alone.
    player.selectGmProgram(0, 33);
    player.selectGmDrums(0);
    // Loading the General MIDI bank now must not take over channel 0 either; the note below still
    // has to come from the instrument bank selected earlier.
    QVERIFY(player.loadGmBank(m_gmBank));
    player.noteOn(0, kKey, 100);
    QVERIFY(qAbs(frequency(settled(player), 0) - kCustomHz) < kCustomHz * 0.03);
}

void SoundfontPlayerTest::loadInstrumentBank_SameIdTwice_LoadsOnce()
{
    const QString first = writeBank(m_dir.path(), QStringLiteral("first.sf2"),
                                    {preset(QStringLiteral("Quena"), 0, 0, 25)});
    // The second bank's preset has another frequency than the first, so the note at the end
    // reveals which file the id stands for.
    const QString second = writeBank(m_dir.path(), QStringLiteral("second.sf2"),
                                     {preset(QStringLiteral("Otra"), 0, 0, 20)});
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QSignalSpy failed(&player, &SoundfontPlayer::bankLoadFailed);
    QVERIFY(!player.instrumentBankLoaded(QStringLiteral("quena")));
    QVERIFY(player.loadInstrumentBank(QStringLiteral("quena"), first));
    QVERIFY(player.instrumentBankLoaded(QStringLiteral("quena")));
    // Ids are compared with regard to case: "quena" is loaded, "Quena" is not.
    QVERIFY(!player.instrumentBankLoaded(QStringLiteral("Quena")));

    // The second call reads no file: the first is gone and another path is given.
    QVERIFY(QFile::remove(first));
    QVERIFY(player.loadInstrumentBank(QStringLiteral("quena"), second));
    QCOMPARE(failed.count(), 0);

    QVERIFY(player.selectInstrumentBank(3, QStringLiteral("quena")));
    player.noteOn(3, kKey, 100);
    QVERIFY(qAbs(frequency(settled(player), 0) - kCustomHz) < kCustomHz * 0.03);
}

// A failed load must not mark the id as loaded. Repeated loads of a known id succeed without
// reading the file, so a wrongly recorded id would make the retry report success with no bank
// behind it.
void SoundfontPlayerTest::loadInstrumentBank_AfterFailure_LoadsLater()
{
    const QString path = m_dir.filePath(QStringLiteral("later.sf2"));
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QSignalSpy failed(&player, &SoundfontPlayer::bankLoadFailed);
    QVERIFY(!player.loadInstrumentBank(QStringLiteral("bombo"), path));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), path);
    QVERIFY(!player.instrumentBankLoaded(QStringLiteral("bombo")));

    writeBank(m_dir.path(), QStringLiteral("later.sf2"),
              {preset(QStringLiteral("Bombo"), 0, 0, 25)});
    QVERIFY(player.loadInstrumentBank(QStringLiteral("bombo"), path));
    QVERIFY(player.instrumentBankLoaded(QStringLiteral("bombo")));
    // Still the single failure from before: the successful retry emits nothing.
    QCOMPARE(failed.count(), 1);
}

// A damaged bank found by fuzzing: refused, and the player goes on sounding its own bank.
void SoundfontPlayerTest::loadInstrumentBank_DamagedBank_RefusedAndGmStillSounds()
{
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(m_gmBank));
    QSignalSpy failed(&player, &SoundfontPlayer::bankLoadFailed);
    const QString damaged = QStringLiteral(ORVANE_FUZZ_CORPUS "/soundfont/leak-in-fluidsynth.sf2");
    QVERIFY(QFileInfo::exists(damaged));
    {
        const testsupport::LibraryLeaksIgnored fluidSynthOnDamagedBanks;
        QVERIFY(!player.loadInstrumentBank(QStringLiteral("roto"), damaged));
    }
    QCOMPARE(failed.count(), 1);
    QVERIFY(!player.instrumentBankLoaded(QStringLiteral("roto")));
    player.selectGmProgram(0, 0);
    player.noteOn(0, kKey, 100);
    QVERIFY(qAbs(frequency(settled(player), 0) - kPianoHz) < kPianoHz * 0.03);
}

void SoundfontPlayerTest::selectInstrumentBank_UnknownId_False()
{
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    // With a bank loaded, the refusal below can only be due to the unknown id and not to an empty
    // synth.
    QVERIFY(player.loadGmBank(m_gmBank));
    QVERIFY(!player.selectInstrumentBank(0, QStringLiteral("nadie")));
}

void SoundfontPlayerTest::renderFloat_WritesExactlyTheFramesAsked()
{
    // The last argument is the pan; -500 is the SoundFont value for fully left, which leaves the
    // right channel almost empty.
    const QString bank = writeBank(m_dir.path(), QStringLiteral("left.sf2"),
                                   {preset(QStringLiteral("Left"), 0, 0, 100, -500)});
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(bank));
    player.selectGmProgram(0, 0);
    player.noteOn(0, kKey, 100);

    // Given a buffer with room to spare, marked with a value the synth never writes.
    constexpr int kFrames = 4096;
    constexpr float kMark = 12345.0f;
    // Two floats per frame, left then right, plus 64 floats behind them that must keep the mark if
    // the render stays within its bounds.
    QVector<float> buffer(kFrames * 2 + 64, kMark);
    QVERIFY(player.renderFloat(buffer.data(), kFrames));

    // Then exactly 8192 floats were written, a hard-left note on the even positions only.
    for (int i = 0; i < kFrames * 2; ++i)
        QVERIFY2(buffer[i] != kMark, qPrintable(QString::number(i)));
    for (int i = kFrames * 2; i < buffer.size(); ++i)
        QCOMPARE(buffer[i], kMark);
    // Cuts off the guard floats before measuring; marks of 12345 would swamp the level of the
    // note.
    buffer.resize(kFrames * 2);
    QVERIFY(rms(buffer, 0) > 0.01);
    QVERIFY(rms(buffer, 1) < rms(buffer, 0) * 1e-3);
}

void SoundfontPlayerTest::backgroundLoad_InertUntilReady_ThenSounds()
{
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender, m_gmBank);
    QSignalSpy ready(&player, &SoundfontPlayer::gmBankReady);
    QSignalSpy failed(&player, &SoundfontPlayer::bankLoadFailed);
    // Until the worker hands the synth over, nothing reaches it, even if it is already made.
    QVERIFY(player.isLoading());
    QVERIFY(!player.hasSynth());
    player.selectGmProgram(0, 0);
    player.noteOn(0, kKey, 100);
    QVERIFY(!player.renderFloat(QVector<float>(64).data(), 32));

    QVERIFY(ready.wait());
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), true);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!player.isLoading());
    QVERIFY(player.hasSynth());
    QVERIFY(!player.hasAudioDriver());
    // The note struck while loading was never played; one struck now sounds.
    QVERIFY(isSilent(render(player, 1024)));
    player.selectGmProgram(0, 0);
    player.noteOn(0, kKey, 100);
    QVERIFY(!isSilent(settled(player)));
}

void SoundfontPlayerTest::backgroundLoad_MissingOrRefusedBank_ReadyWithoutIt_data()
{
    loadGmBank_MissingOrRefusedFile_FailsWithSignal_data();
}

void SoundfontPlayerTest::backgroundLoad_MissingOrRefusedBank_ReadyWithoutIt()
{
    QFETCH(QByteArray, content);
    const QString path = badBank(content);
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender, path);
    QSignalSpy ready(&player, &SoundfontPlayer::gmBankReady);
    QSignalSpy failed(&player, &SoundfontPlayer::bankLoadFailed);
    QVERIFY(ready.wait());
    QCOMPARE(ready.at(0).at(0).toBool(), false);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), path);
    // The synth is there, without the bank: GM notes stay silent, a later load still works.
    QVERIFY(player.hasSynth());
    player.selectGmProgram(0, 0);
    player.noteOn(0, kKey, 100);
    QVERIFY(isSilent(settled(player)));
    QVERIFY(player.loadGmBank(m_gmBank));
}

void SoundfontPlayerTest::backgroundLoad_PlayerGoneBeforeReady_WaitsForTheWorker()
{
    // Closing the editor while the bank loads: the worker finishes on a synth nobody will
    // use, and it is freed with the player (ASan and LSan see both runs).
    for (SoundfontPlayer::Mode mode : {SoundfontPlayer::Mode::OfflineRender, SoundfontPlayer::Mode::Realtime}) {
        auto player = std::make_unique<SoundfontPlayer>(mode, m_gmBank);
        player.reset();
    }
    // Nothing the worker posted reaches a player that is gone.
    QCoreApplication::sendPostedEvents();
}

// An export loads all its synthesisers at once only while the bank is held: FluidSynth's
// sample cache then hands them its samples instead of a copy each.
void SoundfontPlayerTest::holdsGmBank_WhileAPlayerHoldsIt()
{
    const QString other = writeBank(m_dir.path(), QStringLiteral("otro.sf2"), gmPresets(false));
    QVERIFY(!SoundfontPlayer::holdsGmBank(m_gmBank));

    auto first = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(first->loadGmBank(m_gmBank));
    QVERIFY(SoundfontPlayer::holdsGmBank(m_gmBank));
    QVERIFY(!SoundfontPlayer::holdsGmBank(other));

    // A failed load holds nothing; a second holder keeps the bank held when the first goes.
    auto second = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(!second->loadGmBank(badBank(QByteArray())));
    QVERIFY(!SoundfontPlayer::holdsGmBank(badBank(QByteArray())));
    QVERIFY(second->loadGmBank(m_gmBank));
    QVERIFY(second->loadGmBank(other));
    first.reset();
    QVERIFY(SoundfontPlayer::holdsGmBank(m_gmBank));
    QVERIFY(SoundfontPlayer::holdsGmBank(other));
    second.reset();
    QVERIFY(!SoundfontPlayer::holdsGmBank(m_gmBank));
    QVERIFY(!SoundfontPlayer::holdsGmBank(other));
}

void SoundfontPlayerTest::holdsGmBank_BackgroundLoad()
{
    {
        SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender, m_gmBank);
        QSignalSpy ready(&player, &SoundfontPlayer::gmBankReady);
        QVERIFY(ready.wait());
        QVERIFY(SoundfontPlayer::holdsGmBank(m_gmBank));
    }
    QVERIFY(!SoundfontPlayer::holdsGmBank(m_gmBank));

    // Gone before it took the worker's result: the worker's hold goes with it.
    auto early = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender, m_gmBank);
    early.reset();
    QVERIFY(!SoundfontPlayer::holdsGmBank(m_gmBank));
    QCoreApplication::sendPostedEvents();

    SoundfontPlayer missing(SoundfontPlayer::Mode::OfflineRender, badBank(QByteArray()));
    QSignalSpy ready(&missing, &SoundfontPlayer::gmBankReady);
    QVERIFY(ready.wait());
    QVERIFY(!SoundfontPlayer::holdsGmBank(badBank(QByteArray())));
}

// Returns the result of qExec, which is 0 when no test failed. The temporary folder belongs to the
// test object, so the bank files are removed when this function returns.
int runSoundfontPlayerTests(int argc, char** argv)
{
    SoundfontPlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundfontplayer.moc"
