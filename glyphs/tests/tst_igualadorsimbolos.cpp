/*
 * Checks the sizing of glyph buttons with the fonts of the machine, so expectations are mostly
 * relations and fixed bounds, not exact pixels. An application style sheet set once for the run
 * gives btn_toolbar buttons their starting size, and the diagnostic variable is cleared before
 * each test. The tests build small widget trees, then call igualarSimbolos directly, go through
 * the event filter, or read the diagnostic lines back from a redirected standard error. Slots
 * ending in _data fill the table that the slot of the same name fetches row by row.
 */
#include "glyphs/igualadorsimbolos.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFrame>
#include <QIcon>
#include <QMainWindow>
#include <QObject>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Must be the name igualarSimbolos looks up, or the diagnostic tests would set a variable that
// nothing reads.
const char kVariableDiagnostico[] = "ORVA_SIMBOLOS";

// The usual starting size of glyph buttons, as the editors' themes give it.
const char kHojaAplicacion[] = "QToolButton#btn_toolbar { font-size: 17px; }";
// Has to equal the size in kHojaAplicacion, since the tests compare fonts with this number.
constexpr int kTamanoInicialPx = 17;

// Tiny ink (a middle dot): always sized up. Wide ink (four em dashes, six capitals):
// wider than 32 px at 17 px in any text font, so the result is the lower bound.
const QString kPunto = QStringLiteral("\u00B7");
// With ink 68 px wide at 17 px, the scale gives 20 / 68 * 17 = 5. The dashes contain no letter or
// digit, so the symbol minimum raises that to 11; the six capitals take the other branch, whose
// minimum is 10.
const QString kRayas = QStringLiteral("\u2014\u2014\u2014\u2014");
const QString kSiglaAncha = QStringLiteral("MMMMMM");
// Narrow ink of two letters: already under 20 px wide, so the size stays.
const QString kSiglaEstrecha = QStringLiteral("ii");

// Counts the property name whatever value follows, so a leftover declaration in another form would
// be noticed too.
int contarDeclaraciones(const QString& hoja)
{
    return int(hoja.count(QLatin1String("font-size")));
}

// The ribbon's cards keep their buttons a couple of levels under the window.
QWidget* tarjetaAnidada(QWidget* raiz)
{
    // Two levels are enough to fail a search that looks at direct children alone. Both widgets
    // belong to their parent and go when raiz does.
    auto* fila = new QWidget(raiz);
    return new QFrame(fila);
}

QToolButton* nuevoBoton(QWidget* padre, const QString& nombre, const QString& texto,
                        const QString& hoja = QString())
{
    auto* boton = new QToolButton(padre);
    boton->setObjectName(nombre);
    boton->setText(texto);
    // With an empty sheet the font comes from the application's rule, if one matches the name, or
    // else from the default font.
    boton->setStyleSheet(hoja);
    return boton;
}

QIcon iconoCualquiera()
{
    // The pixmap needs a real size: an icon made from a null pixmap is itself null, and the button
    // would then be sized.
    QPixmap imagen(16, 16);
    imagen.fill(Qt::red);
    return QIcon(imagen);
}

#ifdef Q_OS_UNIX
// Sends everything written to file descriptor 2 into a temporary file until
// terminar(), so the diagnostic lines can be read back.
class CapturaErrorEstandar
{
public:
    // If a step fails, m_guardado is left at -1, which isValid() reports and restaurar() takes as
    // nothing to undo.
    CapturaErrorEstandar()
    {
        if (!m_archivo.open())
            return;
        // Text still buffered belongs to the old target, so it is written out before the
        // descriptor moves.
        std::fflush(stderr);
        // dup keeps a second descriptor on the original target; dup2 then makes descriptor 2 write
        // to the temporary file.
        m_guardado = dup(kDescriptorError);
        if (m_guardado >= 0 && dup2(m_archivo.handle(), kDescriptorError) < 0) {
            close(m_guardado);
            m_guardado = -1;
        }
    }
    // A test that returns before terminar() would otherwise leave the rest of the run with
    // standard error redirected.
    ~CapturaErrorEstandar() { restaurar(); }

    // Two copies would both restore and close the same descriptor.
    CapturaErrorEstandar(const CapturaErrorEstandar&) = delete;
    CapturaErrorEstandar& operator=(const CapturaErrorEstandar&) = delete;

    bool isValid() const { return m_guardado >= 0; }

    QString terminar()
    {
        // Restoring first flushes the last lines into the file. It is then opened again by name to
        // read from the start, because the handle of m_archivo shares its write position with the
        // redirected descriptor.
        restaurar();
        QFile escrito(m_archivo.fileName());
        if (!escrito.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(escrito.readAll());
    }

private:
    void restaurar()
    {
        // Both terminar() and the destructor come here, so a second call must do nothing; closing
        // twice could hit a descriptor reused by someone else.
        if (m_guardado < 0)
            return;
        std::fflush(stderr);
        dup2(m_guardado, kDescriptorError);
        close(m_guardado);
        m_guardado = -1;
    }

    static constexpr int kDescriptorError = 2;
    QTemporaryFile m_archivo;
    int m_guardado = -1;
};
#endif

} // namespace

// Qt Test runs the private slots. initTestCase and cleanupTestCase frame the whole run, init comes
// before each test and each data row, and the members hold only the environment to put back at the
// end.
class PruebaIgualadorSimbolos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void igualarSimbolos_data();
    void igualarSimbolos();
    void igualarSimbolos_hojaPropia_data();
    void igualarSimbolos_hojaPropia();
    void igualarSimbolos_fuenteEnPuntos_usaSuTamanoEnPx();
    void igualarSimbolos_botonesAjenos_data();
    void igualarSimbolos_botonesAjenos();

    void filtro_mostrarVentana_data();
    void filtro_mostrarVentana();
    void filtro_mostrarDosVeces_dejaUnaDeclaracion();
    void filtro_hijoMostrado_noEsVentana();
    void eventFilter_soloMostrarDeVentana_yNuncaConsume();

    void diagnostico_data();
    void diagnostico();
    void diagnostico_sinVariable_noEscribe();

private:
    // Kept apart from the value because qgetenv returns an empty array for an unset variable as
    // well as for an empty one.
    bool m_habiaVariable = false;
    QByteArray m_valorPrevio;
};

void PruebaIgualadorSimbolos::initTestCase()
{
    m_habiaVariable = qEnvironmentVariableIsSet(kVariableDiagnostico);
    m_valorPrevio = qgetenv(kVariableDiagnostico);
    // The rule reaches buttons created later by the tests, but matches only the object name
    // btn_toolbar.
    qApp->setStyleSheet(QLatin1String(kHojaAplicacion));
}

void PruebaIgualadorSimbolos::cleanupTestCase()
{
    qApp->setStyleSheet(QString());
    // A variable that was unset is removed again, not set to nothing, because the code under test
    // asks whether it exists.
    if (m_habiaVariable)
        qputenv(kVariableDiagnostico, m_valorPrevio);
    else
        qunsetenv(kVariableDiagnostico);
}

void PruebaIgualadorSimbolos::init()
{
    qunsetenv(kVariableDiagnostico);
}

// Travels through the test table as int, so the enum needs no metatype registration.
enum class Efecto { Crece, Baja, Intacto };

void PruebaIgualadorSimbolos::igualarSimbolos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("efecto");
    QTest::addColumn<int>("tamanoFinalPx"); // 0: any size with that effect

    QTest::newRow("simboloDiminuto_crece") << kPunto << int(Efecto::Crece) << 0;
    // Only the two shrinking rows can name an exact size, because they end at a lower bound
    // whatever the font.
    QTest::newRow("simboloAncho_bajaAlMinimoDeSimbolo") << kRayas << int(Efecto::Baja) << 11;
    QTest::newRow("siglaAncha_bajaAlMinimoDeSigla") << kSiglaAncha << int(Efecto::Baja) << 10;
    QTest::newRow("siglaEstrecha_quedaIntacta") << kSiglaEstrecha << int(Efecto::Intacto) << 0;
}

void PruebaIgualadorSimbolos::igualarSimbolos()
{
    QFETCH(QString, texto);
    QFETCH(int, efecto);
    QFETCH(int, tamanoFinalPx);

    QWidget raiz;
    QToolButton* boton = nuevoBoton(tarjetaAnidada(&raiz), QStringLiteral("btn_toolbar"), texto);
    // Polishing brings the application's rule into font(). The check after it confirms the 17 px
    // start on which the comparisons below depend.
    boton->ensurePolished();
    QCOMPARE(boton->font().pixelSize(), kTamanoInicialPx);

    orvane::igualarSimbolos(&raiz);

    const int finalPx = boton->font().pixelSize();
    switch (Efecto(efecto)) {
    case Efecto::Intacto:
        // Intact means that no sheet was written at all, not one that repeats 17 px.
        QCOMPARE(boton->styleSheet(), QString());
        QCOMPARE(finalPx, kTamanoInicialPx);
        return;
    case Efecto::Crece:
        QVERIFY2(finalPx > kTamanoInicialPx, qPrintable(QString::number(finalPx)));
        // The upper bound of the sizing. A dot with ink of 2 by 2 px gives the smaller of 20 / 2
        // and 16 / 2, so 8 * 17 = 136 px, which is cut to 40.
        QVERIFY(finalPx <= 40);
        break;
    case Efecto::Baja:
        QVERIFY2(finalPx < kTamanoInicialPx, qPrintable(QString::number(finalPx)));
        break;
    }
    // The leading space is part of what is appended to the sheet, which was empty here.
    QCOMPARE(boton->styleSheet(), QStringLiteral(" font-size: %1px;").arg(finalPx));
    if (tamanoFinalPx > 0)
        QCOMPARE(finalPx, tamanoFinalPx);
}

void PruebaIgualadorSimbolos::igualarSimbolos_hojaPropia_data()
{
    QTest::addColumn<QString>("hoja");
    QTest::addColumn<QString>("restoEsperado");

    QTest::newRow("unaDeclaracion") << QStringLiteral("font-size: 12px;") << QString();
    QTest::newRow("sinPuntoYComa") << QStringLiteral("font-size: 12px") << QString();
    // Each match takes the spaces before its semicolon and the semicolon, not those after it.
    // Removing both declarations therefore leaves the space after "red;" and the one that stood
    // between them, hence two at the end of the expected rest.
    QTest::newRow("variasDeclaracionesYOtraPropiedad")
        << QStringLiteral("color: red; font-size:12px ; font-size : 12.5px;")
        << QStringLiteral("color: red;  ");
}

void PruebaIgualadorSimbolos::igualarSimbolos_hojaPropia()
{
    QFETCH(QString, hoja);
    QFETCH(QString, restoEsperado);

    // Given a button whose own sheet already sets a small size,
    QWidget raiz;
    QToolButton* boton =
        nuevoBoton(tarjetaAnidada(&raiz), QStringLiteral("btn_toolbar"), kPunto, hoja);
    boton->ensurePolished();
    // The rows set 12 or 12.5 px, so 13 is a bound that holds however the half is rounded.
    QVERIFY(boton->font().pixelSize() <= 13);

    // when it is sized,
    orvane::igualarSimbolos(&raiz);

    // then the old declarations are gone and the new one is the only one left.
    const int finalPx = boton->font().pixelSize();
    QVERIFY(finalPx > 13);
    QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);
    // In the last row three spaces stand before the new declaration: two left over and one added
    // with it.
    QCOMPARE(boton->styleSheet(), restoEsperado + QStringLiteral(" font-size: %1px;").arg(finalPx));
}

void PruebaIgualadorSimbolos::igualarSimbolos_fuenteEnPuntos_usaSuTamanoEnPx()
{
    // No application rule names btn_sigla, so the button keeps a font in points.
    QWidget raiz;
    QToolButton* estrecha =
        nuevoBoton(tarjetaAnidada(&raiz), QStringLiteral("btn_sigla"), kSiglaEstrecha);
    QToolButton* punto = nuevoBoton(tarjetaAnidada(&raiz), QStringLiteral("btn_sigla"), kPunto);
    QFont enPuntos = estrecha->font();
    // A point size clears the pixel size, which forces the sizing to ask QFontInfo for the
    // resolved one.
    enPuntos.setPointSize(12);
    estrecha->setFont(enPuntos);
    punto->setFont(enPuntos);
    estrecha->ensurePolished();
    QCOMPARE(estrecha->font().pixelSize(), -1);
    // Depends on the screen, so it is read and not written as a number: at 96 dpi, 12 pt come to
    // 16 px.
    const int resueltoPx = QFontInfo(estrecha->font()).pixelSize();
    QVERIFY(resueltoPx > 0);

    orvane::igualarSimbolos(&raiz);

    // Narrow ink keeps its resolved size, so it needs no sheet at all.
    QCOMPARE(estrecha->styleSheet(), QString());
    // The growing dot shows that the resolved size is also used as the base for a change.
    QVERIFY(punto->font().pixelSize() > resueltoPx);
}

void PruebaIgualadorSimbolos::igualarSimbolos_botonesAjenos_data()
{
    QTest::addColumn<bool>("esPulsador");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("conIcono");
    QTest::addColumn<bool>("seCambia");

    const QString toolbar = QStringLiteral("btn_toolbar");
    // The first row is the ordinary case, and each other row departs from it in one input. The two
    // rows that do change show that the untouched ones are not just the result of a function doing
    // nothing.
    QTest::newRow("btnToolbar_seCambia") << false << toolbar << kPunto << false << true;
    QTest::newRow("btnSigla_seCambia")
        << false << QStringLiteral("btn_sigla") << kPunto << false << true;
    QTest::newRow("conIcono_intacto") << false << toolbar << kPunto << true << false;
    // The text is trimmed before it is tested, so blanks, tabs and line breaks count as no text.
    QTest::newRow("soloEspacios_intacto")
        << false << toolbar << QStringLiteral(" \t\n ") << false << false;
    QTest::newRow("otroNombre_intacto")
        << false << QStringLiteral("btn_otro") << kPunto << false << false;
    // Names are compared whole and with case, which this row and the next one pin down.
    QTest::newRow("nombreEnMayusculas_intacto")
        << false << QStringLiteral("BTN_TOOLBAR") << kPunto << false << false;
    QTest::newRow("nombreQueEmpiezaIgual_intacto")
        << false << QStringLiteral("btn_toolbar2") << kPunto << false << false;
    // A push button has the right name here but is not a QToolButton, so the search by type does
    // not return it.
    QTest::newRow("botonPulsador_intacto") << true << toolbar << kPunto << false << false;
}

void PruebaIgualadorSimbolos::igualarSimbolos_botonesAjenos()
{
    QFETCH(bool, esPulsador);
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(bool, conIcono);
    QFETCH(bool, seCambia);

    // A px size of its own would be stripped and rewritten if the button were sized, so an
    // identical sheet afterwards shows that it was skipped.
    const QString hoja = QStringLiteral("font-size: 12px;");
    QWidget raiz;
    QWidget* tarjeta = tarjetaAnidada(&raiz);
    // The two branches have different pointer types, and the cast gives them the common base.
    QAbstractButton* boton = esPulsador ? static_cast<QAbstractButton*>(new QPushButton(tarjeta))
                                        : new QToolButton(tarjeta);
    boton->setObjectName(nombre);
    boton->setText(texto);
    boton->setStyleSheet(hoja);
    if (conIcono)
        boton->setIcon(iconoCualquiera());

    orvane::igualarSimbolos(&raiz);

    if (seCambia) {
        QVERIFY(boton->styleSheet() != hoja);
        QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);
    } else {
        QCOMPARE(boton->styleSheet(), hoja);
    }
}

void PruebaIgualadorSimbolos::filtro_mostrarVentana_data()
{
    QTest::addColumn<bool>("esDialogo");

    QTest::newRow("ventanaPrincipal") << false;
    QTest::newRow("dialogo") << true;
}

void PruebaIgualadorSimbolos::filtro_mostrarVentana()
{
    QFETCH(bool, esDialogo);

    orvane::IgualadorSimbolos filtro;
    // Installed on the application, the filter sees the events of all widgets. If a check fails
    // and the test returns early, destroying filtro takes it out as well.
    qApp->installEventFilter(&filtro);

    std::unique_ptr<QWidget> ventana;
    QWidget* contenido = nullptr;
    if (esDialogo) {
        ventana = std::make_unique<QDialog>();
        contenido = ventana.get();
    } else {
        auto principal = std::make_unique<QMainWindow>();
        // A main window keeps its content in a central widget, one level deeper than the dialog,
        // so the search is tried at both depths.
        contenido = new QWidget(principal.get());
        principal->setCentralWidget(contenido);
        ventana = std::move(principal);
    }
    QToolButton* boton =
        nuevoBoton(tarjetaAnidada(contenido), QStringLiteral("btn_toolbar"), kPunto);
    // Still empty, as nothing has been shown; a sheet found later must come from the filter.
    QCOMPARE(boton->styleSheet(), QString());

    ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));

    QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);
    QVERIFY(boton->font().pixelSize() > kTamanoInicialPx);
    qApp->removeEventFilter(&filtro);
}

void PruebaIgualadorSimbolos::filtro_mostrarDosVeces_dejaUnaDeclaracion()
{
    orvane::IgualadorSimbolos filtro;
    qApp->installEventFilter(&filtro);

    QMainWindow ventana;
    auto* contenido = new QWidget(&ventana);
    ventana.setCentralWidget(contenido);
    QToolButton* boton = nuevoBoton(tarjetaAnidada(contenido), QStringLiteral("btn_toolbar"),
                                    kPunto, QStringLiteral("font-size: 12px;"));

    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(boton->font().pixelSize() > 12);
    QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);

    // Hiding first is needed, since show() on a visible window sends no second Show event.
    ventana.hide();
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // Hinted ink does not scale linearly, so the second pass may pick yet another
    // size; it must replace the first declaration, not add to it.
    const int finalPx = boton->font().pixelSize();
    QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);
    // The 12 px declaration was the whole sheet at the start, so after two passes nothing but the
    // latest size may remain, apart from the leading space.
    QCOMPARE(boton->styleSheet().trimmed(), QStringLiteral("font-size: %1px;").arg(finalPx));
    qApp->removeEventFilter(&filtro);
}

void PruebaIgualadorSimbolos::filtro_hijoMostrado_noEsVentana()
{
    orvane::IgualadorSimbolos filtro;
    qApp->installEventFilter(&filtro);

    QWidget ventana;
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // Given a panel added to a window that is already on screen,
    auto* panel = new QWidget(&ventana);
    QToolButton* boton = nuevoBoton(panel, QStringLiteral("btn_toolbar"), kPunto);

    // showing the panel alone leaves its buttons alone,
    panel->show();
    // The panel did get a Show event of its own, but it is not a window, so the filter passes over
    // it.
    QVERIFY(panel->isVisible());
    QCOMPARE(boton->styleSheet(), QString());

    // and showing the window again sizes them.
    ventana.hide();
    ventana.show();
    QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);
    qApp->removeEventFilter(&filtro);
}

// Calls the filter by hand instead of installing it, so each return value can be compared and each
// condition fails alone: wrong event type, no widget, widget that is not a window.
void PruebaIgualadorSimbolos::eventFilter_soloMostrarDeVentana_yNuncaConsume()
{
    orvane::IgualadorSimbolos filtro;
    QWidget ventana;
    QToolButton* boton = nuevoBoton(tarjetaAnidada(&ventana), QStringLiteral("btn_toolbar"), kPunto);

    QEvent temporizador(QEvent::Timer);
    QShowEvent mostrar;
    // The Show event sent to this plain object must be stopped by the widget test, because the
    // cast after it would be invalid.
    QObject sinWidget;

    QCOMPARE(filtro.eventFilter(&ventana, &temporizador), false);
    QCOMPARE(filtro.eventFilter(&sinWidget, &mostrar), false);
    QCOMPARE(filtro.eventFilter(boton, &mostrar), false);
    QCOMPARE(boton->styleSheet(), QString());

    // The window itself is never shown; the event alone triggers the sizing, and even then the
    // result is false, so the event goes on to its target.
    QCOMPARE(filtro.eventFilter(&ventana, &mostrar), false);
    QCOMPARE(contarDeclaraciones(boton->styleSheet()), 1);
}

void PruebaIgualadorSimbolos::diagnostico_data()
{
    QTest::addColumn<QByteArray>("valor");

    // The value is never read, only whether the variable is set, so both rows must print.
    QTest::newRow("valorUno") << QByteArray("1");
    QTest::newRow("valorVacio") << QByteArray("");
}

void PruebaIgualadorSimbolos::diagnostico()
{
#ifndef Q_OS_UNIX
    QSKIP("Capturing standard error relies on POSIX dup2");
#else
    QFETCH(QByteArray, valor);
    qputenv(kVariableDiagnostico, valor);
    QVERIFY(qEnvironmentVariableIsSet(kVariableDiagnostico));

    // Given, in tree order: a dot that grows, a padded narrow abbreviation that stays,
    // two buttons that are skipped before sizing, and one with a font in points,
    QWidget raiz;
    QWidget* tarjeta = tarjetaAnidada(&raiz);
    QToolButton* crece = nuevoBoton(tarjeta, QStringLiteral("btn_toolbar"), kPunto);
    // The padding is trimmed before measuring, so the diagnostic line must show the two letters
    // without it.
    QToolButton* igual = nuevoBoton(tarjeta, QStringLiteral("btn_toolbar"),
                                    QStringLiteral("  ") + kSiglaEstrecha + QStringLiteral("  "));
    QToolButton* conIcono = nuevoBoton(tarjeta, QStringLiteral("btn_toolbar"), kPunto);
    conIcono->setIcon(iconoCualquiera());
    // The checks below index the lines by position, which works because children are searched in
    // the order they were created.
    nuevoBoton(tarjeta, QStringLiteral("btn_otro"), kPunto);
    QToolButton* enPuntos = nuevoBoton(tarjeta, QStringLiteral("btn_sigla"), kSiglaEstrecha);
    QFont fuente = enPuntos->font();
    fuente.setPointSize(12);
    enPuntos->setFont(fuente);
    // Taken before the sizing, while the font is certain to be the one in points.
    const int resueltoPx = QFontInfo(fuente).pixelSize();

    // when they are sized with standard error captured,
    CapturaErrorEstandar captura;
    QVERIFY(captura.isValid());
    orvane::igualarSimbolos(&raiz);
    const QString salida = captura.terminar();

    // then exactly the three computed buttons report, changed or not.
    const QRegularExpression forma(
        QStringLiteral(R"re(^simbolo "(.+)" tinta (\d+)x(\d+) a (\d+)px -> (\d+)px$)re"));
    QStringList lineas;
    for (const QString& linea : salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Qt or the platform may write warnings to the same descriptor, so other lines are passed
        // over.
        if (linea.startsWith(QLatin1String("simbolo ")))
            lineas.append(linea);
    }
    // Five buttons minus the one with an icon and the one with another name, which drop out before
    // a size is computed.
    QCOMPARE(lineas.size(), 3);

    QList<QRegularExpressionMatch> partes;
    for (const QString& linea : lineas) {
        partes.append(forma.match(linea));
        QVERIFY2(partes.last().hasMatch(), qPrintable(linea));
    }
    QCOMPARE(partes[0].captured(1), kPunto);
    QCOMPARE(partes[0].captured(4).toInt(), kTamanoInicialPx);
    // The size printed must be the one the button really ended up with.
    QCOMPARE(partes[0].captured(5).toInt(), crece->font().pixelSize());
    QVERIFY(partes[0].captured(5).toInt() > kTamanoInicialPx);

    QCOMPARE(partes[1].captured(1), kSiglaEstrecha);
    QCOMPARE(partes[1].captured(4).toInt(), kTamanoInicialPx);
    QCOMPARE(partes[1].captured(5).toInt(), kTamanoInicialPx);
    // The line reads 17px -> 17px although no sheet was set, because the report is printed before
    // the size is compared with the current one.
    QCOMPARE(igual->styleSheet(), QString());

    QCOMPARE(partes[2].captured(1), kSiglaEstrecha);
    QCOMPARE(partes[2].captured(4).toInt(), resueltoPx);
    QCOMPARE(partes[2].captured(5).toInt(), resueltoPx);
#endif
}

void PruebaIgualadorSimbolos::diagnostico_sinVariable_noEscribe()
{
#ifndef Q_OS_UNIX
    QSKIP("Capturing standard error relies on POSIX dup2");
#else
    // Confirms that init() cleared what an earlier diagnostic row had set.
    QVERIFY(!qEnvironmentVariableIsSet(kVariableDiagnostico));
    QWidget raiz;
    QWidget* tarjeta = tarjetaAnidada(&raiz);
    QToolButton* crece = nuevoBoton(tarjeta, QStringLiteral("btn_toolbar"), kPunto);
    nuevoBoton(tarjeta, QStringLiteral("btn_toolbar"), kSiglaEstrecha);

    CapturaErrorEstandar captura;
    QVERIFY(captura.isValid());
    orvane::igualarSimbolos(&raiz);
    const QString salida = captura.terminar();

    QVERIFY2(!salida.contains(QLatin1String("simbolo")), qPrintable(salida));
    // Silence would also follow if nothing had been sized, so the sheet proves that the sizing
    // ran.
    QCOMPARE(contarDeclaraciones(crece->styleSheet()), 1);
#endif
}

int runIgualadorSimbolosTests(int argc, char** argv)
{
    // qExec returns 0 when no test failed, and that result goes back to the runner.
    PruebaIgualadorSimbolos prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_igualadorsimbolos.moc"
