#pragma once

#include "script.h"

#include "platform/platform.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testmain.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

// The body of a journey step's main(): the step runs only in the temporary home the journey
// made (a step run by hand would otherwise write the real one), with the program's own
// preparation of the application, every unanswered dialog failing its step, and the steps
// in their declared order.
namespace journey {

template <typename Steps>
int runSteps(int argc, char** argv, void (*prepare)(QApplication&))
{
    const QByteArray home = qgetenv(kHomeVariable);
    if (home.isEmpty() || home != qgetenv("HOME")) {
        std::fprintf(stderr, "a journey step runs only inside the journey's temporary home\n");
        return 2;
    }
    orvane::platform::useSpanishLocale(); // as each program's main does first
    QApplication app(argc, argv);
    if (prepare)
        prepare(app);
    testsupport::failOnUnansweredDialogs();
    Steps steps;
    return QTest::qExec(&steps, argc, argv);
}

} // namespace journey
