#pragma once

class QObject;

namespace testsupport {

// The network requests that `owner` or one of its children started and that have not
// finished yet. Qt parents a reply to the manager that sends it the moment the request is
// made, so 0 right after a call proves that the call sent nothing, with no wait for the
// server to see it.
int requestsInFlight(const QObject* owner);

} // namespace testsupport
