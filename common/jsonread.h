#pragma once

#include <QJsonValue>
#include <QString>

// Typed readers with a default: a missing key or a value of another JSON type gives the
// default; whole-number readers also give it for a fraction or a number outside their range.
namespace jsonread {

int toInt(const QJsonValue& value, int fallback);
qint64 toInt64(const QJsonValue& value, qint64 fallback);
double toNumber(const QJsonValue& value, double fallback);
float toFloat(const QJsonValue& value, float fallback);
bool toBool(const QJsonValue& value, bool fallback);
QString toString(const QJsonValue& value, const QString& fallback = QString());

} // namespace jsonread
