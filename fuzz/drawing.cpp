// The drawing reader ("project.json" of a drawing): any file opens, renders into a small
// image and exports to SVG, and what the editor saves reopens to the same bytes.
#include "fuzzsupport.h"

#include "fendra/document/pngexporter.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/vectordocument.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// As the project store writes it.
QByteArray saved(const VectorDocument& document)
{
    return QJsonDocument(document.toJson()).toJson();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize(fuzzsupport::App::Widgets);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument file = QJsonDocument::fromJson(fuzzsupport::bytes(data, size));
    if (!file.isObject())
        return 0;
    VectorDocument opened;
    opened.loadFromJson(file.object());

    const QByteArray first = saved(opened);
    VectorDocument reopened;
    reopened.loadFromJson(QJsonDocument::fromJson(first).object());
    const QByteArray second = saved(reopened);
    FUZZ_CHECK(first == second, QString::fromUtf8("first save:\n" + first + "\nsecond save:\n" + second));

    PngExporter::renderImage(&opened, QSize(48, 48));
    QString error;
    FUZZ_CHECK(SvgExporter::exportToFile(&opened, fuzzsupport::workDir() + QStringLiteral("/dibujo.svg"),
                                         &error),
               error);
    return 0;
}
