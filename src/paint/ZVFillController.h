#pragma once

// ZVFillController: the application-modal "Fill" panel of Edit > Fill, made
// on first use and kept for the life of the process. It opens on the
// foreground colour and on the remembered blend mode, opacity and
// preserve-transparency box; every change asks the delegate (the document
// that opened the panel) for a live preview with the fill information
// dictionary, OK asks it to commit and remembers three of the values in the
// user defaults, Cancel asks it to take the preview away.
//
//   ZVFillController::sharedInstance().showPanelWithDelegate(fill);  // returns when the panel is done
//
// Dictionary keys: "color" (ZVColor::Pointer), "compositeOp" (blend code),
// "opacity" (int percent), "preserveTransparency" (bool). The dictionary is
// made anew at each opening and kept up to date by the controls. Main thread only.

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class UmbraButton;
class UmbraPanel;
class UmbraPopUpButton;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformButton;
class ZVSmartColorWellView;

// What the panel asks of the document; each does nothing unless the
// document implements it.
class ZVFillControllerDelegate {
public:
    virtual ~ZVFillControllerDelegate() = default;
    virtual void fillApplyAction(const QVariantMap& info) {}
    virtual void fillOkAction(const QVariantMap& info) {}
    virtual void fillCancelAction() {}
};

class ZVFillController {
public:
    static inline const QString nibName = QStringLiteral("Fill");
    static inline const QString BlendModeKey = QStringLiteral("panels_edit_fill_blendMode");
    static inline const QString OpacityKey = QStringLiteral("panels_edit_fill_opacity");
    static inline const QString PreserveTransparencyKey = QStringLiteral("panels_edit_fill_preserveTransparency");

    static ZVFillController& sharedInstance();
    static bool exists();
    // Tests: forgets the controller and its panel.
    static void releaseSharedInstance();

    ~ZVFillController();

    // Sets the controls and the dictionary up, shows the first preview and
    // runs the panel modally; returns once OK or Cancel ended the run. The
    // delegate is kept until then.
    void showPanelWithDelegate(std::shared_ptr<ZVFillControllerDelegate> delegate);

    void ok();
    void cancel();
    void resetAction();
    void sliderAction();
    void colorWeelAction();
    void blendModeChanged();
    void preserveTransparencyChanged();

    const QVariantMap& fillInfo() const { return m_fillInfo; }

    UmbraPanel* window() const { return m_window; }
    ZVSmartColorWellView* colorWell() const { return m_colorWeel; }
    UmbraPopUpButton* blendModesPopUp() const { return m_blendModes; }
    UmbraSlider* opacitySlider() const { return m_opacity; }
    UmbraTextField* opacityValueField() const { return m_opacityValueField; }
    ZVPlatformButton* preserveTransparencyButton() const { return m_preserveTransparency; }
    UmbraButton* okButton() const { return m_okButton; }
    UmbraButton* cancelButton() const { return m_cancelButton; }
    UmbraButton* resetButton() const { return m_resetButton; }

private:
    ZVFillController();
    void awakeFromNib();
    // The pop-up, slider and box from the three user defaults.
    void setControlsFromDefaults();
    int selectedBlendCode() const;
    void applyPreview();

    QPointer<UmbraPanel> m_window;
    ZVSmartColorWellView* m_colorWeel = nullptr;
    UmbraPopUpButton* m_blendModes = nullptr;
    UmbraSlider* m_opacity = nullptr;
    UmbraTextField* m_opacityValueField = nullptr;
    ZVPlatformButton* m_preserveTransparency = nullptr;
    UmbraButton* m_okButton = nullptr;
    UmbraButton* m_cancelButton = nullptr;
    UmbraButton* m_resetButton = nullptr;
    std::shared_ptr<ZVFillControllerDelegate> m_delegate;
    QVariantMap m_fillInfo;
};
