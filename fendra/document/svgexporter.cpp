/*
 * Turns a drawing into SVG text in memory and then saves the bytes in one write. svgText walks the
 * shapes twice by the same index: the first pass puts gradients and shadow filters into the defs
 * block, the second writes the paths and emoji texts that point at them as gradN and shadowN. That
 * index is the link between the passes, so both must walk the same list. Geometry stays in the
 * shape's own coordinates, and a transform attribute places it on the artboard.
 */
#include "fendra/document/svgexporter.h"

#include "fendra/document/emojitext.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include "common/savefile.h"

#include <QIODevice>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

namespace {

// QString::number ignores the locale, so the decimal point stays a dot under a Spanish locale too,
// as SVG needs. Eight significant digits are kept: 1024.5 stays 1024.5, and 123456789 becomes
// 1.2345679e+08, a form SVG numbers allow.
QString num(double value)
{
    return QString::number(value, 'g', 8);
}

// The name is #rrggbb without alpha, so the transparency has to travel in a separate opacity
// attribute: QColor(10, 20, 30, 40) gives #0a141e here and about 0.157 from alpha().
QString colorName(const QColor& color)
{
    return color.name();
}

QString alpha(const QColor& color)
{
    return num(double(color.alphaF()));
}

// Must agree with the cases in fillAttributes: a shape that gets a gradient reference there
// without passing here would point at a definition that was not written.
bool hasGradientFill(const VectorShape& shape)
{
    const int mode = shape.style().fillMode;
    return shape.isClosed() && (mode == FillLinearGradient || mode == FillRadialGradient);
}

void writeGradient(QString& out, const VectorShape& shape, int i)
{
    const ShapeStyle& style = shape.style();
    const bool radial = style.fillMode == FillRadialGradient;
    // Both gradients in user space over the outline's box, as the painter builds them: a
    // bounding-box radial gradient is an ellipse on a non-square shape, and renderers
    // disagree on the box of a transformed element.
    const QRectF box = shape.outlinePath().boundingRect();
    if (radial) {
        // Half the longer side, so a box of 100 by 40 gets radius 50 around its centre. The floor
        // of 1 keeps a usable radius for an outline without extent.
        const double radius = std::max(1.0, 0.5 * std::max(box.width(), box.height()));
        out += QStringLiteral("    <radialGradient id=\"grad%1\" gradientUnits=\"userSpaceOnUse\" "
                              "cx=\"%2\" cy=\"%3\" r=\"%4\">\n")
                   .arg(i)
                   .arg(num(box.center().x()), num(box.center().y()), num(radius));
    } else {
        // Both y values share the marker %3, so the gradient line runs level from the left edge to
        // the right edge at mid height.
        out += QStringLiteral("    <linearGradient id=\"grad%1\" gradientUnits=\"userSpaceOnUse\" "
                              "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%3\">\n")
                   .arg(i)
                   .arg(num(box.left()), num(box.center().y()), num(box.right()));
    }
    // Stops listed at 0.5, 0.2 and 0.5 come out as 0.2 and the later 0.5, so the offsets written
    // rise strictly.
    for (const GradientStop& stop : effectiveGradientStops(style.gradientStops)) {
        out += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\"/>\n")
                   .arg(num(double(stop.position)), colorName(stop.color), alpha(stop.color));
    }
    out += radial ? QStringLiteral("    </radialGradient>\n") : QStringLiteral("    </linearGradient>\n");
}

void writeShadowFilter(QString& out, const VectorShape& shape, int i)
{
    const ShadowStyle& shadow = shape.style().shadow;
    // A region in user space, grown like the item's bounds: a percentage of the object's
    // box would be empty for a horizontal or vertical line and hide it.
    const QRectF region = shape.boundingRect();
    out += QStringLiteral("    <filter id=\"shadow%1\" filterUnits=\"userSpaceOnUse\" x=\"%2\" "
                          "y=\"%3\" width=\"%4\" height=\"%5\">\n")
               .arg(i)
               .arg(num(region.x()), num(region.y()), num(region.width()), num(region.height()));
    // The markers start at %2 because arg fills the lowest ones left, in order. The deviation is
    // half the blur radius, 4 for the default 8. The flood opacity multiplies the colour's alpha
    // by the shadow's opacity: alpha 128 with 0.3 gives about 0.15.
    out += QStringLiteral("      <feDropShadow dx=\"%2\" dy=\"%3\" stdDeviation=\"%4\" "
                          "flood-color=\"%5\" flood-opacity=\"%6\"/>\n")
               .arg(num(double(shadow.offsetX)), num(double(shadow.offsetY)),
                    num(double(shadow.blurRadius) * 0.5), colorName(shadow.color),
                    num(double(shadow.color.alphaF()) * double(shadow.opacity)));
    out += QStringLiteral("    </filter>\n");
}

QString pathData(const QPainterPath& outline, bool closed)
{
    QString d;
    const int count = outline.elementCount();
    for (int e = 0; e < count; ++e) {
        const QPainterPath::Element element = outline.elementAt(e);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            // A further subpath begins here, so the one before it is closed first; the first move
            // has nothing to close.
            if (closed && !d.isEmpty())
                d += QStringLiteral("Z ");
            d += QStringLiteral("M %1 %2 ").arg(num(element.x), num(element.y));
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L %1 %2 ").arg(num(element.x), num(element.y));
            break;
        case QPainterPath::CurveToElement:
            // QPainterPath keeps a cubic as three elements: this one holds the first control
            // point, the next two the second control point and the end. All three are used at once
            // and the index skips the two; a curve without them is left out.
            if (e + 2 < count) {
                const QPainterPath::Element c2 = outline.elementAt(e + 1);
                const QPainterPath::Element end = outline.elementAt(e + 2);
                d += QStringLiteral("C %1 %2 %3 %4 %5 %6 ")
                         .arg(num(element.x), num(element.y), num(c2.x), num(c2.y), num(end.x),
                              num(end.y));
                e += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (closed)
        d += QStringLiteral("Z");
    // Removes the blank that the last command of an open path leaves behind.
    return d.trimmed();
}

QString fillAttributes(const VectorShape& shape, int i)
{
    const ShapeStyle& style = shape.style();
    if (!shape.isClosed())
        return QStringLiteral("fill=\"none\"");
    switch (style.fillMode) {
    case FillSolid:
        // Even-odd filling leaves a hole where one subpath lies inside another.
        return QStringLiteral("fill=\"%1\" fill-opacity=\"%2\" fill-rule=\"evenodd\"")
            .arg(colorName(style.fillColor), alpha(style.fillColor));
    case FillLinearGradient:
    case FillRadialGradient:
        return QStringLiteral("fill=\"url(#grad%1)\" fill-rule=\"evenodd\"").arg(i);
    // Reached by FillNone and by a number outside the enum, which the plain int can hold.
    default:
        return QStringLiteral("fill=\"none\"");
    }
}

QString strokeAttributes(const ShapeStyle& style)
{
    // Written as a negated comparison so that a NaN width also gives no stroke.
    if (!(style.strokeWidth > 0.01f))
        return QStringLiteral("stroke=\"none\"");
    return QStringLiteral("stroke=\"%1\" stroke-opacity=\"%2\" stroke-width=\"%3\" "
                          "stroke-linecap=\"round\" stroke-linejoin=\"round\"")
        .arg(colorName(style.strokeColor), alpha(style.strokeColor),
             num(double(style.strokeWidth)));
}

// The opacity attribute of a shape, with its leading blank; empty when opaque.
QString opacity(const ShapeStyle& style)
{
    // The style holds percent and SVG wants a fraction: 62.5 becomes 0.625.
    if (style.opacity < 99.99f)
        return QStringLiteral(" opacity=\"%1\"").arg(num(double(style.opacity) / 100.0));
    return QString();
}

// A text's colour emoji as text in the emoji fonts: an outline cannot hold their colours, so
// a viewer draws them with whichever of the fonts it has.
void writeEmoji(QString& out, const TextShape& text, const QString& placement, const QString& extras)
{
    // Pixels rather than points, since a font-size without a unit counts user units, as the
    // outline's coordinates do.
    const QString size = num(QRawFont::fromFont(text.emojiFont()).pixelSize());
    for (const TextShape::EmojiRun& run : text.emojiRuns()) {
        // The values go in through a single arg call, so a percent sign inside the text is not
        // taken for a marker. Escaping keeps markup characters in the text from ending the
        // element.
        out += QStringLiteral("  <text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" %5%6>%7</text>\n")
                   .arg(num(run.baseline.x()), num(run.baseline.y()),
                        emojitext::fontFamilies().join(QStringLiteral(", ")), size, placement,
                        extras, run.text.toHtmlEscaped());
    }
}

QString svgText(const VectorDocument& document)
{
    const QList<VectorShape*> shapes = document.shapes();
    const QSizeF size = document.artboardSize();
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // The viewBox equals the size, so one user unit is one pixel and scene coordinates need no
    // scaling.
    out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\">\n")
               .arg(num(size.width()), num(size.height()));

    out += QStringLiteral("  <defs>\n");
    for (int i = 0; i < shapes.size(); ++i) {
        const VectorShape& shape = *shapes.at(i);
        if (hasGradientFill(shape))
            writeGradient(out, shape, i);
        if (shape.style().shadow.enabled)
            writeShadowFilter(out, shape, i);
    }
    out += QStringLiteral("  </defs>\n");

    // The list runs from bottom to top, and SVG paints later elements over earlier ones, so
    // writing in list order keeps the stacking.
    for (int i = 0; i < shapes.size(); ++i) {
        const VectorShape& shape = *shapes.at(i);
        const QPainterPath outline = shape.outlinePath();
        const auto* text = shape.kind() == TextKind ? static_cast<const TextShape*>(&shape) : nullptr;
        // A path of one lone move also counts as empty and writes nothing. A text made of emoji
        // alone may have an empty outline and still has to get through.
        if (outline.isEmpty() && !(text && !text->emojiRuns().isEmpty()))
            continue;
        const ShapeStyle& style = shape.style();
        const QTransform t = shape.sceneTransform();
        // SVG's matrix takes its six numbers in the order of QTransform's m11, m12, m21, m22, dx,
        // dy.
        const QString placement = QStringLiteral("transform=\"matrix(%1 %2 %3 %4 %5 %6)\"")
                                      .arg(num(t.m11()), num(t.m12()), num(t.m21()), num(t.m22()),
                                           num(t.dx()), num(t.dy()));
        // The pieces collected here bring their own leading blank, which is why the path's format
        // has none between the placement and them.
        QString extras = opacity(style);
        if (style.shadow.enabled)
            extras += QStringLiteral(" filter=\"url(#shadow%1)\"").arg(i);
        if (!outline.isEmpty()) {
            out += QStringLiteral("  <path d=\"%1\" %2 %3 %4%5/>\n")
                       .arg(pathData(outline, shape.isClosed()), fillAttributes(shape, i),
                            strokeAttributes(style), placement, extras);
        }
        // Follows the path, so emoji lie above the outline. It is given the opacity alone, so the
        // emoji text carries no shadow filter.
        if (text)
            writeEmoji(out, *text, placement, opacity(style));
    }
    out += QStringLiteral("</svg>\n");
    return out;
}

} // namespace

namespace SvgExporter {

bool exportToFile(const VectorDocument* document, const QString& path, QString* error)
{
    // Checked before the document is dereferenced and before the path is touched.
    if (!document)
        return false;
    const QByteArray bytes = svgText(*document).toUtf8();
    return orvane::saveFileWith(
        path,
        [&bytes](QIODevice& device) {
            // Line feeds become the platform's line end, as a text file should have.
            device.setTextModeEnabled(true);
            // An error or a short write makes the callback return false.
            return device.write(bytes) == bytes.size();
        },
        error);
}

} // namespace SvgExporter
