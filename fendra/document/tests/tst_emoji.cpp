// Colour emoji in a drawing's text: which characters are drawn with the emoji font, and that
// they show in colour in the PNG and are named with that font in the SVG.
#include "drawingfixtures.h"
#include "svgcheck.h"

#include "testsupport/imagecompare.h"
#include "testsupport/screencolors.h"

#include "fendra/document/emojitext.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char* const kNoEmojiFont = "no colour emoji font installed (package fonts-noto-color-emoji)";

// The runs as one text, each emoji run in brackets: "Hola [😀]".
QString marked(const QList<emojitext::Run>& runs)
{
    QString text;
    for (const emojitext::Run& run : runs)
        text += run.emoji ? QLatin1Char('[') + run.text + QLatin1Char(']') : run.text;
    return text;
}

ShapeStyle blackText()
{
    ShapeStyle style;
    style.fillMode = FillSolid;
    style.fillColor = Qt::black;
    style.strokeWidth = 0;
    return style;
}

// "Hola 😀" at (20, 20) in black DejaVu Sans, 24 points, on an artboard of its own.
TextShape* addGreeting(VectorDocument& document)
{
    document.setArtboardSize(QSizeF(300, 100));
    TextShape* text = fixtures::dejaVuText(QStringLiteral("Hola 😀"), 24);
    text->setStyle(blackText());
    text->setTransform(QTransform::fromTranslate(20, 20));
    document.addShape(text);
    return text;
}

// Where the emoji of the greeting stands, and where "Hola" does, in artboard pixels: split
// at the advance of "Hola " in the text's font, over the first line.
QRect emojiSide(const TextShape& text)
{
    const QFontMetricsF metrics(text.font());
    const int x = int(20 + metrics.horizontalAdvance(QStringLiteral("Hola ")));
    return QRect(x, 20, 300 - x, int(metrics.lineSpacing()) + 4);
}

QRect wordSide(const TextShape& text)
{
    return QRect(0, 0, emojiSide(text).left() - 1, 100);
}

} // namespace

class TestEmoji : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void split_cutsEmojiFromText_data();
    void split_cutsEmojiFromText();
    void split_withoutAnEmojiFont_isOneTextRun();
    void png_drawsEmojiInColour_data();
    void png_drawsEmojiInColour();
    void png_emojiTurnWithTheirShape_data();
    void png_emojiTurnWithTheirShape();
    void svg_namesAFontThatHasTheEmoji();

private:
    QFont m_emojiFont;
};

void TestEmoji::initTestCase()
{
    m_emojiFont = QFont(emojitext::installedFamily());
}

void TestEmoji::split_cutsEmojiFromText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("runs");
    QTest::newRow("plain text") << "Hola, ñandú" << "Hola, ñandú";
    QTest::newRow("after text") << "Hola 😀" << "Hola [😀]";
    QTest::newRow("neighbours join") << "😀🍕 y ❤️" << "[😀🍕] y [❤️]";
    QTest::newRow("heart without the emoji selector") << "❤ sí" << "❤ sí";
    QTest::newRow("text selector") << "⌚\uFE0E hora" << "⌚\uFE0E hora";
    QTest::newRow("emoji by default, basic plane") << "⚽ gol" << "[⚽] gol";
    QTest::newRow("skin tone") << "👍🏽!" << "[👍🏽]!";
    QTest::newRow("joined family") << "👩‍👩‍👧 casa" << "[👩‍👩‍👧] casa";
    QTest::newRow("two flags") << "🇦🇷🇺🇾" << "[🇦🇷🇺🇾]";
    QTest::newRow("keycap, plain digit") << "1️⃣ y 1" << "[1️⃣] y 1";
    QTest::newRow("empty line") << "" << "";
}

void TestEmoji::split_cutsEmojiFromText()
{
    QFETCH(QString, line);
    QFETCH(QString, runs);
    if (m_emojiFont.family().isEmpty())
        QSKIP(kNoEmojiFont);
    const QList<emojitext::Run> found = emojitext::split(line, m_emojiFont);
    QCOMPARE(marked(found), runs);
    for (const emojitext::Run& run : found)
        QVERIFY(!run.text.isEmpty());
}

void TestEmoji::split_withoutAnEmojiFont_isOneTextRun()
{
    const QList<emojitext::Run> runs = emojitext::split(QStringLiteral("Hola 😀"), QFont(QString()));
    QCOMPARE(marked(runs), QStringLiteral("Hola 😀"));
}

void TestEmoji::png_drawsEmojiInColour_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("artboard size") << 1;
    QTest::newRow("three times") << 3;
}

void TestEmoji::png_drawsEmojiInColour()
{
    QFETCH(int, scale);
    if (m_emojiFont.family().isEmpty())
        QSKIP(kNoEmojiFont);
    // Given black text with an emoji
    QTemporaryDir dir;
    VectorDocument document;
    TextShape* text = addGreeting(document);

    // When it is exported to PNG
    const QString path = dir.filePath(QStringLiteral("hola.png"));
    QVERIFY(PngExporter::exportToFile(&document, path, scale));
    const QImage image(path);
    QCOMPARE(image.size(), QSize(300, 100) * scale);

    // Then the emoji is in colour where it stands, and the word stays black
    const auto scaled = [scale](const QRect& r) {
        return QRect(r.topLeft() * scale, r.size() * scale);
    };
    QVERIFY2(testsupport::colourfulPixels(image, scaled(emojiSide(*text))) > 100 * scale * scale,
             qPrintable(QString::number(testsupport::colourfulPixels(image, scaled(emojiSide(*text))))));
    QCOMPARE(testsupport::colourfulPixels(image, scaled(wordSide(*text))), 0);
    // and what is painted lies inside the shape's bounds, which a view repaints
    const QRect painted = testsupport::pixelBounds(image, image.rect(), testsupport::isColourful);
    const QRectF bounds = text->sceneBoundingRect();
    QVERIFY(QRectF(bounds.topLeft() * scale, bounds.size() * scale).contains(QRectF(painted)));
}

void TestEmoji::png_emojiTurnWithTheirShape_data()
{
    QTest::addColumn<QTransform>("turn");
    QTest::newRow("mirrored") << QTransform::fromScale(-1, 1);
    QTest::newRow("a quarter turn") << QTransform().rotate(90);
    QTest::newRow("upside down") << QTransform::fromScale(1, -1);
    QTest::newRow("a twelfth turn") << QTransform().rotate(30);
}

void TestEmoji::png_emojiTurnWithTheirShape()
{
    QFETCH(QTransform, turn);
    if (m_emojiFont.family().isEmpty())
        QSKIP(kNoEmojiFont);
    // Given an emoji that points one way, alone and centred on a square artboard
    const auto render = [](const QTransform& extra) {
        VectorDocument document;
        document.setArtboardSize(QSizeF(120, 120));
        TextShape* text = fixtures::dejaVuText(QStringLiteral("👉"), 48);
        text->setStyle(blackText());
        const QPointF centre = text->contentBounds().center();
        text->setTransform(QTransform::fromTranslate(-centre.x(), -centre.y()) * extra
                           * QTransform::fromTranslate(60, 60));
        document.addShape(text);
        return PngExporter::renderImage(&document, QSize(120, 120));
    };
    const QImage upright = render(QTransform());
    QVERIFY(testsupport::colourfulPixels(upright, upright.rect()) > 1000);

    // When the shape is turned, its emoji turns with it
    const QImage turned = render(turn);
    // The upright picture turned about its centre (a turn that is not a right angle grows it)
    const QImage grown = upright.transformed(turn, Qt::SmoothTransformation);
    const QImage expected = grown.copy((grown.width() - 120) / 2, (grown.height() - 120) / 2, 120, 120);
    QCOMPARE(expected.size(), turned.size());
    // Compared where either shows the emoji, so the empty corners do not count
    const QRect area = testsupport::pixelBounds(turned, turned.rect(), testsupport::isColourful)
                           .united(testsupport::pixelBounds(expected, expected.rect(), testsupport::isColourful));
    const double share = testsupport::agreement(turned.copy(area), expected.copy(area), 48);
    QVERIFY2(share > 0.97, qPrintable(QStringLiteral("%1 agree; worst %2")
                                          .arg(share).arg(testsupport::worstDifference(turned, expected))));
}

void TestEmoji::svg_namesAFontThatHasTheEmoji()
{
    if (m_emojiFont.family().isEmpty())
        QSKIP(kNoEmojiFont);
    QTemporaryDir dir;
    VectorDocument document;
    addGreeting(document);
    auto* alone = fixtures::dejaVuText(QStringLiteral("🍕"), 24);
    alone->setStyle(blackText());
    document.addShape(alone);

    const QString path = dir.filePath(QStringLiteral("hola.svg"));
    QVERIFY(SvgExporter::exportToFile(&document, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();

    // The word is an outline, each emoji a text in the emoji fonts, even a text of emoji alone
    QCOMPARE(svgcheck::elements(svg, QStringLiteral("path")).size(), 1);
    QCOMPARE(svgcheck::texts(svg, QStringLiteral("text")), (QStringList{"😀", "🍕"}));
    const QList<svgcheck::Attributes> texts = svgcheck::elements(svg, QStringLiteral("text"));
    const QStringList installed = QFontDatabase::families();
    const QStringList families = texts.first().value(QStringLiteral("font-family")).split(QLatin1Char(','));
    bool named = false;
    for (const QString& listed : families) {
        const QString family = listed.trimmed();
        if (installed.contains(family, Qt::CaseInsensitive))
            named = named || QFontMetricsF(QFont(family)).inFontUcs4(0x1F600);
    }
    QVERIFY2(named, qPrintable(families.join(QLatin1Char('|'))));
    QCOMPARE(texts.first().value(QStringLiteral("transform")), QStringLiteral("matrix(1 0 0 1 20 20)"));
    QString message;
    bool missing = false;
    if (!svgcheck::wellFormed(path, &message, &missing) && !missing)
        QFAIL(qPrintable(message));
}

int runEmojiTests(int argc, char** argv)
{
    TestEmoji suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_emoji.moc"
