/*
 * Drives a LoopBrowser the way a user would and checks what it lists, emits, plays and hands to a
 * drag. init() makes fresh services and a song, makeBrowser() builds the widget over them, and the
 * select helpers change one combo by id and leave the browser to refill what depends on it. The
 * order matters: binding a song or changing the style refills the combos after it, so tests bind
 * first, then pick the style, then the layer. Results are read from signal spies, from the cards
 * in the layout, or from the test engine's clock and player.
 */
#include "panelfixtures.h"

#include "audiofixtures.h"
#include "enginefixture.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/variationbutton.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFile>

#include <memory>

using panelfixtures::cardAlts;
using panelfixtures::cardTitles;
using panelfixtures::PanelServices;

// Makes LoopBlock known to QVariant, so that value<LoopBlock>() can read it back from the
// arguments a QSignalSpy recorded.
Q_DECLARE_METATYPE(LoopBlock)

namespace {

// Matches the id stored with the row, not its visible text. The result is -1 when no row carries
// the id, which the select helpers check for.
int indexOfData(QComboBox* combo, const QString& id)
{
    return combo->findData(id);
}

// Texts come in row order, so comparing the result checks the content, the order and the number of
// rows at once.
QStringList itemTexts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// False when the row is disabled and also when the combo's model is of another class. The row must
// exist, since its item is used directly.
bool itemEnabled(QComboBox* combo, int row)
{
    // QComboBox has no question for a single row's enabled state. Its default model is a
    // QStandardItemModel, whose items carry that flag.
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    return model && model->item(row)->isEnabled();
}

// The variation buttons of the card whose header reads `title`, left to right.
QList<VariationButton*> buttonsOf(LoopBrowser& browser, const QString& title)
{
    // Goes by the layout and not by the widget's children: replaced cards stay children until
    // their deferred deletion, but no longer belong to the current set.
    for (int i = 0; i < browser.cardsLayout->count(); ++i) {
        // The stretch that closes the layout has no widget, so the cast gives null there and the
        // item is skipped.
        auto* card = qobject_cast<QFrame*>(browser.cardsLayout->itemAt(i)->widget());
        if (!card)
            continue;
        // The panel's own title label has the same object name. Searching from the card keeps that
        // one out.
        auto* header = card->findChild<QLabel*>("header_grupo");
        if (header && header->text() == title)
            return card->findChildren<VariationButton*>();
    }
    // No such card gives an empty list. Callers mostly take buttons with value(n), which turns a
    // missing button into a null pointer that QVERIFY can report.
    return {};
}

// The "▶" button under a variation button.
QToolButton* playButtonOf(VariationButton* button)
{
    // A VariationButton is itself a QToolButton, so the search through the shared column finds it
    // too and has to pass over it.
    for (QToolButton* tool : button->parentWidget()->findChildren<QToolButton*>()) {
        if (tool != button)
            return tool;
    }
    // Null when the column holds no second tool button.
    return nullptr;
}

} // namespace

// Qt Test calls the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without the ending, and init() and cleanup() run around each row, so no row sees
// the browser of the one before.
class LoopBrowserTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_TextsAndControls();
    void cascade_OneUserChangeRunsTheRestOnce();
    void rhythms_OtherMeterDisabled_data();
    void rhythms_OtherMeterDisabled();
    void rhythms_AllOfOtherMeter_FirstCurrentAndUsable();
    void layers_Texts();
    void cards_OrderAndAlt_data();
    void cards_OrderAndAlt();
    void cards_ButtonLooks();
    void libraryReload_BackToFirstEntries();
    void place_EmitsBlock_data();
    void place_EmitsBlock();
    void place_WithoutProject_Nothing();
    void place_VariationGoneFromLibrary_Nothing();
    void preview_TimedAtSongOrRhythmTempo_data();
    void preview_TimedAtSongOrRhythmTempo();
    void drag_StartsAtDragDistance_data();
    void drag_StartsAtDragDistance();
    void drag_PayloadIsCompactSortedJson_data();
    void drag_PayloadIsCompactSortedJson();
    void drag_DropOnArrangerGrid_LoopDropped();

private:
    // The member keeps ownership and the returned pointer is for convenience. A second call
    // replaces the browser of the first.
    LoopBrowser* makeBrowser();
    void selectStyle(const QString& styleId);
    void selectRhythm(const QString& rhythmId);
    void selectLayer(const QString& layerId);

    // Members are destroyed in reverse order of declaration, which gives the same sequence as
    // cleanup(): browser, song, services.
    std::unique_ptr<PanelServices> services;
    std::unique_ptr<Project> song;
    std::unique_ptr<LoopBrowser> browser;
    // The drag distance belongs to the whole application, so the drag tests would otherwise leave
    // their value to the suites that run after them.
    int savedDragDistance = 0;
};

void LoopBrowserTest::init()
{
    // Read before the check below, which leaves the function when it fails, so that the saved
    // value is set in that case too.
    savedDragDistance = QApplication::startDragDistance();
    services = std::make_unique<PanelServices>();
    QVERIFY(services->isValid());
    // A new Project is in 4/4. Tests that don't set a meter count on it: it disables Chacarera
    // (6/8) and makes Huayno the current rhythm.
    song = std::make_unique<Project>();
}

void LoopBrowserTest::cleanup()
{
    // The browser goes first because it was built on plain pointers into the services and may be
    // bound to the song.
    browser.reset();
    song.reset();
    services.reset();
    QApplication::setStartDragDistance(savedDragDistance);
}

LoopBrowser* LoopBrowserTest::makeBrowser()
{
    // The browser starts without a song. Tests of the unbound state simply don't call setProject()
    // afterwards.
    browser = std::make_unique<LoopBrowser>(services->loops.get(), services->instruments.get(),
                                            services->catalog.get(), services->downloads.get(),
                                            services->registry.get(), services->engine.get());
    // A fixed size, so that the tests that show the browser on its own don't depend on a default
    // window size.
    browser->resize(320, 640);
    return browser.get();
}

// As a user picks: the combo's own index change drives the cascade.
void LoopBrowserTest::selectStyle(const QString& styleId)
{
    // An unknown id records a failure and leaves the combo as it was. The check returns from this
    // helper, not from the test that called it.
    const int index = indexOfData(browser->styleCombo, styleId);
    QVERIFY(index >= 0);
    // The index signal comes only when the index really changes, so picking the style that is
    // already current starts no cascade.
    browser->styleCombo->setCurrentIndex(index);
}

// Looks among the rhythms of the current style, so a style has to be picked before its rhythm.
void LoopBrowserTest::selectRhythm(const QString& rhythmId)
{
    const int index = indexOfData(browser->rhythmCombo, rhythmId);
    QVERIFY(index >= 0);
    browser->rhythmCombo->setCurrentIndex(index);
}

// Looks among the layers of the current rhythm: "huayno_flauta", for instance, is found only while
// Huayno is current. Style and rhythm must be settled before this call.
void LoopBrowserTest::selectLayer(const QString& layerId)
{
    const int index = indexOfData(browser->layerCombo, layerId);
    QVERIFY(index >= 0);
    browser->layerCombo->setCurrentIndex(index);
}

// Runs without a song, so these texts must not depend on one. They are compared letter by letter,
// accents and line break included, and a change of wording in the view has to be made here too.
void LoopBrowserTest::layout_TextsAndControls()
{
    makeBrowser();
    // The card titles use this object name as well. findChild() looks at direct children before
    // deeper ones, which is how the panel's own title is the one found.
    auto* header = browser->findChild<QLabel*>("header_grupo");
    QVERIFY(header);
    QCOMPARE(header->text(), QStringLiteral("ACOMPAÑAMIENTO"));
    QCOMPARE(browser->styleCombo->toolTip(), QStringLiteral("Estilo musical"));
    QCOMPARE(browser->rhythmCombo->toolTip(), QStringLiteral("Ritmo dentro del estilo"));
    QCOMPARE(browser->layerCombo->toolTip(),
             QStringLiteral("Capa de instrumento del ritmo (cada una tiene su carril en la "
                            "línea de tiempo)"));
    QCOMPARE(browser->hintLabel->text(),
             QStringLiteral("Click coloca la variación donde está el cabezal.\nArrastrala "
                            "para elegir el compás exacto."));
    QVERIFY(browser->hintLabel->wordWrap());
    QCOMPARE(browser->searchButton->text(), QStringLiteral("Buscar más ritmos…"));
    QCOMPARE(browser->searchButton->toolTip(),
             QStringLiteral("Buscar ritmos que no estén instalados, en línea"));
    auto* scroll = browser->findChild<QScrollArea*>();
    QVERIFY(scroll && scroll->widgetResizable());
    // With no horizontal bar the content has to follow the width of the panel, which is why the
    // area must also be resizable.
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(scroll->widget()->objectName(), QStringLiteral("fila_btns"));
    // Styles in load order, by display name, with their ids.
    QCOMPARE(itemTexts(browser->styleCombo), (QStringList{"Andina", "Litoral", "Rota"}));
    // The second row must carry the second style's id, so text and id were added together and in
    // the same order.
    QCOMPARE(browser->styleCombo->itemData(1).toString(), QStringLiteral("litoral"));
}

void LoopBrowserTest::cascade_OneUserChangeRunsTheRestOnce()
{
    // Given a browser on Andina, its deferred deletions done.
    makeBrowser();
    // Binding builds the cards a second time, now for Huayno, while those of the unbound browser
    // still wait to be deleted.
    browser->setProject(song.get());
    // Deletes the waiting cards now. Without this the first count would include the set built
    // before the song was bound.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* cardsArea = browser->cardsLayout->parentWidget();
    // Counts the card frames that exist, including replaced ones not yet deleted, so the number
    // grows with each build. Only direct children count, so frames nested inside a card can't add
    // to it.
    const auto cardCount = [cardsArea] {
        return cardsArea->findChildren<QFrame*>("grupo_ribbon", Qt::FindDirectChildrenOnly)
            .size();
    };
    const int before = cardCount();
    QCOMPARE(before, 4); // huayno_bajo: Intro, Normal, Intermedio, Final
    // Andina has Huayno at index 1 and Litoral has its one rhythm at index 0, so a refill that let
    // signals through would show up in these spies.
    QSignalSpy rhythmIndex(browser->rhythmCombo, &QComboBox::currentIndexChanged);
    QSignalSpy layerIndex(browser->layerCombo, &QComboBox::currentIndexChanged);

    // When the user picks Litoral...
    selectStyle("litoral");

    // Then the old cards wait for deletion and exactly one new set was built: a second run
    // of the chain would have left two.
    QCOMPARE(cardCount(), before + 1);
    // Five frames exist at this moment, but the titles are those of the new set alone.
    QCOMPARE(cardTitles(browser.get()), QStringList{"NORMAL"});
    // The refills were silent; the chain ran by explicit calls.
    QCOMPARE(rhythmIndex.count(), 0);
    QCOMPARE(layerIndex.count(), 0);
    // No index signal was seen, yet both combos hold Litoral's entries, so the refill did reach
    // each of them.
    QCOMPARE(browser->rhythmCombo->currentData().toString(), QStringLiteral("chamame"));
    QCOMPARE(browser->layerCombo->currentData().toString(), QStringLiteral("chamame_acordeon"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(cardCount(), 1);

    // A layer change alone rebuilds the cards once too.
    selectStyle("andina");
    // Removes Litoral's card, so that just the four cards of Huayno's first layer are left before
    // the layer changes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    selectLayer("huayno_flauta");
    // The four old cards still wait and the flute layer adds its two, Intro and Final. A second
    // build would make it eight.
    QCOMPARE(cardCount(), 4 + 2);
}

void LoopBrowserTest::rhythms_OtherMeterDisabled_data()
{
    QTest::addColumn<bool>("bound");
    // Given to the song in each row, but it reaches the browser only in the rows that bind the
    // song.
    QTest::addColumn<TimeSignature>("meter");
    QTest::addColumn<QList<bool>>("enabled"); // chacarera, huayno
    QTest::addColumn<QString>("current");
    // Chacarera comes first in the list but is disabled here, so the choice falls on the first
    // enabled row and not on row 0.
    QTest::newRow("4/4 song") << true << panelfixtures::kFourFour << QList<bool>{false, true}
                              << "huayno";
    QTest::newRow("6/8 song") << true << panelfixtures::kSixEight << QList<bool>{true, false}
                              << "chacarera";
    // The third field takes part in the comparison of meters: with false there, 6/8 differs from
    // Chacarera's 6/8. No row is enabled then, and the first one becomes current all the same.
    QTest::newRow("6/8 not compound is another meter")
        << true << TimeSignature{6, 8, false} << QList<bool>{false, false} << "chacarera";
    // The song is 4/4 here too, but the browser never gets it, so there is no meter to compare
    // with.
    QTest::newRow("no song: nothing disabled")
        << false << panelfixtures::kFourFour << QList<bool>{true, true} << "chacarera";
}

void LoopBrowserTest::rhythms_OtherMeterDisabled()
{
    QFETCH(bool, bound);
    QFETCH(TimeSignature, meter);
    QFETCH(QList<bool>, enabled);
    QFETCH(QString, current);
    // Set before setProject(), so that the rhythms are judged against this meter when the song is
    // bound.
    song->timeSignature = meter;
    makeBrowser();
    if (bound)
        browser->setProject(song.get());

    QCOMPARE(itemTexts(browser->rhythmCombo),
             (QStringList{"Chacarera (6/8)", "Huayno (4/4)"}));
    const QString tip = QStringLiteral("Compás distinto al del proyecto — no se puede mezclar");
    // The text check above has already fixed the number of rows at two.
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(itemEnabled(browser->rhythmCombo, row), enabled.at(row));
        // A row without a tooltip has no data under this role, which reads as an empty string.
        QCOMPARE(browser->rhythmCombo->itemData(row, Qt::ToolTipRole).toString(),
                 enabled.at(row) ? QString() : tip);
    }
    // The first enabled rhythm, or row 0 when none is enabled.
    QCOMPARE(browser->rhythmCombo->currentData().toString(), current);
}

void LoopBrowserTest::rhythms_AllOfOtherMeter_FirstCurrentAndUsable()
{
    // Given a 4/4 song and the Litoral style, whose only rhythm is in 6/8.
    makeBrowser();
    browser->setProject(song.get());
    selectStyle("litoral");

    // Then the rhythm is disabled but current, and its layer and cards work.
    QVERIFY(!itemEnabled(browser->rhythmCombo, 0));
    // Litoral offers nothing else to fall back on, so the disabled row stays current and the combo
    // isn't left empty.
    QCOMPARE(browser->rhythmCombo->currentIndex(), 0);
    QCOMPARE(itemTexts(browser->layerCombo), QStringList{"Acordeón · Bajo"});
    const QList<VariationButton*> buttons = buttonsOf(*browser, "NORMAL");
    // Checked first, because at(1) below needs a second button.
    QCOMPARE(buttons.size(), 2);
    QSignalSpy chosen(browser.get(), &LoopBrowser::loopChosen);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    // The first index of a spy is the emission, the second the argument: 0 is the block, 1 the
    // instrument and 2 the caption.
    const LoopBlock block = chosen.at(0).at(0).value<LoopBlock>();
    QCOMPARE(block.rhythmId, QStringLiteral("chamame"));
    QCOMPARE(block.variantIndex, 2);
    // One bar of 6/8 is 6 eighths, or 3 quarter beats. A bar of the song's 4/4 would give 4, so
    // the length follows the rhythm's own meter.
    QCOMPARE(block.durationBeats, 3.0);
}

// "flauta de pan" and "Flauta de pan" differ only in the case of the first letter, which is enough
// for the combo to show both.
void LoopBrowserTest::layers_Texts()
{
    makeBrowser();
    browser->setProject(song.get()); // 4/4: Huayno is current
    QCOMPARE(browser->rhythmCombo->currentData().toString(), QStringLiteral("huayno"));
    // The label alone when it starts with the instrument's name (case-sensitive), else
    // label · instrument.
    QCOMPARE(itemTexts(browser->layerCombo),
             (QStringList{"Bajo andino", "flauta de pan · Flauta de pan", "Charango"}));
    // The id stays on the layer's own row whichever form its text takes.
    QCOMPARE(browser->layerCombo->itemData(1).toString(), QStringLiteral("huayno_flauta"));
}

void LoopBrowserTest::cards_OrderAndAlt_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("titles");
    // The look of each card by its place among the cards shown. The fourth is back at 0, and FINAL
    // has 0 after three cards but 1 after one, so the value doesn't belong to the section.
    QTest::addColumn<QStringList>("alts");
    QTest::newRow("all four sections, fixed order")
        << "huayno_bajo" << QStringList{"INTRODUCCIÓN", "NORMAL", "INTERMEDIO", "FINAL"}
        << QStringList{"0", "1", "2", "0"};
    QTest::newRow("only Final and Intro: skipped sections do not count")
        << "huayno_flauta" << QStringList{"INTRODUCCIÓN", "FINAL"} << QStringList{"0", "1"};
    QTest::newRow("Normal only") << "huayno_charango" << QStringList{"NORMAL"}
                                 << QStringList{"0"};
}

void LoopBrowserTest::cards_OrderAndAlt()
{
    QFETCH(QString, layer);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, alts);
    makeBrowser();
    browser->setProject(song.get());
    // For "huayno_bajo" this changes nothing, since that layer is already current. That row checks
    // the cards that binding the song built.
    selectLayer(layer);
    QCOMPARE(cardTitles(browser.get()), titles);
    QCOMPARE(cardAlts(browser.get()), alts);
    // The stretch stays last.
    QVERIFY(browser->cardsLayout->itemAt(browser->cardsLayout->count() - 1)->spacerItem());
}

void LoopBrowserTest::cards_ButtonLooks()
{
    makeBrowser();
    browser->setProject(song.get());
    // Normal has variations 2 and 1 in the package: shown sorted.
    const QList<VariationButton*> normal = buttonsOf(*browser, "NORMAL");
    // The size is checked before at(), which needs both buttons to exist.
    QCOMPARE(normal.size(), 2);
    QCOMPARE(normal.at(0)->text(), QStringLiteral("1"));
    QCOMPARE(normal.at(1)->text(), QStringLiteral("2"));
    // value(0) gives null if the card or the button is missing, so the next line reports a
    // failure.
    VariationButton* intro = buttonsOf(*browser, "INTRODUCCIÓN").value(0);
    QVERIFY(intro);
    QCOMPARE(intro->objectName(), QStringLiteral("btn_toolbar"));
    QCOMPARE(intro->cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(intro->toolTip(),
             QStringLiteral("Introducción 1 — un click la pone donde está el cabezal; "
                            "arrastrala al compás que quieras"));
    // These fields identify the variation for a click and for a drag, so they must match the
    // combos at the time the card was built.
    QCOMPARE(intro->rhythmId, QStringLiteral("huayno"));
    QCOMPARE(intro->layerId, QStringLiteral("huayno_bajo"));
    QCOMPARE(intro->section, LoopSection::Intro);
    QToolButton* play = playButtonOf(intro);
    QVERIFY(play);
    QCOMPARE(play->text(), QStringLiteral("▶"));
    QCOMPARE(play->toolTip(), QStringLiteral("Escuchar esta variación"));
    // Shown whole inside its column, as high as its style asks.
    browser->show();
    // The column is laid out when the window is shown, so sizes read earlier would mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    // Tried repeatedly, because style and layout may settle some events after the window is
    // exposed.
    QTRY_COMPARE(play->height(), play->sizeHint().height());
    // geometry() is given in the parent's coordinates, as is the parent's rect(), so the two can
    // be compared directly.
    QVERIFY(play->parentWidget()->rect().contains(play->geometry()));
    QCOMPARE(play->cursor().shape(), Qt::PointingHandCursor);
}

void LoopBrowserTest::libraryReload_BackToFirstEntries()
{
    // Given the user on Litoral.
    makeBrowser();
    browser->setProject(song.get());
    selectStyle("litoral");

    // When the library reloads (an install or uninstall).
    services->loops->reload();

    // Then every combo is back at its first selectable entry.
    QCOMPARE(browser->styleCombo->currentData().toString(), QStringLiteral("andina"));
    // Not the first row: Chacarera comes before it but is disabled under the song's 4/4.
    QCOMPARE(browser->rhythmCombo->currentData().toString(), QStringLiteral("huayno"));
    QCOMPARE(browser->layerCombo->currentData().toString(), QStringLiteral("huayno_bajo"));
    QCOMPARE(cardTitles(browser.get()).size(), 4);

    // Binding another song re-runs the chain from the rhythms, keeping the style.
    Project compound;
    compound.timeSignature = panelfixtures::kSixEight;
    browser->setProject(&compound);
    // The style combo isn't touched by binding. The 6/8 meter now leaves Chacarera as the enabled
    // rhythm, which has a single card.
    QCOMPARE(browser->styleCombo->currentData().toString(), QStringLiteral("andina"));
    QCOMPARE(browser->rhythmCombo->currentData().toString(), QStringLiteral("chacarera"));
    QCOMPARE(cardTitles(browser.get()), QStringList{"NORMAL"});
    // Binds the longer-lived song again before the local one goes out of scope, so the browser
    // isn't left pointing at a destroyed project.
    browser->setProject(song.get());
}

void LoopBrowserTest::place_EmitsBlock_data()
{
    QTest::addColumn<TimeSignature>("meter");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("card");
    // Position of the button in its card, from 0. variantIndex below is the number from the
    // package, which needn't be the position plus one.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("rhythmId");
    QTest::addColumn<int>("variantIndex");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("instrument");
    // Rhythm name and layer label. The instrument's name isn't added here, unlike in the layer
    // combo: "Huayno · flauta de pan" stands alone.
    QTest::addColumn<QString>("caption");
    // A bar of 6/8 holds 6 eighths, or 3 beats, and this variation has two bars: 2 x 3 = 6.
    QTest::newRow("two bars of 6/8 last 6 beats")
        << panelfixtures::kSixEight << "andina" << "chacarera_bombo" << "NORMAL" << 0
        << "chacarera" << 1 << 6.0 << "gm_bateria" << "Chacarera · Bombo";
    // Button 1 is the second from the left and holds variation 2, as the buttons are sorted by
    // number.
    QTest::newRow("4/4, second Normal variation")
        << panelfixtures::kFourFour << "andina" << "huayno_bajo" << "NORMAL" << 1 << "huayno"
        << 2 << 4.0 << "gm_bajo" << "Huayno · Bajo andino";
    QTest::newRow("Final of the flute layer")
        << panelfixtures::kFourFour << "andina" << "huayno_flauta" << "FINAL" << 0 << "huayno"
        << 1 << 4.0 << "gm_flauta_pan" << "Huayno · flauta de pan";
    // A 4/0 meter would give an endless block; it counts as 4/4, as everywhere else.
    QTest::newRow("impossible meter counts as 4/4")
        << panelfixtures::kFourFour << "rota" << "roto_bajo" << "NORMAL" << 0 << "roto" << 1
        << 4.0 << "gm_bajo" << "Roto · Bajo";
}

void LoopBrowserTest::place_EmitsBlock()
{
    QFETCH(TimeSignature, meter);
    QFETCH(QString, style);
    QFETCH(QString, layer);
    QFETCH(QString, card);
    QFETCH(int, button);
    QFETCH(QString, rhythmId);
    QFETCH(int, variantIndex);
    QFETCH(double, duration);
    QFETCH(QString, instrument);
    QFETCH(QString, caption);
    song->timeSignature = meter;
    makeBrowser();
    browser->setProject(song.get());
    // The style comes before the layer, because a style change refills the layers. No rhythm needs
    // picking: in Andina the meter already makes the right one current, Chacarera for 6/8 and
    // Huayno for 4/4.
    selectStyle(style);
    selectLayer(layer);
    QSignalSpy chosen(browser.get(), &LoopBrowser::loopChosen);

    VariationButton* target = buttonsOf(*browser, card).value(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);

    QCOMPARE(chosen.count(), 1);
    const LoopBlock block = chosen.at(0).at(0).value<LoopBlock>();
    // A click gives no beat of its own: the block carries -1 in each row. In the drop test below
    // the beat comes from the grid.
    QCOMPARE(block.startBeat, -1.0);
    QCOMPARE(block.durationBeats, duration);
    QCOMPARE(block.rhythmId, rhythmId);
    QCOMPARE(block.layerId, layer);
    // Compared with the button's own field, so the rows need no column for the section.
    QCOMPARE(block.section, target->section);
    QCOMPARE(block.variantIndex, variantIndex);
    QCOMPARE(chosen.at(0).at(1).toString(), instrument);
    QCOMPARE(chosen.at(0).at(2).toString(), caption);
}

void LoopBrowserTest::place_WithoutProject_Nothing()
{
    makeBrowser();
    QSignalSpy chosen(browser.get(), &LoopBrowser::loopChosen);
    // Without a song there are still cards, here Chacarera's, so the click lands on a real button
    // and it is the browser that declines.
    VariationButton* button = buttonsOf(*browser, "NORMAL").value(0);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(chosen.count(), 0);
}

void LoopBrowserTest::place_VariationGoneFromLibrary_Nothing()
{
    // Given cards of huayno, whose package then disappears without a reload reaching the
    // browser's cards (the library is asked at click time).
    makeBrowser();
    browser->setProject(song.get());
    VariationButton* button = buttonsOf(*browser, "FINAL").value(0);
    QVERIFY(button);
    // Made before the package goes, so it would also catch a block emitted during the reload.
    QSignalSpy chosen(browser.get(), &LoopBrowser::loopChosen);
    QVERIFY(QFile::remove(services->loopsDir() + "/installed/huayno.content.json"));
    {
        // Silences the library during the reload, so the browser isn't told and keeps its old
        // cards. The blocker ends with the braces, so signals work again before the click.
        const QSignalBlocker quiet(services->loops.get());
        services->loops->reload();
    }

    // The button is still valid only because the cards were not rebuilt.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(chosen.count(), 0);
    // The preview of a vanished variation is silent: it has no notes to come either.
    QTest::mouseClick(playButtonOf(button), Qt::LeftButton);
    // Two separate checks: nothing is scheduled for later, and nothing is sounding now.
    QVERIFY(!enginefixture::previewsPending(*services->engine));
    QCOMPARE(enginefixture::soundingHz(*services->player), 0.0);
}

void LoopBrowserTest::preview_TimedAtSongOrRhythmTempo_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("songBpm");
    // Whether the second note is heard at 0.65 s. That moment tells the tempos apart: at 120 bpm
    // the note sounds from 0.5 to 0.75 s, while at 60 bpm the first note ended at 0.5 s and the
    // second starts at 1 s.
    QTest::addColumn<bool>("secondNoteAt650ms");
    // Intro 1 of huayno_bajo: 69 from beat 0, 81 from beat 1, half a beat each.
    QTest::newRow("song at 60 bpm: 81 starts at 1000 ms") << true << 60 << false;
    QTest::newRow("song at 120 bpm: 81 from 500 to 750 ms") << true << 120 << true;
    // The song's 60 bpm must have no effect here: if it were used, 0.65 s would be silent.
    QTest::newRow("no song: the rhythm's 120 bpm") << false << 60 << true;
}

void LoopBrowserTest::preview_TimedAtSongOrRhythmTempo()
{
    QFETCH(bool, bound);
    QFETCH(int, songBpm);
    QFETCH(bool, secondNoteAt650ms);
    song->bpm = songBpm;
    makeBrowser();
    if (bound)
        browser->setProject(song.get());
    else
        selectRhythm("huayno"); // unbound, nothing is disabled and Chacarera comes first
    VariationButton* intro = buttonsOf(*browser, "INTRODUCCIÓN").value(0);
    QVERIFY(intro);

    // Installed before the click, so that the preview runs on this clock from its first note and
    // not on real time.
    enginefixture::ManualClock* clock = enginefixture::installPreviewClock(*services->engine);
    QVERIFY(clock);
    // Moves the clock, lets the previews catch up with it, then measures the pitch. The order
    // matters, since a measurement before the tick would still give the sound of the earlier time.
    // Calls go forward in time.
    const auto soundAt = [&](double seconds) {
        clock->setSeconds(seconds);
        enginefixture::tickPreviews(*services->engine);
        return enginefixture::soundingHz(*services->player);
    };
    QTest::mouseClick(playButtonOf(intro), Qt::LeftButton);

    // The layer's bass sounds 69 at once, on the preview channel.
    QVERIFY(enginefixture::isNear(soundAt(0.12), audiofixtures::kBassHz));
    // Note 81 is 12 semitones above 69, one octave, so its frequency is twice that of the first
    // note.
    const double hz = soundAt(0.65);
    if (secondNoteAt650ms)
        QVERIFY2(enginefixture::isNear(hz, audiofixtures::kBassHz * 2),
                 qPrintable(QString::number(hz)));
    else
        QCOMPARE(hz, 0.0);
    // And it ends: by 3 s on its clock, played in steps as time passes, all is silent.
    for (double seconds = 0.75; seconds < 3.0; seconds += 0.25)
        soundAt(seconds);
    // The loop ends at 2.75, as steps of a quarter add up exactly in binary, which leaves 3.0 to
    // this check.
    QCOMPARE(soundAt(3.0), 0.0);
}

void LoopBrowserTest::drag_StartsAtDragDistance_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");
    QTest::newRow("2 px") << QPoint(2, 0) << false;
    // The distance is the sum of both offsets: 5 + 4 = 9 stays below 10, and 6 + 4 = 10 is enough.
    // In a straight line the second would be only about 7.2. Offsets count without their sign, as
    // the upward row shows.
    QTest::newRow("5 right 4 down: 9") << QPoint(5, 4) << false;
    QTest::newRow("6 right 4 down: 10") << QPoint(6, 4) << true;
    QTest::newRow("10 up") << QPoint(0, -10) << true;
}

void LoopBrowserTest::drag_StartsAtDragDistance()
{
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    // The rows are written for a distance of 10, while the default may differ between platforms.
    // cleanup() puts the old value back.
    QApplication::setStartDragDistance(10);
    makeBrowser();
    browser->setProject(song.get());
    browser->show();
    VariationButton* button = buttonsOf(*browser, "NORMAL").value(1);
    QVERIFY(button);
    QSignalSpy clicked(button, &QToolButton::clicked);
    QSignalSpy chosen(browser.get(), &LoopBrowser::loopChosen);

    // Far enough from the top edge that the row going 10 up ends at y 5, still not above the
    // button.
    const QPoint from(15, 15);
    testsupport::mousePress(button, from);
    QVERIFY(button->isDown());
    testsupport::mouseMove(button, from + move, Qt::LeftButton);
    // A started drag is a child of the button until the event loop runs again.
    auto* drag = button->findChild<QDrag*>();
    // The drag has to begin within the move event itself, as no event loop has run since the
    // press.
    QCOMPARE(drag != nullptr, drags);
    if (drag)
        QVERIFY(drag->mimeData()->hasFormat("application/x-zurel-loop"));
    // Starting a drag lifts the button. A button that isn't down doesn't click on release, which
    // is what the counts below depend on.
    QCOMPARE(button->isDown(), !drags);
    testsupport::mouseRelease(button, from + move);

    // A drag never clicks; a short wobble still does.
    QCOMPARE(clicked.count(), drags ? 0 : 1);
    // Placing follows the button's click, so a drag must not place a block on the side.
    QCOMPARE(chosen.count(), drags ? 0 : 1);
}

void LoopBrowserTest::drag_PayloadIsCompactSortedJson_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("payload");
    // Puts the expected bytes together by hand and not through Qt's JSON classes, so the order of
    // the keys and the absence of spaces are really tested.
    const auto body = [](const char* section, int index) {
        return QByteArray(R"({"layerId":"L","rhythmId":"R","section":")") + section
               + R"(","variantIndex":)" + QByteArray::number(index) + "}";
    };
    QTest::newRow("Intro 2") << 0 << 2
                             << QByteArray(R"({"layerId":"L","rhythmId":"R","section":"Intro",)"
                                           R"("variantIndex":2})");
    // Intermedio is 1 and Final is 3, so the numbers don't follow the order of the cards, where
    // Intermedio comes third.
    QTest::newRow("Intermedio 1") << 1 << 1 << body("Intermedio", 1);
    QTest::newRow("Final 12") << 3 << 12 << body("Final", 12);
    // The number is still accepted and the text falls back to Normal, so the payload always names
    // a section.
    QTest::newRow("unknown section reads Normal") << 9 << 3 << body("Normal", 3);
}

void LoopBrowserTest::drag_PayloadIsCompactSortedJson()
{
    QFETCH(int, section);
    QFETCH(int, index);
    QFETCH(QByteArray, payload);
    QApplication::setStartDragDistance(10);
    // No browser is involved: the payload comes from the button's own four values. The conversion
    // lets the row with section 9 through as it is.
    VariationButton button("R", "L", LoopSection(section), index);
    button.resize(30, 30);
    button.show();
    testsupport::mousePress(&button, QPoint(2, 2));
    // From (2, 2) to (8, 6) is 6 + 4 = 10, just enough to start a drag.
    testsupport::mouseMove(&button, QPoint(8, 6), Qt::LeftButton);
    auto* drag = button.findChild<QDrag*>();
    QVERIFY(drag);
    // The whole list is compared, so adding a second format, such as plain text, fails here.
    QCOMPARE(drag->mimeData()->formats(), QStringList{"application/x-zurel-loop"});
    QCOMPARE(drag->mimeData()->data("application/x-zurel-loop"), payload);
    QCOMPARE(drag->supportedActions(), Qt::CopyAction);
    testsupport::mouseRelease(&button, QPoint(8, 6));
}

void LoopBrowserTest::drag_DropOnArrangerGrid_LoopDropped()
{
    // Given the browser beside the timeline of a 4/4 song, on the flute layer.
    QApplication::setStartDragDistance(10);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    makeBrowser();
    browser->setParent(&window);
    auto* arranger = new TrackArranger(&window);
    layout->addWidget(browser.get());
    // The stretch of 1 gives the timeline the width that the browser leaves over.
    layout->addWidget(arranger, 1);
    // Wide enough beside the browser for the grid to have an x of 300 inside its visible part.
    window.resize(1300, 500);
    song->tracks.append(Track{});
    browser->setProject(song.get());
    arranger->setContext(song.get(), services->engine.get(), services->loops.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With the view scrolled to its start, an x in the viewport counts from beat 0. The expected
    // beat below depends on it.
    arranger->view->horizontalScrollBar()->setValue(0);
    selectLayer("huayno_flauta");
    VariationButton* button = buttonsOf(*browser, "INTRODUCCIÓN").value(0);
    QVERIFY(button);
    // The first button of this card holds variation 2, so a payload that carried the position
    // instead of the number would be noticed.
    QCOMPARE(button->variantIndex, 2);
    QSignalSpy dropped(arranger, &TrackArranger::loopDropped);
    QSignalSpy chosen(browser.get(), &LoopBrowser::loopChosen);

    // When the user drags the card out of the button...
    testsupport::mousePress(button, QPoint(10, 10));
    testsupport::mouseMove(button, QPoint(16, 14), Qt::LeftButton);
    auto* drag = button->findChild<QDrag*>();
    QVERIFY(drag);

    // ...and the drag enters the grid, moves and drops at x 300 (beat 9.4, in bar 3).
    QWidget* grid = arranger->view->viewport();
    // The data belongs to the drag, which lives until the event loop runs again. The events below
    // are therefore sent directly, with no waiting in between.
    const QMimeData* data = drag->mimeData();
    QDragEnterEvent enter(QPoint(200, 100), drag->supportedActions(), data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent() returns once the event is handled, so whether it was accepted can be read on the
    // next line.
    QApplication::sendEvent(grid, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(QPoint(300, 100), drag->supportedActions(), data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(300, 100), drag->supportedActions(), data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(grid, &drop);
    // Ends the press on the button as a real drag would. The button is no longer down, so this
    // doesn't click.
    testsupport::mouseRelease(button, QPoint(16, 14));

    // Then the timeline asks for that variation at the start of the bar, and no click ran.
    QCOMPARE(dropped.count(), 1);
    const QList<QVariant> args = dropped.at(0);
    QCOMPARE(args.at(0).toString(), QStringLiteral("huayno"));
    QCOMPARE(args.at(1).toString(), QStringLiteral("huayno_flauta"));
    QCOMPARE(args.at(2).value<LoopSection>(), LoopSection::Intro);
    QCOMPARE(args.at(3).toInt(), 2);
    // In 4/4 the third bar runs from beat 8 to 12, so a drop at 9.4 goes back to 8 and not on to
    // the nearest beat.
    QCOMPARE(args.at(4).toDouble(), 8.0);
    QCOMPARE(chosen.count(), 0);
    browser.release(); // the window owns it now
}

// The test object lives on the stack for the length of the run, and the result of the run is
// returned to the registry's caller.
static int runLoopBrowserTests(int argc, char** argv)
{
    LoopBrowserTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// The runner is static, so it can only be registered from inside this source file.
ORVANE_REGISTER_SUITE(runLoopBrowserTests);

#include "tst_loopbrowser.moc"
