#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tolvara {

// One GET streamed straight into a new file, so a package never sits in memory whole.
// Ends, always later than `iniciar`, in `terminada`; then `resultado` and `detalle` say how.
class DescargaPaquete : public QObject
{
    Q_OBJECT

public:
    enum class Resultado { EnCurso, Completa, ErrorRed, ErrorGuardado };

    static constexpr qint64 tamanoMaximoPredeterminado = qint64(1) << 30;

    DescargaPaquete(QNetworkAccessManager* red, const QUrl& direccion, const QString& archivo,
                    QObject* parent = nullptr, qint64 tamanoMaximo = tamanoMaximoPredeterminado);
    ~DescargaPaquete() override;

    void iniciar();

    Resultado resultado() const { return m_resultado; }
    // The network's or the file system's reason for a failure.
    QString detalle() const { return m_detalle; }

signals:
    void terminada();

private:
    void revisarCabeceras();
    bool guardarRecibido();
    void alTerminarRespuesta();
    void terminar(Resultado resultado, const QString& detalle = QString());

    QNetworkAccessManager* m_red;
    QUrl m_direccion;
    QFile m_archivo;
    qint64 m_tamanoMaximo;
    qint64 m_recibidos = 0;
    QPointer<QNetworkReply> m_respuesta;
    Resultado m_resultado = Resultado::EnCurso;
    QString m_detalle;
};

} // namespace tolvara
