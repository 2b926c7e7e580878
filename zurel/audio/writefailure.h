#pragma once

#include <QCoreApplication>
#include <QString>

// Why an export could not be written, as a short Spanish text to follow "No pude escribir
// el WAV: " and the like (lower case, no final stop).
class WriteFailure
{
    Q_DECLARE_TR_FUNCTIONS(WriteFailure)

public:
    WriteFailure() = delete;

    // `systemText` is a device's error text (QFileDevice::errorString), `code` the errno
    // read right after the failing call. A system error the text names comes first; else
    // a write error the code names (Qt drops it after a short write, and the save helper
    // after a writer's failure); else the text itself.
    static QString reason(const QString& systemText, int code = 0);
    // A negative result of LAME's encoding calls.
    static QString lameReason(int code);
};
