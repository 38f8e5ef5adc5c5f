#pragma once

// The per-document controller behind the document's file panels. For Save
// As it supplies the panel's options view: a "save a copy" check box with a
// pop-up of the main file formats and, below them, the chosen copy format's
// options (a quality slider for JPEG and for JPEG 2000, a compression
// choice for TIFF, or nothing). Unchecked, the document is saved in the
// layered format. It refuses a copy over the document's own file, and the
// document reads back from it, when it writes, the chosen type and the
// option values.
//
//   ZVSavePanelController& options = ...;   // made once per document
//   options.setLastDocument(&document);
//   options.setJPEGQuality(85, 100, 1);
//   options.prepareSavePanel(&panel, &document);
//   ...                                      // the person chooses
//   options.fileTypeFromLastRunSavePanel();  // "com.zanvora.zvm", or the copy's type
//
// Main thread only.

#include "document/ZVDocumentServices.h"
#include "document/ZVSavePanel.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QLabel;
class QWidget;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSlider;
class ZVPlatformMatrix;
class ZVTabView;

class ZVSavePanelController : public ZVDocumentSavePanelController, public ZVSavePanelDelegate {
public:
    // The option tabs, by the framework format names whose options they show.
    static inline const QString NoOptionsTab = QStringLiteral("none");
    static inline const QString JPEGTab = QStringLiteral("JPEG");
    static inline const QString JPEG2000Tab = QStringLiteral("JP2");
    static inline const QString TIFFTab = QStringLiteral("TIFF");

    ZVSavePanelController();
    ~ZVSavePanelController() override;
    ZVSavePanelController(const ZVSavePanelController&) = delete;
    ZVSavePanelController& operator=(const ZVSavePanelController&) = delete;

    // Save As, in the order the document calls them.
    void setLastDocument(ZVDocument* document) override { m_lastDocument = document; }
    ZVDocument* lastDocument() const { return m_lastDocument; }
    void setJPEGQuality(float jpegQuality, float jpeg2000Quality, int tiffCompressionIndex) override;
    void _saveAs_setCurrentFileType(const QString& type, int layersCount) override;
    void prepareSavePanel(ZVSavePanel* panel, ZVDocument* document) override;
    void setCurrentDocumentURL(const QUrl& url) override { m_currentDocumentURL = url; }
    QUrl currentDocumentURL() const { return m_currentDocumentURL; }

    // The panel's delegate.
    void panel_willExpand(ZVSavePanel& panel, bool expanding) override;
    std::optional<QString> panel_userEnteredFilename(ZVSavePanel& panel, const QString& filename,
                                                     bool confirmed) override;

    // The actions of the check box and of the copy pop-up.
    void saveAs_action_saveCopyCheckbox(QWidget* sender);
    void saveAs_action_saveCopyFormatPopup(QWidget* sender);

    // Read back when the document writes.
    // Drops the kept document first.
    QString fileTypeFromLastRunSavePanel() override;
    QString magickFileTypeFromLastRunSavePanel() const override { return m_magickType; }
    bool _saveAs_savingAsCopy() const override;
    bool export_inProgress() const override { return false; }
    int getJPEGquality() const override;
    int getJPEG2000quality() const override;
    int getTiffCompressionTag() const override;
    int getTIFFCompression() const override { return getTiffCompressionTag(); }
    // 5 or 32773 give 1, anything else 0; 1 or 2 give 5 (LZW), anything else 1 (none).
    static int TIFFCompressionIndexFromConst(qint64 compression);
    static int TIFFCompressionConstFromIndex(int index);

    // A value equal to the stored one changes nothing.
    void setType(const QString& type);
    void setMagickType(const QString& magickType);
    const QString& type() const { return m_type; }

    // The Export sheet's document (not owned), held from the start of the
    // sheet to its end.
    void setExportDocument(ZVDocument* document) { m_export_zvDocument = document; }
    ZVDocument* exportDocument() const { return m_export_zvDocument; }
    // Bytes [atOffset, atOffset + count) of the export document's export
    // image as packed rows in its own red, green, blue, alpha order, for the
    // export provider; answers how many there were. Any thread.
    std::uint64_t _export_copyBytesToBuffer(void* buffer, std::uint64_t atOffset, std::uint64_t count) const;

    // The accessory and its controls, for the panel and for tests.
    QWidget* saveAsAccessoryView() const { return m_saveAs_accessoryView.get(); }
    UmbraButton* saveAsCopyCheckbox() const { return m_saveAs_copyCheckbox; }
    UmbraPopUpButton* saveAsCopyPopup() const { return m_saveAs_copyPopup; }
    ZVTabView* saveAsTabView() const { return m_saveAs_tabView; }
    UmbraSlider* jpegQualitySlider() const { return m_saveAs_jpeg_qualitySlider; }
    UmbraSlider* jpeg2000QualitySlider() const { return m_saveAs_jpeg2000_qualitySlider; }
    ZVPlatformMatrix* tiffCompressionMatrix() const { return m_saveAs_tiff_compressionMatrix; }
    QString selectedOptionsTab() const;
    int lastUsedCopyFormatIndex() const { return m_saveAs_lastUsedCopyFormatIndex; }
    void setLastUsedCopyFormatIndex(int index) { m_saveAs_lastUsedCopyFormatIndex = index; }
    float cachedAccessoryViewHeight() const { return m_cachedAccesoryViewHeight; }

private:
    void loadSavePanelInterface();
    void selectTIFFCellForTag();
    void resizeAccessoryForSelectedTab();
    void accessoryViewSizeChangedWhileVisible();

    QPointer<ZVSavePanel> m_lastSavePanel;
    ZVDocument* m_lastDocument = nullptr; // not owned: the document owns this controller
    QString m_type;
    float m_cachedAccesoryViewHeight = 0;
    QString m_magickType;
    float m_jpegQuality = 0;
    float m_jpeg2000Quality = 0;
    int m_tiffCompressionIndex = 0;
    int m_tiffCompressionTag = 1;
    std::unique_ptr<QWidget> m_saveAs_accessoryView;
    UmbraButton* m_saveAs_copyCheckbox = nullptr;
    UmbraPopUpButton* m_saveAs_copyPopup = nullptr;
    ZVTabView* m_saveAs_tabView = nullptr;
    UmbraSlider* m_saveAs_jpeg_qualitySlider = nullptr;
    UmbraSlider* m_saveAs_jpeg2000_qualitySlider = nullptr;
    ZVPlatformMatrix* m_saveAs_tiff_compressionMatrix = nullptr;
    QString m_saveAs_currFileType;
    int m_saveAs_layersCount = 0;
    int m_saveAs_lastUsedCopyFormatIndex = 0;
    QUrl m_currentDocumentURL;
    ZVDocument* m_export_zvDocument = nullptr;
};
