/*
 * Checks small pieces the launcher relies on at startup: Qt's own texts in Spanish, the icons
 * built into the program, and the wording of the update offer. The tests don't depend on one
 * another, but the translation test changes the shared application object and has to undo that
 * before it ends.
 */
#include "testsupport/testselect.h"
#include "tolvara/arranque.h"
#include "tolvara/ofertaactualizacion.h"

#include "suite/catalogo.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class TestArranque : public QObject
{
    Q_OBJECT

private slots:
    void traduccionQt_okDiceAceptar()
    {
        QTemporaryDir dirApp; // nothing in its "shared": Qt's own folder has the strings
        QVERIFY(tolvara::instalarTraduccionQt(*qApp, dirApp.path()));
        // The installed translator is a child of the application, which is how the test gets hold
        // of it to remove it later.
        auto* traductor = qApp->findChild<QTranslator*>();
        QVERIFY(traductor);

        QMessageBox caja(QMessageBox::Information, QStringLiteral("Tolvara"), QStringLiteral("x"),
                         QMessageBox::Ok | QMessageBox::Cancel);
        // Button labels may contain an & that marks the shortcut key, so it is removed before
        // comparing.
        const QString ok = caja.button(QMessageBox::Ok)->text().remove(QLatin1Char('&'));
        const QString cancelar = caja.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&'));

        // Other tests compare Qt's own texts: leave the application as it was
        QCoreApplication::removeTranslator(traductor);
        delete traductor;
        // Compared only after the clean-up, because a failing QCOMPARE returns at once and would
        // leave the translator installed.
        QCOMPARE(ok, QStringLiteral("Aceptar"));
        QCOMPARE(cancelar, QStringLiteral("Cancelar"));
    }

    void iconos_enElColorDeCadaApp()
    {
        const QImage ventana(QStringLiteral(":/tolvara.png"));
        QVERIFY(!ventana.isNull());
        QVERIFY(ventana.width() >= 64);
        for (const murcano::AppInfo& app : murcano::appsTolvara()) {
            const QImage icono(QStringLiteral(":/apps/%1.png").arg(app.id));
            QVERIFY2(!icono.isNull(), qPrintable(app.id));
            // The rounded square's edge, away from the drawing in the middle
            const QColor borde = icono.pixelColor(icono.width() / 2, icono.height() / 16);
            QCOMPARE(borde.name(), app.color.toLower());
            // The corner lies outside the rounded square and must be fully transparent.
            QCOMPARE(icono.pixelColor(0, 0).alpha(), 0);
        }
    }

    void nombreComponente_data()
    {
        QTest::addColumn<QString>("componente");
        QTest::addColumn<QString>("nombre");
        // Only the exact id "launcher" becomes Tolvara. Otherwise just the first letter is raised,
        // so "fenDRA" gives "FenDRA", and an empty id stays empty.
        QTest::newRow("launcher") << "launcher" << "Tolvara";
        QTest::newRow("mayusculas-importan") << "Launcher" << "Launcher";
        QTest::newRow("app") << "zurel" << "Zurel";
        QTest::newRow("resto-igual") << "fenDRA" << "FenDRA";
        QTest::newRow("vacio") << "" << "";
    }

    void nombreComponente()
    {
        QFETCH(QString, componente);
        QFETCH(QString, nombre);
        QCOMPARE(tolvara::nombreComponente(componente), nombre);
    }

    void textoOferta_unaLineaPorComponente()
    {
        // Lines keep the order of the list, and each id goes through the same naming as above.
        const QString texto = tolvara::textoOferta({{"launcher", "1.0", "1.1"}, {"zurel", "0.3", "0.4"}});
        QCOMPARE(texto, QStringLiteral("Hay versiones nuevas para bajar:\n\n"
                                       "Tolvara: de la 1.0 a la 1.1\nZurel: de la 0.3 a la 0.4\n\n"
                                       "Se bajan solo las partes que cambiaron. Si ahora no es buen "
                                       "momento, te lo volvemos a ofrecer la próxima vez que abras "
                                       "Tolvara."));
    }
};

int runArranqueTests(int argc, char** argv)
{
    TestArranque test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_arranque.moc"
