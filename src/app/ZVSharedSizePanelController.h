#pragma once

// The Image Size and Canvas Size sheets of one document. Image Size keeps
// the width and the height in every size unit and the resolution in both
// resolution units at once, so a unit pop-up only changes what is shown;
// resample and constrain proportions link the three. Canvas Size keeps the
// new size and its change from the present one in seven units, and the
// anchor picker says where the present image stays. OK hands the result to
// the document (resizeImageWithInfo, setCanvasSizeWithInfo).
//
//   ZVSharedSizePanelController sizes;
//   sizes.imageSize_runForDocument(document);            // the sheet on its window
//   sizes.beginCanvasSizeSheetForWindow(window, document);
//
// A final size below 1 or above 30000 pixels a side is refused at OK, from
// any unit: a beep, and the sheet stays open. Main thread only.

#include "app/ZVSizeFormatter.h"
#include "document/ZVDocumentServices.h"
#include "platform/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraTextField;
class ZVCanvasSizeAnchorView;
class ZVDocument;
class ZVImagePresetsManager;
class ZVPlatformPopUpButton;
struct ZVMenuItem;

struct ZVImageSizeSheetOutlets {
    UmbraSheet* window = nullptr;
    QWidget* infoField = nullptr; // a label
    UmbraPopUpButton* presetsPopup = nullptr;
    UmbraTextField* widthField = nullptr;
    UmbraTextField* heightField = nullptr;
    UmbraTextField* resolutionField = nullptr;
    UmbraPopUpButton* sizeUnitsPopup = nullptr;
    UmbraPopUpButton* resolutionUnitsPopup = nullptr;
    UmbraButton* proportionalyCheckbox = nullptr;
    UmbraButton* resampleCheckbox = nullptr;
    QWidget* proportionalyLinkView = nullptr;
    QWidget* resampleLinkView = nullptr;
    UmbraButton* resetButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    UmbraButton* okButton = nullptr;
};

struct ZVCanvasSizeSheetOutlets {
    UmbraSheet* window = nullptr;
    UmbraTextField* widthField = nullptr;
    UmbraTextField* heightField = nullptr;
    UmbraPopUpButton* widthPopUp = nullptr;
    UmbraPopUpButton* heightPopUp = nullptr;
    QWidget* sizesInfoField = nullptr; // a label
    ZVCanvasSizeAnchorView* anchorView = nullptr;
    UmbraButton* relativeCheckBox = nullptr;
    UmbraButton* resetButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    UmbraButton* okButton = nullptr;
};

class ZVSharedSizePanelController : public QObject, public ZVDocumentSizeController {
    Q_OBJECT

public:
    static inline const QString SizeUnitsKey = QStringLiteral("SavedValue_Menu_Image_ImageSize_SizeUnits");
    static inline const QString ResolutionUnitsKey = QStringLiteral("SavedValue_Menu_Image_ImageSize_ResolutionUnits");
    static inline const QString CanvasUnitsKey = QStringLiteral("canvassize_units");
    static constexpr int ClipboardTag = 113998;
    static constexpr int CustomTag = 113999;
    enum SizeUnit : std::int32_t { Pixels, Percent, Inches, Centimeters, Millimeters, Points, Picas };

    explicit ZVSharedSizePanelController(ZVImagePresetsManager* presets = nullptr);
    ~ZVSharedSizePanelController() override;

    // Image Size.

    void imageSize_runForDocument(ZVDocument& document) override;
    void imageSize_setToCurrentValues();
    void imageSize_updateGUI();
    void imageSize_loadPresets();
    void imageSize_action_presets(QWidget* sender);
    void imageSize_action_sizeUnits(QWidget* sender);
    void imageSize_action_resolutionUnits(QWidget* sender);
    void imageSize_action_proportionaly(QWidget* sender);
    void imageSize_action_resample(QWidget* sender);
    void imageSize_action_reset(QWidget* sender);
    void imageSize_action_cancel(QWidget* sender);
    void imageSize_action_ok(QWidget* sender);
    bool validateMenuItem(const ZVPlatformPopUpButton* owner, const ZVMenuItem& item) const;

    // The text delegate of both sheets' fields.
    void controlTextDidChange(QWidget* field, const QString& text);
    void textField_hasChangedInto(QWidget* field, const QString& text);

    // Canvas Size.

    void beginCanvasSizeSheetForWindow(QWidget* window, ZVDocument& document) override;
    void updateCanvasSizeGUI();
    void canvasSizeOK(QWidget* sender);
    void canvasSizeCancel(QWidget* sender);
    void canvasSizeTypeChanged(QWidget* sender);
    void canvasSize_resetAction(QWidget* sender);
    void canvasSize_relativeAction(QWidget* sender);
    void canvasSize_updateSizesInfoWith_newMemorySize(float newMemorySize);
    // Bytes as "%.2f" and a letter: B, K, M, G, T.
    static QString sizeText(float bytes);
    static QString valueFromS(std::int32_t count);

    // The sheets, made on first use.
    const ZVImageSizeSheetOutlets& imageSizeSheet();
    const ZVCanvasSizeSheetOutlets& canvasSizeSheet();

    // The model, for the sheets' readers.
    using Row = std::array<float, 7>;
    const Row& imageSizeWidth() const { return m_imageSize_gui_width; }
    const Row& imageSizeHeight() const { return m_imageSize_gui_height; }
    const std::array<float, 2>& imageSizeResolution() const { return m_imageSize_gui_resolution; }
    std::int32_t imageSizePresetTag() const { return m_imageSize_gui_presetTag; }
    std::int32_t imageSizeUnit() const { return m_imageSize_gui_sizeUnit; }
    bool imageSizeSheetIsOpen() const { return m_document_to_use != nullptr; }
    const Row& canvasWidth() const { return m_canvasW; }
    const Row& canvasHeight() const { return m_canvasH; }
    const Row& canvasWidthChange() const { return m_canvasWR; }
    const Row& canvasHeightChange() const { return m_canvasHR; }
    std::int32_t canvasType() const { return m_canvasType; }
    bool canvasSizeSheetIsOpen() const { return m_document != nullptr; }

private:
    void loadImageSizeSheetIfNeeded();
    void loadCanvasSizeSheetIfNeeded();
    void revalidatePopUps();
    void refreshForced();
    void imageSize_restoreStartingValues();
    void imageSize_typedResolution(float value);
    bool imageSize_typedSide(bool width, float value);
    void imageSize_endSheet();
    void canvasSize_typed(bool width, float value);
    void canvasSize_endSheet();
    // A typed text as a number, in the formatters' decimal separator.
    std::optional<double> readNumber(const QString& text);
    void beep() const;

    ZVImagePresetsManager* m_presets;
    std::optional<ZVImageSizeSheetOutlets> m_imageSize;
    std::optional<ZVCanvasSizeSheetOutlets> m_canvasSize;
    QPointer<QWidget> m_imageSizeWindow;
    QPointer<QWidget> m_canvasSizeWindow;
    ZVSizeFormatter m_resolutionFormatter;
    std::unique_ptr<ZVSizeFormatter> m_widthHeightFormatter;
    std::unique_ptr<ZVSizeFormatter> m_canvasFormatter;
    std::optional<QString> m_numLocaleDecimalSeparator;

    // Image Size: rows indexed by the size unit (0 to 5), the resolution by
    // its unit (0 per inch, 1 per centimetre).
    // Not owned (the document owns this controller); from opening until OK or Cancel.
    ZVDocument* m_document_to_use = nullptr;
    std::int32_t m_imageSize_gui_lastWidthHeightFormatterMode = -99;
    std::int32_t m_imageSize_gui_presetTag = CustomTag;
    std::int32_t m_imageSize_gui_proportionaly = 1;
    std::int32_t m_imageSize_gui_resample = 1;
    Row m_imageSize_gui_width{};
    Row m_imageSize_gui_height{};
    std::array<float, 2> m_imageSize_gui_resolution{};
    std::int32_t m_imageSize_gui_sizeUnit = 0;
    std::int32_t m_imageSize_gui_resolutionUnit = 0;
    Row m_imageSize_gui_original_width{};
    Row m_imageSize_gui_original_height{};
    std::array<float, 2> m_imageSize_gui_original_resolution{};
    bool m_imageSize_gui_forceFieldChange = false;
    QPointer<QWidget> m_currentlyEditedField;

    // Canvas Size: rows indexed by the unit (0 to 6).
    ZVDocument* m_document = nullptr; // not owned; the document of the open sheet
    platform::Size m_canvasSize_oldSize;
    float m_canvasSize_oldMemorySize = 0;
    QString m_canvasSize_oldMemorySizeString;
    std::int32_t m_canvasType = 0;
    std::int32_t m_relativeMode = 0;
    Row m_canvasW{};
    Row m_canvasH{};
    Row m_canvasWR{};
    Row m_canvasHR{};
    Row m_canvasOriginalW{};
    Row m_canvasOriginalH{};
    std::array<float, 2> m_resolution{};
};
