/*
 * Checks the symbol size rules through tables of measured ink, with results worked out by hand.
 * Each test has a data function whose rows Qt Test feeds one at a time to the matching slot, which
 * fetches the columns and compares one call with the expected value. The three functions under
 * test take plain numbers or text, so no font or window is needed. The suite object holds no
 * state, so rows do not depend on each other.
 */
#include "glyphs/tamanosimbolo.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <limits>

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// "_data". Renaming one of a pair without the other leaves the test without its rows.
class PruebaTamanoSimbolo : public QObject
{
    Q_OBJECT

private slots:
    void tamanoSimbolo_data();
    void tamanoSimbolo();
    void esTamanoActual_data();
    void esTamanoActual();
    void contarLetrasODigitos_data();
    void contarLetrasODigitos();
};

// Values in a row follow the order of the columns. Rows expected to be skipped carry 0 as a filler
// in esperadoPx.
void PruebaTamanoSimbolo::tamanoSimbolo_data()
{
    QTest::addColumn<int>("letrasODigitos");
    QTest::addColumn<double>("anchoTintaPx");
    QTest::addColumn<double>("altoTintaPx");
    QTest::addColumn<double>("tamanoActualPx");
    QTest::addColumn<bool>("seCalcula");
    QTest::addColumn<int>("esperadoPx");

    // Symbols and single letters: 20 px wide, at most 16 px high, 11 to 40 px.
    QTest::newRow("simboloDiminuto_topaEn40") << 0 << 5.0 << 5.0 << 17.0 << true << 40;
    // A symbol that would shrink is left alone once its ink fills 95% of the current size. The
    // limit is inclusive: 28.5 of 30 is skipped, while 28.4 gives 16 / 28.4 × 30 = 16.9 and so 17.
    QTest::newRow("simboloQueLlenaSuAltura_seOmite") << 0 << 30.0 << 17.0 << 17.0 << false << 0;
    QTest::newRow("simboloEnEl95PorCiento_seOmite") << 0 << 30.0 << 28.5 << 30.0 << false << 0;
    QTest::newRow("simboloBajoEl95PorCiento_seReduce") << 0 << 30.0 << 28.4 << 30.0 << true << 17;
    // The ink fills the whole height here too, but the scale is min(20/10, 16/16) = 1. Nothing
    // shrinks, so the 95% rule does not apply and a size is still expected.
    QTest::newRow("simboloAltoQueNoEncoge_mismoTamano") << 0 << 10.0 << 16.0 << 16.0 << true << 16;
    // The smaller ratio wins: min(20/8, 16/10) = 1.6, and 1.6 × 17 = 27.2 gives 27.
    QTest::newRow("simboloLimitadoPorAltura") << 0 << 8.0 << 10.0 << 17.0 << true << 27;
    QTest::newRow("simboloAncho_subeAlMinimo11") << 0 << 100.0 << 5.0 << 17.0 << true << 11;
    QTest::newRow("letraSola_minimo11") << 1 << 100.0 << 5.0 << 17.0 << true << 11;
    QTest::newRow("tintaDeUnPx_seMide") << 0 << 1.0 << 1.0 << 17.0 << true << 40;

    // Two or more letters or digits: never enlarged by the scale, 10 to 40 px.
    QTest::newRow("siglaAncha_bajaA20PxDeTinta") << 2 << 30.0 << 12.0 << 17.0 << true << 11;
    QTest::newRow("siglaMuyAncha_subeAlMinimo10") << 2 << 100.0 << 5.0 << 17.0 << true << 10;
    QTest::newRow("siglaEstrecha_noSeAgranda") << 3 << 10.0 << 12.0 << 17.0 << true << 17;
    // The scale stays at 1, yet the lower bound still lifts 8 to 10.
    QTest::newRow("siglaAOchoPx_subeA10") << 2 << 10.0 << 6.0 << 8.0 << true << 10;
    // Height does not limit an acronym: 16/40 × 50 would give 20, but the scale stays at 1 and the
    // upper bound cuts 50 to 40.
    QTest::newRow("siglaGrande_bajaA40") << 2 << 10.0 << 40.0 << 50.0 << true << 40;

    // k × s + 0.5, integer part.
    QTest::newRow("redondeoHaciaArriba") << 0 << 15.0 << 5.0 << 17.0 << true << 23;
    QTest::newRow("redondeoHaciaAbajo") << 0 << 16.0 << 8.0 << 17.0 << true << 21;
    QTest::newRow("redondeoMitadSube") << 2 << 40.0 << 10.0 << 25.0 << true << 13;

    // Unmeasurable ink.
    QTest::newRow("tintaEstrecha_seOmite") << 0 << 0.5 << 10.0 << 17.0 << false << 0;
    QTest::newRow("tintaBaja_seOmite") << 2 << 10.0 << 0.9 << 17.0 << false << 0;
    QTest::newRow("tintaVacia_seOmite") << 0 << 0.0 << 0.0 << 17.0 << false << 0;
    // NaN makes every ordering comparison false, so a check written as "less than 1" would let it
    // through.
    QTest::newRow("tintaNaN_seOmite")
        << 0 << std::numeric_limits<double>::quiet_NaN() << 10.0 << 17.0 << false << 0;
}

void PruebaTamanoSimbolo::tamanoSimbolo()
{
    QFETCH(int, letrasODigitos);
    QFETCH(double, anchoTintaPx);
    QFETCH(double, altoTintaPx);
    QFETCH(double, tamanoActualPx);
    QFETCH(bool, seCalcula);
    QFETCH(int, esperadoPx);

    const std::optional<int> tamano =
        orvane::tamanoSimbolo(letrasODigitos, anchoTintaPx, altoTintaPx, tamanoActualPx);
    // A failed QCOMPARE returns from the slot, so the dereference below is reached with a value
    // present.
    QCOMPARE(tamano.has_value(), seCalcula);
    if (seCalcula)
        QCOMPARE(*tamano, esperadoPx);
}

void PruebaTamanoSimbolo::esTamanoActual_data()
{
    QTest::addColumn<int>("tamanoPx");
    QTest::addColumn<double>("tamanoActualPx");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("igual") << 17 << 17.0 << true;
    // The current size is rounded before comparing: 16.5 and 17.49 both become 17, while 16.49
    // becomes 16.
    QTest::newRow("actualFraccionarioQueRedondeaAlMismo") << 17 << 16.5 << true;
    QTest::newRow("actualPorDebajoDeLaMitad") << 17 << 17.49 << true;
    QTest::newRow("actualQueRedondeaAlAnterior") << 17 << 16.49 << false;
    QTest::newRow("distinto") << 40 << 17.0 << false;
}

void PruebaTamanoSimbolo::esTamanoActual()
{
    QFETCH(int, tamanoPx);
    QFETCH(double, tamanoActualPx);
    QFETCH(bool, esperado);

    QCOMPARE(orvane::esTamanoActual(tamanoPx, tamanoActualPx), esperado);
}

void PruebaTamanoSimbolo::contarLetrasODigitos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("esperado");

    QTest::newRow("vacio") << QString() << 0;
    QTest::newRow("simbolo") << QStringLiteral("\u25B6") << 0;
    QTest::newRow("letra") << QStringLiteral("A") << 1;
    QTest::newRow("digito") << QStringLiteral("7") << 1;
    QTest::newRow("sigla") << QStringLiteral("Ab") << 2;
    QTest::newRow("letrasConTilde") << QStringLiteral("\u00F1\u00E9") << 2;
    // Decimal digits of other scripts count, not just 0 to 9.
    QTest::newRow("digitosArabigos") << QStringLiteral("\u0663\u0664") << 2;
    QTest::newRow("mezclaConSimboloYEspacio") << QStringLiteral("A 1\u00B7") << 2;
    // Superscript two is a number in Unicode but not a decimal digit, so a test with
    // QChar::isLetterOrNumber() would give 2 here.
    QTest::newRow("superindiceNoEsDigito") << QStringLiteral("x\u00B2") << 1;
    // U+1D400 is a letter, but as two UTF-16 surrogates neither unit counts.
    QTest::newRow("letraFueraDelPlanoBasico") << QStringLiteral("\U0001D400") << 0;
}

void PruebaTamanoSimbolo::contarLetrasODigitos()
{
    QFETCH(QString, texto);
    QFETCH(int, esperado);

    QCOMPARE(orvane::contarLetrasODigitos(texto), esperado);
}

// Returns the result of qExec(), which is 0 when all tests pass.
int runTamanoSimboloTests(int argc, char** argv)
{
    PruebaTamanoSimbolo prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_tamanosimbolo.moc"
