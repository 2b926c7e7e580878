// Build step: writes the staged loops folder's manifest.json as the music editor would at
// its start, so the staged suite is complete and a start writes nothing into it.
#include "zurel/content/looplibrary.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zurel_stage_manifest <loops folder>\n");
        return 2;
    }
    LoopLibrary library(QString::fromLocal8Bit(argv[1]), nullptr);
    library.reload();
    return 0;
}
