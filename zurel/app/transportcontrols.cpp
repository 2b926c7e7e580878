/*
 * Builds the two-row ribbon and keeps it in step with the project and the playback engine. Play,
 * stop, loop and metronome act on the engine directly, while edits of the song and the other cards
 * leave as signals for the owner to carry out. Values come back through Project::changed, which
 * refills the widgets. During that refill the shared `updating` flag is set, so that the setters
 * are not reported as user edits. Both the engine and the project may be null, and the slots that
 * use them check first.
 */
#include "zurel/app/transportcontrols.h"

#include "zurel/app/ribbongroup.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/model/fieldranges.h"
#include "zurel/model/keysignature.h"
#include "zurel/model/project.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Gives the row a QHBoxLayout, on which the static casts in buildFirstRow() and buildSecondRow()
// depend.
QWidget* rowWidget(QWidget* parent, QVBoxLayout* into)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("fila_btns"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    into->addWidget(row);
    return row;
}

QSpinBox* spinBox(int minimum, int maximum, int value, int width, const QString& toolTip)
{
    auto* spin = new QSpinBox;
    // The range comes before the value because a QSpinBox clamps to its current range: with the
    // default maximum of 99, a tempo of 120 would end up as 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setFixedWidth(width);
    spin->setToolTip(toolTip);
    return spin;
}

} // namespace

// The engine is optional: without it the ribbon is still built and its request signals work, but
// the playback controls do nothing.
TransportControls::TransportControls(PlaybackEngine* engine, QWidget* parent)
    : QWidget(parent)
    , engine(engine)
{
    setObjectName(QStringLiteral("ribbon"));
    // A QWidget subclass paints the sheet's "QWidget#ribbon" background only when asked.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    // The order of these two calls is the order of the rows on screen. Both come before the
    // engine's connections, whose handlers use playButton and positionLabel.
    buildFirstRow(rowWidget(this, layout));
    buildSecondRow(rowWidget(this, layout));

    if (engine) {
        // The symbol follows the engine and not the click, so it is also right when playback
        // starts or ends by some other way.
        connect(engine, &PlaybackEngine::playingChanged, this, [this](bool playing) {
            playButton->setText(playing ? QStringLiteral("⏸") : QStringLiteral("▶"));
        });
        connect(engine, &PlaybackEngine::playheadChanged, this,
                &TransportControls::updatePlayhead);
    }
}

void TransportControls::buildFirstRow(QWidget* rowWidget)
{
    auto* row = static_cast<QHBoxLayout*>(rowWidget->layout());

    auto* projectGroup = new RibbonGroup(tr("Proyecto"), 0, rowWidget);
    QToolButton* newCard = projectGroup->addCard(
        QStringLiteral("✚"), tr("Nueva"), tr("Empezar una obra nueva (Ctrl+N)"), false);
    QToolButton* saveCard =
        projectGroup->addCard(QStringLiteral("💾"), tr("Guardar"),
                              tr("Guardar la obra para seguirla después (Ctrl+S)"), false);
    QToolButton* openCard = projectGroup->addCard(
        QStringLiteral("📂"), tr("Abrir"), tr("Abrir una obra guardada (Ctrl+O)"), false);
    row->addWidget(projectGroup);

    auto* playbackGroup = new RibbonGroup(tr("Reproducción"), 1, rowWidget);
    playButton = playbackGroup->addCard(QStringLiteral("▶"), tr("Reproducir"),
                                        tr("Escuchar la canción desde el cabezal (Espacio)"),
                                        false);
    stopButton = playbackGroup->addCard(QStringLiteral("■"), tr("Detener"),
                                        tr("Parar y volver al comienzo"), false);
    loopButton = playbackGroup->addCard(QStringLiteral("⟳"), tr("Repetir"),
                                        tr("Repetir un rango de compases en loop"), true);
    // Bars are counted from 1 here, as the user reads them; applyLoopRange() turns them into
    // beats.
    loopStartSpin = spinBox(1, 999, 1, 46, tr("Primer compás del rango repetido"));
    playbackGroup->addLabeledWidget(loopStartSpin, tr("Del compás"));
    loopEndSpin = spinBox(1, 999, 4, 46, tr("Último compás del rango repetido"));
    playbackGroup->addLabeledWidget(loopEndSpin, tr("al compás"));
    metronomeButton = playbackGroup->addCard(QStringLiteral("♩"), tr("Metrónomo"),
                                             tr("Marcar el pulso mientras suena la canción"),
                                             true);
    // The same text updatePlayhead() makes for beat 0: first bar, first pulse.
    positionLabel = new QLabel(QStringLiteral("1.1"));
    positionLabel->setObjectName(QStringLiteral("lbl_toolbar"));
    QFont positionFont = positionLabel->font();
    positionFont.setPointSize(14);
    positionFont.setBold(true);
    positionLabel->setFont(positionFont);
    positionLabel->setAlignment(Qt::AlignCenter);
    positionLabel->setMinimumWidth(48);
    positionLabel->setToolTip(tr("Dónde está el cabezal: compás.pulso"));
    playbackGroup->addLabeledWidget(positionLabel, tr("Posición"));
    row->addWidget(playbackGroup);

    auto* songGroup = new RibbonGroup(tr("Tempo y tonalidad"), 2, rowWidget);
    tempoSpin = spinBox(fieldrange::kBpm.low, fieldrange::kBpm.high, 120, 56,
                        tr("Velocidad de la canción, en pulsos por minuto"));
    songGroup->addLabeledWidget(tempoSpin, tr("Velocidad"));
    keyCombo = new QComboBox;
    // Items are added in order of pitch class, so the combo's index is the pitch class.
    // showProjectValues() and the keySignatureEdited signal both rely on that, and sorting the
    // list would break them.
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        keyCombo->addItem(QStringLiteral("%1 / %2").arg(KeySignature::letterName(pitchClass),
                                                        KeySignature::solfegeName(pitchClass)));
    keyCombo->setToolTip(tr("Nota principal de la canción"));
    songGroup->addLabeledWidget(keyCombo, tr("Tonalidad"));
    modeCombo = new QComboBox;
    // Index 0 is major and 1 is minor, the same mapping showProjectValues() uses; the index is
    // sent as it is in keySignatureEdited.
    modeCombo->addItems({tr("Mayor"), tr("Menor")});
    modeCombo->setToolTip(tr("Modo: Mayor suena alegre, Menor más triste"));
    songGroup->addLabeledWidget(modeCombo, tr("Modo"));
    chordGuideButton = songGroup->addCard(QStringLiteral("♫"), tr("Acordes"),
                                          tr("Hacer sonar (o silenciar) la guía de acordes"),
                                          true);
    // Set before the toggled signal is connected further down, so building the ribbon does not
    // announce a change of the guide's mute.
    chordGuideButton->setChecked(true);
    row->addWidget(songGroup);
    row->addStretch();

    // The connections come after all widgets have their starting values, so none of those settings
    // reaches a slot or goes out as an edit.
    connect(newCard, &QToolButton::clicked, this, &TransportControls::newProjectRequested);
    connect(saveCard, &QToolButton::clicked, this, &TransportControls::saveRequested);
    connect(openCard, &QToolButton::clicked, this, &TransportControls::openProjectRequested);
    connect(playButton, &QToolButton::clicked, this, &TransportControls::togglePlayback);
    connect(stopButton, &QToolButton::clicked, this, [this] {
        if (this->engine)
            this->engine->stop();
    });
    // The three signals share one slot, which ignores their arguments and reads button and spin
    // boxes afresh. Their order of change therefore does not matter.
    connect(loopButton, &QToolButton::toggled, this, &TransportControls::applyLoopRange);
    connect(loopStartSpin, &QSpinBox::valueChanged, this, &TransportControls::applyLoopRange);
    connect(loopEndSpin, &QSpinBox::valueChanged, this, &TransportControls::applyLoopRange);
    // Has no `updating` guard because showProjectValues() never touches this button: the metronome
    // belongs to the engine, not to the song.
    connect(metronomeButton, &QToolButton::toggled, this, [this](bool checked) {
        if (this->engine)
            this->engine->setMetronomeEnabled(checked);
    });
    // valueChanged also fires when the program sets the value, so the flag is what separates a
    // user's edit from a refill.
    connect(tempoSpin, &QSpinBox::valueChanged, this, [this](int bpm) {
        if (!updating)
            emit bpmEdited(bpm);
    });
    // Key and mode go out together, whichever combo changed. Without the guard, a refill that
    // changes both would first send the new key with the old mode.
    const auto keyEdited = [this] {
        if (!updating)
            emit keySignatureEdited(keyCombo->currentIndex(), modeCombo->currentIndex());
    };
    connect(keyCombo, &QComboBox::currentIndexChanged, this, keyEdited);
    connect(modeCombo, &QComboBox::currentIndexChanged, this, keyEdited);
    // The button says that the guide sounds and the signal that it is muted, hence the negation;
    // showProjectValues() negates the same way.
    connect(chordGuideButton, &QToolButton::toggled, this, [this](bool checked) {
        if (!updating)
            emit harmonyMuteToggled(!checked);
    });
}

void TransportControls::buildSecondRow(QWidget* rowWidget)
{
    auto* row = static_cast<QHBoxLayout*>(rowWidget->layout());

    auto* tracksGroup = new RibbonGroup(tr("Zurels"), 0, rowWidget);
    QToolButton* addCard = tracksGroup->addCard(
        QStringLiteral("＋"), tr("Agregar"), tr("Agregar una zurel nueva para otro instrumento"),
        false);
    QToolButton* removeCard = tracksGroup->addCard(QStringLiteral("−"), tr("Quitar"),
                                                   tr("Quitar la zurel seleccionada"), false);
    row->addWidget(tracksGroup);

    auto* voiceGroup = new RibbonGroup(tr("Voz"), 1, rowWidget);
    recordButton = voiceGroup->addCard(
        QStringLiteral("●"), tr("Grabar"),
        tr("Grabar tu voz con el micrófono mientras suena la canción"), false);
    QToolButton* importCard =
        voiceGroup->addCard(QStringLiteral("⇩"), tr("Importar"),
                            tr("Traer un audio ya grabado (WAV, MP3, ogg, opus)"), false);
    row->addWidget(voiceGroup);

    auto* exportGroup = new RibbonGroup(tr("Exportar"), 2, rowWidget);
    QToolButton* mp3Card = exportGroup->addCard(
        QStringLiteral("MP3"), tr("Audio"),
        tr("Guardar la canción como MP3 para compartir o usar en Quibel y Lurdeo"), false);
    QToolButton* wavCard = exportGroup->addCard(QStringLiteral("WAV"), tr("Audio HQ"),
                                                tr("Guardar la canción como WAV sin comprimir"),
                                                false);
    QToolButton* midiCard = exportGroup->addCard(
        QStringLiteral("MIDI"), tr("Partitura"),
        tr("Guardar las notas como MIDI para abrir en otros programas"), false);
    // Words, not symbols: smaller and heavier than the glyph cards.
    for (QToolButton* card : {mp3Card, wavCard, midiCard})
        card->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 800;"));
    row->addWidget(exportGroup);

    auto* viewGroup = new RibbonGroup(tr("Vista"), 0, rowWidget);
    QToolButton* zoomInCard = viewGroup->addCard(QStringLiteral("⊕"), tr("Acercar"),
                                                 tr("Ver el tiempo más de cerca"), false);
    QToolButton* zoomOutCard = viewGroup->addCard(QStringLiteral("⊖"), tr("Alejar"),
                                                  tr("Ver más compases a la vez"), false);
    gridCombo = new QComboBox;
    // The items start empty because their texts depend on the meter; updateSubdivisionLabels()
    // fills them at the end of this function. Their number is fixed here, and each index is cast
    // to a GridSubdivisionLevel.
    for (int level = 0; level < 3; ++level)
        gridCombo->addItem(QString());
    // Chosen before the combo is connected, so subdivisionChanged is not emitted for the starting
    // level.
    gridCombo->setCurrentIndex(1);
    gridCombo->setToolTip(
        tr("Qué está marcando la grilla: el pulso, su división o la subdivisión"));
    viewGroup->addLabeledWidget(gridCombo, tr("Grilla"));
    row->addWidget(viewGroup);
    row->addStretch();
    // Needs gridCombo to exist. While there is no project the labels are those of a simple meter.
    updateSubdivisionLabels();

    connect(addCard, &QToolButton::clicked, this, &TransportControls::addTrackRequested);
    connect(removeCard, &QToolButton::clicked, this, &TransportControls::removeTrackRequested);
    connect(recordButton, &QToolButton::clicked, this, &TransportControls::recordVoiceRequested);
    connect(importCard, &QToolButton::clicked, this, &TransportControls::importVoiceRequested);
    connect(mp3Card, &QToolButton::clicked, this, &TransportControls::exportMp3Requested);
    connect(wavCard, &QToolButton::clicked, this, &TransportControls::exportWavRequested);
    connect(midiCard, &QToolButton::clicked, this, &TransportControls::exportMidiRequested);
    connect(zoomInCard, &QToolButton::clicked, this, &TransportControls::zoomInRequested);
    connect(zoomOutCard, &QToolButton::clicked, this, &TransportControls::zoomOutRequested);
    // Needs no `updating` guard: relabelling the items leaves the current index alone, so only a
    // change of level arrives here.
    connect(gridCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit subdivisionChanged(GridSubdivisionLevel(index));
    });
}

// A compound pulse divides into 3 and then 6, a simple one into 2 and then 4; the pulse itself has
// one label for both. The texts use the fixed context "Grilla", so their translations are looked
// up there and not under this class.
QString TransportControls::subdivisionLabel(GridSubdivisionLevel level, bool compoundMeter)
{
    switch (level) {
    case GridSubdivisionLevel::Half:
        return compoundMeter ? QCoreApplication::translate("Grilla", "División ternaria (de a 3)")
                             : QCoreApplication::translate("Grilla", "División binaria (de a 2)");
    case GridSubdivisionLevel::Quarter:
        return compoundMeter ? QCoreApplication::translate("Grilla", "Subdivisión (de a 6)")
                             : QCoreApplication::translate("Grilla", "Subdivisión (de a 4)");
    default:
        return QCoreApplication::translate("Grilla", "Pulso (el pie)");
    }
}

// Moves the ribbon to another project, or to none with null. The old project is disconnected
// first, so its later changes no longer refill the widgets. With null the last values stay on
// screen.
void TransportControls::setProject(Project* project)
{
    if (this->project && this->project != project)
        disconnect(this->project, &Project::changed, this, &TransportControls::updateFromProject);
    this->project = project;
    if (!project)
        return;
    // Fills the widgets once by hand, since `changed` only reports what happens from now on.
    // UniqueConnection keeps a second call with the same project from connecting twice, which
    // would refill everything twice for each change.
    showProjectValues();
    connect(project, &Project::changed, this, &TransportControls::updateFromProject,
            Qt::UniqueConnection);
}

void TransportControls::updateFromProject()
{
    // The project can have been set to null, and showProjectValues() dereferences it unchecked.
    if (project)
        showProjectValues();
}

// Needs a project. The flag covers all the setters, so a refill, for instance after an undo, is
// not sent back as a new edit.
void TransportControls::showProjectValues()
{
    updating = true;
    updateSubdivisionLabels();
    tempoSpin->setValue(project->bpm);
    keyCombo->setCurrentIndex(project->keySignature.rootPitchClass);
    // Two entries only: any mode other than Minor is shown as "Mayor".
    modeCombo->setCurrentIndex(project->keySignature.mode == KeyMode::Minor ? 1 : 0);
    chordGuideButton->setChecked(!project->harmonyTrack.muted);
    updating = false;
}

void TransportControls::updateSubdivisionLabels()
{
    // Saves the flag and does not simply clear it at the end: showProjectValues() calls this in
    // the middle of its refill, and a cleared flag would let the tempo set next go out as
    // bpmEdited.
    const bool wasUpdating = updating;
    updating = true;
    const bool compound = project && project->timeSignature.isCompound;
    for (int level = 0; level < gridCombo->count(); ++level)
        gridCombo->setItemText(level, subdivisionLabel(GridSubdivisionLevel(level), compound));
    updating = wasUpdating;
}

// Turns a beat into "bar.pulse", both counted from 1. With 4 beats per bar and a simple meter,
// beat 5.5 is in bar index 1, with 1.5 beats left and so pulse index 1: "2.2".
void TransportControls::updatePlayhead(double beat)
{
    if (!project)
        return;
    const TimeSignature& meter = project->timeSignature;
    // barLength() reads an impossible meter from a file as 4/4.
    const double beatsPerBar = meter.barLength();
    // A compound pulse lasts one and a half beats: with a bar of 3 beats, beat 4.5 leaves 1.5
    // after the first bar, which is pulse index 1 and again reads "2.2".
    const double pulse = meter.isCompound ? 1.5 : 1.0;
    const int bar = int(std::floor(beat / beatsPerBar));
    const int pulseInBar = int(std::floor((beat - bar * beatsPerBar) / pulse));
    const QString text = QStringLiteral("%1.%2").arg(bar + 1).arg(pulseInBar + 1);
    // Called at every playback tick: an unchanged text costs no relayout.
    if (positionLabel->text() != text)
        positionLabel->setText(text);
}

// Asks the engine for its state and does not keep one here. Unlike the stop card this pauses, and
// the button's symbol changes only when playingChanged comes back.
void TransportControls::togglePlayback()
{
    if (!engine)
        return;
    if (engine->isPlaying())
        engine->pause();
    else
        engine->play(-1);
}

// Called for the loop button and for both spin boxes. Without an engine or a project, or during a
// refill, it leaves the engine's range as it is.
void TransportControls::applyLoopRange()
{
    if (!engine || !project || updating)
        return;
    // With the button off, a change of the spin boxes only clears the range again; their values
    // are kept and used when it is switched on.
    if (!loopButton->isChecked()) {
        engine->clearLoopRange();
        return;
    }
    const double beatsPerBar = project->timeSignature.barLength();
    // The two boxes may cross while the user edits them: 8 and 5 loop bars 5 to 8, just as 5 and 8
    // do.
    const int first = std::min(loopStartSpin->value(), loopEndSpin->value());
    const int last = std::max(loopStartSpin->value(), loopEndSpin->value());
    // Both bars are included, so the range ends where the bar after the last begins. With 4 beats
    // per bar, bars 2 to 3 give beats 4 to 12; the same bar in both boxes, say 3, gives 8 to 12,
    // one whole bar.
    engine->setLoopRange((first - 1) * beatsPerBar, last * beatsPerBar);
}
