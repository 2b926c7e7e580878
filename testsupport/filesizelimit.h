#pragma once

#include <QtGlobal>

namespace testsupport {

// Makes the disk look full for this process: while the object lives, a write that would
// take any file past `bytes` fails (RLIMIT_FSIZE, with SIGXFSZ ignored so the write returns
// an error instead of ending the process). The old limit comes back on destruction.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    unsigned long long m_oldSoft = 0;
    unsigned long long m_oldHard = 0;
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace testsupport
