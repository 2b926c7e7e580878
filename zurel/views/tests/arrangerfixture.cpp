/*
 * Keeps an undo history beside a live arranger for tests. Every edited() appends the song's JSON,
 * undo() drops the newest record and loads the one before, and the lookups give tests the items
 * and viewport points to act on. Call bind() first, since it shows the arranger and seeds the
 * history.
 */
#include "arrangerfixture.h"

#include "zurel/views/arrangergridview.h"

#include <QGraphicsScene>
#include <QTest>

namespace arrangerfixture {

Harness::Harness()
{
    QObject::connect(&arranger, &TrackArranger::edited, &arranger, [this] {
        ++editedCount;
        history.append(song.toJson());
        emit song.changed();
    });
}

void Harness::bind(PlaybackEngine* engine, LoopLibrary* library)
{
    history = {song.toJson()};
    arranger.resize(1100, 400);
    arranger.show();
    arranger.setContext(&song, engine, library);
    QVERIFY(QTest::qWaitForWindowExposed(&arranger));
}

void Harness::undo()
{
    // The first record is the song as bound and stays, so an undo past it does nothing.
    if (history.size() < 2)
        return;
    history.removeLast();
    song.loadJson(history.last());
    emit song.changed();
}

QPoint Harness::viewPoint(const QPointF& scenePos) const
{
    return arranger.view->mapFromScene(scenePos);
}

BlockItem* Harness::item(BlockKind kind, int track, int index) const
{
    return arranger.findBlockItem({kind, track, index});
}

QList<BlockItem*> Harness::items() const
{
    QList<BlockItem*> blocks;
    const QList<QGraphicsItem*> all = arranger.scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : all) {
        if (item->type() == BlockItem::Type)
            blocks.append(static_cast<BlockItem*>(item));
    }
    return blocks;
}

} // namespace arrangerfixture
