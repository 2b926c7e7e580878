/*
 * Turns a failed file operation or network reply into a short Spanish clause. For files, the
 * device's error text is compared with the system's own texts for the errors in a table, then the
 * errno is tried, and what matches neither is reported as unknown, by its number, or as its own
 * text tidied up. For replies, Qt's error code picks the clause and the HTTP status may follow it.
 * The first step that matches gives the answer, so the order of the steps matters.
 */
#include "common/failurereason.h"

#include <QBuffer>
#include <QNetworkReply>

#include <cerrno>

namespace orvane {

namespace {

// One errno with a clause for each direction. The clauses stay source literals here, marked for
// translation; textOf translates them at each call, so they follow the translator installed at
// that moment.
struct KnownError
{
    int code;
    bool fromData; // a data read or write reports it; any other code an open or a rename
    const char* reading;
    const char* writing;
};

// Rows are tried from the top, so if two codes share a system text the upper row answers. The
// EDQUOT row is conditional because not every platform defines that code.
const KnownError kKnownErrors[] = {
    {ENOSPC, true, QT_TRANSLATE_NOOP("FailureReason", "el disco está lleno"),
     QT_TRANSLATE_NOOP("FailureReason", "el disco está lleno")},
#ifdef EDQUOT
    {EDQUOT, true, QT_TRANSLATE_NOOP("FailureReason", "el disco está lleno"),
     QT_TRANSLATE_NOOP("FailureReason", "el disco está lleno")},
#endif
    {EFBIG, true, QT_TRANSLATE_NOOP("FailureReason", "el archivo es demasiado grande"),
     QT_TRANSLATE_NOOP("FailureReason", "el archivo no cabe en el disco")},
    {EIO, true, QT_TRANSLATE_NOOP("FailureReason", "el disco dio un error al leer"),
     QT_TRANSLATE_NOOP("FailureReason", "el disco dio un error al escribir")},
    {EACCES, false, QT_TRANSLATE_NOOP("FailureReason", "no hay permiso para leerlo"),
     QT_TRANSLATE_NOOP("FailureReason", "no hay permiso para escribir")},
    {EPERM, false, QT_TRANSLATE_NOOP("FailureReason", "no hay permiso para leerlo"),
     QT_TRANSLATE_NOOP("FailureReason", "no hay permiso para escribir")},
    {EROFS, false, QT_TRANSLATE_NOOP("FailureReason", "el disco es de solo lectura"),
     QT_TRANSLATE_NOOP("FailureReason", "el disco es de solo lectura")},
    {ENOENT, false, QT_TRANSLATE_NOOP("FailureReason", "no existe"),
     QT_TRANSLATE_NOOP("FailureReason", "la carpeta no existe")},
    {ENOTDIR, false, QT_TRANSLATE_NOOP("FailureReason", "no existe"),
     QT_TRANSLATE_NOOP("FailureReason", "la carpeta no existe")},
    {EISDIR, false, QT_TRANSLATE_NOOP("FailureReason", "es una carpeta"),
     QT_TRANSLATE_NOOP("FailureReason", "es una carpeta")},
    {EEXIST, false, QT_TRANSLATE_NOOP("FailureReason", "ya existe"),
     QT_TRANSLATE_NOOP("FailureReason", "ya existe")},
    {ENAMETOOLONG, false, QT_TRANSLATE_NOOP("FailureReason", "el nombre es demasiado largo"),
     QT_TRANSLATE_NOOP("FailureReason", "el nombre es demasiado largo")},
    {EMFILE, false, QT_TRANSLATE_NOOP("FailureReason", "hay demasiados archivos abiertos"),
     QT_TRANSLATE_NOOP("FailureReason", "hay demasiados archivos abiertos")},
    {ENFILE, false, QT_TRANSLATE_NOOP("FailureReason", "hay demasiados archivos abiertos"),
     QT_TRANSLATE_NOOP("FailureReason", "hay demasiados archivos abiertos")},
    {EBUSY, false, QT_TRANSLATE_NOOP("FailureReason", "el archivo está en uso"),
     QT_TRANSLATE_NOOP("FailureReason", "el archivo está en uso")},
    {ETXTBSY, false, QT_TRANSLATE_NOOP("FailureReason", "el archivo está en uso"),
     QT_TRANSLATE_NOOP("FailureReason", "el archivo está en uso")},
    {ENOMEM, false, QT_TRANSLATE_NOOP("FailureReason", "no hay memoria suficiente"),
     QT_TRANSLATE_NOOP("FailureReason", "no hay memoria suficiente")},
};

// The system's error numbers are small; past this none has a text of its own.
constexpr int kLastSystemError = 200;

// The lookup context of tr is the class name, the same "FailureReason" that marks the literals in
// the table; a row marked with another context would stay untranslated.
QString textOf(const KnownError& known, FailureReason::Access access)
{
    return FailureReason::tr(access == FailureReason::Access::Read ? known.reading : known.writing);
}

} // namespace

// Example for a write: the system's text for ENOSPC gives "el disco está lleno" whatever `code`
// holds. Qt's default text with EFBIG gives "el archivo no cabe en el disco", while the same text
// with EACCES matches no row by code and ends as "error desconocido".
QString FailureReason::of(Access access, const QString& systemText, int code)
{
    // The system's texts as Qt words them in this process (its locale included).
    for (const KnownError& known : kKnownErrors) {
        if (systemText == qt_error_string(known.code))
            return textOf(known, access);
    }
    for (const KnownError& known : kKnownErrors) {
        // Reached when no row matched by text, so a text the table knows wins over a code that
        // disagrees with it.
        if (known.fromData && known.code == code)
            return textOf(known, access);
    }
    // A buffer that has not failed returns Qt's default error text in the language now installed,
    // so the comparison holds with a translated Qt too.
    if (systemText.isEmpty() || systemText == QBuffer().errorString())
        return tr("error desconocido");
    // Another error of this system: its text is the C library's, in English here.
    for (int other = 1; other <= kLastSystemError; ++other) {
        // Starts at 1 because 0 is no error. On Linux the text for EPIPE, which has no row above,
        // comes out as "error 32 del sistema".
        if (systemText == qt_error_string(other))
            return tr("error %1 del sistema").arg(other);
    }
    // Another text (a Windows one, in the user's language) as a clause: no final stop, a
    // small first letter unless it starts a word in capitals.
    QString text = systemText.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // "Acceso denegado" becomes "acceso denegado", while "CRC" and "E/S" keep their capital
    // because their second character is not a small letter. The size test protects at(1) on an
    // empty or one-letter text.
    if (text.size() > 1 && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}

// Expects a reply that failed: one without an error would fall to the default and read as a failed
// connection. Cases that return are complete clauses; those that set `reason` go on to receive the
// status, so a missing file reads "el servidor no tiene ese archivo (HTTP 404)".
QString FailureReason::ofReply(const QNetworkReply& reply)
{
    // A reply that got no HTTP answer has no such attribute; toInt then gives 0 and no status is
    // added.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString reason;
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return tr("el servidor no acepta la conexión");
    case QNetworkReply::RemoteHostClosedError:
        return tr("el servidor cortó la conexión");
    case QNetworkReply::HostNotFoundError:
        return tr("no se encuentra el servidor");
    case QNetworkReply::TimeoutError:
    // A reply the program itself aborts also ends with this code, so it reads as a timeout.
    case QNetworkReply::OperationCanceledError:
        return tr("el servidor no respondió a tiempo");
    case QNetworkReply::SslHandshakeFailedError:
        return tr("no se pudo establecer una conexión segura con el servidor");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return tr("no hay conexión a la red");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return tr("el servidor redirigió a una dirección no permitida");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return tr("falló el proxy de la red");
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
        reason = tr("el servidor no da acceso");
        break;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        reason = tr("el servidor no tiene ese archivo");
        break;
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        reason = tr("el servidor tuvo un error");
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return tr("el servidor respondió algo que no se entiende");
    // Takes the codes without a case of their own, such as ContentConflictError, which reads
    // "falló la conexión (HTTP 409)".
    default:
        reason = tr("falló la conexión");
        break;
    }
    // The status tells a technician which answer it was.
    if (status > 0)
        reason += tr(" (HTTP %1)").arg(status);
    return reason;
}

} // namespace orvane
