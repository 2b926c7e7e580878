#pragma once

#include "common/replacements.h"

#include <QCoreApplication>
#include <QString>

// What reading a song file replaced with defaults, for the message that opens it and for
// keeping the file before it is saved over.
struct SongReadReport
{
    Q_DECLARE_TR_FUNCTIONS(SongReadReport)

public:
    jsonread::Replacements replacements;
    // The file held tracks and none of them could be read ("tracks" of another type, or only
    // elements that are not objects): the song read without any.
    bool tracksLost = false;

    // Everything in the file was taken as it stood.
    bool isClean() const { return replacements.isEmpty(); }
    // What was replaced, short and in Spanish: "tempo, compás, altura de 1 nota".
    QString summary() const;
};
