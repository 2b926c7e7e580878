#pragma once

#include <QStringList>

class QWidget;

namespace tolvara {

// Tells the user, once per file, that a damaged list file ("perfiles.json", a member's
// recents) was kept aside; the suite library sets them aside in whichever program rewrites
// one first. What was told is remembered in the launcher's settings (by path and
// modification time), so the notice does not come back at every start.
class AvisoDanados
{
public:
    // The files kept aside from `originales` that were not told yet; from now on they count
    // as told.
    static QStringList porAvisar(const QStringList& originales);
    // A modal box titled "Tolvara" naming those files, when there is any.
    static void avisar(QWidget* padre, const QStringList& originales);
    // The same from the event loop, for a screen that reads the files while it is built.
    static void avisarLuego(QWidget* padre, const QStringList& originales);
};

} // namespace tolvara
