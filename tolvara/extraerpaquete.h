#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tolvara {

// Bounds that keep a hostile or broken package from filling the disk or running for ever.
struct LimitesPaquete
{
    int entradas = 10000;
    qint64 bytes = qint64(1) << 30; // uncompressed, all entries together
};

// True when a ZIP entry name may be written under a folder: relative, no drive, no ".."
// segment, no backslash and no control character.
bool nombreEntradaAdmisible(const QByteArray& nombre);

// Unpacks the ZIP `paquete` into the existing, empty folder `destino`. Every entry is
// checked before anything is written; symbolic links, devices and FIFOs refuse the whole
// package. Only regular files and folders are written, the files with their mode & 0755.
// On false `detalle` says why; what was written so far stays in `destino` for the caller
// to discard.
bool extraerPaquete(const QString& paquete, const QString& destino,
                    QString* detalle = nullptr, const LimitesPaquete& limites = {});

} // namespace tolvara
