#pragma once

class QProcess;

namespace testsupport {

// Limits the memory of the program `process` starts next to `megabytes`; call it after
// setting the process's environment and before start(). The limit is the program's
// address space (RLIMIT_AS, set in the child), with glibc's malloc held to two arenas so
// that address space each thread reserves and never uses does not count; a program built
// with AddressSanitizer, whose shadow memory reserves terabytes of address space, is held
// to that much resident memory instead (ASan's hard_rss_limit_mb). A program past its limit
// fails an allocation, or is ended by ASan, instead of taking the machine's memory.
//
// The program gets no sound server: the shared-memory pools of each of its streams would
// take a few hundred megabytes of address space, and a thread that then cannot start
// hangs Qt's painting instead of failing. It plays to no device.
void limitMemory(QProcess& process, int megabytes);

} // namespace testsupport
