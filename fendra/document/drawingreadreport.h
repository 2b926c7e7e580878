#pragma once

#include "common/replacements.h"

#include <QCoreApplication>
#include <QString>

// What reading a drawing's file replaced with defaults, for the message that opens it and
// for keeping the file before it is saved over.
struct DrawingReadReport
{
    Q_DECLARE_TR_FUNCTIONS(DrawingReadReport)

public:
    jsonread::Replacements replacements;

    // Everything in the file was taken as it stood.
    bool isClean() const { return replacements.isEmpty(); }
    // What was replaced, short and in Spanish: "tamaño del artboard, 3 figuras"; the shapes
    // are counted, not their fields.
    QString summary() const;
};
