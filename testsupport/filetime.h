#pragma once

class QDateTime;
class QString;

namespace testsupport {

// Sets the modification time of a file or a folder, so that a test can order entries by
// time without sleeping past the file system's time granularity.
bool setModificationTime(const QString& path, const QDateTime& time);

} // namespace testsupport
