#pragma once

#include <QString>

// Checks for names and paths that come from downloaded files. Both "/" and "\\" count as
// separators: the program runs on Windows, where either leaves a folder.
namespace contentpaths {

// A relative path that stays inside its base folder: not absolute (no leading separator,
// no drive letter) and no ".." segment.
bool isContainedRelativePath(const QString& path);

// "instruments/<id>.sf2": where the download manager stores a custom bank.
QString downloadedBankPath(const QString& instrumentId);

} // namespace contentpaths
