/*
 * Makes one toolbar button both a click target and a drag source. A left press records where the
 * pointer went down, and later moves are measured from that point. Short moves stay with
 * QToolButton, so the press can still end as a click; a longer one packs the button's identifying
 * values into JSON and runs a copy drag.
 */
#include "zurel/views/variationbutton.h"

#include <QApplication>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>

const QString VariationButton::kMimeType = QStringLiteral("application/x-zurel-loop");

VariationButton::VariationButton(const QString& rhythmId, const QString& layerId,
                                 LoopSection section, int variantIndex, QWidget* parent)
    : QToolButton(parent)
    , rhythmId(rhythmId)
    , layerId(layerId)
    , section(section)
    , variantIndex(variantIndex)
{
    setObjectName(QStringLiteral("btn_toolbar"));
    setText(QString::number(variantIndex));
    setCursor(Qt::OpenHandCursor);
    setToolTip(tr("%1 %2 — un click la pone donde está el cabezal; arrastrala al compás que "
                  "quieras")
                   .arg(sectionDisplayName(section))
                   .arg(variantIndex));
}

QString VariationButton::sectionDisplayName(LoopSection section)
{
    switch (section) {
    case LoopSection::Intro: return tr("Introducción");
    case LoopSection::Intermedio: return tr("Intermedio");
    case LoopSection::Final: return tr("Final");
    default: return tr("Normal");
    }
}

QByteArray VariationButton::dragPayload(const QString& rhythmId, const QString& layerId,
                                        LoopSection section, int variantIndex)
{
    // QJsonObject keeps its keys sorted, which is the order readers expect.
    const QJsonObject body{{QStringLiteral("layerId"), layerId},
                           {QStringLiteral("rhythmId"), rhythmId},
                           {QStringLiteral("section"), loopSectionToString(section)},
                           {QStringLiteral("variantIndex"), variantIndex}};
    // With layer "a", rhythm "b" and variant 2, the text starts {"layerId":"a","rhythmId":"b" and
    // ends "variantIndex":2}, the index being a number, not a string.
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void VariationButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressPos = event->position().toPoint();
    // The base class must still see the press, since it sets the down state that clicked() depends
    // on.
    QToolButton::mousePressEvent(event);
}

void VariationButton::mouseMoveEvent(QMouseEvent* event)
{
    // Without the left button held, pressPos is left over from an earlier press.
    if (!(event->buttons() & Qt::LeftButton)) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->position().toPoint() - pressPos;
    // Manhattan length adds both axes: at a start distance of 10, a move of (6, 3) gives 9 and
    // stays a click, while (6, 4) drags.
    if (moved.manhattanLength() < QApplication::startDragDistance()) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    // Not down any more, so the release that ends the drag is no click.
    setDown(false);
    auto* mime = new QMimeData;
    mime->setData(kMimeType, dragPayload(rhythmId, layerId, section, variantIndex));
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    // Blocks until the drop or cancel; the resulting action is ignored.
    drag->exec(Qt::CopyAction);
}
