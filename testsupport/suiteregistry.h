#pragma once

#include <vector>

namespace testsupport {

using TestSuite = int (*)(int argc, char** argv);

// Suites that a test source adds to its binary by itself, so that files written side by
// side need no shared list. Run in link order, after the suites main() names.
std::vector<TestSuite>& registeredSuites();

struct SuiteRegistration
{
    explicit SuiteRegistration(TestSuite suite) { registeredSuites().push_back(suite); }
};

} // namespace testsupport

// In a test source compiled into the test binary (not a library, whose unused objects the
// linker drops): ORVANE_REGISTER_SUITE(runArrangerTests);
#define ORVANE_REGISTER_SUITE(function) \
    static const testsupport::SuiteRegistration orvaneSuiteRegistration_##function(function)
