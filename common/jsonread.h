#pragma once

#include <QJsonValue>
#include <QString>

// Typed readers with a default: a missing key or a value of another JSON type gives the
// default; whole-number readers also give it for a fraction or a number outside their range.
// toFloat reads a number beyond float's range as the largest float of its sign.
//
// `replaced`, when given, tells whether the value was there but not taken as it stood:
// every refusal but a missing key (which files may leave out), and for the range readers
// a number held to its range. RecordReader gathers these for a whole file.
namespace jsonread {

int toInt(const QJsonValue& value, int fallback, bool* replaced = nullptr);
qint64 toInt64(const QJsonValue& value, qint64 fallback, bool* replaced = nullptr);
double toNumber(const QJsonValue& value, double fallback, bool* replaced = nullptr);
float toFloat(const QJsonValue& value, float fallback, bool* replaced = nullptr);
bool toBool(const QJsonValue& value, bool fallback, bool* replaced = nullptr);
QString toString(const QJsonValue& value, const QString& fallback = QString(),
                 bool* replaced = nullptr);

// The values a field may hold, both ends included.
template <typename T>
struct Range
{
    T low;
    T high;
};

// The readers above held to a field's range: a number beyond an end (an infinity too)
// reads as that end, NaN as the fallback; what the plain reader refuses (a missing key,
// another JSON type, a fraction or more than 32 bits for a whole number) still reads as
// the fallback.
int toInt(const QJsonValue& value, int fallback, Range<int> range, bool* replaced = nullptr);
double toNumber(const QJsonValue& value, double fallback, Range<double> range,
                bool* replaced = nullptr);
float toFloat(const QJsonValue& value, float fallback, Range<float> range,
              bool* replaced = nullptr);

} // namespace jsonread
