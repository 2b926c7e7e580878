/*
 * Turns lines of text, a font and an alignment into one painter path in item coordinates, which
 * the base class fills, strokes and hit-tests like other outlines. The path is built on demand and
 * kept in the base class's cache. A setter that changes a value calls invalidateGeometry, so the
 * next outlinePath call builds the path anew.
 */
#include "fendra/document/textshape.h"

#include "common/jsonread.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

namespace {

// The order matters: the first installed family becomes the default of a new TextShape.
const QStringList& candidateFamilies()
{
    static const QStringList candidates = {
        QStringLiteral("DejaVu Sans"),     QStringLiteral("Liberation Sans"),
        QStringLiteral("Noto Sans"),       QStringLiteral("Arial"),
        QStringLiteral("Verdana"),         QStringLiteral("Georgia"),
        QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
        QStringLiteral("Comic Sans MS"),
    };
    return candidates;
}

} // namespace

// Needs a running QGuiApplication, because the default family comes from the font database.
TextShape::TextShape()
    : m_text(QStringLiteral("Texto")), m_fontFamily(availableFamilies().value(0))
{
}

TextShape::~TextShape() = default;

QStringList TextShape::availableFamilies()
{
    const QStringList installed = QFontDatabase::families();
    QStringList result;
    for (const QString& candidate : candidateFamilies()) {
        if (installed.contains(candidate, Qt::CaseInsensitive))
            result.append(candidate);
    }
    if (result.isEmpty())
        result.append(QGuiApplication::font().family());
    return result;
}

QFont TextShape::font() const
{
    QFont result(m_fontFamily);
    // QFont rejects sizes of zero or less. A stored -5 draws at 1 point while pointSize() still
    // returns -5.
    result.setPointSizeF(std::max(m_pointSize, 1.0));
    return result;
}

void TextShape::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidateGeometry();
}

void TextShape::setFontFamily(const QString& family)
{
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    invalidateGeometry();
}

void TextShape::setPointSize(double size)
{
    // The comparison is relative, so rounding noise in a size does not throw the cached outline
    // away.
    if (qFuzzyCompare(size, m_pointSize))
        return;
    m_pointSize = size;
    invalidateGeometry();
}

void TextShape::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    invalidateGeometry();
}

QPainterPath TextShape::outlinePath() const
{
    if (const QPainterPath* cached = cachedOutline())
        return *cached;
    return storeOutline(buildOutline());
}

QPainterPath TextShape::buildOutline() const
{
    // Empty lines are kept by split, so a blank line still takes up its height. Empty text gives
    // one empty line and an empty path.
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    const QFont f = font();
    const QFontMetricsF metrics(f);
    QList<double> widths;
    double maxWidth = 0.0;
    for (const QString& line : lines) {
        widths.append(metrics.horizontalAdvance(line));
        maxWidth = std::max(maxWidth, widths.last());
    }
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        double x = 0.0;
        // Lines of width 100 and 60 start at x 0 and 20 when centred, 0 and 40 when right-aligned.
        // Other flags leave x at 0.
        if (m_alignment & Qt::AlignHCenter)
            x = (maxWidth - widths.at(i)) * 0.5;
        else if (m_alignment & Qt::AlignRight)
            x = maxWidth - widths.at(i);
        const double y = i * metrics.lineSpacing() + metrics.ascent();
        path.addText(QPointF(x, y), f, lines.at(i));
    }
    return path;
}

QJsonObject TextShape::toJson() const
{
    QJsonObject object = VectorShape::toJson();
    object.insert(QStringLiteral("text"), m_text);
    object.insert(QStringLiteral("fontFamily"), m_fontFamily);
    object.insert(QStringLiteral("pointSize"), m_pointSize);
    object.insert(QStringLiteral("alignment"), int(m_alignment));
    return object;
}

void TextShape::loadJson(const QJsonObject& object)
{
    VectorShape::loadJson(object);
    // The fields are set directly, not through the setters, so the geometry is invalidated once at
    // the end. The family falls back to the current one, the others to fixed defaults.
    m_text = jsonread::toString(object.value(QStringLiteral("text")), QStringLiteral("Texto"));
    m_fontFamily = jsonread::toString(object.value(QStringLiteral("fontFamily")), m_fontFamily);
    m_pointSize = jsonread::toNumber(object.value(QStringLiteral("pointSize")), 24.0);
    // The fallback 1 is the value of Qt::AlignLeft.
    m_alignment = Qt::Alignment(jsonread::toInt(object.value(QStringLiteral("alignment")), 1));
    invalidateGeometry();
}
