/*
 * Counts the unfinished replies among an object's descendants at any depth, leaving finished ones
 * not yet deleted out.
 */
#include "requestsinflight.h"

#include <QNetworkReply>

namespace testsupport {

int requestsInFlight(const QObject* owner)
{
    int count = 0;
    for (const QNetworkReply* reply : owner->findChildren<QNetworkReply*>()) {
        if (!reply->isFinished())
            ++count;
    }
    return count;
}

} // namespace testsupport
