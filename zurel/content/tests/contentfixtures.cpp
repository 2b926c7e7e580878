/*
 * Reads, writes and serves the files the content tests work on, and builds the services they run
 * against. A fixture's path below one compile-time folder is also its route on the loopback
 * server, so a test can compare a downloaded file with serverBytes() of the same path.
 * ContentRig's services share one temporary folder and point at each other.
 */
#include "contentfixtures.h"

#include "common/savefile.h"
#include "testsupport/loopbackhttpserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace contentfixtures {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty file; a test for absence
    // needs QFile::exists().
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // mkpath() also succeeds for an existing folder. When it fails, nothing is saved.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && orvane::saveFile(path, bytes);
}

bool writeJson(const QString& path, const QByteArray& json)
{
    return writeFile(path, json);
}

QString serverFile(const QString& relativePath)
{
    return QStringLiteral(CONTENT_SERVER_FIXTURES_DIR) + QLatin1Char('/') + relativePath;
}

QByteArray serverBytes(const QString& relativePath)
{
    return readFile(serverFile(relativePath));
}

void serveFixtures(testsupport::LoopbackHttpServer& server)
{
    const QString root = QStringLiteral(CONTENT_SERVER_FIXTURES_DIR);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QByteArray type = path.endsWith(QLatin1String(".sf2"))
                                    ? QByteArray("application/octet-stream")
                                    : QByteArray("application/json");
        server.route(QLatin1Char('/') + relative,
                     testsupport::HttpReply::bytes(readFile(path), type));
    }
}

ContentRig::ContentRig(const QUrl& baseUrl)
{
    // Built in dependency order. Members are destroyed in reverse, so the manager goes before the
    // services it points at.
    instruments = std::make_unique<InstrumentLibrary>(soundfontsDir());
    instruments->loadBuiltinGmInstruments();
    loops = std::make_unique<LoopLibrary>(loopsDir(), instruments.get());
    registry = std::make_unique<InstalledContentRegistry>(registryPath(), soundfontsDir());
    registry->load();
    catalog = std::make_unique<ContentCatalog>(baseUrl);
    downloads = std::make_unique<ContentDownloadManager>(catalog.get(), registry.get(),
                                                         loops.get(), instruments.get());
}

} // namespace contentfixtures
