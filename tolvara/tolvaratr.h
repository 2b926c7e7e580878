#pragma once

#include <QCoreApplication>

namespace tolvara {

// Translation context for the launcher's code outside QObject classes.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(tolvara)
};

} // namespace tolvara
