#include "marcafoco.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusFrame>
#include <QTabBar>

namespace tolvara {

const char* const MarcaFoco::kFocoPropio = "focoPropio";

namespace {

// 3:1 and more against the white fields and the grey window around them.
const char kEstiloMarco[] = "QFocusFrame { border: 3px solid #1D5E9E; border-radius: 5px; }";

} // namespace

MarcaFoco::MarcaFoco(QObject* parent)
    : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* ahora) { seguir(ahora); });
}

void MarcaFoco::seguir(QWidget* ahora)
{
    // A list fills its tab page and the tab bar lies on the edge of its tab widget, where
    // a ring drawn around them would be cut off: the style sheet marks them.
    const bool propio = !ahora || ahora->isWindow() || ahora->property(kFocoPropio).toBool()
                        || qobject_cast<QAbstractItemView*>(ahora) || qobject_cast<QTabBar*>(ahora);
    if (propio) {
        if (marco)
            marco->setWidget(nullptr);
        return;
    }
    if (!marco) {
        marco = new QFocusFrame(ahora);
        marco->setStyleSheet(QString::fromLatin1(kEstiloMarco));
    }
    marco->setWidget(ahora);
}

} // namespace tolvara
