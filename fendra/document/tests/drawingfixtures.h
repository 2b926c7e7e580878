#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class PathShape;
class TextShape;
class VectorDocument;
struct ShapeStyle;

namespace fixtures {

// A style with every field away from its default.
ShapeStyle unusualStyle();

// A drawing in which every document, shape, style, shadow and anchor field is set.
void fillEveryField(VectorDocument& document);

// A rectangle with a solid fill and no stroke.
PathShape* solidRect(const QRectF& rect, const QColor& fill);

// A text shape in DejaVu Sans, the font the comparisons rely on.
TextShape* dejaVuText(const QString& text, double pointSize);

} // namespace fixtures
