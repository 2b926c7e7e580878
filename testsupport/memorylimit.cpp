#include "testsupport/memorylimit.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_TEST_ASAN 1
#endif
#endif

namespace testsupport {

void limitMemory(QProcess& process, int megabytes)
{
    QProcessEnvironment env = process.processEnvironment();
    if (env.isEmpty())
        env = QProcessEnvironment::systemEnvironment();
    // A server named outright is never spawned in its place.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/dev/null/no-sound-server"));
#ifdef ORVANE_TEST_ASAN
    // The programs of a sanitizer build are built alike with the tests.
    const QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (options.isEmpty() ? QString() : options + QLatin1Char(':'))
                   + QStringLiteral("hard_rss_limit_mb=%1").arg(megabytes));
#else
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    const rlim_t bytes = rlim_t(megabytes) * 1024 * 1024;
    // Runs in the child between fork and exec: setrlimit is safe there.
    process.setChildProcessModifier([bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
    process.setProcessEnvironment(env);
}

} // namespace testsupport
