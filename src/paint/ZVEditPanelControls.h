#pragma once

// The pieces the application-modal Fill and Stroke panels share: the dark
// panel, right-aligned labels in one column and controls in the next, the
// read-only value fields beside the sliders, the blend-mode pop-up with the
// shared blend menu, the colour well opened on the foreground colour, the
// preserve-transparency box and the end of a modal run.
//
//   UmbraPanel* panel = ZVEditPanelControls::makePanel("Fill", ZVLocalizedString("Fill"), 300, 190);
//   ZVEditPanelControls::addLabel(panel->contentView(), ZVLocalizedString("Opacity:"), y);
//
// Main thread only.

#include <QString>

#include <functional>

class QWidget;
class UmbraButton;
class UmbraPanel;
class UmbraPopUpButton;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformButton;
class ZVSmartColorWellView;

namespace ZVEditPanelControls {

// Below the title strip.
constexpr int kTop = 16;
constexpr int kControlsX = 90;
constexpr int kRowHeight = 19;

// Hidden until the run shows it; its object name is the interface file's name.
UmbraPanel* makePanel(const QString& nibName, const QString& title, int width, int height);
void addLabel(QWidget* view, const QString& text, int y);
UmbraTextField* addValueField(QWidget* view, const char* name, int y);
// A continuous slider in the controls column.
UmbraSlider* addSlider(QWidget* view, const char* name, int minimum, int maximum, int y, std::function<void()> action);
ZVSmartColorWellView* addColorWell(QWidget* view, int y, std::function<void()> action);
UmbraPopUpButton* addBlendModes(QWidget* view, int y, std::function<void()> action);
ZVPlatformButton* addPreserveTransparencyBox(QWidget* view, int y, std::function<void()> action);
UmbraButton* addButton(QWidget* view, const char* name, const QString& title, int x, int y, std::function<void()> action);

// The pop-up takes the shared blend menu (items tagged with their codes) and
// the well the foreground colour, as each run opens.
void loadBlendModesAndForeground(UmbraPopUpButton* blendModes, ZVSmartColorWellView* colorWell);
// "%d%%" of the slider's value, truncated.
QString percentString(double value);
// Stops the modal run, closes the colour panel the well opened and hides the panel.
void endModalRun(UmbraPanel* panel, ZVSmartColorWellView* colorWell);

} // namespace ZVEditPanelControls
