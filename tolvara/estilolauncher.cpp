#include "estilolauncher.h"

namespace tolvara {

QString estiloLauncher()
{
    // A list's edge reads at 3:1 on the grey window; its focus ring takes the padding, so
    // the rows stay where they are and keep a little room inside the ring.
    return QStringLiteral("QListWidget { border: 1px solid #767676; padding: 4px; }"
                          "QListWidget:focus { border: 3px solid #1D5E9E; padding: 2px; }"
                          "QListWidget::item:disabled { color: #5E5E5E; }");
}

} // namespace tolvara
