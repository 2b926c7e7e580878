/*
 * Lowers the process limit on file size in the constructor and puts back the saved limit and
 * signal handler in the destructor.
 */
#include "filesizelimit.h"

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit old {};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // The hard limit stays as it was, since an unprivileged process could not raise it again
    // afterwards.
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_active) {
        rlimit old {};
        old.rlim_cur = static_cast<rlim_t>(m_oldSoft);
        old.rlim_max = static_cast<rlim_t>(m_oldHard);
        setrlimit(RLIMIT_FSIZE, &old);
    }
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace testsupport
