// Pitch detection and voice tuning on the sung line (voice-like audio of known pitch, a
// little sharp of C major, see sungline.h), beside `aubiopitch -p yinfft` on the same audio
// in the same run:
// - accuracy on one minute: the median error in cents against the sung pitch and the share
//   of frames within 50 cents, over the frames that lie within one note, and the time;
// - the difference from the pitches the detector found before (kept as a test fixture);
// - the tuned voice's remaining error against its target notes (goal: median at most 10
//   cents), measured by both detectors;
// - the time of five minutes (target: at most 1.0 times aubiopitch's);
// - the peak memory beyond the take at 1, 5 and 20 minutes, which should not grow with it.
// Both detectors analyse the same windows: 2048 samples, one every 512. aubiopitch stamps a
// window with the start of its last hop, so its line k is the detector's frame k - 3.
#include "soundfiles.h"
#include "sungline.h"

#include "zurel/audio/audiodecoder.h"
#include "zurel/audio/pitchdetector.h"
#include "zurel/audio/pitchshifter.h"
#include "zurel/audio/voicetuner.h"
#include "zurel/model/audiotrack.h"
#include "zurel/model/keysignature.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = sungline::kRate;
constexpr int kFrame = PitchDetector::kFrameSize;
constexpr int kHop = PitchDetector::kHopSize;
constexpr int kRuns = 3;
constexpr int kPeerLead = (kFrame - kHop) / kHop; // aubiopitch lines before frame 0

template <typename F>
double bestSeconds(F&& run)
{
    double best = 1e300;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ProgramRun
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0; // the program's own peak resident memory
};

// Runs a program with its standard output in a file, timing it and taking its peak memory.
ProgramRun runProgram(const QStringList& command, const QString& outputPath)
{
    ProgramRun result;
    std::vector<QByteArray> words;
    for (const QString& word : command)
        words.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputPath);
    posix_spawn_file_actions_addopen(&actions, 1, output.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return result;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.peakMiB = usage.ru_maxrss / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.ok)
        std::fprintf(stderr, "%s failed\n", argv[0]);
    return result;
}

// aubiopitch's lines "<seconds> <Hz>" as pitches of the detector's frames: frame f is line
// f + kPeerLead.
QList<float> peerPitches(const QString& outputPath, qsizetype frames)
{
    QList<float> pitches(frames, 0.0f);
    QFile file(outputPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    qsizetype line = 0;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        const qsizetype frame = line++ - kPeerLead;
        if (fields.size() == 2 && frame >= 0 && frame < frames)
            pitches[frame] = std::max(0.0f, fields.at(1).toFloat());
    }
    return pitches;
}

struct PeerPitches
{
    QList<float> pitches;
    double seconds = 0;
    double peakMiB = 0;
};

PeerPitches runPeer(const QString& peer, const QString& wav, const QString& output,
                    qsizetype frames, int hop = kHop)
{
    PeerPitches result;
    double best = 1e300;
    for (int r = 0; r < kRuns; ++r) {
        const ProgramRun run = runProgram(
            {peer, QStringLiteral("-p"), QStringLiteral("yinfft"), QStringLiteral("-B"),
             QString::number(kFrame), QStringLiteral("-H"), QString::number(hop),
             QStringLiteral("-i"), wav},
            output);
        if (!run.ok)
            return {};
        best = std::min(best, run.seconds);
        result.peakMiB = std::max(result.peakMiB, run.peakMiB);
    }
    result.seconds = best;
    if (hop == kHop)
        result.pitches = peerPitches(output, frames);
    return result;
}

struct Accuracy
{
    double medianCents = 0; // over the voiced frames
    double within = 0;      // share of all frames within the limit (unvoiced ones miss)
    double voiced = 0;      // share of frames with a pitch
    qsizetype frames = 0;
};

// Over the frames that lie within one note of the line, against `reference` (Hz) of a
// frame's window.
template <typename Reference>
Accuracy accuracy(const QList<float>& pitches, double limitCents, Reference&& reference)
{
    Accuracy a;
    std::vector<double> errors;
    qsizetype within = 0;
    for (qsizetype f = 0; f < pitches.size(); ++f) {
        const qsizetype from = f * kHop;
        if (!sungline::isOneNote(from, from + kFrame))
            continue;
        ++a.frames;
        if (!(pitches.at(f) > 0))
            continue;
        const double error = std::fabs(soundfiles::cents(pitches.at(f), reference(from)));
        errors.push_back(error);
        within += error <= limitCents ? 1 : 0;
    }
    if (a.frames > 0) {
        a.medianCents = median(errors);
        a.within = 100.0 * double(within) / double(a.frames);
        a.voiced = 100.0 * double(errors.size()) / double(a.frames);
    }
    return a;
}

Accuracy againstSungPitch(const QList<float>& pitches)
{
    return accuracy(pitches, 50.0, [](qsizetype from) {
        return sungline::meanSungHz(from, from + kFrame);
    });
}

Accuracy againstTargetNotes(const QList<float>& pitches, double limitCents)
{
    return accuracy(pitches, limitCents, [](qsizetype from) {
        const int note = sungline::targetNote(from + kFrame / 2);
        return 440.0 * std::pow(2.0, (note - 69) / 12.0);
    });
}

VoiceTuneSettings fullTuning()
{
    VoiceTuneSettings settings;
    settings.enabled = true;
    settings.intensity = 1.0f;
    return settings;
}

bool writeVoice(const QString& path, const QList<float>& voice)
{
    // 32-bit float, so that both detectors read the very same samples.
    if (soundfiles::write(path, soundfiles::wavFloat(), kRate, 1, voice))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

// In a process of its own: reads the take as the voice mix does, then detects or tunes it
// and prints the take's size and the peak memory the work added, in KiB.
int measurePeak(const QString& what, const QString& wav)
{
    const AudioDecoder::Result decoded = AudioDecoder::decode(wav);
    const QList<float> take = AudioDecoder::toMono(decoded);
    if (take.isEmpty())
        return 1;
    const qint64 before = statusKiB("VmRSS:");
    // Lets the peak start again from what is resident now (Linux's clear_refs, value 5).
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return 1;
    reset.close();
    qsizetype kept = 0;
    if (what == QLatin1String("detect"))
        kept = PitchDetector::detectTrack(take, kRate).size();
    else
        kept = VoiceTuner::tune(take, kRate, KeySignature{}, fullTuning()).size();
    const qint64 peak = statusKiB("VmHWM:");
    std::printf("%lld %lld %lld %lld\n", static_cast<long long>(take.size() * 4 / 1024),
                static_cast<long long>(peak - before), static_cast<long long>(peak),
                static_cast<long long>(kept));
    return 0;
}

// In a process of its own, small: runs the command with its output thrown away and prints
// its peak resident memory in KiB. A program started straight from the benchmark would
// count the benchmark's own memory in its peak (Linux takes the high-water mark of the
// address space a spawned child shares until it starts the program).
int peakOf(char** command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int discard = open("/dev/null", O_WRONLY);
        if (discard >= 0)
            dup2(discard, 1);
        execv(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

struct Peak
{
    double takeMiB = 0;
    double addedMiB = 0;   // beyond what was resident with the take read
    double processMiB = 0; // the whole process
};

Peak childPeak(const QString& what, const QString& wav, const QString& output)
{
    const ProgramRun run = runProgram({QCoreApplication::applicationFilePath(),
                                       QStringLiteral("--peak"), what, wav},
                                      output);
    QFile file(output);
    if (!run.ok || !file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return {fields.value(0).toDouble() / 1024.0, fields.value(1).toDouble() / 1024.0,
            fields.value(2).toDouble() / 1024.0};
}

// The peer's peak memory in MiB on the file, 0 when it fails.
double peerPeak(const QString& peer, const QString& wav, const QString& output)
{
    const ProgramRun run = runProgram(
        {QCoreApplication::applicationFilePath(), QStringLiteral("--peak-of"), peer,
         QStringLiteral("-p"), QStringLiteral("yinfft"), QStringLiteral("-B"),
         QString::number(kFrame), QStringLiteral("-H"), QString::number(kHop),
         QStringLiteral("-i"), wav},
        output);
    QFile file(output);
    if (!run.ok || !file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toDouble() / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--peak-of") == 0)
        return peakOf(argv + 2);
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--peak") == 0)
        return measurePeak(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const QString peer = QStandardPaths::findExecutable(QStringLiteral("aubiopitch"));
    if (peer.isEmpty()) {
        std::fprintf(stderr, "aubiopitch (Debian's aubio-tools) must be installed\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString peerOut = dir.filePath(QStringLiteral("aubiopitch.txt"));

    // One minute: accuracy and time.
    const QList<float> voice = sungline::voice(qsizetype(kRate) * 60);
    const QString voiceWav = dir.filePath(QStringLiteral("voz.wav"));
    if (!writeVoice(voiceWav, voice))
        return 1;
    const qsizetype frames = PitchDetector::frameCount(voice.size());
    QList<float> pitches;
    const double detect = bestSeconds([&] { pitches = PitchDetector::detectTrack(voice, kRate); });
    const PeerPitches theirs = runPeer(peer, voiceWav, peerOut, frames);
    if (theirs.pitches.isEmpty())
        return 1;
    const Accuracy ours = againstSungPitch(pitches);
    const Accuracy peers = againstSungPitch(theirs.pitches);
    std::printf("pitch detection, 60 s of the sung line at %d Hz (%lld frames, %lld of them "
                "within one note), best of %d runs:\n",
                kRate, static_cast<long long>(frames), static_cast<long long>(ours.frames), kRuns);
    std::printf("  %-22s %14s %17s %8s %9s\n", "", "median error", "within 50 cents", "voiced",
                "time");
    std::printf("  %-22s %8.2f cents %15.1f %% %6.1f %% %7.3f s\n", "PitchDetector",
                ours.medianCents, ours.within, ours.voiced, detect);
    std::printf("  %-22s %8.2f cents %15.1f %% %6.1f %% %7.3f s\n", "aubiopitch -p yinfft",
                peers.medianCents, peers.within, peers.voiced, theirs.seconds);
    std::printf("  time ratio PitchDetector / aubiopitch: %.2f (target at most 1.0)\n",
                detect / theirs.seconds);

    const QList<float> kept = sungline::keptPitches();
    double worstKept = 0;
    qsizetype flipped = 0;
    for (qsizetype f = 0; f < std::min(kept.size(), pitches.size()); ++f) {
        if ((kept.at(f) > 0) != (pitches.at(f) > 0))
            ++flipped;
        else if (kept.at(f) > 0)
            worstKept = std::max(worstKept,
                                 std::fabs(soundfiles::cents(pitches.at(f), kept.at(f))));
    }
    std::printf("  against the pitches kept from the direct sums (%lld frames): largest "
                "difference %.4f cents, %lld frames voiced otherwise (target at most 1 cent)\n",
                static_cast<long long>(kept.size()), worstKept, static_cast<long long>(flipped));

    // The tuned minute.
    const QList<float> ratios = [&] {
        QList<float> r = VoiceTuner::correctionRatios(pitches, KeySignature{}, 1.0f);
        VoiceTuner::smooth(r);
        return r;
    }();
    QList<float> shifted;
    const double shift = bestSeconds([&] { shifted = PitchShifter::process(voice, ratios); });
    QList<float> tuned;
    const double tuning = bestSeconds(
        [&] { tuned = VoiceTuner::tune(voice, kRate, KeySignature{}, fullTuning()); });
    const QString tunedWav = dir.filePath(QStringLiteral("afinada.wav"));
    if (!writeVoice(tunedWav, tuned))
        return 1;
    const PeerPitches tunedPeer = runPeer(peer, tunedWav, peerOut, frames);
    if (tunedPeer.pitches.isEmpty())
        return 1;
    const Accuracy sung = againstTargetNotes(pitches, 10.0);
    const Accuracy tunedOurs = againstTargetNotes(PitchDetector::detectTrack(tuned, kRate), 10.0);
    const Accuracy tunedPeers = againstTargetNotes(tunedPeer.pitches, 10.0);
    std::printf("voice tuning of that minute to C major at intensity 1: error against the "
                "target notes (goal: tuned median at most 10 cents):\n");
    std::printf("  %-30s %14s %17s\n", "", "median error", "within 10 cents");
    std::printf("  %-30s %8.2f cents %15.1f %%\n", "sung, by PitchDetector", sung.medianCents,
                sung.within);
    std::printf("  %-30s %8.2f cents %15.1f %%\n", "tuned, by PitchDetector",
                tunedOurs.medianCents, tunedOurs.within);
    std::printf("  %-30s %8.2f cents %15.1f %%\n", "tuned, by aubiopitch -p yinfft",
                tunedPeers.medianCents, tunedPeers.within);
    std::printf("  shifting %.3f s, tuning %.3f s (detection and shifting) per minute of audio\n",
                shift, tuning);

    // Five minutes: the time target.
    {
        const QList<float> five = sungline::voice(qsizetype(kRate) * 300);
        const QString fiveWav = dir.filePath(QStringLiteral("voz5.wav"));
        if (!writeVoice(fiveWav, five))
            return 1;
        const double ours5 = bestSeconds([&] { pitches = PitchDetector::detectTrack(five, kRate); });
        const PeerPitches peer5 = runPeer(peer, fiveWav, peerOut,
                                          PitchDetector::frameCount(five.size()));
        const PeerPitches peer5Default = runPeer(peer, fiveWav, peerOut, 0, 256);
        if (peer5.pitches.isEmpty() || peer5Default.seconds <= 0)
            return 1;
        std::printf("pitch detection of 5 minutes, best of %d runs: PitchDetector %.3f s, "
                    "aubiopitch -p yinfft %.3f s (hop 512; %.3f s at its default hop 256)\n",
                    kRuns, ours5, peer5.seconds, peer5Default.seconds);
        std::printf("  time ratio PitchDetector / aubiopitch: %.2f (target at most 1.0)\n",
                    ours5 / peer5.seconds);
    }

    // Memory against the take's length.
    std::printf("peak memory (MiB) against the take's length: what detection and tuning add "
                "to the take read in memory, and whole processes:\n");
    std::printf("  %7s %8s %10s %8s %15s %17s %11s\n", "minutes", "take", "detection", "tuning",
                "tuning - output", "detecting process", "aubiopitch");
    for (int minutes : {1, 5, 20}) {
        const QString wav = dir.filePath(QStringLiteral("voz%1m.wav").arg(minutes));
        if (!writeVoice(wav, sungline::voice(qsizetype(kRate) * 60 * minutes)))
            return 1;
        const QString childOut = dir.filePath(QStringLiteral("pico.txt"));
        const Peak detection = childPeak(QStringLiteral("detect"), wav, childOut);
        const Peak tuningPeak = childPeak(QStringLiteral("tune"), wav, childOut);
        const double peerMiB = peerPeak(peer, wav, childOut);
        QFile::remove(wav);
        if (detection.takeMiB <= 0 || tuningPeak.takeMiB <= 0 || peerMiB <= 0)
            return 1;
        std::printf("  %7d %8.1f %10.1f %8.1f %15.1f %17.1f %11.1f\n", minutes,
                    detection.takeMiB, detection.addedMiB, tuningPeak.addedMiB,
                    tuningPeak.addedMiB - tuningPeak.takeMiB, detection.processMiB, peerMiB);
    }
    return tuned.size() == voice.size() && shifted.size() == voice.size() ? 0 : 1;
}
