/*
 * Builds the drawings, styles and shapes that tests share. fillEveryField combines unusualStyle
 * with a path, a text and a line, so one document reaches both shape kinds and open and closed
 * outlines. The shapes are created with new and have no owner until a document takes them.
 */
#include "drawingfixtures.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace fixtures {

ShapeStyle unusualStyle()
{
    ShapeStyle style;
    style.fillMode = FillRadialGradient;
    style.fillColor = QColor(10, 20, 30, 40);
    // Values such as 0.1f and 0.7f have no exact binary form, so a round trip through text also
    // shows whether floats survive it.
    style.gradientStops = {GradientStop{0.1f, QColor(1, 2, 3, 4)}, GradientStop{0.7f, QColor(5, 6, 7)},
                           GradientStop{0.9f, QColor(200, 100, 50, 25)}};
    style.strokeColor = QColor(90, 80, 70, 60);
    style.strokeWidth = 3.5f;
    style.opacity = 62.5f;
    style.shadow.enabled = true;
    style.shadow.offsetX = -3.25f;
    style.shadow.offsetY = 7.0f;
    style.shadow.blurRadius = 11.5f;
    style.shadow.color = QColor(0, 0, 255, 128);
    style.shadow.opacity = 0.3f;
    return style;
}

void fillEveryField(VectorDocument& document)
{
    document.setArtboardSize(QSizeF(1024.5, 333.25));
    document.setReferenceOpacity(0.8);
    document.setReferenceVisible(false);

    auto* path = new PathShape;
    // The three anchors differ on purpose: a smooth one with both handles, a corner with a radius,
    // and one with nothing but a position.
    AnchorPoint a;
    a.pos = QPointF(1.5, 2.25);
    a.type = SmoothAnchor;
    a.handleIn = QPointF(-3.1, 0.4);
    a.handleOut = QPointF(3.1, -0.4);
    AnchorPoint b;
    b.pos = QPointF(100, 50);
    b.radius = 12.5f;
    AnchorPoint c;
    c.pos = QPointF(10, 90.125);
    path->anchors = {a, b, c};
    path->closed = true;
    path->groupId = 3;
    path->setStyle(unusualStyle());
    path->setTransform(QTransform(0.5, 0.25, -0.75, 2, 30, -40));
    document.addShape(path);

    auto* text = new TextShape;
    text->setText(QStringLiteral("Hola\nmundo ñ"));
    text->setFontFamily(QStringLiteral("Liberation Sans"));
    text->setPointSize(31.5);
    text->setAlignment(Qt::AlignRight);
    // Shares group 3 with the path, while the line below is in a group of its own.
    text->groupId = 3;
    ShapeStyle textStyle;
    textStyle.fillMode = FillLinearGradient;
    textStyle.strokeWidth = 0.0f;
    text->setStyle(textStyle);
    text->setTransform(QTransform::fromTranslate(5, 6));
    document.addShape(text);

    PathShape* line = BasicShape::line(QPointF(0, 0), QPointF(50, 0));
    line->groupId = 7;
    document.addShape(line);
    // Equals the highest groupId used above, which is also what the reader derives, so the value
    // survives a round trip.
    document.setLastGroupId(7);
}

PathShape* solidRect(const QRectF& rect, const QColor& fill)
{
    PathShape* shape = BasicShape::rectangle(rect);
    ShapeStyle style;
    style.fillColor = fill;
    // Without a stroke nothing is painted beyond the rectangle's own edge.
    style.strokeWidth = 0.0f;
    shape->setStyle(style);
    return shape;
}

TextShape* dejaVuText(const QString& text, double pointSize)
{
    auto* shape = new TextShape;
    shape->setFontFamily(QStringLiteral("DejaVu Sans"));
    shape->setText(text);
    shape->setPointSize(pointSize);
    return shape;
}

} // namespace fixtures
