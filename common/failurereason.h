#pragma once

#include <QCoreApplication>
#include <QString>

class QNetworkReply;

namespace orvane {

// Why a file could not be read or written, or a transfer failed, as a short Spanish clause
// to follow "No pude escribir el WAV: " and the like (lower case, no final stop). The
// system's and the libraries' English never reaches a message through it.
class FailureReason
{
    Q_DECLARE_TR_FUNCTIONS(FailureReason)

public:
    FailureReason() = delete;

    enum class Access { Read, Write };

    // `systemText` is a device's error text (QFileDevice::errorString), `code` the errno
    // read right after the failing call. A system error the text names comes first; else
    // a data transfer error the code names (Qt drops it after a short write, and the save
    // helper after a writer's failure); else the text itself when it is no system text of
    // this computer's (a Windows one in the user's language, or one of the suite's own).
    static QString of(Access access, const QString& systemText, int code = 0);
    // A reply that ended with an error: what went wrong, never Qt's English text.
    static QString ofReply(const QNetworkReply& reply);
};

} // namespace orvane
