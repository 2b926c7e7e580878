/*
 * Runs the suite library's tests as one program, and doubles as a small child process that reports
 * the data folder. The child mode is checked first and returns before any suite starts. A test
 * file joins by defining one run function, which must be both declared here and named in the list
 * passed to runTestSuites.
 */
#include "suite/sesion.h"

#include "testsupport/testmain.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int runArchivoListaTests(int argc, char** argv);
int runArchivoProyectoTests(int argc, char** argv);
int runAuthFerusaTests(int argc, char** argv);
int runCatalogoTests(int argc, char** argv);
int runDirDatosTests(int argc, char** argv);
int runEnlacesTests(int argc, char** argv);
int runPerfilesTests(int argc, char** argv);
int runProyectosTests(int argc, char** argv);
int runRecientesTests(int argc, char** argv);
int runSesionTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // The data-folder tests run this binary again, with the environment they set up, to
    // see the choice a fresh process makes.
    if (argc == 2 && std::strcmp(argv[1], "--dir-datos-hijo") == 0) {
        QCoreApplication app(argc, argv);
        // Prints the folder on one line and 1 or 0 on the next. The named QByteArray keeps the
        // text alive while printf reads it.
        const QByteArray carpeta = murcano::Sesion::dirDatos().toUtf8();
        std::printf("%s\n%d\n", carpeta.constData(), murcano::Sesion::equipoDeFerusa() ? 1 : 0);
        return 0;
    }
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runSesionTests,
        runDirDatosTests,
        runPerfilesTests,
        runRecientesTests,
        runArchivoListaTests,
        runEnlacesTests,
        runAuthFerusaTests,
        runCatalogoTests,
        runArchivoProyectoTests,
        runProyectosTests,
    });
}
