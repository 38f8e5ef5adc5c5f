#pragma once

// ZVStrokeController: the application-modal "Stroke" panel of Edit > Stroke,
// made on first use and kept for the life of the process. It shows the
// foreground colour in its well, the width (1 to 100 pixels), the position
// (inside, centre or outside the edge), the blend mode, the opacity and the
// preserve-transparency box; every change asks the delegate (the document
// that opened the panel) for a live preview with the stroke information
// dictionary, OK asks it to commit and remembers five of the values in the
// user defaults, Cancel asks it to take the preview away.
//
//   ZVStrokeController::sharedInstance().showPanelWithDelegate(stroke);  // returns when the panel is done
//
// Dictionary keys: "color" (ZVColor::Pointer), "width" (int), "strokePosition"
// (0 inside, 1 centre, 2 outside), "compositeOp" (blend code), "opacity"
// (float percent), "preserveTransparency" (bool), "isPreview" (true, previews
// only). Main thread only.

#include "controls/UmbraPanel.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class UmbraButton;
class UmbraPopUpButton;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformButton;
class ZVPlatformMatrix;
class ZVSmartColorWellView;

// What the panel asks of the document; each does nothing unless the
// document implements it.
class ZVStrokeControllerDelegate {
public:
    virtual ~ZVStrokeControllerDelegate() = default;
    virtual void performStrokeOperationWithInfo(const QVariantMap& info) {}
    virtual void cancelStroke() {}
};

class ZVStrokeController {
public:
    static inline const QString nibName = QStringLiteral("Stroke");
    static inline const QString WidthKey = QStringLiteral("panels_edit_stroke_width");
    static inline const QString PositionKey = QStringLiteral("panels_edit_stroke_position");
    static inline const QString BlendModeKey = QStringLiteral("panels_edit_stroke_blendMode");
    static inline const QString OpacityKey = QStringLiteral("panels_edit_stroke_opacity");
    static inline const QString PreserveTransparencyKey = QStringLiteral("panels_edit_stroke_preserveTransparency");

    static ZVStrokeController& sharedInstance();
    static bool exists();
    // Tests: forgets the controller and its panel.
    static void releaseSharedInstance();

    ~ZVStrokeController();

    // Sets the controls up, shows the first preview and runs the panel
    // modally; returns once OK or Cancel ended the run. The delegate is kept
    // until then.
    void showPanelWithDelegate(std::shared_ptr<ZVStrokeControllerDelegate> delegate);

    void ok();
    void cancel();
    void resetAction();
    void widthSliderAction();
    void opacitySliderAction();
    void strokeTypeAction();
    void strokeInside();
    void strokeCenter();
    void strokeOutside();
    void blendModeChanged();
    void preserveButtonAction();
    void colorChanged();
    // Only while the panel is visible and has a delegate.
    void showStrokePreview();

    // The stroke information dictionary of the controls; previews carry "isPreview".
    QVariantMap strokeInfo(bool preview) const;

    UmbraPanel* window() const { return m_window; }
    ZVSmartColorWellView* colorWell() const { return m_colorWell; }
    UmbraSlider* widthSlider() const { return m_width; }
    UmbraTextField* widthValueField() const { return m_widthValueField; }
    ZVPlatformMatrix* strokePositionMatrix() const { return m_strokePosition; }
    UmbraPopUpButton* blendModesPopUp() const { return m_blendModes; }
    UmbraSlider* opacitySlider() const { return m_opacity; }
    UmbraTextField* opacityValueField() const { return m_opacityValueField; }
    ZVPlatformButton* preserveTransparencyButton() const { return m_preserveTransparency; }
    UmbraButton* okButton() const { return m_okButton; }
    UmbraButton* cancelButton() const { return m_cancelButton; }
    UmbraButton* resetButton() const { return m_resetButton; }

private:
    ZVStrokeController();
    void awakeFromNib();
    void selectPosition(int column);
    // Whether the layer selected for editing keeps its own transparency.
    static bool layerPreservesTransparency();
    void endRun();

    QPointer<UmbraPanel> m_window;
    ZVSmartColorWellView* m_colorWell = nullptr;
    UmbraSlider* m_width = nullptr;
    UmbraTextField* m_widthValueField = nullptr;
    ZVPlatformMatrix* m_strokePosition = nullptr;
    UmbraPopUpButton* m_blendModes = nullptr;
    UmbraSlider* m_opacity = nullptr;
    UmbraTextField* m_opacityValueField = nullptr;
    ZVPlatformButton* m_preserveTransparency = nullptr;
    UmbraButton* m_okButton = nullptr;
    UmbraButton* m_cancelButton = nullptr;
    UmbraButton* m_resetButton = nullptr;
    std::shared_ptr<ZVStrokeControllerDelegate> m_delegate;
};
