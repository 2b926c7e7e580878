#include "estilolauncher.h"

namespace tolvara {

QString estiloLauncher()
{
    return QStringLiteral("QListWidget { border: 3px solid #FFFFFF; outline: 1px solid #8C8C8C; }"
                          "QListWidget:focus { border-color: #1D5E9E; }"
                          "QListWidget::item:disabled { color: #5E5E5E; }"
                          "QTabBar::tab:focus { border: 3px solid #1D5E9E; }");
}

} // namespace tolvara
