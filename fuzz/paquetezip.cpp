// The updater's unpacking of a downloaded ZIP package: whatever the archive holds, nothing
// is written outside the unpack folder, and what is written there is only plain files and
// folders, none writable by others.
#include "fuzzsupport.h"

#include "tolvara/extraerpaquete.h"

#include <QDir>

#include <sys/stat.h>

namespace {

const QByteArray kPrograma("programa");
const QByteArray kVersiones("{}");

QString base()
{
    return fuzzsupport::workDir() + QStringLiteral("/actualizacion");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    // Beside the unpack folder, as the install is beside the updater's temporary folder.
    fuzzsupport::writeInput(base() + QStringLiteral("/Zurel/zurel"), kPrograma);
    fuzzsupport::writeInput(base() + QStringLiteral("/versiones.json"), kVersiones);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString paquete = base() + QStringLiteral("/paquete.zip");
    const QString destino = base() + QStringLiteral("/contenido");
    QDir(destino).removeRecursively();
    QDir().mkpath(destino);
    fuzzsupport::writeInput(paquete, fuzzsupport::bytes(data, size));
    const QStringList antes = fuzzsupport::entriesUnder(fuzzsupport::workDir());

    QString detalle;
    tolvara::extraerPaquete(paquete, destino, &detalle);

    const QString dentro = QDir(fuzzsupport::workDir()).relativeFilePath(destino) + QLatin1Char('/');
    for (const QString& entrada : fuzzsupport::entriesUnder(fuzzsupport::workDir())) {
        if (antes.contains(entrada))
            continue;
        FUZZ_CHECK(entrada.startsWith(dentro), entrada);
        struct stat info;
        const QByteArray ruta = QFile::encodeName(fuzzsupport::workDir() + QLatin1Char('/') + entrada);
        FUZZ_CHECK(::lstat(ruta.constData(), &info) == 0, entrada);
        FUZZ_CHECK(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode), entrada);
        FUZZ_CHECK((info.st_mode & (S_IWGRP | S_IWOTH | S_ISUID | S_ISGID)) == 0, entrada);
    }
    FUZZ_CHECK(fuzzsupport::readFile(base() + QStringLiteral("/Zurel/zurel")) == kPrograma,
               QStringLiteral("the installed program changed"));
    FUZZ_CHECK(fuzzsupport::readFile(base() + QStringLiteral("/versiones.json")) == kVersiones,
               QStringLiteral("versiones.json changed"));
    return 0;
}
