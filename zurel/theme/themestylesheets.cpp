/*
 * Holds two Qt style sheets as compile-time text and hands out either one as a QString. Each text
 * is a chain of raw string literals joined with the ordinary literals that ZUREL_VGRADIENT expands
 * to, so the compiler merges them into one array and nothing is formatted at run time.
 * ThemeManager::styleSheet() chooses between light() and dark(), and setDark() gives the result to
 * the application, replacing the previous sheet as a whole. The texts are constant, so the
 * functions can be called in any order. Rules match by widget class, object name or the alt
 * property, so renaming a widget's object silently drops its rules.
 */
#include "zurel/theme/themestylesheets.h"

namespace themestylesheets {

namespace {

// A gradient written "A -> B" in the design: A at the top, B at the bottom.
#define ZUREL_VGRADIENT(top, bottom) \
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 " top ", stop: 1 " bottom ")"

// Each gradient closes the raw literal, adds the macro's text and opens a new raw literal that
// starts with the semicolon ending that declaration. The macro arguments must be string literals,
// since only those join; the commas in "rgba(69, 112, 31, 0.4)" sit inside quotes and do not split
// arguments. The toolbar button states have equal specificity, so the later rule wins: a checked
// button with focus takes the :focus background, and a disabled checked one takes the :disabled
// gradient. Keep hover, checked, pressed, focus and disabled in that order. The disabled gradient
// is the resting one, #45701F to #4A7325, at 40 percent opacity.
const char kLight[] = R"(
QMainWindow { background: #E5EDDD; }
QMenuBar { background: #45701F; color: #FFFFFF; border-bottom: 1px solid #3C6019; font-size: 13px; font-weight: 500; padding: 3px 0px; }
QMenuBar::item { background: transparent; padding: 4px 12px; border-radius: 4px; }
QMenuBar::item:selected { background: #33540F; }
QMenu { background: #F5F9F2; color: #2E5214; border: 1px solid #BBCCA7; }
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: #4A7325; color: #FFFFFF; }
QMenu::item:disabled { color: #788A5C; }
QMenu::separator { height: 1px; background: #BBCCA7; margin: 3px 8px; }
QWidget#ribbon { background: #DDE6D0; border-bottom: 1px solid #BBCCA7; }
QFrame#grupo_ribbon { background: #E5EDDD; border-radius: 8px; }
QFrame#grupo_ribbon[alt="1"] { background: #E0E8D4; }
QFrame#grupo_ribbon[alt="2"] { background: #E9F1E0; }
QLabel#header_grupo { color: #FFFFFF; font-size: 10px; font-weight: 700; letter-spacing: 1px; padding: 3px 4px 2px 4px; border-top-left-radius: 8px; border-top-right-radius: 8px; background: #45701F; }
QFrame#grupo_ribbon[alt="1"] QLabel#header_grupo { background: #3C6019; }
QFrame#grupo_ribbon[alt="2"] QLabel#header_grupo { background: #4A7325; }
QToolButton#btn_toolbar { background: )" ZUREL_VGRADIENT("#45701F", "#4A7325") R"(; color: #FFFFFF; border-top: 1px solid #6FA53A; border-left: 1px solid #5A8E2C; border-right: 1px solid #33540F; border-bottom: 1px solid #2B4A12; border-radius: 6px; font-size: 17px; padding: 4px; min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; }
QToolButton#btn_toolbar::menu-indicator { image: none; }
QToolButton#btn_toolbar:hover { background: )" ZUREL_VGRADIENT("#4F7F28", "#45701F") R"(; border-top-color: #8CC152; border-bottom-color: #33540F; }
QToolButton#btn_toolbar:checked { background: )" ZUREL_VGRADIENT("#24400E", "#33540F") R"(; border-top-color: #1B330A; border-bottom-color: #5A8E2C; }
QToolButton#btn_toolbar:pressed { background: )" ZUREL_VGRADIENT("#4A7325", "#45701F") R"(; padding-top: 2px; }
QToolButton#btn_toolbar:focus { background: #F5F9F2; color: #33540F; border: 2px solid #33540F; padding: 3px; }
QToolButton#btn_toolbar:disabled { background: )" ZUREL_VGRADIENT("rgba(69, 112, 31, 0.4)", "rgba(74, 115, 37, 0.4)") R"(; color: #3C6019; }
QLabel#lbl_toolbar { color: #2E5214; font-size: 11px; background: transparent; }
QWidget#fila_btns { background: transparent; }
QPushButton#toggle_modo { background: #FFFFFF; color: #33540F; border: 2px solid #45701F; border-radius: 8px; padding: 3px 10px; font-size: 11px; font-weight: 600; }
QPushButton#toggle_modo:hover { background: #45701F; color: #FFFFFF; }
QPushButton#toggle_modo:focus { background: #33540F; color: #FFFFFF; border-color: #FFFFFF; }
QStatusBar { background: #45701F; color: #FFFFFF; border-top: 1px solid #3C6019; font-size: 11px; }
QStatusBar::item { border: none; }
QStatusBar QLabel { color: #FFFFFF; background: rgba(0, 0, 0, 0.15); border-radius: 4px; padding: 2px 7px; font-size: 11px; }
QLabel { color: #2E5214; font-size: 11px; }
QComboBox, QSpinBox, QLineEdit { background: #FFFFFF; color: #2E5214; border: 1px solid #BBCCA7; border-radius: 4px; padding: 1px 6px; min-height: 22px; }
QComboBox:hover, QSpinBox:hover, QLineEdit:focus { border-color: #4A7325; }
QComboBox:focus, QSpinBox:focus, QLineEdit:focus { border: 2px solid #33540F; padding: 0px 5px; }
QComboBox:disabled, QSpinBox:disabled { color: #788A5C; border-color: #E0E8D4; }
QComboBox QAbstractItemView { background: #FFFFFF; color: #2E5214; selection-background-color: #4A7325; selection-color: #FFFFFF; }
QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 16px; border-left: 1px solid #BBCCA7; border-top-right-radius: 4px; background: #E9F1E0; }
QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 16px; border-left: 1px solid #BBCCA7; border-bottom-right-radius: 4px; background: #E9F1E0; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #D3E3C2; }
QSpinBox::up-arrow { image: url(:/orvane/flecha-arriba-2e5214.xpm); width: 9px; height: 5px; }
QSpinBox::down-arrow { image: url(:/orvane/flecha-abajo-2e5214.xpm); width: 9px; height: 5px; }
QToolButton { color: #2E5214; background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 2px 6px; min-height: 20px; }
QToolButton:hover { background: rgba(124, 179, 66, 0.15); border-color: #4A7325; }
QToolButton:checked { background: #4A7325; color: #FFFFFF; }
QToolButton:focus { border: 2px solid #33540F; padding: 1px 5px; }
QPushButton { background: #FFFFFF; color: #33540F; border: 1px solid #BBCCA7; border-radius: 4px; padding: 4px 12px; }
QPushButton:hover { background: #4A7325; color: #FFFFFF; border-color: #45701F; }
QPushButton:default { border-color: #4A7325; }
QPushButton:focus { border: 2px solid #33540F; padding: 3px 11px; outline: none; }
QPushButton:disabled { color: #788A5C; border-color: #E0E8D4; }
QCheckBox { color: #2E5214; font-size: 11px; border: 2px solid transparent; border-radius: 4px; padding: 0px 2px; }
QCheckBox:focus { border-color: #33540F; outline: none; }
QSlider { border: 2px solid transparent; border-radius: 4px; }
QSlider:focus { border-color: #33540F; }
QSlider::groove:horizontal { background: #BBCCA7; height: 4px; border-radius: 2px; }
QSlider::handle:horizontal { background: #4A7325; width: 12px; height: 12px; margin: -4px 0px; border-radius: 6px; }
QSlider::handle:horizontal:hover { background: #55842A; }
QListWidget { background: #FFFFFF; color: #2E5214; border: 1px solid #BBCCA7; border-radius: 6px; }
QListWidget::item { border-radius: 6px; padding: 4px; }
QListWidget::item:selected { background: #4A7325; color: #FFFFFF; }
QListWidget::item:hover { background: rgba(124, 179, 66, 0.15); }
QListWidget:focus { border: 2px solid #33540F; }
QTabWidget::pane { background: #E5EDDD; }
QTabBar::tab { background: #DDE6D0; color: #33540F; border: 1px solid #BBCCA7; border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; padding: 5px 18px; font-size: 12px; font-weight: 600; margin-right: 2px; }
QTabBar::tab:selected { background: #4A7325; color: #FFFFFF; border-color: #45701F; }
QTabBar::tab:hover:!selected { background: #E9F1E0; }
QDialog, QMessageBox { background: #F5F9F2; color: #2E5214; }
QMessageBox QLabel { color: #2E5214; font-size: 12px; }
QGraphicsView { border: none; }
QScrollArea { border: none; background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }
QSplitter::handle { background: #BBCCA7; width: 2px; height: 2px; }
QScrollBar:vertical { background: transparent; width: 11px; margin: 0px; }
QScrollBar::handle:vertical { background: #738757; border-radius: 5px; min-height: 24px; }
QScrollBar::handle:vertical:hover { background: #4A7325; }
QScrollBar:horizontal { background: transparent; height: 11px; margin: 0px; }
QScrollBar::handle:horizontal { background: #738757; border-radius: 5px; min-width: 24px; }
QScrollBar::handle:horizontal:hover { background: #4A7325; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QAbstractScrollArea::corner { background: transparent; }
)";

// Some states override less here than in the light sheet. A disabled toolbar button changes only
// its text colour, so it keeps its resting or checked gradient, and a focused toggle_modo changes
// only its border, so a hover fill still shows. Where a focus rule widens the border from 1px to
// 2px and also sets padding, the padding shrinks by the same pixel so the contents stay put: a
// QPushButton has 1 + 4 above and 1 + 12 beside its text, then 2 + 3 and 2 + 11. Change both
// numbers together. Check boxes and sliders reserve a transparent 2px border instead, which focus
// only colours.
const char kDark[] = R"(
QMainWindow { background: #0F1208; }
QMenuBar { background: #181B0D; color: #E7F3D9; border-bottom: 1px solid #405123; font-size: 13px; font-weight: 500; padding: 3px 0px; }
QMenuBar::item { background: transparent; padding: 4px 12px; border-radius: 4px; }
QMenuBar::item:selected { background: #4A7325; }
QMenu { background: #242B15; color: #E7F3D9; border: 1px solid #405123; }
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: #4A7325; color: #FFFFFF; }
QMenu::item:disabled { color: #89976D; }
QMenu::separator { height: 1px; background: #405123; margin: 3px 8px; }
QWidget#ribbon { background: #181B0D; border-bottom: 1px solid #405123; }
QFrame#grupo_ribbon { background: #232814; border-radius: 8px; }
QFrame#grupo_ribbon[alt="1"] { background: #272D17; }
QFrame#grupo_ribbon[alt="2"] { background: #202412; }
QLabel#header_grupo { color: #E7F3D9; font-size: 10px; font-weight: 700; letter-spacing: 1px; padding: 3px 4px 2px 4px; border-top-left-radius: 8px; border-top-right-radius: 8px; background: #353D1D; }
QFrame#grupo_ribbon[alt="1"] QLabel#header_grupo { background: #3C4521; }
QFrame#grupo_ribbon[alt="2"] QLabel#header_grupo { background: #323919; }
QToolButton#btn_toolbar { background: )" ZUREL_VGRADIENT("#476024", "#353D1D") R"(; color: #FFFFFF; border-top: 1px solid #3F6B1E; border-left: 1px solid #476024; border-right: 1px solid #1C230D; border-bottom: 1px solid #141908; border-radius: 6px; font-size: 17px; padding: 4px; min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; }
QToolButton#btn_toolbar::menu-indicator { image: none; }
QToolButton#btn_toolbar:hover { background: )" ZUREL_VGRADIENT("#4F7F28", "#4A7325") R"(; border-top-color: #8CC152; border-bottom-color: #33540F; }
QToolButton#btn_toolbar:checked { background: )" ZUREL_VGRADIENT("#4A7325", "#3C6019") R"(; border-top-color: #55842A; border-bottom-color: #2B4A12; }
QToolButton#btn_toolbar:pressed { background: )" ZUREL_VGRADIENT("#353D1D", "#476024") R"(; padding-top: 2px; }
QToolButton#btn_toolbar:focus { background: #E7F3D9; color: #181B0D; border: 2px solid #C5E1A5; padding: 3px; }
QToolButton#btn_toolbar:disabled { color: rgba(255, 255, 255, 0.5); }
QLabel#lbl_toolbar { color: #C9E0B0; font-size: 11px; background: transparent; }
QWidget#fila_btns { background: transparent; }
QPushButton#toggle_modo { background: #353D1D; color: #E7F3D9; border: 2px solid #4A7325; border-radius: 8px; padding: 3px 10px; font-size: 11px; font-weight: 600; }
QPushButton#toggle_modo:hover { background: #4A7325; color: #FFFFFF; }
QPushButton#toggle_modo:focus { border-color: #C5E1A5; }
QStatusBar { background: #181B0D; color: #C9E0B0; border-top: 1px solid #405123; font-size: 11px; }
QStatusBar::item { border: none; }
QStatusBar QLabel { color: #C9E0B0; background: transparent; border-radius: 4px; padding: 2px 7px; font-size: 11px; }
QLabel { color: #C9E0B0; font-size: 11px; }
QComboBox, QSpinBox, QLineEdit { background: #242B15; color: #E7F3D9; border: 1px solid #476024; border-radius: 4px; padding: 1px 6px; min-height: 22px; }
QComboBox:hover, QSpinBox:hover, QLineEdit:focus { border-color: #55842A; }
QComboBox:focus, QSpinBox:focus, QLineEdit:focus { border: 2px solid #C5E1A5; padding: 0px 5px; }
QComboBox:disabled, QSpinBox:disabled { color: #7E8A66; border-color: #323919; }
QComboBox QAbstractItemView { background: #242B15; color: #E7F3D9; border: 1px solid #4A7325; selection-background-color: #4A7325; selection-color: #FFFFFF; }
QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 16px; border-left: 1px solid #476024; border-top-right-radius: 4px; background: #323919; }
QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 16px; border-left: 1px solid #476024; border-bottom-right-radius: 4px; background: #323919; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #4A7325; }
QSpinBox::up-arrow { image: url(:/orvane/flecha-arriba-e7f3d9.xpm); width: 9px; height: 5px; }
QSpinBox::down-arrow { image: url(:/orvane/flecha-abajo-e7f3d9.xpm); width: 9px; height: 5px; }
QToolButton { color: #E7F3D9; background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 2px 6px; min-height: 20px; }
QToolButton:hover { background: rgba(124, 179, 66, 0.3); border-color: #55842A; }
QToolButton:checked { background: #4A7325; color: #FFFFFF; }
QToolButton:focus { border: 2px solid #C5E1A5; padding: 1px 5px; }
QPushButton { background: #242B15; color: #E7F3D9; border: 1px solid #476024; border-radius: 4px; padding: 4px 12px; }
QPushButton:hover { background: #4A7325; color: #FFFFFF; border-color: #55842A; }
QPushButton:default { border-color: #4A7325; }
QPushButton:focus { border: 2px solid #C5E1A5; padding: 3px 11px; outline: none; }
QPushButton:disabled { color: #7E8A66; border-color: #323919; }
QCheckBox { color: #C9E0B0; font-size: 11px; border: 2px solid transparent; border-radius: 4px; padding: 0px 2px; }
QCheckBox:focus { border-color: #C5E1A5; outline: none; }
QSlider { border: 2px solid transparent; border-radius: 4px; }
QSlider:focus { border-color: #C5E1A5; }
QSlider::groove:horizontal { background: #405123; height: 4px; border-radius: 2px; }
QSlider::handle:horizontal { background: #4A7325; width: 12px; height: 12px; margin: -4px 0px; border-radius: 6px; }
QSlider::handle:horizontal:hover { background: #55842A; }
QListWidget { background: #202412; color: #E7F3D9; border: 1px solid #405123; border-radius: 6px; }
QListWidget::item { border-radius: 6px; padding: 4px; }
QListWidget::item:selected { background: #4A7325; color: #FFFFFF; }
QListWidget::item:hover { background: rgba(124, 179, 66, 0.3); }
QListWidget:focus { border: 2px solid #C5E1A5; }
QTabWidget::pane { background: #0F1208; }
QTabBar::tab { background: #232814; color: #C9E0B0; border: 1px solid #405123; border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; padding: 5px 18px; font-size: 12px; font-weight: 600; margin-right: 2px; }
QTabBar::tab:selected { background: #4A7325; color: #FFFFFF; border-color: #3C6019; }
QTabBar::tab:hover:!selected { background: #323919; }
QDialog, QMessageBox { background: #242B15; color: #E7F3D9; }
QMessageBox QLabel { color: #E7F3D9; font-size: 12px; }
QGraphicsView { border: none; }
QScrollArea { border: none; background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }
QSplitter::handle { background: #405123; width: 2px; height: 2px; }
QScrollBar:vertical { background: transparent; width: 11px; margin: 0px; }
QScrollBar::handle:vertical { background: #627A38; border-radius: 5px; min-height: 24px; }
QScrollBar::handle:vertical:hover { background: #4A7325; }
QScrollBar:horizontal { background: transparent; height: 11px; margin: 0px; }
QScrollBar::handle:horizontal { background: #627A38; border-radius: 5px; min-width: 24px; }
QScrollBar::handle:horizontal:hover { background: #4A7325; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QAbstractScrollArea::corner { background: transparent; }
)";

#undef ZUREL_VGRADIENT

} // namespace

// The alt rules give the ribbon groups three tones: "1", "2", and the base rule for any other
// value or none. The descendant selectors colour header_grupo by the alt of the group around it,
// so the label needs no property of its own. Qt does not reapply property selectors when a dynamic
// property changes later; the widget has to be polished again. Object name rules outrank the plain
// class rules further down, so btn_toolbar keeps its 30px height although QToolButton sets
// min-height 20px afterwards. The :!selected on the hovered tab keeps that later rule from
// replacing the selected tab's green background.
QString light()
{
    // trimmed() removes the line breaks just inside the raw literal's delimiters; those between
    // the rules stay. Each call decodes and copies the whole text again, so a caller that needs it
    // repeatedly should keep the result. Decoding assumes UTF-8, which matters once a rule or a
    // comment inside the sheet holds anything beyond ASCII.
    return QString::fromUtf8(kLight).trimmed();
}

// Shares its name with the flag ThemeManager::dark, so a member of that class has to write
// themestylesheets::dark(); a plain dark there is the bool. The sheets repeat the theme's accents
// as literals: #4A7325 is kAccentDeep, and the hover tint rgba(124, 179, 66, 0.3) is kAccent,
// since 0x7c, 0xb3, 0x42 are 124, 179, 66. Editing the constants in ThemeManager therefore changes
// neither sheet. The spin box arrows are images whose file names carry the text colour, e7f3d9
// here and 2e5214 in the light sheet; they do not follow the color property, so a new text colour
// needs matching images.
QString dark()
{
    // The slider sizes in this text depend on each other, and the light sheet has the same ones:
    // the handle is 12px high on a 4px groove, and its -4px margin lets it stand out above and
    // below, 4 + 4 + 4 = 12, while the 6px radius, half its size, makes it round. The zero-sized
    // add-line and sub-line remove the arrow buttons at the ends of the scroll bars.
    return QString::fromUtf8(kDark).trimmed();
}

} // namespace themestylesheets
