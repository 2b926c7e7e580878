/*
 * Holds the fixed catalogue of apps in two families and finds an entry by id or by file extension.
 * Each list is built on first use and then lives until the program ends, so the lookups can hand
 * out pointers into it. Both lookups walk the dontra family first and return null when nothing
 * matches.
 */
#include "catalogo.h"

namespace murcano {

namespace {

// Text is decoded as UTF-8 because titles may hold accents, as "Belquín" does. Apps that pass no
// extensions get empty lists and so cannot be found by extension.
AppInfo app(const char* id, const char* titulo, const char* color, const char* colorClaro,
            const char* carpeta, const char* ejecutable, const QStringList& extensiones = {},
            const QStringList& extensionesPlantilla = {})
{
    return {QString::fromUtf8(id), QString::fromUtf8(titulo), QString::fromUtf8(color),
            QString::fromUtf8(colorClaro), QString::fromUtf8(carpeta),
            QString::fromUtf8(ejecutable), extensiones, extensionesPlantilla};
}

} // namespace

const QList<AppInfo>& appsTolvara()
{
    static const QList<AppInfo> apps = {
        app("carvilo", "Carvilo", "#F9A825", "#FDEFCE", "Carvilo", "carvilo.exe"),
        app("fendra", "Fendra", "#00838F", "#CCE6E9", "Fendra", "fendra.exe"),
        app("lurdeo", "Lurdeo", "#E53935", "#FAD7D7", "Lurdeo", "lurdeo.exe"),
        app("quibel", "Quibel", "#43A047", "#D9EDDA", "Quibel", "quibel.exe"),
        app("zurel", "Zurel", "#7CB342", "#E5F0D8", "Zurel", "zurel.exe"),
    };
    return apps;
}

const QList<AppInfo>& appsMurcano()
{
    static const QList<AppInfo> apps = {
        app("dontra", "Dontra", "#7B3FD4", "#E9DDF9", "Dontra", "dontra.exe",
            {QStringLiteral("dtr")}, {QStringLiteral("dtp")}),
        app("yesmar", "Yesmar", "#1A6BAF", "#D6E7F5", "Yesmar", "yesmar.exe",
            {QStringLiteral("ysm")}, {QStringLiteral("ysp")}),
        app("belquin", "Belquín", "#D4570A", "#F8DFCD", "Belquin", "belquin.exe",
            {QStringLiteral("blq")}, {QStringLiteral("blp")}),
    };
    return apps;
}

const AppInfo* appPorId(const QString& id)
{
    // The addresses of the static lists are gathered, not copies, so the returned pointer stays
    // valid after the loop. The id must match exactly: "dontra" is found, "Dontra" is not.
    for (const QList<AppInfo>* familia : {&appsMurcano(), &appsTolvara()}) {
        for (const AppInfo& info : *familia) {
            if (info.id == id)
                return &info;
        }
    }
    return nullptr;
}

const AppInfo* appPorExtension(const QString& extension)
{
    // The catalogue lists extensions in lower case, so "DTR" finds dontra. The dot must already be
    // removed: ".dtr" finds nothing. Template extensions lead to the same app as project ones.
    const QString buscada = extension.toLower();
    for (const QList<AppInfo>* familia : {&appsMurcano(), &appsTolvara()}) {
        for (const AppInfo& info : *familia) {
            if (info.extensiones.contains(buscada) || info.extensionesPlantilla.contains(buscada))
                return &info;
        }
    }
    return nullptr;
}

} // namespace murcano
