/*
 * Lays out multi-line text as a glyph path, with emoji kept apart as positioned runs. The setters
 * and readJson change the fields and call invalidateGeometry, and the next outlinePath call
 * rebuilds the path and the emoji runs together. The base class fills and strokes that path, then
 * calls paintExtra, which draws the emoji through images. Because the runs are a by-product of the
 * outline, code here reaches them through emojiRuns, which brings the outline up to date first.
 */
#include "fendra/document/textshape.h"

#include "fendra/document/emojitext.h"

#include "common/recordreader.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The largest image an emoji run is drawn through, in pixels a side.
constexpr int kMaxEmojiSide = 4096;

const QStringList& candidateFamilies()
{
    // Built once, on the first call. The order matters: the constructor takes the first installed
    // entry as the default family.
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

// value(0) always finds an entry, since availableFamilies falls back to the application font.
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
        // The match ignores case, but the name returned is spelled as in the candidate list.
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
    // QFont rejects sizes of zero or below, so a stored size of 0 still gives a 1 point font.
    result.setPointSizeF(std::max(m_pointSize, 1.0));
    return result;
}

QFont TextShape::emojiFont() const
{
    QFont result(emojitext::installedFamily());
    result.setPointSizeF(std::max(m_pointSize, 1.0));
    return result;
}

QList<TextShape::EmojiRun> TextShape::emojiRuns() const
{
    // Called for its side effect: when the cached outline has been dropped, this rebuilds it and
    // refills m_emojiRuns.
    outlinePath();
    return m_emojiRuns;
}

QRectF TextShape::extraArea() const
{
    // Uniting with a null rectangle gives the other one, so text without emoji returns a null
    // area.
    QRectF area;
    for (const EmojiRun& run : emojiRuns())
        area = area.united(run.area);
    return area;
}

void TextShape::paintExtra(QPainter* painter) const
{
    const QList<EmojiRun> runs = emojiRuns();
    if (runs.isEmpty())
        return;
    // Qt draws colour glyphs upright and unmirrored whatever the transform, so each run is
    // drawn into an image at the painter's resolution and the image is transformed.
    const double scale =
        std::clamp(std::sqrt(std::abs(painter->worldTransform().determinant())), 0.25, 8.0);
    const QFont font = emojiFont();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (const EmojiRun& run : runs) {
        // Rounded up so the edges are not cut: a run of 30.2 by 28 units at scale 2 needs 61 by 56
        // pixels.
        const QSize pixels(int(std::ceil(run.area.width() * scale)), int(std::ceil(run.area.height() * scale)));
        // An oversized run is left out rather than allocating its image; the other runs are still
        // drawn.
        if (pixels.isEmpty() || pixels.width() > kMaxEmojiSide || pixels.height() > kMaxEmojiSide)
            continue;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter glyphs(&image);
            glyphs.setRenderHint(QPainter::Antialiasing);
            glyphs.scale(scale, scale);
            glyphs.setFont(font);
            // Colour glyphs keep their own colours; a plain glyph takes the fill colour.
            glyphs.setPen(style().fillColor);
            // Moves the baseline from item coordinates to the image's own, whose origin is the
            // run's top-left corner.
            glyphs.drawText(run.baseline - run.area.topLeft(), run.text);
        }
        // The target is in item units, so the painter's transform scales, turns or mirrors the
        // finished picture.
        painter->drawImage(run.area, image);
    }
    painter->restore();
}

void TextShape::setText(const QString& text)
{
    // Setting the same text again keeps the cached outline, layer and snapshot.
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
    // buildOutline runs before storeOutline drops the old caches; the emoji runs it fills are not
    // among them.
    return storeOutline(buildOutline());
}

// Measures every line first, because centring and right alignment need the widest one, then places
// the runs. With widths 100 and 60, the second line starts at x 20 when centred and at 40 when
// right-aligned.
QPainterPath TextShape::buildOutline() const
{
    // Empty parts are kept, so a blank line still takes up one line of height.
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    const QFont f = font();
    const QFontMetricsF metrics(f);
    const QFont emoji = emojiFont();
    const QFontMetricsF emojiMetrics(emoji);
    const auto advance = [&](const emojitext::Run& run) {
        return run.emoji ? emojiMetrics.horizontalAdvance(run.text) : metrics.horizontalAdvance(run.text);
    };
    QList<QList<emojitext::Run>> lineRuns;
    QList<double> widths;
    double maxWidth = 0.0;
    for (const QString& line : lines) {
        lineRuns.append(emojitext::split(line, emoji));
        double width = 0.0;
        for (const emojitext::Run& run : lineRuns.last())
            width += advance(run);
        widths.append(width);
        maxWidth = std::max(maxWidth, widths.last());
    }
    QPainterPath path;
    // Without this, a rebuild would add the new runs to those of the previous layout.
    m_emojiRuns.clear();
    for (int i = 0; i < lines.size(); ++i) {
        double x = 0.0;
        if (m_alignment & Qt::AlignHCenter)
            x = (maxWidth - widths.at(i)) * 0.5;
        else if (m_alignment & Qt::AlignRight)
            x = maxWidth - widths.at(i);
        // Only the text font sets the line height. With ascent 18 and spacing 24, the third
        // baseline is at 66.
        const double y = i * metrics.lineSpacing() + metrics.ascent();
        for (const emojitext::Run& run : lineRuns.at(i)) {
            const double width = advance(run);
            if (run.emoji) {
                m_emojiRuns.append({run.text, QPointF(x, y),
                                    QRectF(x, y - emojiMetrics.ascent(), width,
                                           emojiMetrics.ascent() + emojiMetrics.descent())});
            } else {
                path.addText(QPointF(x, y), f, run.text);
            }
            x += width;
        }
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

void TextShape::readJson(const jsonread::RecordReader& fields)
{
    VectorShape::readJson(fields);
    m_text = fields.toString("text", QStringLiteral("Texto"));
    // A missing family keeps the one chosen by the constructor.
    m_fontFamily = fields.toString("fontFamily", m_fontFamily);
    m_pointSize = fields.toNumber("pointSize", 24.0);
    m_alignment = Qt::Alignment(fields.toInt("alignment", 1));
    // The fields were written without their setters, so this one call drops the outline and
    // snapshot for all of them.
    invalidateGeometry();
}
