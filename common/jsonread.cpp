#include "common/jsonread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jsonread {

namespace {

// QJsonValue::toInteger hands back its argument when the number is not a whole number
// within 64 bits; asking with two different fallbacks tells that apart from a real value.
bool wholeNumber(const QJsonValue& value, qint64* out)
{
    if (!value.isDouble())
        return false;
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return false;
    *out = first;
    return true;
}

} // namespace

int toInt(const QJsonValue& value, int fallback)
{
    qint64 number = 0;
    if (!wholeNumber(value, &number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

qint64 toInt64(const QJsonValue& value, qint64 fallback)
{
    qint64 number = 0;
    return wholeNumber(value, &number) ? number : fallback;
}

double toNumber(const QJsonValue& value, double fallback)
{
    return value.isDouble() ? value.toDouble() : fallback;
}

float toFloat(const QJsonValue& value, float fallback)
{
    if (!value.isDouble())
        return fallback;
    // Beyond float's reach the number would become an infinity, which JSON cannot hold:
    // the next save would write null and the field would reopen as its default.
    constexpr float kLargest = std::numeric_limits<float>::max();
    const double number = value.toDouble();
    if (number > double(kLargest))
        return kLargest;
    if (number < -double(kLargest))
        return -kLargest;
    return float(number);
}

bool toBool(const QJsonValue& value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

QString toString(const QJsonValue& value, const QString& fallback)
{
    return value.isString() ? value.toString() : fallback;
}

int toInt(const QJsonValue& value, int fallback, Range<int> range)
{
    return std::clamp(toInt(value, fallback), range.low, range.high);
}

double toNumber(const QJsonValue& value, double fallback, Range<double> range)
{
    const double number = toNumber(value, fallback);
    if (std::isnan(number))
        return fallback;
    return std::clamp(number, range.low, range.high);
}

float toFloat(const QJsonValue& value, float fallback, Range<float> range)
{
    // Held as a double first: a number beyond float's reach would turn into an infinity.
    return float(toNumber(value, double(fallback), Range<double>{range.low, range.high}));
}

} // namespace jsonread
