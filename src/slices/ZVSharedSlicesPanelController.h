#pragma once

// ZVSharedSlicesPanelController: the optimise panel, where the web output of
// the selected slices is chosen (format, quality, colours, transparency,
// matte, name) with their estimated size and a small optimised preview.
//
// The shared instance serves the slice tool: its settings area is moved into
// the slice tool's page of Tool Options and follows the document window in
// front. A private instance, made by a document for Export for Web, shows in
// its own floating window in document mode, pinned to that document.
//
//   ZVSharedSlicesPanelController::sharedInstance().updateSettings();
//   auto panel = std::make_shared<ZVSharedSlicesPanelController>();   // document mode
//   panel->setInterfaceToDocumentMode();
//
// The panel writes only the slices' names, their settings and their colour
// lists; everything else of a slice comes from its slices controller.
// Main thread only.

#include "document/ZVDocumentServices.h"
#include "platform/NotificationCenter.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/DashLine.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVColorWell.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVTabView.h"
#include "slices/ZVOptimizePanelViews.h"
#include "window/ZVDrawWindowController.h"

class ZVDocument;
class ZVSlicesController;

class ZVSharedSlicesPanelController : public QObject, public ZVDocumentOptimizePanel {
    Q_OBJECT

public:
    using Slice = ZVDocumentSlices::Slice;
    using SliceList = ZVDocumentSlices::SliceList;

    // The format pop-up's tags and the pages they show.
    enum FormatTag : int { JPEGTag = 1, PNGTag = 2, GIFTag = 3, PNGIndexedTag = 4, WebPTag = 5 };
    static inline const QString jpegPage = QStringLiteral("jpeg");
    static inline const QString pngPage = QStringLiteral("png");
    static inline const QString gifPage = QStringLiteral("gif");
    static inline const QString pngIndexedPage = QStringLiteral("png_indexed");
    static inline const QString webpPage = QStringLiteral("webp");
    static inline const QString emptyPage = QStringLiteral("empty");
    static inline const QString enableWebPKey = QStringLiteral("enableWebP");
    // The Tool Options window's height for every other tool's page.
    static constexpr int kOtherToolOptionsHeight = 124;

    ZVSharedSlicesPanelController();
    ~ZVSharedSlicesPanelController() override;
    ZVSharedSlicesPanelController(const ZVSharedSlicesPanelController&) = delete;
    ZVSharedSlicesPanelController& operator=(const ZVSharedSlicesPanelController&) = delete;

    // ---- Class operations ----

    static bool exists();
    // Made on first use, it lives until the process ends.
    static ZVSharedSlicesPanelController& sharedInstance();
    // Tests: the shared instance goes.
    static void resetSharedInstance();
    static void updateSettingsIfExists();
    // The application's last-used optimisation settings, kept in the user
    // defaults under "ZVLastSliceInfoDataKey"; none when there are none.
    static std::optional<QVariantMap> _lastSliceInfo();
    static void _setLastSliceInfo(const QVariantMap& info);
    // "1023 bytes", "1.00 KB", "1.5 MB", "1.00 GB".
    static QString _humanReadableSizeFromDouble(double bytes);
    // The beep of an already locked colour; the application's when empty.
    static void setBeepHandler(std::function<void()> beep);

    // ---- The panel ----

    QWidget* optionsSuperview() const;
    // The settings area back in the panel window, when it is in the holder.
    void reclaimOptionsSuperview(QWidget* holder);
    QWidget* optimizeWindow() override;
    void updateSettings() override;
    void updateWithSlicesController(ZVDocumentSlices* controller);
    void setMainWindow(QWidget* window) override;
    ZVDocument* currentDocument() const;
    bool hasDocument() const { return currentDocument() != nullptr; }
    ZVDrawWindowController* currentWindowController() const { return m_mainController; }
    void updateOptionsWindowWithCurrentSettingsSize();
    void _prepareForHidding();
    void ignoreAnimationForNextSettingsUpdate() { m_ignoreAnimationForNextSettingsUpdate = true; }
    float heightForSelectedTabViewItem() const;
    // The selection's overlay asks before drawing; the panel never covers it.
    bool isWindowVisible() const { return false; }

    // ---- Document mode ----

    void setInterfaceToDocumentMode() override;
    void _setLockedDocument(ZVDocument* document) override;
    ZVDocument* lockedDocument() const { return m_lockedDocument; }
    bool isDocumentMode() const { return m_isDocumentMode; }
    void documentModeTemporaryHide();
    void documentModeShowIfHidden();
    void _deactivateColorWells() override;
    bool performKeyEquivalent(const ZVViewEvent& event) override;

    // ---- Actions ----

    void presetPopUpAction();
    void commitSettingsFromSender(QObject* sender);
    // Runs the commit on the next pass of the event loop.
    void commitSettingsFromCheckBox(QObject* box);
    void commitSliceName();
    void commitCurrentSettingsToSelectedSliceAndSettingID(const QString& settingID, QObject* sender);
    void changePreviewState();
    void changeVisibilityState();
    void slicesPreviewStateChanged();
    void slicesVisibilityStateChanged();
    void gifTableAddColor();
    void gifTableRemoveColor();
    void gifTableLockUnlockColor();
    // The colour panel's colour for the colour table's selected colour.
    void colorTableWantsToChangeColor(ZVIndexedColorsView& table, const QColor& color);
    // The name field's check before its editing ends.
    bool controlTextShouldEndEditing(const QString& text) const;

    // The export of the slices and the document-mode buttons.
    void exportForWeb();
    void showExportHelp();
    void documentModeExport();
    void documentModeCancel();

    // ---- The controls ----

    ZVSlicesNameTextField* sliceNameField() const { return m_sliceNameField; }
    UmbraTextField* filesizeField() const { return m_filesizeField; }
    UmbraPopUpButton* presetsPopUpButton() const { return m_presetsPopUpButton; }
    ZVTabView* optionsTabView() const { return m_optionsTabView; }
    QString selectedPageIdentifier() const;
    ZVCGImageView* slicesPreviewImageView() const { return m_slicesPreviewImageView; }
    UmbraSlider* jpegQualitySlider() const { return m_jpegQualitySlider; }
    UmbraTextField* jpegQualityLabel() const { return m_jpegQualityLabel; }
    ZVColorWell* jpegColorWell() const { return m_jpegColorWell; }
    UmbraSlider* webpQualitySlider() const { return m_webpQualitySlider; }
    UmbraTextField* webpQualityLabel() const { return m_webpQualityLabel; }
    ZVColorWell* webpColorWell() const { return m_webpColorWell; }
    UmbraSlider* gifColorsSlider() const { return m_gifColorsSlider; }
    UmbraTextField* gifColorsLabel() const { return m_gifColorsLabel; }
    ZVColorWell* gifColorWell() const { return m_gifColorWell; }
    ZVPlatformButton* gifTransparencyButton() const { return m_gifTransparencyButton; }
    ZVIndexedColorsView* gifIndexedColorsView() const { return m_gifIndexedColorsView; }
    ZVColorWell* pngColorWell() const { return m_pngColorWell; }
    ZVPlatformButton* pngTransparencyButton() const { return m_pngTransparencyButton; }
    UmbraTextField* pngColorsLabel() const { return m_pngColorsLabel; }
    UmbraSlider* pngIndexedColorsSlider() const { return m_pngIndexedColorsSlider; }
    ZVColorWell* pngIndexedColorWell() const { return m_pngIndexedColorWell; }
    ZVPlatformButton* pngIndexedTransparencyButton() const { return m_pngIndexedTransparencyButton; }
    ZVPlatformButton* slicePreviewButton() const { return m_slicePreviewButton; }
    ZVPlatformButton* slicesVisibleButton() const { return m_slicesVisibleButton; }
    UmbraButton* exportButton() const { return m_exportButton; }
    QWidget* documentExportButtonsView() const { return m_documentExportButtonsView; }
    DashLine* lowerDashLine() const { return m_lowerDashLine; }
    // Whether the last resize of the settings window was animated.
    bool lastResizeWasAnimated() const { return m_lastResizeAnimated; }
    // The settings window's frame the last resize asked for.
    QRect lastRequestedWindowFrame() const { return m_lastRequestedFrame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the current event is for a slider's commit.
    enum class SliderEvent { MouseDown, MouseDragged, Other };

    void awakeFromNib();
    void buildInterface();
    void buildPages();
    void layoutSettingsArea();
    void fitSettingsAreaToOptimizeWindow();
    void _registerNotifications();
    void observeMainWindow();
    void focusWindowChanged();
    void selectPageForTag(int tag);
    void _setPaletteSettingsToSlices(const SliceList& slices);
    void showPreviewOfSlices(const SliceList& slices);
    void feedColorTable(const SliceList& slices);
    SliceList selectedSlicesOfCurrentDocument() const;
    ZVSlicesController* currentSlicesController() const;
    void resizeSettingsWindow(QWidget& window, int height, bool animate);
    // The selected slice and its colour under the table's selected index.
    struct TableColor {
        Slice slice;
        quint32 color = 0;
    };
    std::optional<TableColor> selectedTableColor(bool makeLockedList);
    void colorListsChanged(const Slice& slice);
    void observeStateNotifications(bool preview, bool visibility);
    void stopObservingNotifications();

    QPointer<UmbraPanel> m_optimizeWindow;
    QPointer<ZVInvisibleSlicesSuperview> m_optionsSuperview;
    QPointer<ZVDrawWindowController> m_mainController;
    ZVDocument* m_lockedDocument = nullptr; // pinned in document mode; the document owns the panel
    QPointer<ZVSlicesNameTextField> m_sliceNameField;
    QPointer<UmbraTextField> m_filesizeField;
    QPointer<UmbraSlider> m_jpegQualitySlider;
    QPointer<UmbraTextField> m_jpegQualityLabel;
    QPointer<ZVColorWell> m_jpegColorWell;
    QPointer<UmbraSlider> m_webpQualitySlider;
    QPointer<UmbraTextField> m_webpQualityLabel;
    QPointer<ZVColorWell> m_webpColorWell;
    QPointer<UmbraPopUpButton> m_presetsPopUpButton;
    QPointer<ZVTabView> m_optionsTabView;
    QPointer<ZVCGImageView> m_slicesPreviewImageView;
    QPointer<UmbraSlider> m_gifColorsSlider;
    QPointer<UmbraTextField> m_gifColorsLabel;
    QPointer<ZVColorWell> m_gifColorWell;
    QPointer<ZVPlatformButton> m_gifTransparencyButton;
    QPointer<ZVIndexedColorsView> m_gifIndexedColorsView;
    QPointer<ZVColorWell> m_pngColorWell;
    QPointer<ZVPlatformButton> m_pngTransparencyButton;
    QPointer<UmbraTextField> m_pngColorsLabel;
    QPointer<UmbraSlider> m_pngIndexedColorsSlider;
    QPointer<ZVColorWell> m_pngIndexedColorWell;
    QPointer<ZVPlatformButton> m_pngIndexedTransparencyButton;
    QPointer<ZVPlatformButton> m_slicePreviewButton;
    QPointer<ZVPlatformButton> m_slicesVisibleButton;
    QPointer<DashLine> m_lowerDashLine;
    QPointer<UmbraButton> m_exportButton;
    QPointer<QWidget> m_documentExportButtonsView;
    bool m_isDocumentMode = false;
    bool m_ignoreAnimationForNextSettingsUpdate = false;

    SliderEvent m_sliderEvent = SliderEvent::Other;
    bool m_lastResizeAnimated = false;
    QRect m_lastRequestedFrame;
    QPointer<QAbstractAnimation> m_resizeAnimation;
    platform::NotificationCenter::Token m_previewObserver = 0;
    platform::NotificationCenter::Token m_visibilityObserver = 0;
    QMetaObject::Connection m_focusWindowConnection;
};
