// The installed-content registry ("installed_registry.json"): it reopens as it was saved,
// and uninstalling every rhythm it lists deletes only banks in the downloaded-banks folder.
#include "fuzzsupport.h"

#include "common/pathsegment.h"
#include "common/savefile.h"
#include "zurel/content/installedcontentregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Files an uninstall must never delete, whatever the registry names.
QStringList keptFiles(const QString& soundfonts)
{
    return {fuzzsupport::workDir() + QStringLiteral("/fuera.sf2"),
            soundfonts + QStringLiteral("/zurel_bank_gm.sf2"),
            soundfonts + QStringLiteral("/otro/banco.sf2")};
}

bool sameRecords(const QList<InstalledInstrumentRecord>& a,
                 const QList<InstalledInstrumentRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].instrumentId != b[i].instrumentId || a[i].localFilePath != b[i].localFilePath
            || a[i].referenceCount != b[i].referenceCount)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString soundfonts = fuzzsupport::workDir() + QStringLiteral("/soundfonts");
    const QString downloaded = soundfonts + QStringLiteral("/instruments");
    const QString path = fuzzsupport::workDir() + QStringLiteral("/installed_registry.json");
    QDir(soundfonts).removeRecursively();
    QDir().mkpath(downloaded);
    QDir().mkpath(soundfonts + QStringLiteral("/otro"));
    const QStringList kept = keptFiles(soundfonts);
    for (const QString& file : kept)
        fuzzsupport::writeInput(file, "RIFF");
    fuzzsupport::writeInput(path, fuzzsupport::bytes(data, size));

    InstalledContentRegistry registry(path, soundfonts);
    registry.load();
    // Every bank the registry may name as its own exists, so its deletion really happens;
    // Qt refuses names no file can have (with a NUL, say), and so no bank is planted then.
    QStringList ids;
    for (const InstalledInstrumentRecord& record : registry.instrumentRecords()) {
        ids.append(record.instrumentId);
        if (orvane::isSinglePathSegment(record.instrumentId))
            orvane::saveFile(downloaded + QLatin1Char('/') + record.instrumentId
                                 + QStringLiteral(".sf2"),
                             "RIFF");
    }

    QString error;
    FUZZ_CHECK(registry.save(&error), error);
    InstalledContentRegistry reopened(path, soundfonts);
    reopened.load();
    FUZZ_CHECK(reopened.installedRhythms() == registry.installedRhythms(),
               registry.installedRhythms().join(QLatin1Char('\n')));
    FUZZ_CHECK(sameRecords(reopened.instrumentRecords(), registry.instrumentRecords()),
               QStringLiteral("instrument records differ after a save"));

    for (const QString& rhythm : registry.installedRhythms()) {
        for (const QString& deleted : registry.unregisterRhythm(rhythm, ids)) {
            const QFileInfo bank(QDir::cleanPath(deleted));
            FUZZ_CHECK(bank.absolutePath() == downloaded, deleted);
        }
    }
    for (const QString& file : kept)
        FUZZ_CHECK(QFileInfo::exists(file), file);
    return 0;
}
