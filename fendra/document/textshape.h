#pragma once

#include "fendra/document/vectorshape.h"

#include <QFont>
#include <QStringList>

// Text drawn as the glyph outline of its lines; the box's top-left corner is the item
// origin and the first baseline sits at the font's ascent.
class TextShape : public VectorShape
{
public:
    TextShape();
    ~TextShape() override;

    int kind() const override { return TextKind; }
    QPainterPath outlinePath() const override;
    bool isClosed() const override { return true; }
    QJsonObject toJson() const override;
    void loadJson(const QJsonObject& object) override;

    // The preferred families that are installed, in order of preference; the system
    // font's family when none is.
    static QStringList availableFamilies();

    QFont font() const;

    const QString& text() const { return m_text; }
    const QString& fontFamily() const { return m_fontFamily; }
    double pointSize() const { return m_pointSize; }
    Qt::Alignment alignment() const { return m_alignment; }

    void setText(const QString& text);
    void setFontFamily(const QString& family);
    // Stored unclamped; the font uses at least 1 point.
    void setPointSize(double size);
    void setAlignment(Qt::Alignment alignment);

private:
    QPainterPath buildOutline() const;

    QString m_text;
    QString m_fontFamily;
    double m_pointSize = 24.0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
