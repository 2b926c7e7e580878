/*
 * Checks that degreeColor accepts any of the listed degrees, even zero and negative ones, by
 * wrapping them onto the seven palette entries: the entry is degree - 1 modulo 7.
 */
#include "zurel/views/degreecolors.h"

#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QTest>

class DegreeColorsTest : public QObject
{
    Q_OBJECT

private slots:
    void wrapsEveryDegree_data()
    {
        QTest::addColumn<int>("degree");
        QTest::addColumn<int>("entry");
        QTest::newRow("I") << 1 << 0;
        QTest::newRow("VII") << 7 << 6;
        QTest::newRow("8 wraps to I") << 8 << 0;
        QTest::newRow("0 from a file") << 0 << 6;
        QTest::newRow("-1 from a file") << -1 << 5;
        // -15 % 7 is -1 in C++, so a plain remainder would index before the table; wrapped, it is
        // entry 6.
        QTest::newRow("-14") << -14 << 6;
    }
    void wrapsEveryDegree()
    {
        QFETCH(int, degree);
        QFETCH(int, entry);
        QCOMPARE(degreeColor(degree), kDegreeColors[size_t(entry)]);
    }
};

static int runDegreeColorsTests(int argc, char** argv)
{
    DegreeColorsTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runDegreeColorsTests);

#include "tst_degreecolors.moc"
