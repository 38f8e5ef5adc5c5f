#pragma once

// The New Image window: the person chooses a width and a height in pixels,
// inches or centimetres, a resolution per inch or per centimetre, or a
// preset (or the size of the image on the clipboard); OK asks for a new
// document of that size, filled as "preferences_general_newImageContents"
// says. The window runs modally, attached to no document, and carries the
// new-preset sheet, which saves the current values as a preset, and the
// presets manager sheet, whose table edits every preset (the edits are kept
// by its OK and written when the New Image window closes).
//
// The controller makes no document itself: it hands the document controller
// a request, which makes the untitled document, gives its image model the
// request's values and shows it.
//
//   ZVNewImageSheet sheet;
//   sheet.setNewImageHandler([&](const ZVNewImageRequest& r) {
//       model.newImageWithSize(r.size, r.resolution, r.resolutionType, r.backgroundColor.get(),
//                              r.transparentBackground);
//   });
//   sheet.newDocument(); // returns when the window closes
//
// A final size below 1 or above 30000 pixels per side is refused: OK beeps
// and the window stays open.

#include "app/ZVNewImageSheetLayout.h"
#include "app/ZVSheetPositionDelegate.h"
#include "app/ZVSizeFormatter.h"
#include "model/ZVColor.h"
#include "platform/Geometry.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

class ZVImagePresetsManager;
struct ZVMenuItem;
class ZVPlatformPopUpButton;

struct ZVNewImageRequest {
    platform::Size size;            // whole pixels
    float resolution = 72;          // as shown in its unit
    std::int32_t resolutionType = 1; // 1 pixels per inch, 2 pixels per centimetre
    ZVColor::Pointer backgroundColor;
    bool transparentBackground = false;
};

struct ZVNewImageFromClipboardRequest {
    QImage image;
    float resolution = 72;
    std::int32_t resolutionType = 1;
};

class ZVNewImageSheet : public QObject, public ZVSheetPositionDelegate {
    Q_OBJECT

public:
    static inline const QString LastPresetIDKey = QStringLiteral("presets_newimage_lastPresetID");
    static inline const QString CustomValuesKey = QStringLiteral("presets_newimage_custom");
    static inline const QString NewImageContentsKey = QStringLiteral("preferences_general_newImageContents");
    static inline const QString WidthKey = QStringLiteral("WIDTH");
    static inline const QString HeightKey = QStringLiteral("HEIGHT");
    static inline const QString ResolutionKey = QStringLiteral("RESOLUTION");
    static inline const QString SizeUnitsKey = QStringLiteral("WHUNITS");
    static inline const QString ResolutionUnitsKey = QStringLiteral("RUNITS");
    static constexpr int MinimumSide = 1;
    static constexpr int MaximumSide = 30000;
    // How far below the window's top its two sheets attach.
    static constexpr double SheetOffset = 23;

    explicit ZVNewImageSheet(ZVImagePresetsManager* presets = nullptr, QObject* parent = nullptr);
    ~ZVNewImageSheet() override;

    using NewImageHandler = std::function<void(const ZVNewImageRequest&)>;
    using NewImageFromClipboardHandler = std::function<void(const ZVNewImageFromClipboardRequest&)>;
    void setNewImageHandler(NewImageHandler handler) { m_newImageHandler = std::move(handler); }
    void setNewImageFromClipboardHandler(NewImageFromClipboardHandler handler)
    {
        m_newImageFromClipboardHandler = std::move(handler);
    }

    // Opens the window on its starting values and runs it modally.
    void newDocument();
    // From opening until OK or Cancel.
    bool isOpen() const { return m_modalRunning; }
    void newImageOK();
    void newImageCancel();

    void newImageWidthOrHeightModeChanged(QWidget* sender);
    void newImage_resolutionTypeChanged(QWidget* sender);
    void switchWHModeTo(std::int32_t unit, int senderTag);

    void controlTextDidBeginEditing(QWidget* field);
    void controlTextDidEndEditing(QWidget* field);

    void presets_listPopupAction(QWidget* sender);
    void presets_actionButtonAction(QWidget* sender);
    void presets_actionMenuAction(int tag);
    void presets_new_okAction();
    void presets_new_cancelAction();
    void presets_new_groupChanged() {}
    void presets_manager_okAction();
    void presets_manager_cancelAction();
    void presets_manager_addAction();
    void presets_manager_removeAction();

    // Context help by tag; the application delegate's unless a test sets one.
    using HelpHandler = std::function<void(int tag)>;
    void setHelpHandler(HelpHandler handler) { m_helpHandler = std::move(handler); }
    static constexpr int NewImageHelpTag = 10303;

    // Loads the window and the presets (at launch, before a preset file is imported).
    void presets_configureAndLoadPresets();
    bool presets_loadPresetFromFile(const QString& path);

    // A document from the clipboard's image, without the window.
    void newImageFromClipboard();

    // Whether an item of one of the window's pop-ups is enabled.
    bool validateMenuItem(const ZVPlatformPopUpButton* owner, const ZVMenuItem& item) const;
    // Where the window's two sheets attach: 23 points below what it proposes.
    platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                           const platform::Rect& proposed) const override;

    // The size of an image that can be read from the clipboard.
    static std::optional<QSize> clipboardImageSize();

    // The window's parts, made on first use.
    const ZVNewImageWindowOutlets& window();
    const ZVNewPresetSheetOutlets& newPresetSheet();
    const ZVPresetsManagerSheetOutlets& presetsManagerSheet();
    std::int32_t whMode() const { return m_whMode; }
    std::int32_t resolutionType() const { return m_newImage_resolutionType; }
    // A field's value as the controller reads it.
    float fieldValue(QWidget* field) const;
    QVariantMap cachedValues() const { return m_presets_new_cacheValues; }

private:
    void loadWindowIfNeeded();
    void connectField(UmbraTextField* field);
    void revalidatePopUps();
    void setStartingValues();
    void applyStoredCustomValues(const QVariantMap& custom);
    void endEditingInWindow();
    void endModalRun();

    // Values shown through the size formatter; the exact value is kept
    // until the person edits the text.
    void setFieldValue(QWidget* field, double value);
    void setSizeFieldValue(QWidget* field, float value, std::int32_t unit);
    float resolutionPerInch() const;
    static QString cacheKeyForField(const ZVNewImageWindowOutlets& outlets, const QWidget* field);

    void rememberChoice();
    void beep() const;
    void closePresetsManagerSheet();

    ZVImagePresetsManager* m_presets;
    ZVSizeFormatter m_formatter;
    std::optional<ZVNewImageWindowOutlets> m_window;
    std::optional<ZVNewPresetSheetOutlets> m_newPresetSheet;
    std::optional<ZVPresetsManagerSheetOutlets> m_managerSheet;
    bool m_modalRunning = false;

    std::int32_t m_whMode = 0;
    std::int32_t m_newImage_resolutionType = 0;
    QPointer<QWidget> m_newImage_lastEdited;
    QSet<QWidget*> m_fieldsBeingEdited;
    struct ShownValue {
        double value = 0;
        QString text;
    };
    QHash<const QWidget*, ShownValue> m_shownValues;

    QVariantMap m_presets_new_cacheValues;
    std::optional<float> m_newPresetWidth;
    std::optional<float> m_newPresetHeight;
    std::optional<float> m_newPresetResolution;

    NewImageHandler m_newImageHandler;
    NewImageFromClipboardHandler m_newImageFromClipboardHandler;
    HelpHandler m_helpHandler;
};
