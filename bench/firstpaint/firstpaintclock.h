#pragma once

#include <QString>
#include <QStringList>

namespace firstpaint {

// Starts `program` `runs` times (after `warmups` unmeasured starts) and returns the
// median time from the start to its first paint, in milliseconds, or a negative value
// when a run did not paint. The program must quit at its first paint (QuitAtFirstPaint).
double medianMsToFirstPaint(const QString& program, const QStringList& arguments,
                            const QString& workingFolder, int runs = 15, int warmups = 3);

} // namespace firstpaint
