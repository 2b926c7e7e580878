/*
 * Sends synthetic drag events to the arranger's grid and checks which payloads it takes and what
 * it reports for them. An accepted drop is read back from the loopDropped signal, whose arguments
 * are rhythm, layer, section, variant and start beat, in that order. The events go to the view's
 * viewport, mostly through enterAndDrop, which gives up when the enter is refused, so a refused
 * payload and a refused drop look the same to the caller. The rows of the data functions hold the
 * parsing and bar arithmetic that the tests rely on.
 */
#include "arrangerfixture.h"

#include "zurel/views/arrangergridview.h"

#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using arrangerfixture::Harness;

namespace {

// Of the three formats tried below, this is the only one the grid accepts.
const QString kLoopMime = QStringLiteral("application/x-zurel-loop");

// Enters with the payload, as a drag does before its drop (Qt delivers a drop only to the
// widget that accepted the enter), then drops it; returns whether the drop was accepted.
bool enterAndDrop(QWidget* viewport, const QMimeData& data, const QPoint& pos)
{
    // A drag event starts out unaccepted, so acceptance afterwards means that a handler took it.
    // The event keeps only a pointer to the data, which must outlive the call.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

} // namespace

// QFETCH and QTEST look columns up by name, so a column renamed in a _data function must be
// renamed in its test too.
class ArrangerDropsTest : public QObject
{
    Q_OBJECT

private slots:
    void drop_StartsAtBarUnderMouse_data();
    void drop_StartsAtBarUnderMouse();
    void drop_UnreadablePayload_Ignored_data();
    void drop_UnreadablePayload_Ignored();
    void dragEnter_OnlyLoopPayloads_data();
    void dragEnter_OnlyLoopPayloads();
};

void ArrangerDropsTest::drop_StartsAtBarUnderMouse_data()
{
    // The start is the beginning of the bar under the mouse, at 32 px a beat. At zoom 1, x 300 is
    // beat 9.375: bars of 4 beats give 8, and the 3-beat bars of 6/8 give 9. At zoom 2 the same x
    // is beat 4.6875, in the bar that starts at 4.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("viewX");
    QTest::addColumn<bool>("compound");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("variant");
    const QByteArray full =
        R"({"layerId":"bajo","rhythmId":"prueba","section":"Final","variantIndex":3})";
    QTest::newRow("x 300 in 4/4") << full << 300 << false << 1.0 << 8.0
                                  << int(LoopSection::Final) << 3;
    QTest::newRow("x 300 in 6/8") << full << 300 << true << 1.0 << 9.0
                                  << int(LoopSection::Final) << 3;
    QTest::newRow("x 300 at zoom 2") << full << 300 << false << 2.0 << 4.0
                                     << int(LoopSection::Final) << 3;
    QTest::newRow("first bar") << full << 5 << false << 1.0 << 0.0 << int(LoopSection::Final)
                               << 3;
    // Without a variantIndex the variant is 1.
    QTest::newRow("no variantIndex")
        << QByteArray(R"({"layerId":"bajo","rhythmId":"prueba","section":"Intro"})") << 300
        << false << 1.0 << 8.0 << int(LoopSection::Intro) << 1;
    // A fractional index is not rounded or cut to 2; it counts as absent and gives 1.
    QTest::newRow("variantIndex not an integer")
        << QByteArray(R"({"layerId":"bajo","section":"Intermedio","variantIndex":2.5})") << 300
        << false << 1.0 << 8.0 << int(LoopSection::Intermedio) << 1;
    // Text is not converted to a number, so "2" also gives 1. The section is absent here as well,
    // which means Normal.
    QTest::newRow("variantIndex as text")
        << QByteArray(R"({"layerId":"bajo","variantIndex":"2"})") << 300 << false << 1.0 << 8.0
        << int(LoopSection::Normal) << 1;
    // Section names match by exact case. An unknown one falls back to Normal without refusing the
    // drop, and the valid index 2 is kept.
    QTest::newRow("lower-case intro is Normal")
        << QByteArray(R"({"layerId":"bajo","section":"intro","variantIndex":2})") << 300
        << false << 1.0 << 8.0 << int(LoopSection::Normal) << 2;
}

void ArrangerDropsTest::drop_StartsAtBarUnderMouse()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, viewX);
    QFETCH(bool, compound);
    QFETCH(double, zoom);
    Harness h;
    h.song.timeSignature.isCompound = compound;
    if (compound) {
        h.song.timeSignature.numerator = 6;
        h.song.timeSignature.denominator = 8;
    }
    h.bind();
    h.arranger.zoomHorizontal(zoom);
    // With the scroll bar at 0 after the zoom, viewX alone decides the beat under the mouse.
    h.arranger.view->horizontalScrollBar()->setValue(0);
    QSignalSpy drops(&h.arranger, &TrackArranger::loopDropped);

    QMimeData data;
    data.setData(kLoopMime, payload);
    QVERIFY(enterAndDrop(h.arranger.view->viewport(), data, QPoint(viewX, 100)));
    QCOMPARE(drops.size(), 1);
    const QList<QVariant> args = drops.first();
    // The expected ids come from the payload itself. Rows that have no rhythmId thus expect an
    // empty rhythm, because a missing JSON value turns into an empty string.
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    QCOMPARE(args.at(0).toString(), object.value(QStringLiteral("rhythmId")).toString());
    QCOMPARE(args.at(1).toString(), object.value(QStringLiteral("layerId")).toString());
    QTEST(int(args.at(2).value<LoopSection>()), "section");
    QTEST(args.at(3).toInt(), "variant");
    QTEST(args.at(4).toDouble(), "start");
    // A drop is a request to the shell: the song itself is untouched.
    QCOMPARE(h.editedCount, 0);
}

void ArrangerDropsTest::drop_UnreadablePayload_Ignored_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("bound");
    // The first two rows are well-formed JSON but give no layerId: one object lacks the key and
    // the other payload is not an object at all.
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("an array") << QByteArray(R"(["bajo"])") << true;
    QTest::newRow("broken JSON") << QByteArray(R"({"layerId":)") << true;
    // This payload does carry a layerId, so the reason to refuse it is the missing song.
    QTest::newRow("no song") << QByteArray(R"({"layerId":"bajo"})") << false;
}

void ArrangerDropsTest::drop_UnreadablePayload_Ignored()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, bound);
    Harness h;
    if (bound) {
        h.bind();
    } else {
        // No bind happens in this row, so the test gives the arranger its size and shows it
        // itself.
        h.arranger.resize(800, 300);
        h.arranger.show();
    }
    QSignalSpy drops(&h.arranger, &TrackArranger::loopDropped);
    QMimeData data;
    data.setData(kLoopMime, payload);
    QVERIFY(!enterAndDrop(h.arranger.view->viewport(), data, QPoint(300, 100)));
    QCOMPARE(drops.size(), 0);
}

void ArrangerDropsTest::dragEnter_OnlyLoopPayloads_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("loop") << kLoopMime << true;
    QTest::newRow("text") << "text/plain" << false;
    QTest::newRow("files") << "text/uri-list" << false;
}

void ArrangerDropsTest::dragEnter_OnlyLoopPayloads()
{
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    Harness h;
    h.bind();
    QMimeData data;
    // Every row carries the same JSON, so the format name alone decides the outcome.
    data.setData(format, QByteArray(R"({"layerId":"bajo"})"));
    QDragEnterEvent enter(QPoint(300, 100), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(h.arranger.view->viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        // Accepting the enter is not enough: the moves that follow during a drag must be accepted
        // too.
        QDragMoveEvent move(QPoint(320, 100), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(h.arranger.view->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(h.arranger.view->viewport(), &leave);
    }
    // Qt offers drags only to widgets with this flag set, and the viewport is the widget under the
    // mouse. The flags do not depend on the row's format.
    QVERIFY(h.arranger.view->acceptDrops());
    QVERIFY(h.arranger.view->viewport()->acceptDrops());
}

static int runArrangerDropsTests(int argc, char** argv)
{
    ArrangerDropsTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runArrangerDropsTests);

#include "tst_arrangerdrops.moc"
