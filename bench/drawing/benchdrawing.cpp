/*
 * Fills a document with a repeatable drawing in which the shape's index alone decides its kind,
 * place, size, colour, gradient, shadow and rotation. No random numbers are involved, so equal
 * options give equal drawings and timings can be compared between runs. Each shape gets its style
 * and transform before it is added to the document.
 */
#include "bench/drawing/benchdrawing.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QColor>
#include <QTransform>

void fillBenchDrawing(VectorDocument& document, const BenchDrawingOptions& options)
{
    document.setArtboardSize(options.artboard);
    // With 1,000 shapes and 12 shadows the step is 83. Index 996 would be a thirteenth match,
    // which the i / spread test below rejects.
    const int spread = options.shadowed > 0 ? options.shapes / options.shadowed : 0;
    for (int i = 0; i < options.shapes; ++i) {
        // The spread and size range act as moduli, so they must be at least 1 once cut to int.
        // With the defaults, i = 50 gives a corner at (750, 190) and a size of 120 x 90.
        const QRectF box((i * 37) % int(options.spread.width()),
                         (i * 53) % int(options.spread.height()),
                         options.minSize.width() + (i * 7) % int(options.sizeRange.width()),
                         options.minSize.height() + (i * 11) % int(options.sizeRange.height()));
        VectorShape* shape = nullptr;
        switch (i % 5) {
        case 0: shape = BasicShape::rectangle(box); break;
        case 1: shape = BasicShape::ellipse(box); break;
        case 2: shape = BasicShape::polygon(box, 3 + i % 6); break;
        case 3: shape = BasicShape::line(box.topLeft(), box.bottomRight()); break;
        default: {
            auto* text = new TextShape;
            text->setText(QStringLiteral("Texto %1").arg(i));
            text->setPointSize(10 + i % 14);
            shape = text;
        }
        }
        ShapeStyle style;
        style.fillColor = QColor::fromHsv((i * 29) % 360, 180, 230);
        style.strokeWidth = float(1 + i % 4);
        // Ellipses take the radial branch first, so i = 21 is radial although it is also a
        // multiple of 7.
        if (i % 5 == 1) {
            style.fillMode = FillRadialGradient;
            if (options.gradientStops)
                style.gradientStops = {{0.0f, Qt::white}, {1.0f, style.fillColor}};
        } else if (i % 7 == 0) {
            style.fillMode = FillLinearGradient;
            if (options.gradientStops)
                style.gradientStops = {{0.0f, style.fillColor}, {1.0f, Qt::black}};
        }
        if (spread > 0 && i % spread == 0 && i / spread < options.shadowed) {
            style.shadow.enabled = true;
            style.shadow.blurRadius = float(4 + i % 8);
        }
        shape->setStyle(style);
        if (i % 5 == 4) {
            shape->setTransform(QTransform::fromTranslate(box.left(), box.top()));
        } else {
            // QTransform applies the last call first: the centre moves to the origin, the shape
            // turns, then it moves back, so it rotates in place.
            QTransform t;
            t.translate(box.center().x(), box.center().y());
            t.rotate((i * 13) % 90);
            t.translate(-box.center().x(), -box.center().y());
            shape->setTransform(t);
        }
        document.addShape(shape);
    }
}
