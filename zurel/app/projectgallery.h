#pragma once

#include <QCoreApplication>

class QString;
class QWidget;
struct KeySignature;
struct TimeSignature;

// Home of the new-project dialog; never instantiated.
class ProjectGallery
{
    Q_DECLARE_TR_FUNCTIONS(ProjectGallery)

public:
    ProjectGallery() = delete;

    // Asks modally for the new song's name (trimmed, may be empty), meter, key and tempo.
    // The outputs are written only on OK; their values on entry are never read.
    static bool askNewProject(QWidget* parent, QString* name, TimeSignature* meter,
                              KeySignature* key, int* bpm);
};
