#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace suitefixtures {

// A fixed local time with no milliseconds, so stored and expected dates compare exactly.
QDateTime momento(int segundos = 0);

// Sets the suite library's clock for the lifetime of the object.
class RelojFijo
{
public:
    explicit RelojFijo(const QDateTime& ahora);
    ~RelojFijo();
    void fijar(const QDateTime& ahora) { m_ahora = ahora; }
    void avanzar(int segundos) { m_ahora = m_ahora.addSecs(segundos); }

private:
    QDateTime m_ahora;
};

// Empties the suite data folder (the test process's data folder is fixed once).
void vaciarDatos();

bool escribir(const QString& ruta, const QByteArray& contenido);
QByteArray leer(const QString& ruta);
QJsonObject leerObjeto(const QString& ruta);
QJsonArray leerLista(const QString& ruta);

} // namespace suitefixtures
