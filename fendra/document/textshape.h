#pragma once

#include "fendra/document/vectorshape.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>

// Text drawn as the glyph outline of its lines; the box's top-left corner is the item
// origin and the first baseline sits at the font's ascent. Colour emoji have no outline:
// they are drawn as glyphs of the emoji font in their own colours, on the same baselines,
// without fill, stroke or shadow.
class TextShape : public VectorShape
{
public:
    // A run of emoji and where it stands, in item coordinates.
    struct EmojiRun
    {
        QString text;
        QPointF baseline; // the start of its baseline
        QRectF area;      // advance by ascent plus descent of the emoji font
    };

    TextShape();
    ~TextShape() override;

    int kind() const override { return TextKind; }
    QPainterPath outlinePath() const override;
    bool isClosed() const override { return true; }
    QJsonObject toJson() const override;

    // The preferred families that are installed, in order of preference; the system
    // font's family when none is.
    static QStringList availableFamilies();

    QFont font() const;
    // The emoji font at the text's size; no family when none is installed.
    QFont emojiFont() const;
    // The emoji of the text as the outline leaves room for them.
    QList<EmojiRun> emojiRuns() const;

    const QString& text() const { return m_text; }
    const QString& fontFamily() const { return m_fontFamily; }
    double pointSize() const { return m_pointSize; }
    Qt::Alignment alignment() const { return m_alignment; }

    void setText(const QString& text);
    void setFontFamily(const QString& family);
    // Stored unclamped; the font uses at least 1 point.
    void setPointSize(double size);
    void setAlignment(Qt::Alignment alignment);

protected:
    void readJson(const jsonread::RecordReader& fields) override;
    QRectF extraArea() const override;
    void paintExtra(QPainter* painter) const override;

private:
    // Also places the emoji runs.
    QPainterPath buildOutline() const;

    QString m_text;
    QString m_fontFamily;
    double m_pointSize = 24.0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    mutable QList<EmojiRun> m_emojiRuns; // built with the outline
};
