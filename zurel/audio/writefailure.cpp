#include "writefailure.h"

#include <QBuffer>

#include <cerrno>

namespace {

struct KnownError
{
    int code;
    bool fromWrite; // a data write reports it; any other code an open or a rename does
    const char* text;
};

const KnownError kKnownErrors[] = {
    {ENOSPC, true, QT_TRANSLATE_NOOP("WriteFailure", "el disco está lleno")},
#ifdef EDQUOT
    {EDQUOT, true, QT_TRANSLATE_NOOP("WriteFailure", "el disco está lleno")},
#endif
    {EFBIG, true, QT_TRANSLATE_NOOP("WriteFailure", "el archivo no cabe en el disco")},
    {EIO, true, QT_TRANSLATE_NOOP("WriteFailure", "el disco dio un error al escribir")},
    {EACCES, false, QT_TRANSLATE_NOOP("WriteFailure", "no hay permiso para escribir")},
    {EPERM, false, QT_TRANSLATE_NOOP("WriteFailure", "no hay permiso para escribir")},
    {EROFS, false, QT_TRANSLATE_NOOP("WriteFailure", "el disco es de solo lectura")},
    {ENOENT, false, QT_TRANSLATE_NOOP("WriteFailure", "la carpeta no existe")},
    {ENOTDIR, false, QT_TRANSLATE_NOOP("WriteFailure", "la carpeta no existe")},
    {ENAMETOOLONG, false, QT_TRANSLATE_NOOP("WriteFailure", "el nombre es demasiado largo")},
};

} // namespace

QString WriteFailure::reason(const QString& systemText, int code)
{
    // The system's texts as Qt words them in this process (its locale included).
    for (const KnownError& known : kKnownErrors) {
        if (systemText == qt_error_string(known.code))
            return tr(known.text);
    }
    for (const KnownError& known : kKnownErrors) {
        if (known.fromWrite && known.code == code)
            return tr(known.text);
    }
    if (systemText.isEmpty() || systemText == QBuffer().errorString())
        return tr("error desconocido");
    // Another text (a Windows one, say) as a clause: no final stop, a small first letter
    // unless it starts a word in capitals.
    QString text = systemText.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text.size() > 1 && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}

QString WriteFailure::lameReason(int code)
{
    // lame.h: -1 output buffer too small, -2 out of memory, -3 parameters not initialised,
    // -4 psychoacoustic model failure.
    switch (code) {
    case -1:
        return tr("el espacio para el MP3 no alcanzó");
    case -2:
        return tr("no hay memoria suficiente");
    case -3:
        return tr("el codificador no estaba preparado");
    default:
        return tr("el codificador falló (error %1 de LAME)").arg(code);
    }
}
