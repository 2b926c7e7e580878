#pragma once

// How long the music editor's status bar shows a confirmation, in ms.
namespace statustimes {

constexpr int kSavedMsecs = 2000;
// A placed loop, a voice take or an empty take.
constexpr int kConfirmationMsecs = 3000;
constexpr int kExportMsecs = 4000;

} // namespace statustimes
