#pragma once

#include <QString>

// A file that a program read but could not take whole (a damaged project) is kept as it
// was beside itself before the program's first save over it, so nothing the file held is
// lost to the defaults that replaced it.
namespace orvane {

// The kept copy's name: the file's own name followed by ".original".
QString originalCopyPath(const QString& path);

// Copies the file as it is now to originalCopyPath, unless a copy is already there: the
// first one kept is never overwritten. The copy goes through saveFile with `storeRoot` for
// its link checks, so a link at the copy's name or on the way is refused. True when the
// copy is there (made now or before) or there is no file to keep; else `error` says why.
bool keepOriginal(const QString& path, const QString& storeRoot, QString* error = nullptr);

} // namespace orvane
