/*
 * Sets up a shown canvas on a fresh session for the editor tests. The add helpers put shapes
 * straight into the document without going through a tool, so a test's edit count starts from its
 * own input.
 */
#include "canvasfixture.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"

#include <QTest>

CanvasFixture::CanvasFixture()
    : session(std::make_unique<DrawingSession>()),
      document(session->document()),
      canvas(std::make_unique<VectorCanvas>(session.get()))
{
    edits = std::make_unique<QSignalSpy>(canvas.get(), &VectorCanvas::editPerformed);
    canvas->resize(1000, 700);
    canvas->show();
    if (!QTest::qWaitForWindowExposed(canvas.get()))
        qWarning("the canvas was never exposed");
    canvas->centerOn(400, 300);
}

CanvasFixture::~CanvasFixture()
{
    // The spy goes before the canvas it watches, and the canvas before the session it was given;
    // the session follows as a member.
    edits.reset();
    canvas.reset();
}

void CanvasFixture::setScale(double scale)
{
    // scale() multiplies the current transform; without the reset, setScale(2) called twice would
    // show 400 %.
    canvas->resetTransform();
    canvas->scale(scale, scale);
    canvas->centerOn(400, 300);
}

PathShape* CanvasFixture::addRectangle(const QRectF& r, bool filled)
{
    PathShape* shape = BasicShape::rectangle(r);
    ShapeStyle style;
    if (!filled)
        style.fillMode = FillNone;
    shape->setStyle(style);
    document->addShape(shape);
    return shape;
}

PathShape* CanvasFixture::addLine(const QPointF& a, const QPointF& b)
{
    PathShape* shape = BasicShape::line(a, b);
    shape->setStyle(ShapeStyle());
    document->addShape(shape);
    return shape;
}

TextShape* CanvasFixture::addText(const QPointF& topLeft, const QString& text)
{
    auto* shape = new TextShape;
    shape->setText(text);
    shape->setStyle(ShapeStyle());
    shape->setTransform(QTransform::fromTranslate(topLeft.x(), topLeft.y()));
    document->addShape(shape);
    return shape;
}
