/*
 * Checks how a drawing is written to JSON and read back, what the reader puts in place of missing
 * or unusable values and how it reports them, and how the document clamps sizes and stacks shapes.
 * Most tests feed small JSON texts through the reader and compare one field as text, using probe.
 * Saving is checked by writing, reading and writing again, and comparing the two results. The
 * expected texts therefore fix both the file format's defaults and the Spanish wording of the
 * report.
 */
#include "drawingfixtures.h"
#include "fendra/document/drawingreadreport.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A text that is not valid JSON, or whose top level is no object, gives an empty object, which
// reads as a blank drawing. Tests whose rows hold whole JSON texts therefore check isObject
// themselves, so a typing slip in a row cannot pass as a test of defaults.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// One field of a shape read back, as text, so a table can name what it checks.
QString probe(const VectorShape& shape, const QString& field)
{
    // Fields that both kinds of shape have are looked up first; those of paths and texts follow
    // behind a cast.
    const ShapeStyle& style = shape.style();
    if (field == QLatin1String("fillColor"))
        return colorToString(style.fillColor);
    if (field == QLatin1String("strokeColor"))
        return colorToString(style.strokeColor);
    if (field == QLatin1String("fillMode"))
        return QString::number(style.fillMode);
    // Prints six significant digits, so the largest float appears as 3.40282e+38 and 2.0 as 2.
    if (field == QLatin1String("strokeWidth"))
        return QString::number(style.strokeWidth);
    if (field == QLatin1String("opacity"))
        return QString::number(style.opacity);
    if (field == QLatin1String("shadow")) {
        const ShadowStyle& s = style.shadow;
        // Enabled prints as 0 or 1, then come both offsets, blur, colour and opacity. The default
        // shadow reads "0 4 4 8 #ff000000 0.5".
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(s.enabled)
            .arg(s.offsetX)
            .arg(s.offsetY)
            .arg(s.blurRadius)
            .arg(colorToString(s.color))
            .arg(s.opacity);
    }
    if (field == QLatin1String("stops")) {
        // Joined as position and colour in stored order, with no clamping or sorting: the default
        // stops read "0:#fff9a825 1:#ffe53935".
        QStringList parts;
        for (const GradientStop& stop : style.gradientStops)
            parts.append(QStringLiteral("%1:%2").arg(stop.position).arg(colorToString(stop.color)));
        return parts.join(QLatin1Char(' '));
    }
    if (field == QLatin1String("groupId"))
        return QString::number(shape.groupId);
    if (field == QLatin1String("z"))
        return QString::number(shape.zValue());
    if (field == QLatin1String("transform")) {
        // The item's own transform, as stored in the file, not the one combined with its parents.
        const QTransform t = shape.transform();
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(t.m11()).arg(t.m12()).arg(t.m21()).arg(t.m22()).arg(t.dx()).arg(t.dy());
    }
    if (field == QLatin1String("kind"))
        return QString::number(shape.kind());
    // The casts make a field asked of the wrong kind fall through to the last line, instead of
    // reading a member the shape lacks.
    if (const auto* path = dynamic_cast<const PathShape*>(&shape)) {
        if (field == QLatin1String("closed"))
            return QString::number(path->closed);
        if (field == QLatin1String("anchors")) {
            QStringList parts;
            for (const AnchorPoint& a : path->anchors) {
                // The number after t is the anchor type, 0 for a corner and 1 for a smooth one; in
                // and out are the handles and r the radius.
                parts.append(QStringLiteral("%1,%2 t%3 in%4,%5 out%6,%7 r%8")
                                 .arg(a.pos.x()).arg(a.pos.y()).arg(a.type)
                                 .arg(a.handleIn.x()).arg(a.handleIn.y())
                                 .arg(a.handleOut.x()).arg(a.handleOut.y()).arg(a.radius));
            }
            return parts.join(QLatin1String(" | "));
        }
    }
    if (const auto* text = dynamic_cast<const TextShape*>(&shape)) {
        if (field == QLatin1String("text"))
            return text->text();
        if (field == QLatin1String("pointSize"))
            return QString::number(text->pointSize());
        if (field == QLatin1String("alignment"))
            return QString::number(int(text->alignment()));
        if (field == QLatin1String("fontFamily"))
            return text->fontFamily();
    }
    // Matches none of the expected texts, so a misspelt field name in a table fails and shows the
    // name in the message.
    return QStringLiteral("<no field %1>").arg(field);
}

// Spells a stacking order as a word, such as "ADBC" from bottom to top. A shape without a name
// shows as a question mark, so a stranger in the list is visible in the failure.
QString order(const QList<VectorShape*>& shapes, const QHash<VectorShape*, QString>& names)
{
    QString result;
    for (VectorShape* shape : shapes)
        result += names.value(shape, QStringLiteral("?"));
    return result;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; the two names must therefore stay in step.
class TestDocumentJson : public QObject
{
    Q_OBJECT

private slots:
    void toJson_everyFieldSet_roundTripsToIdenticalBytes();
    void toJson_newDocument_writesDefaults();
    void colorText_formsAndFallbacks_data();
    void colorText_formsAndFallbacks();
    void shapeReader_missingOrWrongValues_takeDefaults_data();
    void shapeReader_missingOrWrongValues_takeDefaults();
    void shapeReader_numbersBeyondFloat_reopenAsSaved_data();
    void shapeReader_numbersBeyondFloat_reopenAsSaved();
    void loadFromJson_report_namesWhatItCouldNotTake_data();
    void loadFromJson_report_namesWhatItCouldNotTake();
    void loadFromJson_coordinatesFarBeyondAnyDrawing_renderAsClamped_data();
    void loadFromJson_coordinatesFarBeyondAnyDrawing_renderAsClamped();
    void loadFromJson_writtenDrawing_readsBackClean();
    void loadFromJson_emptyObject_givesBlankDrawing();
    void loadFromJson_zValues_setCountersAndKeepFileOrder();
    void setArtboardSize_smallOrNaNSides_clampTo16_data();
    void setArtboardSize_smallOrNaNSides_clampTo16();
    void referenceOpacity_setterClampsReaderDoesNot();
    void zOrderCommands_reorderAndRenumber_data();
    void zOrderCommands_reorderAndRenumber();
    void shapes_foreignItemsAndRemoval_areHandled();
};

void TestDocumentJson::toJson_everyFieldSet_roundTripsToIdenticalBytes()
{
    // Given a drawing with every field away from its default
    VectorDocument original;
    fixtures::fillEveryField(original);
    // Compared as bytes below, so a changed number format or a lost key fails even where no single
    // field is checked.
    const QByteArray first = QJsonDocument(original.toJson()).toJson();

    // When it is read into another document and written again
    VectorDocument copy;
    // Attached before loading, since a spy counts just the signals sent after it was made.
    QSignalSpy changed(&copy, &VectorDocument::referenceChanged);
    copy.loadFromJson(parse(first));
    const QByteArray second = QJsonDocument(copy.toJson()).toJson();

    // Then the bytes are the same and the fields arrived
    QCOMPARE(second, first);
    // Asks for at least one signal, leaving open how many a load sends.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(copy.artboardSize(), QSizeF(1024.5, 333.25));
    QCOMPARE(copy.referenceOpacity(), 0.8);
    QCOMPARE(copy.referenceVisible(), false);
    QCOMPARE(copy.lastGroupId(), 7);
    // The fixture adds three shapes, numbered 1 to 3, and the reader takes the highest as its
    // counter.
    QCOMPARE(copy.zCounter(), 3.0);
    const QList<VectorShape*> shapes = copy.shapes();
    QCOMPARE(shapes.size(), 3);
    QCOMPARE(probe(*shapes.at(0), QStringLiteral("anchors")),
             QStringLiteral("1.5,2.25 t1 in-3.1,0.4 out3.1,-0.4 r0 | 100,50 t0 in0,0 out0,0 r12.5 | "
                            "10,90.125 t0 in0,0 out0,0 r0"));
    QCOMPARE(probe(*shapes.at(0), QStringLiteral("transform")), QStringLiteral("0.5 0.25 -0.75 2 30 -40"));
    // Blue with alpha 128 is #800000ff, as 128 is 80 in hexadecimal and alpha comes first in the
    // text.
    QCOMPARE(probe(*shapes.at(0), QStringLiteral("shadow")),
             QStringLiteral("1 -3.25 7 11.5 #800000ff 0.3"));
    // The style's 62.5 percent must also reach the graphics item, whose opacity is a fraction.
    QCOMPARE(shapes.at(0)->opacity(), 0.625);
    QCOMPARE(shapes.at(1)->kind(), int(TextKind));
    QCOMPARE(probe(*shapes.at(1), QStringLiteral("text")), QStringLiteral("Hola\nmundo ñ"));
    QCOMPARE(probe(*shapes.at(1), QStringLiteral("fontFamily")), QStringLiteral("Liberation Sans"));
    QCOMPARE(probe(*shapes.at(1), QStringLiteral("alignment")), QString::number(int(Qt::AlignRight)));
    // The line is the one open path in the fixture.
    QCOMPARE(probe(*shapes.at(2), QStringLiteral("closed")), QStringLiteral("0"));
}

void TestDocumentJson::toJson_newDocument_writesDefaults()
{
    VectorDocument document;
    const QJsonObject json = document.toJson();
    QCOMPARE(json.value("app").toString(), QStringLiteral("fendra"));
    // A missing key would read as 0 here and in the number checks below, so these also prove that
    // the keys are written.
    QCOMPARE(json.value("version").toDouble(), 1.0);
    QCOMPARE(json.value("artboardWidth").toDouble(), 800.0);
    QCOMPARE(json.value("artboardHeight").toDouble(), 600.0);
    QCOMPARE(json.value("referenceOpacity").toDouble(), 0.35);
    // The fallback is false, the opposite of the expected value, so a missing key cannot pass.
    QCOMPARE(json.value("referenceVisible").toBool(false), true);
    QVERIFY(json.value("shapes").isArray());
    QVERIFY(json.value("shapes").toArray().isEmpty());
    // The scene extends the artboard by its longer side all round: with 800 by 600 it starts at
    // -800 and is 800 + 1600 = 2400 wide and 600 + 1600 = 2200 high.
    QCOMPARE(document.scene()->sceneRect(), QRectF(-800, -800, 2400, 2200));

    // A default style writes the documented colour texts.
    const QJsonObject style = ShapeStyle().toJson();
    QCOMPARE(style.value("fillColor").toString(), QStringLiteral("#fff9a825"));
    QCOMPARE(style.value("strokeColor").toString(), QStringLiteral("#ff212121"));
    QCOMPARE(style.value("gradientStops").toArray().at(1).toObject().value("color").toString(),
             QStringLiteral("#ffe53935"));
}

void TestDocumentJson::colorText_formsAndFallbacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Eight digits carry the alpha first, so this text comes back unchanged, while the forms
    // without alpha below come back opaque.
    QTest::newRow("argb") << "#80112233" << "#80112233";
    QTest::newRow("rgb") << "#F9A825" << "#fff9a825";
    // In the short form a digit stands for a doubled one: a, b and c become aa, bb and cc.
    QTest::newRow("short") << "#abc" << "#ffaabbcc";
    QTest::newRow("keyword") << "red" << "#ffff0000";
    // A text that does not parse gives opaque black rather than an invalid colour; the empty text
    // takes the same path.
    QTest::newRow("not a colour") << "pelota" << "#ff000000";
    QTest::newRow("empty") << "" << "#ff000000";
}

void TestDocumentJson::colorText_formsAndFallbacks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(colorToString(colorFromString(text)), expected);
}

void TestDocumentJson::shapeReader_missingOrWrongValues_takeDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no kind is a path") << QByteArray("{}") << "kind" << "0";
    // The word is matched with its case, so "Text" falls back to a path just as a missing kind
    // does.
    QTest::newRow("kind Text is a path") << QByteArray(R"({"kind":"Text"})") << "kind" << "0";
    QTest::newRow("kind text") << QByteArray(R"({"kind":"text"})") << "kind" << "1";
    QTest::newRow("missing fillColor") << QByteArray(R"({"style":{}})") << "fillColor" << "#fff9a825";
    // A value of the wrong type counts as missing and takes the style's default colour. The next
    // row differs: a text is there but does not parse, so it becomes black.
    QTest::newRow("non-string fillColor")
        << QByteArray(R"({"style":{"fillColor":12}})") << "fillColor" << "#fff9a825";
    QTest::newRow("unparsable fillColor")
        << QByteArray(R"({"style":{"fillColor":"pelota"}})") << "fillColor" << "#ff000000";
    QTest::newRow("missing strokeColor") << QByteArray(R"({"style":{}})") << "strokeColor" << "#ff212121";
    // A gradient needs two stops, so a list with one is dropped as a whole and both default stops
    // take its place.
    QTest::newRow("one stop gives the defaults")
        << QByteArray(R"({"style":{"gradientStops":[{"position":0.5,"color":"#ff00ff00"}]}})")
        << "stops" << "0:#fff9a825 1:#ffe53935";
    // Three entries are enough to keep the list. Within it, a stop without a position gets 0, a
    // missing or unknown colour gets black, and the bare 3 counts as an empty stop.
    QTest::newRow("stops without colour or position")
        << QByteArray(R"({"style":{"gradientStops":[{}, {"position":0.4,"color":"nada"}, 3]}})")
        << "stops" << "0:#ff000000 0.4:#ff000000 0:#ff000000";
    QTest::newRow("fillMode as text") << QByteArray(R"({"style":{"fillMode":"2"}})") << "fillMode" << "1";
    // A fraction is not cut down to 2, which would be a radial or linear choice the file never
    // made; the field takes its default 1, a solid fill.
    QTest::newRow("fillMode fraction") << QByteArray(R"({"style":{"fillMode":2.5}})") << "fillMode" << "1";
    QTest::newRow("strokeWidth as text")
        << QByteArray(R"({"style":{"strokeWidth":"x"}})") << "strokeWidth" << "2";
    QTest::newRow("opacity missing") << QByteArray(R"({"style":{}})") << "opacity" << "100";
    QTest::newRow("shadow missing") << QByteArray(R"({})") << "shadow" << "0 4 4 8 #ff000000 0.5";
    // The number 1 is not taken for true, nor the text "9" for a number; the fields that are
    // absent keep their defaults as well.
    QTest::newRow("shadow wrong types")
        << QByteArray(R"({"style":{"shadow":{"enabled":1,"offsetX":"9","color":false}}})")
        << "shadow" << "0 4 4 8 #ff000000 0.5";
    QTest::newRow("groupId fraction") << QByteArray(R"({"groupId":2.5})") << "groupId" << "0";
    QTest::newRow("z missing") << QByteArray(R"({})") << "z" << "0";
    // Six numbers are needed. With five or seven the whole list is ignored and the identity stays,
    // even though the leading 2 would be readable.
    QTest::newRow("transform of 5") << QByteArray(R"({"transform":[2,0,0,2,1]})") << "transform"
                                    << "1 0 0 1 0 0";
    QTest::newRow("transform of 7") << QByteArray(R"({"transform":[2,0,0,2,1,1,1]})") << "transform"
                                    << "1 0 0 1 0 0";
    QTest::newRow("transform moves") << QByteArray(R"({"transform":[1,0,0,1,30,40]})") << "transform"
                                     << "1 0 0 1 30 40";
    // With the right length, elements are replaced one at a time by those of the identity: "a"
    // becomes 1, null 0, "b" 1 and the object 0, while the 5 is kept.
    QTest::newRow("transform element defaults")
        << QByteArray(R"({"transform":["a",null,0,"b",5,{}]})") << "transform" << "1 0 0 1 5 0";
    QTest::newRow("anchor defaults") << QByteArray(R"({"anchors":[{}]})") << "anchors"
                                     << "0,0 t0 in0,0 out0,0 r0";
    // A capital letter makes the type unknown, so the anchor is a corner, yet its position and
    // handle are still read: hox 3 arrives as the x of handleOut.
    QTest::newRow("anchor Smooth is a corner")
        << QByteArray(R"({"anchors":[{"x":1,"y":2,"type":"Smooth","hox":3}]})") << "anchors"
        << "1,2 t0 in0,0 out3,0 r0";
    QTest::newRow("anchor smooth") << QByteArray(R"({"anchors":[{"type":"smooth","r":4}]})")
                                   << "anchors" << "0,0 t1 in0,0 out0,0 r4";
    QTest::newRow("closed as number") << QByteArray(R"({"closed":1})") << "closed" << "0";
    QTest::newRow("text default") << QByteArray(R"({"kind":"text"})") << "text" << "Texto";
    QTest::newRow("pointSize default") << QByteArray(R"({"kind":"text","pointSize":"9"})")
                                       << "pointSize" << "24";
    // The alignment is stored as Qt's number: 1 is Qt::AlignLeft and 4 is Qt::AlignHCenter.
    QTest::newRow("alignment default") << QByteArray(R"({"kind":"text"})") << "alignment" << "1";
    QTest::newRow("alignment centred") << QByteArray(R"({"kind":"text","alignment":4})")
                                       << "alignment" << "4";
}

void TestDocumentJson::shapeReader_missingOrWrongValues_takeDefaults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    // A row with broken JSON would otherwise turn into an empty object and yield defaults, so the
    // test stops and prints the text.
    QVERIFY2(parsed.isObject(), json.constData());
    // The shape goes into no document here, so the test owns it and deletes it.
    std::unique_ptr<VectorShape> shape(VectorShape::createFromJson(parsed.object()));
    QCOMPARE(probe(*shape, field), expected);
}

void TestDocumentJson::shapeReader_numbersBeyondFloat_reopenAsSaved_data()
{
    QTest::addColumn<QByteArray>("style");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // These values fit a double but not a float, whose largest value is about 3.40282e+38. They
    // are held at that limit with their sign kept, rather than becoming infinite, which JSON
    // cannot express.
    QTest::newRow("stroke width") << QByteArray(R"({"strokeWidth":3.1e44})") << "strokeWidth"
                                  << "3.40282e+38";
    QTest::newRow("opacity") << QByteArray(R"({"opacity":1e39})") << "opacity" << "3.40282e+38";
    // The fields left out of this shadow, offsetY, colour and opacity, must still show their
    // defaults 4, black and 0.5 beside the limited ones.
    QTest::newRow("shadow offset and blur")
        << QByteArray(R"({"shadow":{"enabled":true,"offsetX":-3.3e80,"blurRadius":7e300}})")
        << "shadow" << "1 -3.40282e+38 4 3.40282e+38 #ff000000 0.5";
    // The positions lie far outside 0 to 1 and in falling order, and both survive: clamping and
    // sorting are left to effectiveGradientStops at the time of painting.
    QTest::newRow("gradient stop positions")
        << QByteArray(R"({"gradientStops":[{"position":1e39,"color":"#ff00ff00"},)"
                      R"({"position":-1e39,"color":"#ff0000ff"}]})")
        << "stops" << "3.40282e+38:#ff00ff00 -3.40282e+38:#ff0000ff";
}

void TestDocumentJson::shapeReader_numbersBeyondFloat_reopenAsSaved()
{
    QFETCH(QByteArray, style);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    // Given a drawing whose shape has a style number beyond float's range
    VectorDocument opened;
    // The row holds just the style object, which is wrapped here into a drawing with one shape.
    opened.loadFromJson(parse(R"({"shapes":[{"style":)" + style + "}]}"));
    QCOMPARE(opened.shapes().size(), 1);
    QCOMPARE(probe(*opened.shapes().at(0), field), expected);

    // When it is saved and reopened
    const QByteArray first = QJsonDocument(opened.toJson()).toJson();
    VectorDocument reopened;
    reopened.loadFromJson(parse(first));

    // Then it holds the largest float still, and saves to the same bytes
    QCOMPARE(probe(*reopened.shapes().at(0), field), expected);
    // The first save already holds the limited number, so saving again must change nothing;
    // otherwise a file would drift each time it was opened and saved.
    QCOMPARE(QJsonDocument(reopened.toJson()).toJson(), first);
}

void TestDocumentJson::loadFromJson_report_namesWhatItCouldNotTake_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("summary"); // empty: clean

    // Shapes are counted, whatever of them was replaced
    const auto shape = [](const char* name, const QByteArray& object, const char* summary) {
        // Wraps the row's text into a shapes array, so one row may hold several shapes separated
        // by commas.
        QTest::newRow(name) << R"({"shapes":[)" + object + "]}" << QString::fromUtf8(summary);
    };
    // A missing key is normal and takes its default in silence; the report is for values that are
    // present and could not be used.
    shape("missing keys", "{}", "");
    shape("the words as written", R"({"kind":"path","anchors":[{"type":"corner"},{"type":"smooth"}]})", "");
    shape("a text as written", R"({"kind":"text","text":"Hola","pointSize":12,"alignment":4})", "");
    // The colour word and the short form parse, so they count as taken although they would be
    // written differently.
    shape("colours in any form", R"({"style":{"fillColor":"red","strokeColor":"#abc"}})", "");
    // The entry still becomes a shape, an empty path, and counts as replaced.
    shape("not an object", "5", "1 figura");
    shape("an unknown kind", R"({"kind":"rect"})", "1 figura");
    shape("a colour that is not text", R"({"style":{"fillColor":12}})", "1 figura");
    shape("a colour that does not parse", R"({"style":{"strokeColor":"pelota"}})", "1 figura");
    shape("one gradient stop", R"({"style":{"gradientStops":[{"position":0.5}]}})", "1 figura");
    shape("a stop that is not an object", R"({"style":{"gradientStops":[{},3]}})", "1 figura");
    shape("fillMode a fraction", R"({"style":{"fillMode":2.5}})", "1 figura");
    shape("a shadow's colour", R"({"style":{"shadow":{"color":false}}})", "1 figura");
    shape("style not an object", R"({"style":[]})", "1 figura");
    // A list of the wrong length and, in the next row, a single bad element count alike: as one
    // shape.
    shape("transform of 5", R"({"transform":[2,0,0,2,1]})", "1 figura");
    shape("transform element text", R"({"transform":["a",0,0,1,5,0]})", "1 figura");
    shape("an anchor's type in capitals", R"({"anchors":[{"type":"Smooth"}]})", "1 figura");
    shape("an anchor that is not an object", R"({"anchors":[{"x":1},7]})", "1 figura");
    shape("a point size as text", R"({"kind":"text","pointSize":"9"})", "1 figura");
    shape("groupId a fraction", R"({"groupId":2.5})", "1 figura");
    // A distance of 1e9 in either direction is the limit and still belongs to the allowed range,
    // so nothing is reported.
    shape("an anchor a billion away: taken as stored", R"({"anchors":[{"x":-1e9,"hoy":1e9}]})", "");
    shape("an anchor far beyond any drawing", R"({"anchors":[{"x":1,"y":3e109}]})", "1 figura");
    shape("a handle far beyond any drawing", R"({"anchors":[{"hix":-1e200}]})", "1 figura");
    // The limit also holds for the shift in a transform, not just for anchors and handles.
    shape("a transform far beyond any drawing", R"({"transform":[1,0,0,1,0,3e109]})", "1 figura");
    // Four shapes are given and three are counted: a group as text, closed as a number and a text
    // as a number. The last has a usable z and stays out.
    shape("three shapes, one field each",
          R"({"groupId":"1"},{"closed":1},{"kind":"text","text":7},{"z":3})", "3 figuras");

    // The drawing's own fields by name, before the shapes
    QTest::newRow("artboard below 16 and opacity as text")
        << QByteArray(R"({"artboardWidth":5,"referenceOpacity":"0.5","shapes":[5]})")
        << "tamaño del artboard, opacidad de la imagen de referencia, 1 figura";
    // Sixteen is the smallest side and is accepted. An opacity of 3 is a number and is kept as it
    // stands, so neither is reported.
    QTest::newRow("artboard of 16, opacity beyond 1: taken as stored")
        << QByteArray(R"({"artboardWidth":16,"artboardHeight":16,"referenceOpacity":3})") << "";
    QTest::newRow("visibility as text") << QByteArray(R"({"referenceVisible":"no"})")
                                        << "visibilidad de la imagen de referencia";
    // When the list itself is unusable there is nothing to count, so the word stands without a
    // number.
    QTest::newRow("shapes a text") << QByteArray(R"({"shapes":"rect"})") << "figuras";
}

void TestDocumentJson::loadFromJson_report_namesWhatItCouldNotTake()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, summary);
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    QVERIFY2(parsed.isObject(), json.constData());
    VectorDocument document;
    DrawingReadReport report;
    document.loadFromJson(parsed.object(), &report);
    QCOMPARE(report.summary(), summary);
    // Both answers must agree: a report is clean exactly when its summary is empty.
    QCOMPARE(report.isClean(), summary.isEmpty());
}

void TestDocumentJson::loadFromJson_coordinatesFarBeyondAnyDrawing_renderAsClamped_data()
{
    QTest::addColumn<int>("fillMode");
    // The same triangle is drawn with each fill that paints, since a solid fill and the two
    // gradients take different ways through the painter.
    QTest::newRow("solid") << int(FillSolid);
    QTest::newRow("linear gradient") << int(FillLinearGradient);
    QTest::newRow("radial gradient") << int(FillRadialGradient);
}

void TestDocumentJson::loadFromJson_coordinatesFarBeyondAnyDrawing_renderAsClamped()
{
    QFETCH(int, fillMode);

    // Given a filled triangle with a corner 3e109 away, where Qt's gradient fill read
    // outside its colour table (a crash the drawing reader's fuzzing found)
    VectorDocument document;
    DrawingReadReport report;
    // The fill mode is spliced in as a number, because the reader takes no text there.
    document.loadFromJson(
        parse(R"({"shapes":[{"kind":"path","closed":true,"anchors":[{"x":1.5,"y":3.2e109},)"
              R"({"x":100,"y":50},{"x":10,"y":90}],"style":{"fillMode":)"
              + QByteArray::number(fillMode)
              + R"(,"gradientStops":[{"position":0.1,"color":"#04010203"},)"
                R"({"position":0.9,"color":"#19c86432"}]}}]})"),
        &report);

    // Then the drawing renders, its corner read as the farthest a drawing may reach
    QVERIFY(!PngExporter::renderImage(&document, QSize(48, 48)).isNull());
    QCOMPARE(report.summary(), QStringLiteral("1 figura"));
    // The cast gives null for another kind of shape, and the check after it ends the test before
    // the pointer is used.
    const auto* path = dynamic_cast<const PathShape*>(document.shapes().at(0));
    QVERIFY(path);
    // The x of 1.5 is within range and stays; the y of 3.2e109 is brought to 1e9. The two
    // coordinates are limited separately.
    QCOMPARE(path->anchors.at(0).pos, QPointF(1.5, 1e9));
}

void TestDocumentJson::loadFromJson_writtenDrawing_readsBackClean()
{
    // Given drawings as the editor writes them, every field set and a new one
    VectorDocument full;
    fixtures::fillEveryField(full);
    // The new document covers the defaults and an empty shape list, which the full fixture cannot.
    for (const QJsonObject& written : {full.toJson(), VectorDocument().toJson()}) {
        // When they are read back, then nothing counts as replaced
        VectorDocument read;
        DrawingReadReport report;
        read.loadFromJson(written, &report);
        // Prints the summary on failure, which tells what the reader objected to.
        QVERIFY2(report.isClean(), qPrintable(report.summary()));
        // Compares JSON objects rather than bytes; a clean report with a field silently changed
        // would fail here.
        QCOMPARE(read.toJson(), written);
    }
}

void TestDocumentJson::loadFromJson_emptyObject_givesBlankDrawing()
{
    VectorDocument document;
    // The document is filled first, so the defaults checked below show that loading resets old
    // values and removes old shapes, not merely that a new document has them.
    fixtures::fillEveryField(document);
    document.setReferenceImage(QImage(4, 4, QImage::Format_ARGB32));

    document.loadFromJson(QJsonObject());

    QVERIFY(document.shapes().isEmpty());
    QCOMPARE(document.artboardSize(), QSizeF(800, 600));
    QCOMPARE(document.referenceOpacity(), 0.35);
    QCOMPARE(document.referenceVisible(), true);
    QCOMPARE(document.zCounter(), 0.0);
    QCOMPARE(document.lastGroupId(), 0);
    // The reference image is not part of the drawing object.
    QVERIFY(!document.referenceImage().isNull());

    // An element that is no object becomes an empty open path.
    document.loadFromJson(parse(R"({"shapes":[7]})"));
    QCOMPARE(document.shapes().size(), 1);
    auto* path = dynamic_cast<PathShape*>(document.shapes().first());
    QVERIFY(path);
    // A shape made from nothing has no anchors, so code that takes the first anchor of a path has
    // to allow for an empty list.
    QVERIFY(path->anchors.isEmpty());
    QVERIFY(!path->closed);
}

void TestDocumentJson::loadFromJson_zValues_setCountersAndKeepFileOrder()
{
    VectorDocument document;
    document.loadFromJson(parse(R"({"shapes":[
        {"z":7,"groupId":2,"anchors":[{"x":1}]},
        {"z":3,"groupId":9,"anchors":[{"x":2}]},
        {"z":-2,"anchors":[{"x":3}]},
        {"z":3,"anchors":[{"x":4}]},
        {"z":3,"anchors":[{"x":5}]}]})"));
    // Both counters take the highest value in the file, wherever it stands: z 7 comes from the
    // first shape, group 9 from the second.
    QCOMPARE(document.zCounter(), 7.0);
    QCOMPARE(document.lastGroupId(), 9);

    // Ascending z; equal z values (the three 3s) keep the file order.
    QStringList xs;
    // The x of the first anchor numbers the shapes 1 to 5 in file order, so the list below shows
    // where each one went. The cast holds because no kind was given, which makes them paths.
    for (VectorShape* shape : document.shapes())
        xs.append(QString::number(static_cast<PathShape*>(shape)->anchors.first().pos.x()));
    // The z of -2 puts shape 3 first, the equal ones follow as 2, 4, 5, and the z of 7 puts shape
    // 1 last.
    QCOMPARE(xs.join(' '), QStringLiteral("3 2 4 5 1"));

    auto* next = BasicShape::line(QPointF(), QPointF(1, 1));
    document.addShape(next);
    // A new shape gets the counter plus one, 7 + 1, and so lands on top of what was loaded.
    QCOMPARE(next->zValue(), 8.0);
    QCOMPARE(document.shapes().last(), next);

    // Negative values never lower the counters below 0.
    document.loadFromJson(parse(R"({"shapes":[{"z":-5,"groupId":-3}]})"));
    QCOMPARE(document.zCounter(), 0.0);
    QCOMPARE(document.lastGroupId(), 0);
}

void TestDocumentJson::setArtboardSize_smallOrNaNSides_clampTo16_data()
{
    QTest::addColumn<QSizeF>("requested");
    QTest::addColumn<QSizeF>("expected");
    QTest::addColumn<QRectF>("sceneRect");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The margin is the longer side after clamping, 1000: the width is 16 + 2000 = 2016 and the
    // height 1000 + 2000 = 3000.
    QTest::newRow("narrow") << QSizeF(10, 1000) << QSizeF(16, 1000) << QRectF(-1000, -1000, 2016, 3000);
    QTest::newRow("exactly 16") << QSizeF(16, 16) << QSizeF(16, 16) << QRectF(-16, -16, 48, 48);
    // The width becomes 16, so the longer side is 20, and the scene measures 16 + 40 = 56 by 20 +
    // 40 = 60.
    QTest::newRow("negative") << QSizeF(-5, 20) << QSizeF(16, 20) << QRectF(-20, -20, 56, 60);
    // NaN compares false with everything, so a clamp has to be written to catch it; the expected
    // side is 16, as for one that is too small.
    QTest::newRow("NaN") << QSizeF(nan, 100) << QSizeF(16, 100) << QRectF(-100, -100, 216, 300);
}

void TestDocumentJson::setArtboardSize_smallOrNaNSides_clampTo16()
{
    QFETCH(QSizeF, requested);
    QFETCH(QSizeF, expected);
    QFETCH(QRectF, sceneRect);
    VectorDocument document;
    QSignalSpy changed(&document, &VectorDocument::referenceChanged);
    document.setArtboardSize(requested);
    QCOMPARE(document.artboardSize(), expected);
    QCOMPARE(document.artboardRect(), QRectF(QPointF(0, 0), expected));
    QCOMPARE(document.scene()->sceneRect(), sceneRect);
    // One call sends one signal, though it changes the size and the scene rectangle.
    QCOMPARE(changed.count(), 1);

    // The reader applies the same clamp.
    document.loadFromJson(QJsonObject{{"artboardWidth", requested.width()},
                                      {"artboardHeight", requested.height()}});
    // The NaN row checks the setter alone.
    if (!std::isnan(requested.width()))
        QCOMPARE(document.artboardSize(), expected);
}

void TestDocumentJson::referenceOpacity_setterClampsReaderDoesNot()
{
    VectorDocument document;
    document.setReferenceOpacity(3);
    // The setter brings 3 down to 1 and -1 up to 0, whereas the value from the file further down
    // stays 3.
    QCOMPARE(document.referenceOpacity(), 1.0);
    document.setReferenceOpacity(-1);
    QCOMPARE(document.referenceOpacity(), 0.0);
    document.loadFromJson(parse(R"({"referenceOpacity":3,"referenceVisible":"no"})"));
    QCOMPARE(document.referenceOpacity(), 3.0);
    // A text is no truth value, so the default true applies, whatever the word says.
    QCOMPARE(document.referenceVisible(), true);
}

void TestDocumentJson::zOrderCommands_reorderAndRenumber_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("expected");
    // Neighbours that are both selected move as a block: B and C pass D together and keep their
    // order.
    QTest::newRow("raise run") << "raise" << "BC" << "ADBC";
    // The top shape has nothing to pass, so the order stays; so does the bottom one under "lower".
    QTest::newRow("raise top") << "raise" << "D" << "ABCD";
    // Shapes that are apart move one step each: A passes B and C passes D.
    QTest::newRow("raise split") << "raise" << "AC" << "BADC";
    QTest::newRow("lower run") << "lower" << "BC" << "BCAD";
    QTest::newRow("lower bottom") << "lower" << "A" << "ABCD";
    // The chosen shapes keep their own order at the new place, A below C.
    QTest::newRow("front") << "front" << "AC" << "BDAC";
    QTest::newRow("front empty") << "front" << "" << "ABCD";
    // The selection names D before B, yet B ends up below D: the stacking order counts, not the
    // order of the list.
    QTest::newRow("back") << "back" << "DB" << "BDAC";
    // A shape outside the document must neither join the stack nor disturb it.
    QTest::newRow("stranger ignored") << "front" << "X" << "ABCD";
}

void TestDocumentJson::zOrderCommands_reorderAndRenumber()
{
    QFETCH(QString, command);
    QFETCH(QString, selection);
    QFETCH(QString, expected);

    // Given A, B, C, D from bottom to top, with gaps in their z values
    VectorDocument document;
    QHash<VectorShape*, QString> names;
    QHash<QChar, VectorShape*> byName;
    for (const QChar name : QStringLiteral("ABCD")) {
        auto* shape = BasicShape::rectangle(QRectF(0, 0, 10, 10));
        document.addShape(shape);
        // The values 1 to 4 become 10 to 40, so finding 1 to 4 again afterwards proves that the
        // command renumbered.
        shape->setZValue(shape->zValue() * 10);
        names.insert(shape, name);
        byName.insert(name, shape);
    }
    // It lives on the stack, so the document must not take it over.
    PathShape stranger; // never added to the document
    byName.insert(QLatin1Char('X'), &stranger);
    QList<VectorShape*> list;
    for (const QChar name : selection)
        list.append(byName.value(name));

    QSignalSpy changed(&document, &VectorDocument::referenceChanged);
    if (command == QLatin1String("raise"))
        document.raiseOne(list);
    else if (command == QLatin1String("lower"))
        document.lowerOne(list);
    else if (command == QLatin1String("front"))
        document.bringToFront(list);
    else
        document.sendToBack(list);

    const QList<VectorShape*> shapes = document.shapes();
    QCOMPARE(order(shapes, names), expected);
    // Holds for the rows that move nothing as well: the commands close the gaps even when the
    // order stays.
    for (int i = 0; i < shapes.size(); ++i)
        QCOMPARE(shapes.at(i)->zValue(), double(i + 1));
    QCOMPARE(document.zCounter(), 4.0);
    // This signal is spied on to show that a change of order does not send it.
    QCOMPARE(changed.count(), 0);
}

void TestDocumentJson::shapes_foreignItemsAndRemoval_areHandled()
{
    VectorDocument document;
    auto* a = BasicShape::rectangle(QRectF(0, 0, 5, 5));
    auto* b = BasicShape::ellipse(QRectF(0, 0, 5, 5));
    auto* c = BasicShape::line(QPointF(), QPointF(5, 5));
    document.addShape(a);
    document.addShape(b);
    document.addShape(c);
    // An overlay of the editor's own is not a shape.
    auto* overlay = document.scene()->addRect(QRectF(0, 0, 1, 1));
    // Places the overlay between the first shape at 1 and the second at 2, in the middle of the
    // stack, where it has to be filtered out.
    overlay->setZValue(1.5);
    QCOMPARE(document.shapes(), (QList<VectorShape*>{a, b, c}));

    b->setSelected(true);
    c->setSelected(true);
    QCOMPARE(document.selectedShapes(), (QList<VectorShape*>{b, c}));

    document.removeShape(b);
    QCOMPARE(document.shapes(), (QList<VectorShape*>{a, c}));
    // Removing a shape leaves a gap and the counter as it was; normalizeZ then closes the gap, so
    // the last shape drops from 3 to 2 and the counter with it.
    QCOMPARE(document.zCounter(), 3.0);
    document.normalizeZ();
    QCOMPARE(c->zValue(), 2.0);
    QCOMPARE(document.zCounter(), 2.0);

    // Set to a value other than 0 so that the reset by clearShapes can be seen.
    document.setLastGroupId(4);
    document.clearShapes();
    QVERIFY(document.shapes().isEmpty());
    QCOMPARE(document.zCounter(), 0.0);
    QCOMPARE(document.lastGroupId(), 0);
    // The editor's item stays.
    QCOMPARE(document.scene()->items().size(), 1);
}

// Called by the test program's main, which adds the returned number of failures to those of the
// other suites.
int runDocumentJsonTests(int argc, char** argv)
{
    TestDocumentJson test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentjson.moc"
