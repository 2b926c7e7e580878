/*
 * Drives the new-project dialog with simulated keys and clicks, then checks what
 * ProjectGallery::askNewProject returns and writes to its outputs. A test hands ask() a function
 * that works on the open dialog; ask() registers it, makes the blocking call, and rejects the
 * dialog if the function left it open. The results land in an Answers object, which starts with
 * values the dialog does not offer. The two screenshot tests run only on a real X server and share
 * a sample pixel, stored by the light one and read by the dark one.
 */
#include "zurel/app/projectgallery.h"
#include "zurel/theme/thememanager.h"
#include "zurel/model/keysignature.h"
#include "zurel/model/timesignature.h"

#include "testsupport/modaldriver.h"
#include "testsupport/screenshot.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

// The initial values are ones the dialog cannot give: 7/16 and Dorian are not in its lists, 1 is
// below the lowest tempo, and the name differs from the preset one. An output that was written, or
// one that was missed, therefore shows up in a comparison.
struct Answers
{
    QString name = QStringLiteral("sin tocar");
    TimeSignature meter{7, 16, true};
    KeySignature key{5, KeyMode::Dorian};
    int bpm = 1;
};

// The dialog's fields, top to bottom.
struct Fields
{
    QLineEdit* name = nullptr;
    // The three combo boxes stay null unless the dialog has exactly three as direct children.
    QComboBox* meter = nullptr;
    QComboBox* key = nullptr;
    QComboBox* mode = nullptr;
    QSpinBox* bpm = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

Fields fieldsOf(QWidget* dialog)
{
    Fields fields;
    // A spin box has a line edit inside it, so a recursive search could return that one instead of
    // the name field.
    fields.name = dialog->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    // The list follows the order of the dialog's children, so the assignments below rely on meter,
    // key and mode being in that order. dialog_layout confirms it by checking the entries of each
    // box.
    const QList<QComboBox*> combos = dialog->findChildren<QComboBox*>(QString(),
                                                                      Qt::FindDirectChildrenOnly);
    if (combos.size() == 3) {
        fields.meter = combos[0];
        fields.key = combos[1];
        fields.mode = combos[2];
    }
    fields.bpm = dialog->findChild<QSpinBox*>();
    fields.buttons = dialog->findChild<QDialogButtonBox*>();
    return fields;
}

// Opens the dialog, lets `act` work on it, and returns what askNewProject returned.
bool ask(Answers* answers, const std::function<void(QDialog*, const Fields&)>& act)
{
    bool acted = false;
    // Registered before the blocking call below, during which it runs; the locals it captures by
    // reference are therefore still alive.
    testsupport::whenModalShown([&](QWidget* widget) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        // Some other modal widget came up. It is closed so that the call below is not left
        // waiting, and `acted` stays false.
        if (!dialog) {
            widget->close();
            return;
        }
        acted = true;
        act(dialog, fieldsOf(dialog));
        // A failed check inside `act` returns early; the dialog must not stay open.
        if (dialog->isVisible())
            dialog->reject();
    });
    const bool accepted = ProjectGallery::askNewProject(nullptr, &answers->name, &answers->meter,
                                                        &answers->key, &answers->bpm);
    if (!acted)
        qWarning("the dialog was never shown");
    return accepted;
}

void clickButton(const Fields& fields, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(fields.buttons->button(which), Qt::LeftButton);
}

// Moves a combo box to the entry `steps` below the current one with the keyboard.
void stepDown(QComboBox* combo, int steps)
{
    // In a closed combo box each Down key moves the selection one entry and stops at the last.
    // From index 0, three steps end at index 3.
    combo->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Compares channel by channel and ignores alpha. Against 0xF5, a channel of 0xF2 still matches,
// while 0xF1 does not.
bool near(QRgb a, QRgb b)
{
    const int tolerance = 3;
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A plain sum from 0 to 765, good for telling which of two colours is lighter, not for perceived
// brightness.
int lightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

class TestNewProjectDialog : public QObject
{
    Q_OBJECT

private slots:
    void dialog_layout();
    void ok_atOnce_givesTheInitialChoices();
    void ok_nameTrimmed_data();
    void ok_nameTrimmed();
    void ok_compoundMeter();
    void ok_keyAndMode();
    void bpm_clampedTo40And240();
    void cancel_leavesOutputsUntouched_data();
    void cancel_leavesOutputsUntouched();

    void newProjectDialog_lightScreenshot();
    void newProjectDialog_darkScreenshot();

private:
    void screenshot(bool dark, const QString& file, QRgb background, QRgb* sample);
    // Zero means that no light sample was stored. An opaque pixel has alpha 255, so even black is
    // not 0. Qt Test runs the slots in the order they are declared, on one object, so the light
    // shot comes before the dark one.
    QRgb m_lightSample = 0;
};

void TestNewProjectDialog::dialog_layout()
{
    Answers answers;
    ask(&answers, [](QDialog* dialog, const Fields& fields) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nuevo proyecto"));
        QVERIFY(dialog->isModal());
        auto* form = qobject_cast<QFormLayout*>(dialog->layout());
        QVERIFY(form);
        QStringList labels;
        for (int row = 0; row < form->rowCount(); ++row) {
            // A row whose widget spans both columns has nothing in the label column, and itemAt
            // returns null for it.
            if (auto* item = form->itemAt(row, QFormLayout::LabelRole))
                labels.append(qobject_cast<QLabel*>(item->widget())->text());
        }
        QCOMPARE(labels, (QStringList{"Nombre", "Compás", "Tonalidad", "Modo", "BPM"}));
        QVERIFY(fields.meter && fields.key && fields.mode && fields.bpm && fields.buttons);
        QStringList meters;
        for (int i = 0; i < fields.meter->count(); ++i)
            meters.append(fields.meter->itemText(i));
        QCOMPARE(meters, (QStringList{"4/4", "3/4", "2/4", "6/8"}));
        // The index of an entry is also the number stored in the key signature: "C / Do" at 0
        // gives 0, and ok_keyAndMode gets 9 from "A / La".
        QCOMPARE(fields.key->count(), 12);
        QCOMPARE(fields.key->itemText(0), QStringLiteral("C / Do"));
        QCOMPARE(fields.key->itemText(1), QStringLiteral("C# / Do#"));
        QCOMPARE(fields.key->itemText(11), QStringLiteral("B / Si"));
        QCOMPARE(fields.mode->itemText(0), QStringLiteral("Mayor"));
        QCOMPARE(fields.mode->itemText(1), QStringLiteral("Menor"));
        QCOMPARE(fields.mode->count(), 2);
        QVERIFY(fields.buttons->button(QDialogButtonBox::Ok));
        QVERIFY(fields.buttons->button(QDialogButtonBox::Cancel));
        dialog->reject();
    });
}

void TestNewProjectDialog::ok_atOnce_givesTheInitialChoices()
{
    Answers answers;
    const bool accepted = ask(&answers, [](QDialog*, const Fields& fields) {
        clickButton(fields, QDialogButtonBox::Ok);
    });
    QVERIFY(accepted);
    QCOMPARE(answers.name, QStringLiteral("Mi canción"));
    QCOMPARE(answers.meter, (TimeSignature{4, 4, false}));
    QCOMPARE(answers.key, (KeySignature{0, KeyMode::Major}));
    QCOMPARE(answers.bpm, 120);
}

void TestNewProjectDialog::ok_nameTrimmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces around") << "  Chacarera del patio \t" << "Chacarera del patio";
    // A blank name does not block OK: the dialog is accepted and returns an empty name, not the
    // preset one.
    QTest::newRow("only spaces") << "    " << "";
    QTest::newRow("nothing") << "" << "";
}

void TestNewProjectDialog::ok_nameTrimmed()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Answers answers;
    const bool accepted = ask(&answers, [&typed](QDialog*, const Fields& fields) {
        // Clears the preset name first. The "nothing" row types no keys, so without the Backspace
        // it would get the preset name back.
        fields.name->selectAll();
        QTest::keyClick(fields.name, Qt::Key_Backspace);
        QTest::keyClicks(fields.name, typed);
        QTest::keyClick(fields.name, Qt::Key_Return); // the default button: OK
    });
    QVERIFY(accepted);
    QCOMPARE(answers.name, name);
}

void TestNewProjectDialog::ok_compoundMeter()
{
    Answers answers;
    const bool accepted = ask(&answers, [](QDialog*, const Fields& fields) {
        // Steps from 4/4 past 3/4 and 2/4 to 6/8, the one entry expected to set the compound flag.
        stepDown(fields.meter, 3);
        QCOMPARE(fields.meter->currentText(), QStringLiteral("6/8"));
        clickButton(fields, QDialogButtonBox::Ok);
    });
    QVERIFY(accepted);
    QCOMPARE(answers.meter, (TimeSignature{6, 8, true}));
}

void TestNewProjectDialog::ok_keyAndMode()
{
    Answers answers;
    const bool accepted = ask(&answers, [](QDialog*, const Fields& fields) {
        stepDown(fields.key, 9);
        QCOMPARE(fields.key->currentText(), QStringLiteral("A / La"));
        stepDown(fields.mode, 1);
        QCOMPARE(fields.mode->currentText(), QStringLiteral("Menor"));
        // Changing the meter as well shows that each box reaches its own output and that the key
        // and mode chosen before are kept.
        stepDown(fields.meter, 1);
        clickButton(fields, QDialogButtonBox::Ok);
    });
    QVERIFY(accepted);
    QCOMPARE(answers.key, (KeySignature{9, KeyMode::Minor}));
    QCOMPARE(answers.meter, (TimeSignature{3, 4, false}));
    QCOMPARE(answers.name, QStringLiteral("Mi canción"));
}

void TestNewProjectDialog::bpm_clampedTo40And240()
{
    QList<int> seen;
    Answers answers;
    const bool accepted = ask(&answers, [&seen](QDialog*, const Fields& fields) {
        fields.bpm->setFocus();
        // Page Up moves a spin box by ten steps. With a step of 1, 12 presses take 120 to 240 and
        // 20 more Page Downs reach 40; the extra presses show that the value stops there.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(fields.bpm, Qt::Key_PageUp);
        seen.append(fields.bpm->value());
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(fields.bpm, Qt::Key_PageDown);
        seen.append(fields.bpm->value());
        // Typing past the top is refused digit by digit.
        fields.bpm->selectAll();
        QTest::keyClicks(fields.bpm, QStringLiteral("999"));
        // Tab moves the focus away, which makes the spin box settle on a value. The check below
        // asks only that it lies within the range, not which digits were kept.
        QTest::keyClick(fields.bpm, Qt::Key_Tab);
        seen.append(fields.bpm->value());
        fields.bpm->selectAll();
        // No Tab follows this time, so OK itself has to pick up the number just typed.
        QTest::keyClicks(fields.bpm, QStringLiteral("87"));
        clickButton(fields, QDialogButtonBox::Ok);
    });
    QVERIFY(accepted);
    // Checked before the indexing below, since a callback that ended early would leave fewer than
    // three values.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0], 240);
    QCOMPARE(seen[1], 40);
    QVERIFY2(seen[2] >= 40 && seen[2] <= 240, qPrintable(QString::number(seen[2])));
    QCOMPARE(answers.bpm, 87);
}

void TestNewProjectDialog::cancel_leavesOutputsUntouched_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestNewProjectDialog::cancel_leavesOutputsUntouched()
{
    QFETCH(bool, escape);
    Answers answers;
    const bool accepted = ask(&answers, [escape](QDialog* dialog, const Fields& fields) {
        // Name, meter, key and tempo are all changed first, so a dialog that wrote its outputs
        // before being accepted would be noticed.
        QTest::keyClicks(fields.name, QStringLiteral(" otra"));
        stepDown(fields.meter, 2);
        stepDown(fields.key, 4);
        fields.bpm->setValue(200);
        // Escape is sent to the dialog itself, which QDialog treats as a rejection; the other row
        // takes the button's path to the same result.
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            clickButton(fields, QDialogButtonBox::Cancel);
    });
    QVERIFY(!accepted);
    const Answers untouched;
    QCOMPARE(answers.name, untouched.name);
    QCOMPARE(answers.meter, untouched.meter);
    QCOMPARE(answers.key, untouched.key);
    QCOMPARE(answers.bpm, untouched.bpm);
}

void TestNewProjectDialog::screenshot(bool dark, const QString& file, QRgb background,
                                      QRgb* sample)
{
    // Set before ask() creates the dialog, so that it is built in the wanted theme.
    ThemeManager::instance()->setDark(dark);
    QImage shot;
    QRect area;
    Answers answers;
    ask(&answers, [&](QDialog* dialog, const Fields&) {
        QVERIFY(testsupport::paintForScreenshot(dialog));
        // Measured while the dialog is open and in screen coordinates, because the shot shows the
        // screen and the dialog is closed by the time the pixels are read.
        area = QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
        shot = testsupport::saveScreenshot(file);
        dialog->reject();
    });
    // The theme and settings are reset before the checks, because a failed QVERIFY returns at once
    // and would leave them changed for later tests.
    ThemeManager::instance()->setDark(false);
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).clear();

    QVERIFY(!shot.isNull());
    // Ensures that the points below lie inside the image before their pixels are read.
    QVERIFY(shot.rect().contains(area));
    // Points in the form's margins, where only the dialog's background shows.
    const QList<QPoint> points = {
        area.topLeft() + QPoint(3, 3), area.topRight() + QPoint(-3, 3),
        area.bottomLeft() + QPoint(3, -3), area.bottomRight() + QPoint(-3, -3),
    };
    // The corners of a QRect belong to it, so each point lies 3 pixels in. A 300 by 200 dialog at
    // (100, 50) has its bottom right at (399, 249) and is sampled at (396, 246).
    for (const QPoint& point : points) {
        const QRgb pixel = shot.pixel(point);
        QVERIFY2(near(pixel, background),
                 qPrintable(QStringLiteral("%1 at (%2, %3)")
                                .arg(QColor(pixel).name())
                                .arg(point.x())
                                .arg(point.y())));
    }
    *sample = shot.pixel(points.first());
}

void TestNewProjectDialog::newProjectDialog_lightScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (the app_x_tests variant runs this under xvfb)");
    screenshot(false, QStringLiteral("zurel-new-project-light.png"), qRgb(0xF5, 0xF9, 0xF2),
               &m_lightSample);
}

void TestNewProjectDialog::newProjectDialog_darkScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (the app_x_tests variant runs this under xvfb)");
    QRgb darkSample = 0;
    screenshot(true, QStringLiteral("zurel-new-project-dark.png"), qRgb(0x24, 0x2B, 0x15),
               &darkSample);
    // A failed check in screenshot() returns only from that function and leaves darkSample at 0,
    // which would pass as darker than anything in the comparison below.
    if (QTest::currentTestFailed())
        return;
    // Against the light shot when both ran in this process, else its expected colour.
    const QRgb light = m_lightSample != 0 ? m_lightSample : qRgb(0xF5, 0xF9, 0xF2);
    // With the expected colours the sums are 36 + 43 + 21 = 100 for dark and 245 + 249 + 242 = 736
    // for light.
    QVERIFY(lightness(darkSample) < lightness(light));
}

int runNewProjectDialogTests(int argc, char** argv)
{
    TestNewProjectDialog test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_newprojectdialog.moc"
