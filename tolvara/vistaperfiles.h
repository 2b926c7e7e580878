#pragma once

#include "suite/perfiles.h"

#include <QList>
#include <QWidget>

class QListWidget;

namespace tolvara {

// The local profile screen, shown while the school service cannot be reached: pick a
// profile of this computer or create one. Hands the choice to the main window.
class VistaPerfiles : public QWidget
{
    Q_OBJECT

public:
    explicit VistaPerfiles(QWidget* parent = nullptr);

    // Reads the profiles again; the main window calls it before showing the screen.
    void refrescar();
    void elegirFila(int fila);
    void crearPerfil();

signals:
    void perfilElegido(const murcano::Perfil& perfil);

private:
    QListWidget* lista;
    QList<murcano::Perfil> perfiles;
};

} // namespace tolvara
