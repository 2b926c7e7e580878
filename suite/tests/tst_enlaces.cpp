#include "suitefixtures.h"

#include "suite/perfiles.h"
#include "suite/recientes.h"
#include "suite/sesion.h"

#include "testsupport/plantedlink.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::PlantedLink;

namespace {

enum class Archivo { Sesion, Perfiles, Recientes };

// Saves into the file of the store; the error is empty where the store gives none.
bool guardar(Archivo archivo, QString* error)
{
    switch (archivo) {
    case Archivo::Sesion: {
        const std::unique_ptr<murcano::Sesion> sesion(murcano::Sesion::iniciar(
            murcano::ModoSesion::Standalone, QString(), "Ana", {{"ana", "Ana", "#1A6BAF"}}, 0,
            nullptr));
        return sesion != nullptr;
    }
    case Archivo::Perfiles:
        return !murcano::PerfilesLocales::crear("Ana", error).isEmpty();
    case Archivo::Recientes:
        return murcano::Recientes::registrar("ana", {"/p/uno", "zurel", QDateTime(), false}, error);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Archivo)
Q_DECLARE_METATYPE(PlantedLink::At)

// The data folder is shared by every user of the computer: a link planted there by one
// must not turn another's save against a file of theirs.
class TestEnlaces : public QObject
{
    Q_OBJECT

private slots:
    void init() { suitefixtures::vaciarDatos(); }

    void guardar_conEnlacePlantado_noEscribeAtraves_data();
    void guardar_conEnlacePlantado_noEscribeAtraves();
};

void TestEnlaces::guardar_conEnlacePlantado_noEscribeAtraves_data()
{
    const QString datos = murcano::Sesion::dirDatos();
    QTest::addColumn<Archivo>("archivo");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<PlantedLink::At>("en");
    // sesion.json and perfiles.json lie in the data folder itself, which is trusted.
    QTest::newRow("sesion.json") << Archivo::Sesion << datos + "/sesion.json" << PlantedLink::At::File;
    QTest::newRow("perfiles.json") << Archivo::Perfiles << datos + "/perfiles.json"
                                   << PlantedLink::At::File;
    QTest::newRow("recientes/ana.json")
        << Archivo::Recientes << datos + "/recientes/ana.json" << PlantedLink::At::File;
    QTest::newRow("carpeta recientes")
        << Archivo::Recientes << datos + "/recientes/ana.json" << PlantedLink::At::Folder;
}

void TestEnlaces::guardar_conEnlacePlantado_noEscribeAtraves()
{
    QFETCH(Archivo, archivo);
    QFETCH(QString, ruta);
    QFETCH(PlantedLink::At, en);
    QTemporaryDir otro;
    PlantedLink enlace(otro.path());
    QVERIFY(enlace.plant(en, ruta));

    QString error;
    QVERIFY(!guardar(archivo, &error));

    if (archivo != Archivo::Sesion) {
        QVERIFY2(error.endsWith(QStringLiteral("No pude guardar %1: es un enlace.").arg(ruta)),
                 qPrintable(error));
    }
    QString diferencia;
    QVERIFY2(enlace.victimUntouched(&diferencia), qPrintable(diferencia));
}

int runEnlacesTests(int argc, char** argv)
{
    TestEnlaces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enlaces.moc"
