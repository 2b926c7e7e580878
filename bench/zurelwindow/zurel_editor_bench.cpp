// Times the music editor's start-up to its first paint (staged content and General MIDI
// bank, an empty store in a temporary home) with hyperfine, beside a bare Qt main window in
// the same run, and prints the ratio. Runs on the X server in DISPLAY, else offscreen.
#include "testsupport/temporaryhome.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double meanMs(const QJsonObject& result)
{
    return result.value(QStringLiteral("mean")).toDouble() * 1000.0;
}

double stddevMs(const QJsonObject& result)
{
    return result.value(QStringLiteral("stddev")).toDouble() * 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    if (!home.isValid())
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("JACK_NO_START_SERVER", "1");
    QCoreApplication app(argc, argv);
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");

    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    const QString json = temp.filePath(QStringLiteral("hyperfine.json"));
    QProcess hyperfine;
    hyperfine.setWorkingDirectory(QStringLiteral(ZUREL_STAGE_DIR));
    hyperfine.setProcessChannelMode(QProcess::ForwardedChannels);
    hyperfine.start(QStringLiteral("hyperfine"),
                    {QStringLiteral("-N"), QStringLiteral("--warmup"), QStringLiteral("3"),
                     QStringLiteral("--runs"), QStringLiteral("20"), QStringLiteral("--export-json"), json,
                     QStringLiteral("-n"), QStringLiteral("zurel"), QStringLiteral(ZUREL_FIRSTPAINT),
                     QStringLiteral("-n"), QStringLiteral("bare QMainWindow"), QStringLiteral(BARE_FIRSTPAINT)});
    if (!hyperfine.waitForFinished(600000) || hyperfine.exitCode() != 0) {
        std::fprintf(stderr, "hyperfine failed (is it installed?)\n");
        return 1;
    }
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QJsonArray results = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("results")).toArray();
    if (results.size() != 2)
        return 1;
    const QJsonObject zurel = results.at(0).toObject();
    const QJsonObject bare = results.at(1).toObject();
    std::printf("start-up to first paint: zurel %.1f ± %.1f ms, bare QMainWindow %.1f ± %.1f ms, "
                "ratio %.2f (goal: at most 10)\n",
                meanMs(zurel), stddevMs(zurel), meanMs(bare), stddevMs(bare),
                meanMs(zurel) / meanMs(bare));
    return 0;
}
