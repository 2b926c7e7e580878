#include "versioneslocales.h"

#include "common/jsonread.h"
#include "common/savefile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvara {

QString archivoVersiones(const QString& dirApp)
{
    return QDir(dirApp).filePath(QStringLiteral("versiones.json"));
}

QMap<QString, QString> leerVersiones(const QString& dirApp)
{
    QFile archivo(archivoVersiones(dirApp));
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return versionesDelTexto(archivo.readAll());
}

QMap<QString, QString> versionesDelTexto(const QByteArray& contenido)
{
    QMap<QString, QString> versiones;
    const QJsonObject objeto = QJsonDocument::fromJson(contenido).object();
    for (auto it = objeto.constBegin(); it != objeto.constEnd(); ++it)
        versiones.insert(it.key(), jsonread::toString(it.value()));
    return versiones;
}

bool guardarVersion(const QString& dirApp, const QString& componente,
                    const std::optional<QString>& version, QString* error)
{
    QMap<QString, QString> versiones = leerVersiones(dirApp);
    if (version)
        versiones.insert(componente, *version);
    else
        versiones.remove(componente);
    QJsonObject objeto;
    for (auto it = versiones.cbegin(); it != versiones.cend(); ++it)
        objeto.insert(it.key(), it.value());
    return orvane::saveFile(archivoVersiones(dirApp),
                            QJsonDocument(objeto).toJson(QJsonDocument::Indented), error);
}

} // namespace tolvara
