#pragma once

#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace testsupport {
class LoopbackHttpServer;
}

namespace contentfixtures {

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
bool writeJson(const QString& path, const QByteArray& json);

// A file of the content server fixtures, by its path on the server ("content/x.content.json").
QString serverFile(const QString& relativePath);
QByteArray serverBytes(const QString& relativePath);
// Routes every fixture file at "/" + its relative path.
void serveFixtures(testsupport::LoopbackHttpServer& server);

// The content services of the music editor over a fresh temporary folder: "loops" and
// "soundfonts" inside it, nothing created yet.
struct ContentRig
{
    explicit ContentRig(const QUrl& baseUrl);

    QString loopsDir() const { return dir.path() + QStringLiteral("/loops"); }
    QString soundfontsDir() const { return dir.path() + QStringLiteral("/soundfonts"); }
    QString registryPath() const { return loopsDir() + QStringLiteral("/installed_registry.json"); }

    QTemporaryDir dir;
    std::unique_ptr<InstrumentLibrary> instruments;
    std::unique_ptr<LoopLibrary> loops;
    std::unique_ptr<InstalledContentRegistry> registry;
    std::unique_ptr<ContentCatalog> catalog;
    std::unique_ptr<ContentDownloadManager> downloads;
};

} // namespace contentfixtures
