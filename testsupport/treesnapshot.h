#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testsupport {

// Every file, folder and link under `folder` (hidden ones included), by relative path, with
// its type and mode, a file's bytes and a link's target: two equal snapshots mean the
// trees are byte-identical. Links are not followed.
QMap<QString, QByteArray> treeSnapshot(const QString& folder);

} // namespace testsupport
