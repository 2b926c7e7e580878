#pragma once

#include <QString>

namespace tolvara {

// The launcher window's style sheet, over the platform style: lists with an edge that
// shows, a ring on the one that has the keyboard focus and placeholder rows that read (the
// style's grey for inactive rows has 1.9:1 on white). The apps view rings its own tabs.
QString estiloLauncher();

} // namespace tolvara
