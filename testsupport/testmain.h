#pragma once

#include "testsupport/temporaryhome.h"

#include "platform/platform.h"
#include "testsupport/leaksuppressions.h"
#include "testsupport/modaldriver.h"
#include "testsupport/suiteregistry.h"

#include <QApplication>

#include <cstdio>
#include <initializer_list>
#include <type_traits>

namespace testsupport {

// The body of every test binary's main(): a temporary home before anything else, so no
// test can reach the real one, then the programs' locale (numbers and dates as a user sees
// them), then the application object, then each listed suite in turn and after them the
// suites that registered themselves (ORVANE_REGISTER_SUITE). With
// widgets, a dialog that no test step answers fails its test instead of hanging it.
// Returns the number of failed suites' failures added up.
template <typename Application>
int runTestSuites(int argc, char** argv, std::initializer_list<TestSuite> suites)
{
    TemporaryHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    orvane::platform::useSpanishLocale();
    Application app(argc, argv);
    if constexpr (std::is_base_of_v<QApplication, Application>)
        failOnUnansweredDialogs();
    int failures = 0;
    for (TestSuite suite : suites)
        failures += suite(argc, argv);
    for (TestSuite suite : registeredSuites())
        failures += suite(argc, argv);
    return failures;
}

} // namespace testsupport
