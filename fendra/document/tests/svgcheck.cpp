/*
 * Helpers for looking into exported SVG: two read elements with a stream parser, the third asks
 * the external xmllint whether a file is well formed.
 */
#include "svgcheck.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace svgcheck {

QList<Attributes> elements(const QByteArray& svg, const QString& name)
{
    QList<Attributes> found;
    QXmlStreamReader reader(svg);
    // A parse error also ends the loop, so a broken document yields the elements found before the
    // error.
    while (!reader.atEnd()) {
        // The tag is matched by its local name, without a prefix, while attributes below keep
        // theirs in the key.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            Attributes attributes;
            for (const QXmlStreamAttribute& a : reader.attributes())
                attributes.insert(a.qualifiedName().toString(), a.value().toString());
            found.append(attributes);
        }
    }
    return found;
}

QStringList texts(const QByteArray& svg, const QString& name)
{
    QStringList found;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        // Reading the text moves past the end tag, so a nested element of the same name adds to
        // the outer text and gets no entry of its own.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            found.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return found;
}

bool wellFormed(const QString& path, QString* message, bool* missing)
{
    *missing = QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
    if (*missing) {
        *message = QStringLiteral("xmllint is not on PATH (package libxml2-utils)");
        return false;
    }
    QProcess process;
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // Waits at most 30 seconds; a process that failed to start ends up here as well.
    if (!process.waitForFinished(30000)) {
        *message = QStringLiteral("xmllint did not finish");
        return false;
    }
    *message = QString::fromLocal8Bit(process.readAllStandardError());
    // A crashed process has no meaningful exit code, so the exit status is checked too.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace svgcheck
