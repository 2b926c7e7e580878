#pragma once

#include "testsupport/loopbackhttpserver.h"
#include "testsupport/testcertificates.h"
#include "tolvara/actualizacion.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace tolvara {
class Actualizador;
}

// The test CA of this test binary, made once and trusted by every request.
const testsupport::TestCertificates& certificadosDePrueba();
// Another CA, which no request trusts.
const testsupport::TestCertificates& certificadosAjenos();

// The loopback HTTPS update server. Besides the shared server's routes it can answer a
// path with raw bytes and then close the connection, to send broken replies.
class ServidorActualizaciones : public testsupport::LoopbackHttpServer
{
public:
    explicit ServidorActualizaciones(const testsupport::TestCertificates& certificados =
                                         certificadosDePrueba());

    bool iniciar();
    QUrl https(const QString& ruta) const;
    void crudo(const QString& ruta, const QByteArray& bytes);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QHash<QString, QByteArray> m_crudos;
};

// Every file, folder and link under `carpeta` (hidden ones included) with its type, mode
// and content, to tell whether a tree is byte-identical after an operation.
QMap<QString, QByteArray> fotografia(const QString& carpeta);

bool escribir(const QString& ruta, const QByteArray& datos);
QByteArray leer(const QString& ruta);

// Applies `pendientes` and records what the updater reported, in order:
// "actualizado <componente> <version>", "error <mensaje>" and "terminado", then
// "<n> pedidos en curso" if requests are still on their way after the end.
QStringList aplicarYEsperar(tolvara::Actualizador& actualizador,
                            const QList<tolvara::Actualizacion>& pendientes);

// Points TMPDIR at a fresh folder while the object lives, so a test sees what the updater
// leaves in its temporary folders.
class TemporalPropio
{
public:
    explicit TemporalPropio(const QString& nombre = QStringLiteral("tmp"));
    ~TemporalPropio();
    QString ruta() const { return m_ruta; }
    bool vacio() const;

private:
    QTemporaryDir m_dir;
    QString m_ruta;
    QByteArray m_anterior;
    bool m_habia = false;
};

// The install folder name of the app `id` in the suite catalogue.
QString carpetaDe(const QString& id);
