#pragma once

#include <QString>

namespace testsupport {

// Copies every file under `from` to the same relative place under `to`, making folders as
// needed (tests and benchmarks work on copies of the shipped content, which the loop
// library writes its manifest into). False when a file could not be copied.
bool copyFolder(const QString& from, const QString& to);

} // namespace testsupport
