/*
 * Gives a fuzz target a private folder to work in and turns a broken expectation into an abort.
 * initialize() must run first, because until then workDir() is an empty string and paths built on
 * it would start at the filesystem root. The file helpers build on each other: copyFolder()
 * recurses and hands files to copyFile(), which joins readFile() and writeInput(), while
 * keptIfDamaged() searches through entriesUnder() and readFile().
 */
#include "fuzzsupport.h"

#include "common/savefile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Read by LeakSanitizer. Fontconfig keeps the configuration it loads at the first text
// layout for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace fuzzsupport {

namespace {

QTemporaryDir* g_workDir = nullptr;

// Millions of runs would print the same Qt warning millions of times. A fatal message is
// printed, and Qt aborts after it.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
}

void removeWorkDir()
{
    delete g_workDir;
    g_workDir = nullptr;
}

void setPath(const char* name, const QString& path)
{
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}

} // namespace

void initialize(App app)
{
    // A second call changes nothing, even with another App value: the first call decides the
    // application type.
    if (g_workDir)
        return;
    g_workDir = new QTemporaryDir();
    if (!g_workDir->isValid())
        fail("the temporary folder could be made", g_workDir->errorString());
    std::atexit(removeWorkDir);

    // The variables are set before the application object exists, so whatever looks up a home or
    // data folder from then on lands inside the temporary one.
    const QString root = g_workDir->path();
    setPath("HOME", root + QStringLiteral("/home"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setPath("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setPath("ProgramData", root + QStringLiteral("/ProgramData"));
    qInstallMessageHandler(quietMessages);

    // Qt keeps pointers to argc and argv for the application's lifetime; libFuzzer's own
    // arguments stay out of Qt's reach.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (app == App::Widgets) {
        // Must precede the QApplication, whose constructor picks the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    } else {
        new QCoreApplication(argc, argv);
    }
}

QString workDir()
{
    return g_workDir ? g_workDir->path() : QString();
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void writeInput(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!orvane::saveFile(path, data, &error))
        fail("the input could be written", path + QStringLiteral(": ") + error);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same to the caller, which is why copyFile()
    // checks isFile() first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    if (!source.exists())
        fail("the folder to copy exists", from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyFolder(entry.filePath(), target);
            continue;
        }
        copyFile(entry.filePath(), target);
    }
}

void copyFile(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile())
        fail("the file to copy exists", from);
    writeInput(to, readFile(from));
}

QStringList entriesUnder(const QString& dir)
{
    QStringList entries;
    const QDir base(dir);
    // System makes broken links show up too. A missing folder gives an empty list.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(base.relativeFilePath(it.next()));
    // Directory order is unspecified; sorting lets callers compare two listings with ==.
    entries.sort();
    return entries;
}

bool keptIfDamaged(const QByteArray& original, const QString& dir)
{
    QJsonParseError parse;
    QJsonDocument::fromJson(original, &parse);
    // Empty input is itself a parse error, so it needs its own test. For example, {} returns true
    // here, while the cut-off {"a": goes on to the search.
    if (parse.error == QJsonParseError::NoError || original.isEmpty())
        return true;
    for (const QString& entry : entriesUnder(dir)) {
        // Matches by content, so the copy may have any name. Folders and unreadable entries read
        // as empty and cannot match, since original is not empty here.
        if (readFile(dir + QLatin1Char('/') + entry) == original)
            return true;
    }
    return false;
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\nfuzz check failed: %s\n%s\n", what, qPrintable(detail));
    std::fflush(stderr);
    // abort() runs no atexit handlers, so the temporary folder stays on disk after a failed check.
    std::abort();
}

} // namespace fuzzsupport
