/*
 * Tells the user once about each damaged data file that was set aside under another name.
 * porAvisar compares the set-aside copies found now with a list kept in QSettings, returns those
 * not yet announced and records them at once. avisar shows them in one message box, and
 * avisarLuego does the same from the event loop. Copies that no longer exist drop out of the
 * record, so it does not grow without end.
 */
#include "avisodanados.h"

#include "tolvaratr.h"

#include "suite/archivolista.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace tolvara {

namespace {

const QString kClave = QStringLiteral("archivosDanadosAvisados");

// A file set aside again under a name that was freed counts as a new one.
QString identidad(const QString& ruta)
{
    // Path and modification time in milliseconds, such as "/d/notas|1700000000000". The time is
    // what tells a new copy from an earlier one of the same name.
    return ruta + QLatin1Char('|')
           + QString::number(QFileInfo(ruta).lastModified().toMSecsSinceEpoch());
}

QString rutaDe(const QString& identidadGuardada)
{
    // Drops only the part after the last bar, so a path that itself contains one survives:
    // "/d/a|b|17" gives "/d/a|b".
    return identidadGuardada.section(QLatin1Char('|'), 0, -2);
}

} // namespace

// Not a plain query: what it returns is recorded as announced, so a second call with nothing
// changed on disk returns an empty list.
QStringList AvisoDanados::porAvisar(const QStringList& originales)
{
    QSettings guardados(QStringLiteral("Orvane"), QStringLiteral("Tolvara"));
    const QStringList antes = guardados.value(kClave).toStringList();
    QStringList avisados;
    // What is gone, or was set aside anew under its name, is forgotten.
    for (const QString& avisado : antes) {
        // identidad gives a string even for a file that is gone, so existence has to be asked for
        // separately.
        if (identidad(rutaDe(avisado)) == avisado && QFileInfo::exists(rutaDe(avisado)))
            avisados.append(avisado);
    }
    QStringList nuevos;
    for (const QString& original : originales) {
        for (const QString& apartado : murcano::ArchivoLista::apartados(original)) {
            // The second test keeps a copy from being listed twice when an original is passed more
            // than once.
            if (!avisados.contains(identidad(apartado)) && !nuevos.contains(apartado))
                nuevos.append(apartado);
        }
    }
    for (const QString& apartado : std::as_const(nuevos))
        avisados.append(identidad(apartado));
    // Also true when entries were only forgotten, so the shorter list is saved even if there is
    // nothing new to announce.
    if (avisados != antes)
        guardados.setValue(kClave, avisados);
    return nuevos;
}

void AvisoDanados::avisar(QWidget* padre, const QStringList& originales)
{
    const QStringList nuevos = porAvisar(originales);
    if (nuevos.isEmpty())
        return;
    const QString lista = nuevos.join(QLatin1Char('\n'));
    const QString texto =
        nuevos.size() == 1
            ? Tr::tr("Un archivo de datos estaba dañado y no se podía leer. Para que no se "
                     "pierda lo que tenía, quedó guardado aparte como:\n\n%1\n\nEn su lugar se "
                     "empezó uno nuevo. Si necesitás recuperarlo, mostrale este aviso a quien "
                     "cuida las computadoras.")
                  .arg(lista)
            : Tr::tr("Algunos archivos de datos estaban dañados y no se podían leer. Para que "
                     "no se pierda lo que tenían, quedaron guardados aparte como:\n\n%1\n\nEn "
                     "su lugar se empezaron otros nuevos. Si necesitás recuperarlos, mostrale "
                     "este aviso a quien cuida las computadoras.")
                  .arg(lista);
    // Blocks in its own event loop until the user closes the box.
    QMessageBox::warning(padre, Tr::tr("Tolvara"), texto);
}

// For callers that must not be held up by a modal box, for instance while a window is still being
// set up. The list is copied into the call, and padre is its context: if it is destroyed first,
// the call is dropped.
void AvisoDanados::avisarLuego(QWidget* padre, const QStringList& originales)
{
    QMetaObject::invokeMethod(
        padre, [padre, originales] { avisar(padre, originales); }, Qt::QueuedConnection);
}

} // namespace tolvara
