#pragma once

// ZVEyeDropperTool: the palette tool that takes the colour under the pointer
// (tag 15, key "i", options "eyedropper"). A click or drag on a canvas makes
// the sampled colour the foreground colour, or with the option key the
// background colour; while option lends the eyedropper to another tool a
// click still sets the foreground. The sampling is the loupe's: the tool asks
// it to capture and reads its colour. The options show the loupe, the red,
// green and blue read-out and the sample-size pop-up; the canvas context menu
// repeats the sizes and offers "Copy as HEX".
//
// Main thread only.

#include "controls/UmbraPopUpButton.h"
#include "paint/ZVEyeDropperView.h"
#include "tools/ZVTool.h"
#include "tools/ZVToolsController.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <array>

class QMenu;

class ZVEyeDropperTool : public ZVTool {
    ZV_TOOL_CLASS(ZVEyeDropperTool, ZVTool)

public:
    static inline const QString modeKey = QStringLiteral("toolsOptions_eyeDropper_mode");
    static constexpr int copyAsHexTag = -1;

    // The sample sizes the mode pop-up offers: title and edge length.
    struct Mode {
        const char* title;
        int tag;
    };
    static const std::array<Mode, 5>& modes();
    // A stored index inside the pop-up: negative gives the first, past the end the last.
    static int clampedModeIndex(int index);
    // "#rrggbb" of the colour's first three components, each truncated.
    static QString hexString(const ZVEyeDropperColor& color);

    // The tool in its placeholder's place and the controller's loupe service
    // (the loupe made once, then shown, activated and captured each time the
    // options page shows); before the shared controller is made.
    static void installInToolsController(ZVToolsController::Services& services);
    static void addEyeDropperLoupeIfNeeded();

    ZVEyeDropperTool();
    ~ZVEyeDropperTool() override;

    QString settingsIdentifier() override { return QStringLiteral("eyedropper"); }
    bool hasSettingsView() override { return true; }
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override { updateValues(); }
    QImage iconForAnimation() override;
    QCursor cursorForState(int state) override;

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void activate() override;
    void deactivate() override;
    void documentChanged() override;
    bool hasContextualMenuForView(ZVView& view) override { return true; }
    QMenu* contextualMenuForView(ZVView& view) override;

    // The loupe, owned: it sits in the options page once that is made.
    void setEyeView(ZVEyeDropperView* eyeView);
    ZVEyeDropperView* eyeView() const { return m_eyeView; }

    // Takes the loupe's colour at the pointer now into the shared colours.
    void updateWithEventPoint(const ZVViewEvent& event);
    // The selected mode's edge length, at least 1.
    int sampleSize() const;
    int modeIndex() const { return m_modeIndex; }
    // The pop-up's action: the selected item into "toolsOptions_eyeDropper_mode".
    void modeChanged();
    // A context-menu item of the mode at the index (the pop-up's order).
    void contextualMenuAction(int index);
    void copyAsHex();

    // The read-out from the loupe's colour, then into the fields.
    void prepareValues();
    void updateValues();
    const QString& redText() const { return m_redText; }
    const QString& greenText() const { return m_greenText; }
    const QString& blueText() const { return m_blueText; }
    std::array<int, 3> values() const { return {m_redValue, m_greenValue, m_blueValue}; }

    // The options' controls, once the page is made.
    UmbraPopUpButton* modePopUp() const { return m_modePopUp; }
    QLabel* redField() const { return m_redField; }
    QLabel* greenField() const { return m_greenField; }
    QLabel* blueField() const { return m_blueField; }
    QWidget* loupeHolder() const { return m_loupeHolder; }

private:
    void showLabel(platform::Point point, ZVView& view);

    QPointer<ZVEyeDropperView> m_eyeView;
    QPointer<QWidget> m_loupeHolder;
    QPointer<UmbraPopUpButton> m_modePopUp;
    QPointer<QLabel> m_redField;
    QPointer<QLabel> m_greenField;
    QPointer<QLabel> m_blueField;
    int m_modeIndex = 0;
    QString m_redText;
    QString m_greenText;
    QString m_blueText;
    int m_redValue = 0;
    int m_greenValue = 0;
    int m_blueValue = 0;
};
