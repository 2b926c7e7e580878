#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace jsonread {
class RecordReader;
}

// Fill of a closed outline; stored in ShapeStyle::fillMode as its number.
enum FillMode : int {
    FillNone = 0,
    FillSolid = 1,
    FillLinearGradient = 2,
    FillRadialGradient = 3,
};

struct GradientStop
{
    float position = 0.0f; // 0..1 when used; stored as given
    QColor color;
};

struct ShadowStyle
{
    bool enabled = false;
    float offsetX = 4.0f;
    float offsetY = 4.0f;
    float blurRadius = 8.0f;
    QColor color = QColor(0, 0, 0);
    float opacity = 0.5f; // 0..1, multiplies the colour's alpha

    QJsonObject toJson() const;
    static ShadowStyle fromJson(const QJsonObject& object);
    static ShadowStyle fromJson(const jsonread::RecordReader& fields);
};

struct ShapeStyle
{
    ShapeStyle();

    int fillMode = FillSolid;
    QColor fillColor;
    QList<GradientStop> gradientStops;
    QColor strokeColor;
    float strokeWidth = 2.0f;
    float opacity = 100.0f; // percent
    ShadowStyle shadow;

    QJsonObject toJson() const;
    static ShapeStyle fromJson(const QJsonObject& object);
    static ShapeStyle fromJson(const jsonread::RecordReader& fields);
};

// "#aarrggbb" in lower case.
QString colorToString(const QColor& color);
// Any form QColor::fromString takes; opaque black for a text that does not parse.
QColor colorFromString(const QString& text);

// The stops as a gradient really paints them: positions clamped to 0..1 (NaN as 0), sorted
// stably, and of several stops at one position only the last in list order, since
// QGradient::setColorAt replaces a stop at an equal position.
QList<GradientStop> effectiveGradientStops(const QList<GradientStop>& stops);

Q_DECLARE_METATYPE(ShapeStyle)
Q_DECLARE_METATYPE(ShadowStyle)
Q_DECLARE_METATYPE(QList<GradientStop>)
