// The song reader: any "project.json" opens, and what the editor saves reopens to the same
// bytes, so a save never changes a song that was not edited.
#include "fuzzsupport.h"

#include "zurel/model/project.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// As the project store writes it.
QByteArray saved(const Project& project)
{
    return QJsonDocument(project.toJson()).toJson(QJsonDocument::Indented);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzzsupport::bytes(data, size));
    if (!document.isObject())
        return 0;
    const std::unique_ptr<Project> opened(Project::fromJson(document.object()));
    // What the views ask at once.
    opened->endBeat();
    opened->barCount(1);

    const QByteArray first = saved(*opened);
    const std::unique_ptr<Project> reopened(
        Project::fromJson(QJsonDocument::fromJson(first).object()));
    const QByteArray second = saved(*reopened);
    FUZZ_CHECK(first == second, QString::fromUtf8("first save:\n" + first + "\nsecond save:\n" + second));
    return 0;
}
