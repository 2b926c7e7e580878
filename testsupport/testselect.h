#pragma once

class QObject;

namespace testsupport {

// QTest::qExec for binaries that hold several test objects: test functions named on the
// command line run in the object that has them, and an object that has none of the named
// functions is not run at all (returns 0), instead of failing on the names it lacks.
// Without names every function of every object runs, as with qExec.
int execOwnTests(QObject* object, int argc, char** argv);

} // namespace testsupport
