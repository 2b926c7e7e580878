#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvane {

// The question both editors ask before unsaved work would go: "Guardar", "Descartar" or
// "Cancelar", Save being the default. True when the work may go: it was discarded, or
// `save` stored it. `save` asks a name for work never stored and returns whether it stored
// the work; after a failed save the question comes again while `hasStore` says the work has
// its place (a write that failed), and ends in false when it has none (a name not given).
bool askToSaveOrDiscard(QWidget* parent, const QString& title, const QString& text,
                        const std::function<bool()>& save, const std::function<bool()>& hasStore);

} // namespace orvane
