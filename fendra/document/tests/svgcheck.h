#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace svgcheck {

using Attributes = QMap<QString, QString>;

// The attributes of every element of that name, in document order.
QList<Attributes> elements(const QByteArray& svg, const QString& name);

// The text inside every element of that name, in document order.
QStringList texts(const QByteArray& svg, const QString& name);

// Runs `xmllint --noout`; false with its message when the file is not well formed. Sets
// `missing` when the tool is not on PATH.
bool wellFormed(const QString& path, QString* message, bool* missing);

} // namespace svgcheck
