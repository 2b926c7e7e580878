/*
 * Shows one track of the bound song in a form and writes changes to the controls straight back
 * into it. The two indexes say which track is shown, and refresh() copies that track into the
 * controls and hides the rows that do not apply to its kind. In the other direction, a control's
 * signal passes canEdit(), the track is looked up again by index, its field is written, and a
 * signal tells the outside what kind of change it was. The updating flag keeps the two directions
 * apart, so loading a track does not count as editing it. After the song changes from elsewhere,
 * refresh() has to be called for the controls to follow.
 */
#include "zurel/views/trackheaderpanel.h"

#include "common/saturatedint.h"
#include "zurel/model/project.h"
#include "zurel/views/instrumentselector.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace {

// Form rows, top to bottom.
enum Row {
    // These values are the row indexes refresh() hands to setRowVisible(), so they must match the
    // order of the addRow() calls in the constructor. A row inserted in one place only would make
    // refresh() hide the wrong rows.
    NameRow = 0,
    InstrumentRow,
    VolumeRow,
    MuteSoloRow,
    HumanizeHeadingRow,
    HumanizeEnabledRow,
    HumanizeIntensityRow,
    ReseedRow,
    TuneHeadingRow,
    TuneEnabledRow,
    TuneIntensityRow,
};

QSlider* percentSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    return slider;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// Stored fractions show truncated toward zero: 0.755 is 75. A value no control could set
// (an infinity, NaN) shows at the nearest end of the slider.
int percentOf(float fraction)
{
    // Saturating comes before the clamp because converting a double outside the int range is
    // undefined. A stored 1.5 becomes 150 and shows as 100; -0.2 becomes -20 and shows as 0.
    return std::clamp(orvane::saturatedInt(double(fraction * 100.0f)), 0, 100);
}

float fractionOf(int percent)
{
    // The division must be done in float: 75 gives 0.75, where an integer division would give 0
    // for every value below 100.
    return float(percent) / 100.0f;
}

} // namespace

// The library is only passed on to the instrument selector; the panel keeps no pointer to it.
TrackHeaderPanel::TrackHeaderPanel(InstrumentLibrary* instruments, QWidget* parent)
    : QWidget(parent)
{
    form = new QFormLayout(this);
    form->setContentsMargins(8, 8, 8, 8);

    nameEdit = new QLineEdit(this);
    form->addRow(tr("Nombre"), nameEdit);
    instrumentSelector = new InstrumentSelector(instruments, this);
    form->addRow(tr("Instrumento"), instrumentSelector);
    volumeSlider = percentSlider(this);
    form->addRow(tr("Volumen"), volumeSlider);

    // Both buttons sit in one container widget so that they take up a single form row, as
    // MuteSoloRow expects.
    auto* muteSolo = new QWidget(this);
    auto* muteSoloLayout = new QHBoxLayout(muteSolo);
    muteSoloLayout->setContentsMargins(0, 0, 0, 0);
    muteButton = new QToolButton(muteSolo);
    muteButton->setText(tr("Mute"));
    muteButton->setCheckable(true);
    soloButton = new QToolButton(muteSolo);
    soloButton->setText(tr("Solo"));
    soloButton->setCheckable(true);
    muteSoloLayout->addWidget(muteButton);
    muteSoloLayout->addWidget(soloButton);
    muteSoloLayout->addStretch();
    form->addRow(QString(), muteSolo);

    // A row added without a label spans both columns, which sets the heading apart from the fields
    // below it.
    form->addRow(heading(tr("Humanizador"), this));
    humanizeCheck = new QCheckBox(tr("Activado"), this);
    form->addRow(QString(), humanizeCheck);
    humanizeSlider = percentSlider(this);
    humanizeSlider->setToolTip(tr("Intensidad de la variación"));
    form->addRow(tr("Intensidad"), humanizeSlider);
    reseedButton = new QPushButton(tr("Probar otra variación"), this);
    form->addRow(QString(), reseedButton);

    form->addRow(heading(tr("Afinar voz"), this));
    tuneCheck = new QCheckBox(tr("Activado"), this);
    form->addRow(QString(), tuneCheck);
    tuneSlider = percentSlider(this);
    tuneSlider->setToolTip(tr("Cuánto se corrige la afinación"));
    // Every reported value is an undo step that also tunes the takes again: a drag
    // reports once, on release; each keyboard step still reports.
    tuneSlider->setTracking(false);
    form->addRow(tr("Intensidad"), tuneSlider);

    connect(nameEdit, &QLineEdit::editingFinished, this, &TrackHeaderPanel::commitName);
    connect(instrumentSelector, &InstrumentSelector::instrumentSelected, this,
            [this](const QString& id) {
                Track* track = canEdit() ? shownTrack() : nullptr;
                if (!track)
                    return;
                track->instrumentId = id;
                emit trackEdited();
            });
    // The slider keeps its default tracking, so a drag reports each step on the way. That suits
    // mixingChanged(), which makes no undo step.
    connect(volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        editMixing([value](float& volume, bool&, bool&) { volume = fractionOf(value); });
    });
    connect(muteButton, &QToolButton::toggled, this, [this](bool on) {
        editMixing([on](float&, bool& muted, bool&) { muted = on; });
    });
    connect(soloButton, &QToolButton::toggled, this, [this](bool on) {
        editMixing([on](float&, bool&, bool& solo) { solo = on; });
    });
    connect(humanizeCheck, &QCheckBox::toggled, this, [this](bool enabled) {
        Track* track = canEdit() ? shownTrack() : nullptr;
        if (!track)
            return;
        track->humanize.enabled = enabled;
        emit trackEdited();
    });
    connect(humanizeSlider, &QSlider::valueChanged, this, [this](int value) {
        Track* track = canEdit() ? shownTrack() : nullptr;
        if (!track)
            return;
        // Announced as a mixing change, unlike the check box and the reseed button, because this
        // slider also reports throughout a drag and trackEdited() would make every step undoable.
        track->humanize.intensity = fractionOf(value);
        emit mixingChanged();
    });
    connect(reseedButton, &QPushButton::clicked, this, [this] {
        Track* track = canEdit() ? shownTrack() : nullptr;
        if (!track)
            return;
        // Only the seed is replaced; the on/off state and the intensity stay as they are.
        track->humanize.seed = QRandomGenerator::global()->generate();
        emit trackEdited();
    });
    connect(tuneCheck, &QCheckBox::toggled, this, [this](bool enabled) {
        editTuning([enabled](VoiceTuneSettings& tune) { tune.enabled = enabled; });
    });
    connect(tuneSlider, &QSlider::valueChanged, this, [this](int value) {
        editTuning([value](VoiceTuneSettings& tune) { tune.intensity = fractionOf(value); });
    });

    // With no project bound yet, this leaves the panel disabled and both the note and the voice
    // rows hidden.
    refresh();
}

void TrackHeaderPanel::setProject(Project* project)
{
    this->project = project;
    // Indexes from the previous song could point at unrelated tracks in the new one, so both are
    // dropped before the controls are filled. A null project is fine and leaves the panel
    // disabled.
    trackIndex = -1;
    audioTrackIndex = -1;
    refresh();
}

void TrackHeaderPanel::showTrack(int index)
{
    // Setting one index clears the other, here and in showAudioTrack(), so a note track and a
    // voice track are not shown together.
    trackIndex = index;
    audioTrackIndex = -1;
    refresh();
}

void TrackHeaderPanel::showAudioTrack(int index)
{
    trackIndex = -1;
    audioTrackIndex = index;
    refresh();
}

Track* TrackHeaderPanel::shownTrack() const
{
    // The range is checked on every lookup because the song can lose tracks while the index stays.
    // With 3 tracks, index 3 gives null. The result points into the song's list, so fetch it again
    // after the list may have changed and do not store it.
    if (!project || trackIndex < 0 || trackIndex >= project->tracks.size())
        return nullptr;
    return &project->tracks[trackIndex];
}

AudioTrack* TrackHeaderPanel::shownAudioTrack() const
{
    if (!project || audioTrackIndex < 0 || audioTrackIndex >= project->audioTracks.size())
        return nullptr;
    return &project->audioTracks[audioTrackIndex];
}

bool TrackHeaderPanel::canEdit() const
{
    // False while refresh() fills the controls, since their change signals reach the same handlers
    // as user input.
    return !updating && project;
}

void TrackHeaderPanel::refresh()
{
    const Track* track = shownTrack();
    const AudioTrack* voice = shownAudioTrack();
    // With neither kind of track the panel is disabled, and the shared controls keep the last
    // values they showed.
    setEnabled(track || voice);
    for (int row : {InstrumentRow, HumanizeHeadingRow, HumanizeEnabledRow, HumanizeIntensityRow,
                    ReseedRow})
        form->setRowVisible(row, track != nullptr);
    for (int row : {TuneHeadingRow, TuneEnabledRow, TuneIntensityRow})
        form->setRowVisible(row, voice != nullptr);

    // Setting a control emits its change signal. Without the flag, loading a volume of 0.755 would
    // move the slider to 75 and the handler would write 0.75 back into the song and announce an
    // edit nobody made.
    updating = true;
    if (track) {
        nameEdit->setText(track->name);
        instrumentSelector->setCurrentInstrument(track->instrumentId);
        volumeSlider->setValue(percentOf(track->volume));
        muteButton->setChecked(track->muted);
        soloButton->setChecked(track->solo);
        humanizeCheck->setChecked(track->humanize.enabled);
        humanizeSlider->setValue(percentOf(track->humanize.intensity));
    } else if (voice) {
        nameEdit->setText(voice->name);
        volumeSlider->setValue(percentOf(voice->volume));
        muteButton->setChecked(voice->muted);
        soloButton->setChecked(voice->solo);
        // The first clip stands for the whole track, since editTuning() applies each change to all
        // clips. A voice track without clips shows tuning off and an intensity of 50.
        const VoiceTuneSettings tune =
            voice->clips.isEmpty() ? VoiceTuneSettings{false, 0.5f} : voice->clips.first().tune;
        // Turning tracking off only holds back reports during a drag; setting the value from code
        // still emits valueChanged, so these two calls need the updating flag as well.
        tuneCheck->setChecked(tune.enabled);
        tuneSlider->setValue(percentOf(tune.intensity));
    }
    updating = false;
}

void TrackHeaderPanel::commitPendingEdits()
{
    // The note track is tried before the voice track, the same order as in commitName(), so the
    // name compared is the one that would be overwritten. Comparing first keeps a save with
    // nothing typed from emitting trackEdited(). With no track shown, both are null and nothing
    // happens.
    const Track* track = shownTrack();
    const AudioTrack* voice = track ? nullptr : shownAudioTrack();
    if ((track && track->name != nameEdit->text()) || (voice && voice->name != nameEdit->text()))
        commitName();
}

void TrackHeaderPanel::commitName()
{
    if (!canEdit())
        return;
    if (Track* track = shownTrack())
        track->name = nameEdit->text();
    else if (AudioTrack* voice = shownAudioTrack())
        voice->name = nameEdit->text();
    else
        return;
    // Reached only once a name was stored; the branch without a track returns earlier and stays
    // silent.
    emit trackEdited();
}

// The callback gets references to the song's own fields, which lets one function serve two
// unrelated track types. Each caller changes one of the three and leaves the others alone.
void TrackHeaderPanel::editMixing(const std::function<void(float&, bool&, bool&)>& change)
{
    if (!canEdit())
        return;
    // Note and voice tracks name their mixing fields alike.
    if (Track* track = shownTrack())
        change(track->volume, track->muted, track->solo);
    else if (AudioTrack* voice = shownAudioTrack())
        change(voice->volume, voice->muted, voice->solo);
    else
        return;
    emit mixingChanged();
}

void TrackHeaderPanel::editTuning(const std::function<void(VoiceTuneSettings&)>& change)
{
    // Null while a note track is shown, because showTrack() resets the voice index.
    AudioTrack* voice = canEdit() ? shownAudioTrack() : nullptr;
    if (!voice)
        return;
    // The loop variable must stay a reference, as the change has to land in the song's clips and
    // not in copies. The signal follows once, after the loop, so one change to many clips is a
    // single edit.
    for (AudioClip& clip : voice->clips)
        change(clip.tune);
    emit trackEdited();
}
