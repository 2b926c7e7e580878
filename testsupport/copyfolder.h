#pragma once

#include <QString>

namespace testsupport {

// What a copy makes of a symbolic link to a file: a copy of the file it leads to, or the
// same link (a staged suite links its sound bank, whose copy would take a hundred megabytes).
enum class Links { Follow, Keep };

// Copies every file under `from` to the same relative place under `to`, making folders as
// needed (tests and benchmarks work on copies of the shipped content, which the loop
// library writes its manifest into). A file's permissions come along. False when a file
// could not be copied.
bool copyFolder(const QString& from, const QString& to, Links links = Links::Follow);

} // namespace testsupport
