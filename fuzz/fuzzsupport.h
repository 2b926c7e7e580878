#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: one set-up per process and a way to fail a check so that
// libFuzzer keeps the input.
namespace fuzzsupport {

enum class App { Core, Widgets };

// Once, from LLVMFuzzerInitialize: a fresh temporary folder for everything the target
// writes (removed at exit), the suite's data folder and home inside it, quiet Qt messages
// and the Qt application object (Widgets: on the offscreen platform).
void initialize(App app = App::Core);

// The process's temporary folder.
QString workDir();

QByteArray bytes(const uint8_t* data, size_t size);
// Writes test input; aborts when it cannot, since every later check would be void.
void writeInput(const QString& path, const QByteArray& data);

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Copies a folder of test data (the shipped rhythms, say) into the temporary folder.
void copyFolder(const QString& from, const QString& to);
void copyFile(const QString& from, const QString& to);

// Every file, folder and link below `dir`, as paths relative to it, sorted; links are
// listed, never followed.
QStringList entriesUnder(const QString& dir);

// Data that a reader may throw away: a file that does not parse as JSON at all (an empty
// file holds nothing to lose). Such a file must be kept aside before it is rewritten: true
// when `original` is JSON or empty, or some file below `dir` still holds its bytes.
bool keptIfDamaged(const QByteArray& original, const QString& dir);

// Prints the broken promise and aborts: libFuzzer saves the input as a crash.
[[noreturn]] void fail(const char* what, const QString& detail = QString());

} // namespace fuzzsupport

#define FUZZ_CHECK(condition, detail)                                                       \
    do {                                                                                    \
        if (!(condition))                                                                   \
            ::fuzzsupport::fail(#condition, detail);                                        \
    } while (false)
