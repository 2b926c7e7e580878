#pragma once

#include <QString>

// The suite's data folders are shared by every user of a computer, so a link planted in
// one could turn another user's save or delete against any file that user may change.
namespace orvane {

// A symbolic link or a junction (an entry that leads somewhere else); a dangling link counts.
bool isLink(const QString& path);

// Whether a folder between `storeRoot` and `path` is a link. The root itself is where the
// user's data lives and is trusted; `path` itself is not looked at. An empty root has no
// folder on the way; a path outside the root counts as linked, since no store writes there.
bool linkedFolderOnTheWay(const QString& path, const QString& storeRoot);

// The first entry from `root` down to `root`/`relative` (`root` itself left out) that is a
// link, as a whole path; empty when none is. A name that does not exist ends the walk:
// whatever is made below it is made for real. `relative` uses "/".
QString firstLinkBelow(const QString& root, const QString& relative);

// "No pude guardar %1: es un enlace.", the reason given wherever a link is refused.
QString linkRefusedText(const QString& path);

// Removes a folder with everything in it without entering a link: a folder that is itself
// a link loses only the link. True for a missing folder, as QDir::removeRecursively.
bool removeFolderTree(const QString& path);

} // namespace orvane
