/*
 * Converts fill, gradient, stroke and shadow styles to and from JSON and prepares gradient stops
 * for use. Reading starts from a default-constructed style and replaces fields one by one, so an
 * incomplete record still gives a complete style. Odd values are reported through the reader's
 * noteIf while reading goes on. The QJsonObject overloads wrap the object in a RecordReader and
 * share the same reading code. Stops are saved as they were set; effectiveGradientStops works on a
 * copy.
 */
#include "fendra/document/shapestyle.h"

#include "common/recordreader.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

const QColor kDefaultFill(0xF9, 0xA8, 0x25);
const QColor kDefaultGradientEnd(0xE5, 0x39, 0x35);
const QColor kDefaultStroke(0x21, 0x21, 0x21);

QList<GradientStop> defaultStops()
{
    return {GradientStop{0.0f, kDefaultFill}, GradientStop{1.0f, kDefaultGradientEnd}};
}

// A missing or non-string colour takes the default; a text that does not parse is black.
QColor readColor(const jsonread::RecordReader& fields, const char* key, const QColor& fallback)
{
    const QJsonValue value = fields.value(key);
    if (!value.isString()) {
        // An absent key is normal in a record and is not noted; a value of another type is.
        fields.noteIf(!value.isUndefined(), key);
        return fallback;
    }
    const QColor color = QColor::fromString(value.toString());
    fields.noteIf(!color.isValid(), key);
    return color.isValid() ? color : QColor(0, 0, 0);
}

} // namespace

QString colorToString(const QColor& color)
{
    // Gives "#AARRGGBB", so alpha survives the round trip: the default fill becomes "#fff9a825".
    return color.name(QColor::HexArgb);
}

QColor colorFromString(const QString& text)
{
    // Callers get a valid colour whatever the text, with opaque black for one that does not parse.
    const QColor color = QColor::fromString(text);
    return color.isValid() ? color : QColor(0, 0, 0);
}

// Returns the stops clamped to 0..1, in rising order and with no position repeated. Positions 1.4,
// 0.5 (red), 0.5 (blue) and NaN come out as 0, 0.5 (blue) and 1. An empty list stays empty.
QList<GradientStop> effectiveGradientStops(const QList<GradientStop>& stops)
{
    QList<GradientStop> sorted;
    sorted.reserve(stops.size());
    for (GradientStop stop : stops) {
        // NaN has to go before the sort, because it would break the ordering that the comparison
        // must provide.
        stop.position = std::isnan(stop.position) ? 0.0f : std::clamp(stop.position, 0.0f, 1.0f);
        sorted.append(stop);
    }
    // Stability matters: stops at one position keep their list order, so the later one wins in the
    // merge below.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    QList<GradientStop> result;
    result.reserve(sorted.size());
    for (const GradientStop& stop : sorted) {
        if (!result.isEmpty() && result.last().position == stop.position)
            result.last() = stop;
        else
            result.append(stop);
    }
    return result;
}

QJsonObject ShadowStyle::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("enabled"), enabled);
    object.insert(QStringLiteral("offsetX"), double(offsetX));
    object.insert(QStringLiteral("offsetY"), double(offsetY));
    object.insert(QStringLiteral("blurRadius"), double(blurRadius));
    object.insert(QStringLiteral("color"), colorToString(color));
    object.insert(QStringLiteral("opacity"), double(opacity));
    return object;
}

ShadowStyle ShadowStyle::fromJson(const QJsonObject& object)
{
    return fromJson(jsonread::RecordReader(object, QString(), nullptr));
}

ShadowStyle ShadowStyle::fromJson(const jsonread::RecordReader& fields)
{
    // The defaults in the fresh object serve as the fallback of each read.
    ShadowStyle shadow;
    shadow.enabled = fields.toBool("enabled", shadow.enabled);
    shadow.offsetX = fields.toFloat("offsetX", shadow.offsetX);
    shadow.offsetY = fields.toFloat("offsetY", shadow.offsetY);
    shadow.blurRadius = fields.toFloat("blurRadius", shadow.blurRadius);
    shadow.color = readColor(fields, "color", shadow.color);
    shadow.opacity = fields.toFloat("opacity", shadow.opacity);
    return shadow;
}

ShapeStyle::ShapeStyle()
    : fillColor(kDefaultFill), gradientStops(defaultStops()), strokeColor(kDefaultStroke)
{
}

QJsonObject ShapeStyle::toJson() const
{
    QJsonArray stops;
    for (const GradientStop& stop : gradientStops) {
        QJsonObject entry;
        entry.insert(QStringLiteral("position"), double(stop.position));
        entry.insert(QStringLiteral("color"), colorToString(stop.color));
        stops.append(entry);
    }
    QJsonObject object;
    object.insert(QStringLiteral("fillMode"), fillMode);
    object.insert(QStringLiteral("fillColor"), colorToString(fillColor));
    object.insert(QStringLiteral("gradientStops"), stops);
    object.insert(QStringLiteral("strokeColor"), colorToString(strokeColor));
    object.insert(QStringLiteral("strokeWidth"), double(strokeWidth));
    object.insert(QStringLiteral("opacity"), double(opacity));
    object.insert(QStringLiteral("shadow"), shadow.toJson());
    return object;
}

ShapeStyle ShapeStyle::fromJson(const QJsonObject& object)
{
    return fromJson(jsonread::RecordReader(object, QString(), nullptr));
}

ShapeStyle ShapeStyle::fromJson(const jsonread::RecordReader& fields)
{
    ShapeStyle style;
    style.fillMode = fields.toInt("fillMode", style.fillMode);
    style.fillColor = readColor(fields, "fillColor", style.fillColor);

    QList<GradientStop> stops;
    const QJsonArray stopArray = fields.array("gradientStops");
    for (const QJsonValue& value : stopArray) {
        const jsonread::RecordReader entry = fields.part(value, "gradientStops");
        GradientStop stop;
        stop.position = entry.toFloat("position", 0.0f);
        // A stop without a colour turns black, not the default fill.
        stop.color = readColor(entry, "color", QColor(0, 0, 0));
        stops.append(stop);
    }
    // A gradient needs two stops. With none or one read, the two default stops stay, and this is
    // noted only if the record had the key.
    if (stops.size() >= 2)
        style.gradientStops = stops;
    else
        fields.noteIf(fields.has("gradientStops"), "gradientStops");

    style.strokeColor = readColor(fields, "strokeColor", style.strokeColor);
    style.strokeWidth = fields.toFloat("strokeWidth", style.strokeWidth);
    style.opacity = fields.toFloat("opacity", style.opacity);
    style.shadow = ShadowStyle::fromJson(fields.object("shadow"));
    return style;
}
