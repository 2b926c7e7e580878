/*
 * Builds a form on a stack dialog, runs it and turns the rows the user picked back into song
 * values. The combo boxes hold nothing but text, so a row's position is the link to its value: the
 * meter row indexes kMeters, the key row is the pitch class itself and mode row 1 is minor. The
 * widgets die with the dialog, so they are read before the return.
 */
#include "zurel/app/projectgallery.h"

#include "zurel/model/fieldranges.h"
#include "zurel/model/keysignature.h"
#include "zurel/model/timesignature.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace {

struct MeterChoice
{
    const char* text;
    TimeSignature meter;
};

// The order here is the row order of the meter combo. The last index, 3, is also written out where
// the choice is read back, so both change together.
const MeterChoice kMeters[] = {
    {"4/4", {4, 4, false}},
    {"3/4", {3, 4, false}},
    {"2/4", {2, 4, false}},
    {"6/8", {6, 8, true}},
};

constexpr int kInitialBpm = 120;

} // namespace

bool ProjectGallery::askNewProject(QWidget* parent, QString* name, TimeSignature* meter,
                                   KeySignature* key, int* bpm)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Nuevo proyecto"));
    auto* form = new QFormLayout(&dialog);

    auto* nameEdit = new QLineEdit(tr("Mi canción"), &dialog);
    form->addRow(tr("Nombre"), nameEdit);

    auto* meterCombo = new QComboBox(&dialog);
    for (const MeterChoice& choice : kMeters)
        meterCombo->addItem(QString::fromLatin1(choice.text));
    form->addRow(tr("Compás"), meterCombo);

    auto* keyCombo = new QComboBox(&dialog);
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        keyCombo->addItem(QStringLiteral("%1 / %2").arg(KeySignature::letterName(pitchClass),
                                                        KeySignature::solfegeName(pitchClass)));
    form->addRow(tr("Tonalidad"), keyCombo);

    auto* modeCombo = new QComboBox(&dialog);
    modeCombo->addItem(tr("Mayor"));
    modeCombo->addItem(tr("Menor"));
    form->addRow(tr("Modo"), modeCombo);

    auto* bpmSpin = new QSpinBox(&dialog);
    // The range goes first: a fresh QSpinBox ends at 99 and would clamp the initial 120.
    bpmSpin->setRange(fieldrange::kBpm.low, fieldrange::kBpm.high);
    bpmSpin->setValue(kInitialBpm);
    form->addRow(tr("BPM"), bpmSpin);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;

    if (name)
        *name = nameEdit->text().trimmed();
    // qBound turns the combo's "no row" index, -1, into row 0, so 4/4 is the fallback. A null
    // output is skipped.
    if (meter)
        *meter = kMeters[qBound(0, meterCombo->currentIndex(), 3)].meter;
    if (key) {
        key->rootPitchClass = qBound(0, keyCombo->currentIndex(), 11);
        key->mode = modeCombo->currentIndex() == 1 ? KeyMode::Minor : KeyMode::Major;
    }
    if (bpm)
        *bpm = bpmSpin->value();
    return true;
}
