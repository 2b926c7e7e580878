#pragma once

#include "zurel/model/songenums.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QToolButton>

class QMouseEvent;

// One numbered variation of a loop layer on a section card. A click places it (the card's
// owner connects clicked()); a drag carries it to the timeline as "application/x-zurel-loop".
class VariationButton : public QToolButton
{
    Q_OBJECT

public:
    static const QString kMimeType;

    VariationButton(const QString& rhythmId, const QString& layerId, LoopSection section,
                    int variantIndex, QWidget* parent = nullptr);

    // "Introducción", "Intermedio", "Normal", "Final"; any other value reads as "Normal".
    static QString sectionDisplayName(LoopSection section);
    // The drag body: compact JSON, keys sorted, the section as its storage word.
    static QByteArray dragPayload(const QString& rhythmId, const QString& layerId,
                                  LoopSection section, int variantIndex);

    QString rhythmId;
    QString layerId;
    LoopSection section = LoopSection::Normal;
    int variantIndex = 1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressPos; // widget coordinates, where a drag starts from
};
