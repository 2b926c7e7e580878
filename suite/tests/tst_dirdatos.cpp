/*
 * Checks which data folder a process settles on, and whether it sees the equipo.json marker there,
 * for different values of ProgramData. Each case builds a small tree under a fresh temporary root
 * and calls ejecutar, which starts the child and turns its two output lines into a Resultado. The
 * pattern throughout is that a usable ProgramData wins with its Orvane subfolder, and otherwise
 * the folder under XDG_DATA_HOME is chosen.
 */
#include "suitefixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

// The data folder is chosen once per process, so each case runs this binary again as a
// child with its own environment (see main.cpp for the child's side).
class TestDirDatos : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void programDataEscribible_usaSuCarpetaOrvane();
    void sinProgramData_usaDatosDelUsuario_data();
    void sinProgramData_usaDatosDelUsuario();
    void carpetaSinPermisos_usaDatosDelUsuario();
    void enlacePlantado_noTruncaOtroArchivo();
    void marcadorEnCarpetaDelUsuario();

private:
    struct Resultado
    {
        QString carpeta;
        bool equipo = false;
    };
    // `programData` null: the variable is unset.
    Resultado ejecutar(const QString& programData);

    // Replaced before each test, which deletes the previous temporary tree, so no folder or marker
    // carries over to the next case.
    std::unique_ptr<QTemporaryDir> m_raiz;
    QString m_datosUsuario;
};

void TestDirDatos::init()
{
    m_raiz = std::make_unique<QTemporaryDir>();
    QVERIFY(m_raiz->isValid());
    m_datosUsuario = m_raiz->path() + "/usuario";
}

// Runs the child with both variables under control and returns what it printed. On a timeout, a
// non-zero exit or too little output the result keeps its defaults: an empty folder and a false
// flag.
TestDirDatos::Resultado TestDirDatos::ejecutar(const QString& programData)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The user's data folder is redirected into the temporary root, so the fallback never touches
    // the real one.
    entorno.insert("XDG_DATA_HOME", m_datosUsuario);
    // A null string removes the variable, while an empty one sets it to nothing. The two are
    // different environments, and both have their own row in the fallback test.
    if (programData.isNull())
        entorno.remove("ProgramData");
    else
        entorno.insert("ProgramData", programData);

    QProcess hijo;
    hijo.setProcessEnvironment(entorno);
    hijo.setWorkingDirectory(m_raiz->path());
    hijo.start(QCoreApplication::applicationFilePath(), {"--dir-datos-hijo"});
    Resultado resultado;
    if (!hijo.waitForFinished(30000) || hijo.exitCode() != 0) {
        qWarning() << "child failed:" << hijo.readAllStandardError();
        return resultado;
    }
    const QStringList lineas = QString::fromUtf8(hijo.readAllStandardOutput()).split('\n');
    // The child prints the folder on the first line and "1" on the second when the marker is
    // found. Splitting on the newline also gives an empty last piece, hence a minimum and not an
    // exact count.
    if (lineas.size() >= 2) {
        resultado.carpeta = lineas[0];
        resultado.equipo = lineas[1] == "1";
    }
    return resultado;
}

void TestDirDatos::programDataEscribible_usaSuCarpetaOrvane()
{
    // Neither "maquina" nor "anidada" exists yet, so the child has to create the whole path.
    const QString maquina = m_raiz->path() + "/maquina/anidada";
    const Resultado resultado = ejecutar(maquina);
    QCOMPARE(resultado.carpeta, maquina + "/Orvane");
    QVERIFY(QFileInfo(maquina + "/Orvane").isDir());
    // The write probe leaves nothing behind.
    QCOMPARE(QDir(maquina + "/Orvane").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // The user's folder must not be created as a side effect when the shared one is usable.
    QVERIFY(!QFileInfo::exists(m_datosUsuario + "/Orvane"));

    // A trailing slash in the variable must not end up as a double slash in the result.
    QCOMPARE(ejecutar(maquina + "/").carpeta, maquina + "/Orvane");
}

void TestDirDatos::sinProgramData_usaDatosDelUsuario_data()
{
    QTest::addColumn<QString>("programData"); // relative to the case's root; "" empty; null unset
    QTest::newRow("unset") << QString();
    QTest::newRow("empty") << QString("");
    QTest::newRow("Orvane is a file") << QString("con-archivo");
    QTest::newRow("variable names a file") << QString("archivo-suelto");
}

void TestDirDatos::sinProgramData_usaDatosDelUsuario()
{
    QFETCH(QString, programData);
    QString valor = programData;
    if (programData == "con-archivo") {
        valor = m_raiz->path() + "/con-archivo";
        // A plain file takes the name Orvane, so the folder can't be created there; in the next
        // branch the variable's own path is the file.
        QVERIFY(suitefixtures::escribir(valor + "/Orvane", "no es carpeta"));
    } else if (programData == "archivo-suelto") {
        valor = m_raiz->path() + "/archivo-suelto";
        QVERIFY(suitefixtures::escribir(valor, "no es carpeta"));
    }

    const Resultado resultado = ejecutar(valor);
    QCOMPARE(resultado.carpeta, m_datosUsuario + "/Orvane");
    QVERIFY(QFileInfo(resultado.carpeta).isDir());
}

void TestDirDatos::carpetaSinPermisos_usaDatosDelUsuario()
{
    // Permission bits don't stop root, so the fallback would not be triggered.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    const QString maquina = m_raiz->path() + "/solo-lectura";
    QVERIFY(QDir().mkpath(maquina + "/Orvane"));
    QVERIFY(QFile::setPermissions(maquina + "/Orvane", QFile::ReadOwner | QFile::ExeOwner));
    const Resultado resultado = ejecutar(maquina);
    // Permissions are restored before the comparison because a failing QCOMPARE returns from the
    // function at once.
    QFile::setPermissions(maquina + "/Orvane",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(resultado.carpeta, m_datosUsuario + "/Orvane");
}

void TestDirDatos::enlacePlantado_noTruncaOtroArchivo()
{
    // Given a shared folder where someone planted the probe's old fixed name as a link
    const QString maquina = m_raiz->path() + "/compartida";
    const QString victima = m_raiz->path() + "/ajeno.txt";
    QVERIFY(suitefixtures::escribir(victima, "datos de otra persona"));
    QVERIFY(QDir().mkpath(maquina + "/Orvane"));
    // Opening this name for writing with truncation would follow the link and empty the other
    // file.
    QVERIFY(QFile::link(victima, maquina + "/Orvane/.prueba_escritura"));

    // When a program picks its data folder there
    const Resultado resultado = ejecutar(maquina);

    // Then the folder is used and the linked file keeps its content
    QCOMPARE(resultado.carpeta, maquina + "/Orvane");
    QCOMPARE(suitefixtures::leer(victima), QByteArray("datos de otra persona"));
}

void TestDirDatos::marcadorEnCarpetaDelUsuario()
{
    // The flag is checked in three steps: no marker, an empty marker in the user's folder, then
    // one in the shared folder. The empty file shows that existence is enough, whatever the
    // content.
    QVERIFY(!ejecutar(QString()).equipo);
    QVERIFY(suitefixtures::escribir(m_datosUsuario + "/Orvane/equipo.json", ""));
    QVERIFY(ejecutar(QString()).equipo);

    const QString maquina = m_raiz->path() + "/maquina";
    QVERIFY(suitefixtures::escribir(maquina + "/Orvane/equipo.json", "{}"));
    // With the user's marker removed, only the one in the shared folder can explain a true flag.
    QFile::remove(m_datosUsuario + "/Orvane/equipo.json");
    QVERIFY(ejecutar(maquina).equipo);
}

int runDirDatosTests(int argc, char** argv)
{
    TestDirDatos test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dirdatos.moc"
