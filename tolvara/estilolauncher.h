#pragma once

#include <QString>

namespace tolvara {

// The launcher window's style sheet, over the platform style: a ring on the list or tab
// that has the keyboard focus and placeholder rows that read (the style's grey for
// inactive rows has 1.9:1 on white).
QString estiloLauncher();

} // namespace tolvara
