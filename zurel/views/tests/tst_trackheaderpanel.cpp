/*
 * Tests the inspector panel that edits one note track or one voice track of a song. Before each
 * test init builds a fresh library, song and panel; the test then picks a track with showTrack or
 * showAudioTrack and works the controls, mostly through key and mouse events. Results are read in
 * two places: the song's own fields, which the panel writes directly, and the two signals,
 * trackEdited for undoable edits and mixingChanged for the rest. Several tests also demand
 * silence, since filling the controls from a track must not count as an edit. The last test joins
 * the panel to a TrackArranger to check the order of commit and selection change.
 */
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/model/project.h"
#include "zurel/views/instrumentselector.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/trackheaderpanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

namespace {

// The form's rows, top to bottom, and which kinds of track show them.
const QList<int> kNoteOnlyRows{1, 4, 5, 6, 7};
const QList<int> kVoiceOnlyRows{8, 9, 10};
// What stays visible when the panel has no valid track to show.
const QList<int> kAlwaysRows{0, 2, 3};

// The humanizer starts on at 0.4, so a test can switch it off with one click and raise its slider
// from 40.
Track noteTrack(const QString& name, float volume)
{
    Track track;
    track.name = name;
    track.instrumentId = QStringLiteral("gm_piano");
    track.volume = volume;
    track.humanize.enabled = true;
    track.humanize.intensity = 0.4f;
    return track;
}

AudioClip clip(bool enabled, float intensity)
{
    AudioClip clip;
    clip.tune.enabled = enabled;
    clip.tune.intensity = intensity;
    return clip;
}

// Rows come out in ascending order, so the result compares directly with a literal list.
QList<int> visibleRows(QFormLayout* form)
{
    QList<int> rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        if (form->isRowVisible(row))
            rows.append(row);
    }
    return rows;
}

// initFrom fills in only the general widget state. The slider's range and position have to be
// copied by hand, because the style works out the handle's rectangle from them.
QPoint handleCentre(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Presses the handle and moves it in small steps to the right, then releases.
void dragHandle(QSlider* slider, int pixels)
{
    const QPoint from = handleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // Moving one pixel at a time takes the slider through its intermediate values, as a hand
    // would. A single jump could not show whether a drag reports more than once.
    for (int step = 1; step <= pixels; ++step)
        QTest::mouseMove(slider, from + QPoint(step, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(pixels, 0));
}

// On the box itself: a check box's centre may lie past its text.
void clickCheck(QCheckBox* check)
{
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
}

// Home, then page steps of 10 up to `value` (a multiple of 10).
void keyTo(QSlider* slider, int value)
{
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    for (int v = 0; v < value; v += slider->pageStep())
        QTest::keyClick(slider, Qt::Key_PageUp);
}

} // namespace

class TrackHeaderPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rows_PerTrackKind_data();
    void rows_PerTrackKind();
    void rows_Texts();
    void values_NoteTrack();
    void values_NoControlCouldSet_ShownAtSliderEnds_data();
    void values_NoControlCouldSet_ShownAtSliderEnds();
    void volume_WritesFractionAsMixing();
    void edits_Signals_data();
    void edits_Signals();
    void reseed_TwoNewSeeds();
    void switchToVoiceTrack_EmitsNothing();
    void voiceTrack_ThreeClips_FirstShownAllWritten();
    void voiceTrack_NoClips_UncheckedAt50();
    void tuningSlider_DragReportsOnceOnRelease();
    void tuningSlider_KeyboardStepsReportEach();
    void setProject_ShowsNoTrack();
    void instruments_ApproxMarkComesAndGoes();
    void instruments_UnknownId_KeepsItemAndEmitsNothing();
    void instruments_UserChoice_WritesTrack();
    void name_CommittedBeforeLaneHeaderChangesTrack();

private:
    // Shared by all tests of the object, unlike the three members below, which init makes anew. A
    // file that one test writes here is still there for the next.
    QTemporaryDir dir;
    std::unique_ptr<InstrumentLibrary> library;
    std::unique_ptr<Project> song;
    // Holds plain pointers to the library and the song, so it has to go before them.
    std::unique_ptr<TrackHeaderPanel> panel;
};

void TrackHeaderPanelTest::init()
{
    QVERIFY(dir.isValid());
    library = std::make_unique<InstrumentLibrary>(dir.path());
    library->loadBuiltinGmInstruments();
    song = std::make_unique<Project>();
    // 0.755 is no whole percent. It shows that the slider value is truncated, and it would change
    // if the panel ever wrote a shown value back.
    song->tracks = {noteTrack("Melodía", 0.755f), noteTrack("Bajo", 0.5f)};
    song->tracks[1].instrumentId = QStringLiteral("gm_bajo");
    AudioTrack voice;
    voice.name = QStringLiteral("Voz");
    voice.volume = 0.3f;
    // The clips differ in both fields, so a test can tell the first clip's values from the others
    // and see whether a write reached them all.
    voice.clips = {clip(true, 0.2f), clip(false, 0.9f), clip(true, 0.5f)};
    AudioTrack empty;
    empty.name = QStringLiteral("Vacía");
    song->audioTracks = {voice, empty};
    panel = std::make_unique<TrackHeaderPanel>(library.get());
    panel->resize(300, 420);
    // This selects no track, so each test has to call showTrack or showAudioTrack itself.
    panel->setProject(song.get());
    panel->show();
}

void TrackHeaderPanelTest::cleanup()
{
    // The panel is destroyed while the song and the library it points to still exist.
    panel.reset();
    song.reset();
    library.reset();
}

void TrackHeaderPanelTest::rows_PerTrackKind_data()
{
    QTest::addColumn<int>("noteTrack");
    QTest::addColumn<int>("voiceTrack");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("note track") << 1 << -1 << true
                                << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("voice track") << -1 << 0 << true << QList<int>{0, 2, 3, 8, 9, 10};
    QTest::newRow("nothing shown") << -1 << -1 << false << kAlwaysRows;
    // The song has two note tracks and two voice tracks, so index 2 is just past the end of either
    // list.
    QTest::newRow("note track gone") << 2 << -1 << false << kAlwaysRows;
    QTest::newRow("voice track gone") << -1 << 2 << false << kAlwaysRows;
}

void TrackHeaderPanelTest::rows_PerTrackKind()
{
    QFETCH(int, noteTrack);
    QFETCH(int, voiceTrack);
    QFETCH(bool, enabled);
    QFETCH(QList<int>, rows);
    if (noteTrack >= 0)
        panel->showTrack(noteTrack);
    if (voiceTrack >= 0)
        panel->showAudioTrack(voiceTrack);
    QCOMPARE(panel->isEnabled(), enabled);
    QCOMPARE(visibleRows(panel->form), rows);
    // The index asked for is kept even when no such track exists; the panel is disabled instead.
    // The index of the other kind stays at -1.
    QCOMPARE(panel->trackIndex, noteTrack);
    QCOMPARE(panel->audioTrackIndex, voiceTrack);

    // Edits on a track that is gone do nothing.
    if (!enabled) {
        QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
        QSignalSpy mixing(panel.get(), &TrackHeaderPanel::mixingChanged);
        // A disabled button ignores click(), so without this line the check would pass for the
        // wrong reason.
        panel->setEnabled(true); // reach the controls anyway
        panel->muteButton->click();
        panel->nameEdit->setText("x");
        // setText does not emit editingFinished, so the signal is sent by hand.
        emit panel->nameEdit->editingFinished();
        QCOMPARE(edited.count() + mixing.count(), 0);
    }
}

void TrackHeaderPanelTest::rows_Texts()
{
    QFormLayout* form = panel->form;
    QCOMPARE(form->contentsMargins(), QMargins(8, 8, 8, 8));
    QCOMPARE(form->rowCount(), 11);
    QStringList labels;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
        // A row without a label widget adds an empty string, which keeps list positions equal to
        // row numbers.
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        labels.append(label ? label->text() : QString());
    }
    QCOMPARE(labels, (QStringList{"Nombre", "Instrumento", "Volumen", "", "", "", "Intensidad",
                                  "", "", "", "Intensidad"}));
    // Only for rows that span both columns, here the headings 4 and 8; another row has no spanning
    // item to dereference.
    const auto spanning = [form](int row) {
        return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::SpanningRole)->widget());
    };
    QCOMPARE(spanning(4)->text(), QStringLiteral("Humanizador"));
    QCOMPARE(spanning(8)->text(), QStringLiteral("Afinar voz"));
    QCOMPARE(spanning(4)->font().weight(), QFont::Bold);
    QCOMPARE(spanning(8)->font().weight(), QFont::Bold);
    QCOMPARE(panel->muteButton->text(), QStringLiteral("Mute"));
    QCOMPARE(panel->soloButton->text(), QStringLiteral("Solo"));
    QVERIFY(panel->muteButton->isCheckable() && panel->soloButton->isCheckable());
    QCOMPARE(panel->humanizeCheck->text(), QStringLiteral("Activado"));
    QCOMPARE(panel->tuneCheck->text(), QStringLiteral("Activado"));
    QCOMPARE(panel->humanizeSlider->toolTip(), QStringLiteral("Intensidad de la variación"));
    QCOMPARE(panel->tuneSlider->toolTip(), QStringLiteral("Cuánto se corrige la afinación"));
    QCOMPARE(panel->reseedButton->text(), QStringLiteral("Probar otra variación"));
    for (QSlider* slider : {panel->volumeSlider, panel->humanizeSlider, panel->tuneSlider}) {
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
    }
}

void TrackHeaderPanelTest::values_NoteTrack()
{
    song->tracks[0].muted = true;
    // Set before showTrack, because the panel reads the track when it is shown. 0.299 must give
    // 29, where rounding would give 30.
    song->tracks[0].humanize.intensity = 0.299f;
    panel->showTrack(0);
    QCOMPARE(panel->nameEdit->text(), QStringLiteral("Melodía"));
    QCOMPARE(panel->instrumentSelector->currentInstrumentId(), QStringLiteral("gm_piano"));
    QCOMPARE(panel->volumeSlider->value(), 75); // 0.755 truncated
    QVERIFY(panel->muteButton->isChecked());
    QVERIFY(!panel->soloButton->isChecked());
    QVERIFY(panel->humanizeCheck->isChecked());
    QCOMPARE(panel->humanizeSlider->value(), 29);

    panel->showTrack(1);
    QCOMPARE(panel->instrumentSelector->currentInstrumentId(), QStringLiteral("gm_bajo"));
    // The first track was muted, so this fails if the button keeps the state of the track shown
    // before.
    QVERIFY(!panel->muteButton->isChecked());
    QCOMPARE(panel->volumeSlider->value(), 50);
}

void TrackHeaderPanelTest::values_NoControlCouldSet_ShownAtSliderEnds_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("shown");
    // A song built in code (or an old file) may hold what no slider can set.
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 100;
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity() << 0;
    // NaN compares false with everything, so a plain range check can let it through. Converting
    // it, an infinity or 1e30 to int is undefined in C++, which is why the value has to be limited
    // before the conversion.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("1e30") << 1e30f << 100;
    QTest::newRow("-0.5") << -0.5f << 0;
}

void TrackHeaderPanelTest::values_NoControlCouldSet_ShownAtSliderEnds()
{
    QFETCH(float, value);
    QFETCH(int, shown);
    song->tracks[0].volume = value;
    song->tracks[0].humanize.intensity = value;
    song->audioTracks[0].volume = value;
    // One clip is enough, as the tuning controls show the first clip's values.
    song->audioTracks[0].clips = {clip(true, value)};
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy mixing(panel.get(), &TrackHeaderPanel::mixingChanged);

    // Both sliders of the note track and both of the voice track must limit the value in the same
    // way.
    panel->showTrack(0);
    QCOMPARE(panel->volumeSlider->value(), shown);
    QCOMPARE(panel->humanizeSlider->value(), shown);
    panel->showAudioTrack(0);
    QCOMPARE(panel->volumeSlider->value(), shown);
    QCOMPARE(panel->tuneSlider->value(), shown);
    // Showing writes nothing back.
    QCOMPARE(edited.count() + mixing.count(), 0);
}

void TrackHeaderPanelTest::volume_WritesFractionAsMixing()
{
    panel->showTrack(0);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy mixing(panel.get(), &TrackHeaderPanel::mixingChanged);
    keyTo(panel->volumeSlider, 40);
    QCOMPARE(panel->volumeSlider->value(), 40);
    QCOMPARE(song->tracks[0].volume, 0.4f);
    // Home and each page step may all report, so only a lower bound is checked. The point is which
    // signal carries the change: volume goes out as mixing and never as an undoable edit.
    QVERIFY(mixing.count() >= 1);
    QCOMPARE(edited.count(), 0);

    // The same on a voice track.
    panel->showAudioTrack(0);
    QCOMPARE(panel->volumeSlider->value(), 30);
    keyTo(panel->volumeSlider, 60);
    QCOMPARE(song->audioTracks[0].volume, 0.6f);
    QCOMPARE(edited.count(), 0);
}

void TrackHeaderPanelTest::edits_Signals_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("control");
    // True means the edit arrives as trackEdited, false as mixingChanged.
    QTest::addColumn<bool>("undoable");
    QTest::newRow("note name") << false << "name" << true;
    QTest::newRow("note mute") << false << "mute" << false;
    QTest::newRow("note solo") << false << "solo" << false;
    QTest::newRow("humanizer off") << false << "humanize" << true;
    // The humanizer's intensity counts as mixing, although its check box is undoable. The tuning
    // intensity is different: it reports through trackEdited and has its own tests below.
    QTest::newRow("humanizer intensity") << false << "intensity" << false;
    QTest::newRow("voice name") << true << "name" << true;
    QTest::newRow("voice mute") << true << "mute" << false;
    QTest::newRow("voice solo") << true << "solo" << false;
    QTest::newRow("tuning off") << true << "tune" << true;
}

void TrackHeaderPanelTest::edits_Signals()
{
    QFETCH(bool, voice);
    QFETCH(QString, control);
    QFETCH(bool, undoable);
    if (voice)
        panel->showAudioTrack(0);
    else
        panel->showTrack(0);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy mixing(panel.get(), &TrackHeaderPanel::mixingChanged);

    if (control == "name") {
        panel->nameEdit->setFocus();
        panel->nameEdit->selectAll();
        QTest::keyClicks(panel->nameEdit, "Nueva");
        QCOMPARE(edited.count(), 0); // nothing before the editing finishes
        // Return ends the editing, and only then is the name written and reported.
        QTest::keyClick(panel->nameEdit, Qt::Key_Return);
        QCOMPARE(voice ? song->audioTracks[0].name : song->tracks[0].name,
                 QStringLiteral("Nueva"));
    } else if (control == "mute") {
        QTest::mouseClick(panel->muteButton, Qt::LeftButton);
        QVERIFY(voice ? song->audioTracks[0].muted : song->tracks[0].muted);
    } else if (control == "solo") {
        QTest::mouseClick(panel->soloButton, Qt::LeftButton);
        QVERIFY(voice ? song->audioTracks[0].solo : song->tracks[0].solo);
    } else if (control == "humanize") {
        clickCheck(panel->humanizeCheck);
        QVERIFY(!song->tracks[0].humanize.enabled);
    } else if (control == "intensity") {
        panel->humanizeSlider->setFocus();
        QTest::keyClick(panel->humanizeSlider, Qt::Key_PageUp);
        // The slider starts at 40 from the track's 0.4, and one page step of 10 makes it 50.
        QCOMPARE(song->tracks[0].humanize.intensity, 0.5f);
    } else if (control == "tune") {
        // The box shows the first clip's state, so one click turns it off, and that state goes to
        // every clip. The second clip was off already and must stay off rather than be toggled.
        clickCheck(panel->tuneCheck); // first clip's on: turns off
        for (const AudioClip& c : song->audioTracks[0].clips)
            QVERIFY(!c.tune.enabled);
    }
    // Exactly one of the two signals fires, and it fires once. An edit that sent both, or sent one
    // twice, would fail here.
    QCOMPARE(edited.count(), undoable ? 1 : 0);
    QCOMPARE(mixing.count(), undoable ? 0 : 1);
}

void TrackHeaderPanelTest::reseed_TwoNewSeeds()
{
    panel->showTrack(0);
    // A copy, so the clicks below can't change the values compared against.
    const HumanizeSettings before = song->tracks[0].humanize;
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QTest::mouseClick(panel->reseedButton, Qt::LeftButton);
    const quint32 first = song->tracks[0].humanize.seed;
    QTest::mouseClick(panel->reseedButton, Qt::LeftButton);
    const quint32 second = song->tracks[0].humanize.seed;
    QCOMPARE(edited.count(), 2);
    QVERIFY(first != before.seed || second != before.seed);
    // A repeated seed would leave the track as it was after the first click.
    QVERIFY(first != second);
    // Nothing else of the humanizer changes.
    QCOMPARE(song->tracks[0].humanize.enabled, before.enabled);
    QCOMPARE(song->tracks[0].humanize.intensity, before.intensity);
}

// Filling a slider or check box makes it emit its own change signal, which the panel must not take
// for an edit. The calls go from note to voice, back to note, and then to a voice track without
// clips.
void TrackHeaderPanelTest::switchToVoiceTrack_EmitsNothing()
{
    panel->showTrack(0);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy mixing(panel.get(), &TrackHeaderPanel::mixingChanged);
    panel->showAudioTrack(0);
    panel->showTrack(1);
    panel->showAudioTrack(1);
    QCOMPARE(edited.count() + mixing.count(), 0);
    QVERIFY(!panel->form->isRowVisible(1));
    QVERIFY(panel->form->isRowVisible(8));
    // The note track kept its values.
    QCOMPARE(song->tracks[0].volume, 0.755f);
}

void TrackHeaderPanelTest::voiceTrack_ThreeClips_FirstShownAllWritten()
{
    panel->showAudioTrack(0);
    QVERIFY(panel->tuneCheck->isChecked());
    // The first clip's 0.2, not the 0.9 or 0.5 of the others.
    QCOMPARE(panel->tuneSlider->value(), 20);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);

    // Keyboard to 80 (tracking off still reports key steps).
    keyTo(panel->tuneSlider, 80);
    for (const AudioClip& c : song->audioTracks[0].clips)
        QCOMPARE(c.tune.intensity, 0.8f);
    // Only intensity changed.
    QCOMPARE(song->audioTracks[0].clips[1].tune.enabled, false);
    QVERIFY(edited.count() >= 1);
}

void TrackHeaderPanelTest::voiceTrack_NoClips_UncheckedAt50()
{
    // Leaves the box checked and the slider at 20, so the defaults checked next can't be leftovers
    // from construction.
    panel->showAudioTrack(0); // first clip checked, 20
    panel->showAudioTrack(1);
    QVERIFY(!panel->tuneCheck->isChecked());
    QCOMPARE(panel->tuneSlider->value(), 50);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    clickCheck(panel->tuneCheck);
    // The edit is reported although there is no clip to write to, and no clip is created to hold
    // it.
    QCOMPARE(edited.count(), 1);
    QVERIFY(song->audioTracks[1].clips.isEmpty());
}

void TrackHeaderPanelTest::tuningSlider_DragReportsOnceOnRelease()
{
    // Every report is an undo step that tunes the takes again: a drag is one.
    panel->showAudioTrack(0);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    const int before = panel->tuneSlider->value();
    dragHandle(panel->tuneSlider, 80);
    const int after = panel->tuneSlider->value();
    // Makes sure the handle was really caught and moved. How far 80 pixels go depends on the
    // style's geometry, so the test asks for at least 10 steps and takes the expected intensity
    // from the slider itself.
    QVERIFY2(after - before >= 10, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    QCOMPARE(edited.count(), 1);
    for (const AudioClip& c : song->audioTracks[0].clips)
        QCOMPARE(c.tune.intensity, float(after) / 100.0f);
}

void TrackHeaderPanelTest::tuningSlider_KeyboardStepsReportEach()
{
    panel->showAudioTrack(0);
    panel->tuneSlider->setFocus();
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(panel->tuneSlider, Qt::Key_Right);
    // Unlike a drag, each key press is a complete edit and reports at once.
    QCOMPARE(edited.count(), 3);
    // Three single steps lead from the first clip's 20 to 23, and the third clip, which started at
    // 0.5, gets the same value.
    QCOMPARE(song->audioTracks[0].clips[2].tune.intensity, 0.23f);
}

void TrackHeaderPanelTest::setProject_ShowsNoTrack()
{
    panel->showTrack(1);
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy mixing(panel.get(), &TrackHeaderPanel::mixingChanged);
    // Passing the same song again still drops the selection; the panel does not treat it as
    // unchanged.
    panel->setProject(song.get());
    QCOMPARE(panel->trackIndex, -1);
    QCOMPARE(panel->audioTrackIndex, -1);
    QVERIFY(!panel->isEnabled());
    QCOMPARE(visibleRows(panel->form), kAlwaysRows);
    // The last values stay on the controls.
    QCOMPARE(panel->nameEdit->text(), QStringLiteral("Bajo"));
    QCOMPARE(edited.count() + mixing.count(), 0);
}

void TrackHeaderPanelTest::instruments_ApproxMarkComesAndGoes()
{
    // Given a custom instrument whose bank file is missing, selected in the picker.
    Instrument charango;
    charango.id = QStringLiteral("charango");
    charango.name = QStringLiteral("Charango");
    charango.source = InstrumentSource::CustomRecordedBank;
    charango.soundfontBankPath = QStringLiteral("charango.sf2");
    library->registerInstrument(charango);
    InstrumentSelector* picker = panel->instrumentSelector;
    // The 16 built-in instruments take items 0 to 15, and the new one is appended. Registering it
    // in the library is enough for the picker to show it.
    QCOMPARE(picker->count(), 17);
    QCOMPARE(picker->itemText(16), QStringLiteral("Charango (aprox. GM)"));
    QCOMPARE(picker->itemData(16).toString(), QStringLiteral("charango"));
    QCOMPARE(picker->itemText(0), QStringLiteral("Piano"));
    // Created before the selection is set, so the final count covers that call as well as the
    // later refresh.
    QSignalSpy selected(picker, &InstrumentSelector::instrumentSelected);
    picker->setCurrentInstrument("charango");

    // When the bank arrives and the instrument is registered again.
    QFile bank(dir.filePath("charango.sf2"));
    QVERIFY(bank.open(QIODevice::WriteOnly));
    // Four bytes are no usable bank. The mark depends on the file being there, not on its
    // contents.
    bank.write("RIFF");
    bank.close();
    // The same id replaces the entry instead of adding another: the instrument stays at item 16,
    // and the next one registered gets 17.
    library->registerInstrument(charango);

    // Then the mark is gone and the selection kept, silently.
    QCOMPARE(picker->itemText(16), QStringLiteral("Charango"));
    QCOMPARE(picker->currentInstrumentId(), QStringLiteral("charango"));
    QCOMPARE(selected.count(), 0);

    // A General MIDI instrument is never marked.
    Instrument gm;
    gm.id = QStringLiteral("gm_extra");
    gm.name = QStringLiteral("Extra");
    library->registerInstrument(gm);
    QCOMPARE(picker->itemText(17), QStringLiteral("Extra"));
}

void TrackHeaderPanelTest::instruments_UnknownId_KeepsItemAndEmitsNothing()
{
    // Gives the picker a known item first, so that keeping it can be told apart from falling back
    // to the first one.
    panel->showTrack(1); // gm_bajo
    song->tracks[0].instrumentId = QStringLiteral("no_existe");
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy selected(panel->instrumentSelector, &InstrumentSelector::instrumentSelected);
    panel->showTrack(0);
    QCOMPARE(panel->instrumentSelector->currentInstrumentId(), QStringLiteral("gm_bajo"));
    QCOMPARE(selected.count(), 0);
    QCOMPARE(edited.count(), 0);
    // The track keeps an id the library does not know. Writing the picker's item back would lose
    // it merely because the track was shown.
    QCOMPARE(song->tracks[0].instrumentId, QStringLiteral("no_existe"));
    panel->instrumentSelector->setCurrentInstrument("tampoco");
    QCOMPARE(panel->instrumentSelector->currentInstrumentId(), QStringLiteral("gm_bajo"));
    QCOMPARE(selected.count(), 0);
}

void TrackHeaderPanelTest::instruments_UserChoice_WritesTrack()
{
    panel->showTrack(0); // gm_piano, the first item
    QSignalSpy edited(panel.get(), &TrackHeaderPanel::trackEdited);
    QSignalSpy selected(panel->instrumentSelector, &InstrumentSelector::instrumentSelected);
    panel->instrumentSelector->setFocus();
    // Down on the closed picker moves to the next item and counts as a user's choice, unlike
    // setCurrentInstrument, which stays silent.
    QTest::keyClick(panel->instrumentSelector, Qt::Key_Down);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("gm_epiano"));
    QCOMPARE(song->tracks[0].instrumentId, QStringLiteral("gm_epiano"));
    QCOMPARE(edited.count(), 1);
}

void TrackHeaderPanelTest::name_CommittedBeforeLaneHeaderChangesTrack()
{
    // Given the inspector beside the timeline, wired as the main window wires them, with a
    // new name typed for the first track.
    panel.reset();
    // Owns the inspector and the arranger as children, and is destroyed at the end of this
    // function, before cleanup deletes the song and the library they point to.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* inspector = new TrackHeaderPanel(library.get(), &window);
    auto* arranger = new TrackArranger(&window);
    layout->addWidget(inspector);
    layout->addWidget(arranger, 1);
    // A selected voice track takes precedence; otherwise the active note track is shown.
    connect(arranger, &TrackArranger::laneSelectionChanged, inspector, [&] {
        if (arranger->selectedAudioTrack >= 0)
            inspector->showAudioTrack(arranger->selectedAudioTrack);
        else
            inspector->showTrack(arranger->activeNoteTrack);
    });
    // The inspector gets the song first. setProject clears its selection, so calling it after
    // setContext would undo the choice of track 0 that the arranger passes on.
    inspector->setProject(song.get());
    arranger->setContext(song.get(), nullptr, nullptr);
    window.resize(1400, 450);
    window.show();
    // Keyboard focus needs an active window, and the typed name depends on focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(inspector->trackIndex, 0);
    QSignalSpy edited(inspector, &TrackHeaderPanel::trackEdited);
    inspector->nameEdit->setFocus();
    QTRY_VERIFY(inspector->nameEdit->hasFocus());
    inspector->nameEdit->selectAll();
    // No Return is sent, so the name is still uncommitted when the lane header is clicked.
    QTest::keyClicks(inspector->nameEdit, QStringLiteral("Flauta dulce"));

    // When the second track's lane header is clicked.
    const int laneTop = arranger->laneTopForNoteTrack(1);
    QVERIFY(laneTop >= 0);
    // The lane's top is a position in the scrolled content; subtracting the scroll gives the
    // header's own y, and 10 more pixels land inside the lane.
    const int y = laneTop - arranger->view->verticalScrollBar()->value() + 10;
    QTest::mouseClick(arranger->header, Qt::LeftButton, {}, QPoint(40, y));

    // Then the name went to the first track, and the inspector shows the second one.
    QCOMPARE(song->tracks[0].name, QStringLiteral("Flauta dulce"));
    // If the selection changed before the commit, the typed name would end up on this track or be
    // lost.
    QCOMPARE(song->tracks[1].name, QStringLiteral("Bajo"));
    // One report for the name; showing the second track adds none.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(inspector->trackIndex, 1);
    QCOMPARE(inspector->nameEdit->text(), QStringLiteral("Bajo"));
}

static int runTrackHeaderPanelTests(int argc, char** argv)
{
    // A local object, so its temporary directory is made when the suite runs and removed when this
    // function returns.
    TrackHeaderPanelTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runTrackHeaderPanelTests);

#include "tst_trackheaderpanel.moc"
