// The export's mix on several synthesisers, against the editor's player: while that player
// holds the General MIDI bank the export's synthesisers load it all at once and share its
// samples; the mix must not depend on it, nor on the player going in the middle.
#include "zurel/audio/songmixstream.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/model/project.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr double kFramesPerBeat = 22050; // 120 bpm
constexpr int kChannels = 5;
constexpr int kBeats = 16;

enum class Player { None, Held, GoneMidway, StillLoading };

// Five channels of their own sounds, a note a beat each on its own keys, 16 beats and the
// tail: several synthesisers, a few dozen blocks.
struct Song
{
    QList<ScheduledEvent> events;
    QList<SongEvent> setup;
    qint64 frames = qint64((kBeats + 2) * kFramesPerBeat);

    Song()
    {
        const int programs[kChannels] = {0, 24, 33, 48, 73};
        for (int c = 0; c < kChannels; ++c) {
            SongEvent sound;
            sound.kind = SongEvent::Kind::Program;
            sound.part = c;
            sound.channel = c;
            sound.program = programs[c];
            setup.append(sound);
            for (int beat = 0; beat < kBeats; ++beat) {
                const int key = 48 + 7 * c + beat % 5;
                events.append({double(beat), true, c, key, 70 + 10 * (beat % 3)});
                events.append({beat + 0.8, false, c, key, 0});
            }
        }
        std::sort(events.begin(), events.end(), ScheduledEvent::lessThan);
    }
};

} // namespace

class SongMixStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_BankHeldByAPlayer_SameSamples_data();
    void run_BankHeldByAPlayer_SameSamples();

private:
    // The whole mix; `onFirstBlock` runs on this thread when the first block comes.
    QList<float> mix(const std::function<void()>& onFirstBlock = {});

    const QString m_bank = QStringLiteral(TIMGM_BANK);
    QTemporaryDir m_voices;
    Song m_song;
};

void SongMixStreamTest::initTestCase()
{
    if (!QFileInfo::exists(m_bank))
        QSKIP("timgm6mb-soundfont is not installed");
    QVERIFY(m_voices.isValid());
}

QList<float> SongMixStreamTest::mix(const std::function<void()>& onFirstBlock)
{
    MixOptions options;
    options.threads = 4;
    SongMixStream stream(m_song.events, m_song.setup, m_song.frames, kFramesPerBeat, options);
    if (stream.synthCount() < 2)
        qFatal("the song must render on several synthesisers");
    QList<float> out;
    const auto keep = [&](const float* stereo, qint64 frames) {
        if (out.isEmpty() && onFirstBlock)
            onFirstBlock();
        out.append(QList<float>(stereo, stereo + 2 * frames));
        return true;
    };
    QString error;
    if (stream.run(Project(), m_voices.path(), m_bank, nullptr, keep, &error)
        != SongMixStream::Outcome::Done) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return out;
}

void SongMixStreamTest::run_BankHeldByAPlayer_SameSamples_data()
{
    QTest::addColumn<Player>("player");
    QTest::newRow("no player") << Player::None;
    QTest::newRow("held throughout") << Player::Held;
    QTest::newRow("player gone after the first block") << Player::GoneMidway;
    QTest::newRow("player still loading") << Player::StillLoading;
}

void SongMixStreamTest::run_BankHeldByAPlayer_SameSamples()
{
    QFETCH(Player, player);
    // Given the mix made with no bank held anywhere in the process.
    QVERIFY(!SoundfontPlayer::holdsGmBank(m_bank));
    const QList<float> cold = mix();
    QCOMPARE(cold.size(), 2 * m_song.frames);
    QVERIFY(*std::max_element(cold.cbegin(), cold.cend()) > 0.05f);

    // When it is made again beside the editor's player.
    std::unique_ptr<SoundfontPlayer> editor;
    if (player == Player::StillLoading) {
        editor = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::Realtime, m_bank);
    } else if (player != Player::None) {
        editor = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::Realtime, m_bank);
        QSignalSpy ready(editor.get(), &SoundfontPlayer::gmBankReady);
        QVERIFY(ready.wait());
        QVERIFY(SoundfontPlayer::holdsGmBank(m_bank));
    }
    const QList<float> again = mix([&] {
        if (player == Player::GoneMidway)
            editor.reset();
    });

    // Then it is the same, sample for sample.
    QCOMPARE(again.size(), cold.size());
    QVERIFY(again == cold);
}

int runSongMixStreamTests(int argc, char** argv)
{
    SongMixStreamTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_songmixstream.moc"
