/*
 * Keeps the suite list in a function-local static, built on first call, so static registrations
 * can append before main().
 */
#include "suiteregistry.h"

namespace testsupport {

std::vector<TestSuite>& registeredSuites()
{
    static std::vector<TestSuite> suites;
    return suites;
}

} // namespace testsupport
