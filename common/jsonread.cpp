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

// Tells `replaced` whether a value that was there was refused; a missing key is no refusal.
void noteRefusal(const QJsonValue& value, bool taken, bool* replaced)
{
    if (replaced)
        *replaced = !taken && !value.isUndefined();
}

// A number of the file held to its range counts as replaced too.
void noteHeld(const QJsonValue& value, bool held, bool* replaced)
{
    if (replaced && held && !value.isUndefined())
        *replaced = true;
}

} // namespace

int toInt(const QJsonValue& value, int fallback, bool* replaced)
{
    qint64 number = 0;
    const bool taken = wholeNumber(value, &number) && number >= std::numeric_limits<int>::min()
                       && number <= std::numeric_limits<int>::max();
    noteRefusal(value, taken, replaced);
    return taken ? int(number) : fallback;
}

qint64 toInt64(const QJsonValue& value, qint64 fallback, bool* replaced)
{
    qint64 number = 0;
    const bool taken = wholeNumber(value, &number);
    noteRefusal(value, taken, replaced);
    return taken ? number : fallback;
}

double toNumber(const QJsonValue& value, double fallback, bool* replaced)
{
    noteRefusal(value, value.isDouble(), replaced);
    return value.isDouble() ? value.toDouble() : fallback;
}

float toFloat(const QJsonValue& value, float fallback, bool* replaced)
{
    noteRefusal(value, value.isDouble(), replaced);
    if (!value.isDouble())
        return fallback;
    // Beyond float's reach the number would become an infinity, which JSON cannot hold:
    // the next save would write null and the field would reopen as its default.
    constexpr float kLargest = std::numeric_limits<float>::max();
    const double number = value.toDouble();
    noteHeld(value, number > double(kLargest) || number < -double(kLargest), replaced);
    if (number > double(kLargest))
        return kLargest;
    if (number < -double(kLargest))
        return -kLargest;
    return float(number);
}

bool toBool(const QJsonValue& value, bool fallback, bool* replaced)
{
    noteRefusal(value, value.isBool(), replaced);
    return value.isBool() ? value.toBool() : fallback;
}

QString toString(const QJsonValue& value, const QString& fallback, bool* replaced)
{
    noteRefusal(value, value.isString(), replaced);
    return value.isString() ? value.toString() : fallback;
}

int toInt(const QJsonValue& value, int fallback, Range<int> range, bool* replaced)
{
    const int number = toInt(value, fallback, replaced);
    const int held = std::clamp(number, range.low, range.high);
    noteHeld(value, held != number, replaced);
    return held;
}

double toNumber(const QJsonValue& value, double fallback, Range<double> range, bool* replaced)
{
    const double number = toNumber(value, fallback, replaced);
    if (std::isnan(number)) {
        noteHeld(value, true, replaced);
        return fallback;
    }
    const double held = std::clamp(number, range.low, range.high);
    noteHeld(value, held != number, replaced);
    return held;
}

float toFloat(const QJsonValue& value, float fallback, Range<float> range, bool* replaced)
{
    // Held as a double first: a number beyond float's reach would turn into an infinity.
    return float(toNumber(value, double(fallback), Range<double>{range.low, range.high}, replaced));
}

} // namespace jsonread
