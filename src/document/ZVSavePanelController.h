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
// The same controller runs the Export sheet (File > Export): six tabs of
// formats, the first five showing the size their file will have, written in
// the background while the person changes the options; Next takes that very
// file as the exported one (ZVSavePanelControllerExport.cpp and
// ZVSavePanelControllerEstimate.cpp).
//
// Main thread only, but for the estimate's own thread.

#include "controls/UmbraSheet.h"
#include "document/ZVDocumentServices.h"
#include "document/ZVSavePanel.h"
#include "document/ZV_Export_ImageDataProvider.h"
#include "platform/Error.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QObject;
class QWidget;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformButton;
class ZVPlatformMatrix;
class ZVTabView;
class ZVTabbedView;
class ZVExportSheetDelegate;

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
    bool export_inProgress() const override { return m_exportIsInProgress; }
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

    // ---- The Export sheet ----

    // The tab tags, in strip order.
    enum ExportTab { ExportJPEG = 0, ExportPNG, ExportTIFF, ExportPhotoshop, ExportPDF, ExportOther };

    void _export_startForWindow(QWidget* window, ZVDocument* document) override;
    void prepareExportPanel(ZVSavePanel* panel, ZVDocument* document) override;
    void export_DidFinishProcessAndSaved(bool saved) override;
    void export_EXIF_IPTC_modifyInfoIfNeededInDictionary(QVariantMap& info, const QString& uti) const override;
    bool isUsingOSFforExport() const override { return m_IS_EXPORTING_.load(); }
    QString export_tempFilePath() const override { return m_export_tempFilePath; }

    void export_action_jpeg_qualityChanged(QWidget* sender);
    void export_action_tiff_compressionChanged(QWidget* sender);
    void export_action_otherFormatChanged(QWidget* sender);
    void export_action_other_jpeg2000QualityChanged(QWidget* sender);
    void export_action_other_WebPQualityChanged(QWidget* sender);
    void export_action_help(QWidget* sender);
    void export_action_cancel(QWidget* sender);
    void export_action_next(QWidget* sender);
    void _export_tabbedViewAction();
    platform::Size _TABBEDVIEW_windowSizeAdjustmentForTabWithTag(int tag) const;
    void _TABBEDVIEW_windowIsResizingWithTag(int tag);

    // 1 when "none" is on, else 5.
    int _export_tiff_selectedCompression() const;
    void _export_tiff_setCompression(int compression);
    // The tab's size field; none for the Other tab.
    UmbraTextField* _export_fileSizeFieldForTag(int tag) const;
    // How a file size reads: this sheet's "1023 bytes", "1.50 KB"; or always
    // two decimals with the unit straight after them ("0.00bytes", "1.50KB"),
    // as the Send To sheets show it.
    enum class SizeTextStyle { Spaced, Compact };
    static QString sizeStringFromValue(std::uint64_t bytes, SizeTextStyle style = SizeTextStyle::Spaced);
    static QString sizeNameByCount(int count);
    // "%d %" of a quality, halves away from zero.
    static QString qualityText(double value);

    // The sheet and its controls, for tests.
    UmbraSheet* exportWindow() const { return m_export_window.data(); }
    ZVTabbedView* exportTabbedView() const { return m_export_tabbedView; }
    ZVTabView* exportTabView() const { return m_export_tabView; }
    UmbraSlider* exportJPEGQualitySlider() const { return m_export_jpeg_qualitySlider; }
    UmbraTextField* exportJPEGQualityField() const { return m_export_jpeg_gualityValueField; }
    ZVPlatformButton* exportTIFFNoneButton() const { return m_export_tiff_compressionNoneButton; }
    ZVPlatformButton* exportTIFFCompressedButton() const { return m_export_tiff_compressionCompressedButton; }
    UmbraPopUpButton* exportOtherFormatPopup() const { return m_export_other_formatPopup; }
    QLabel* exportOtherDescription() const { return m_export_other_formatDescription; }
    UmbraSlider* exportJPEG2000QualitySlider() const { return m_export_other_jpeg2000_qualitySlider; }
    UmbraTextField* exportJPEG2000QualityField() const { return m_export_other_jpeg2000_qualityValueField; }
    UmbraSlider* exportWebPQualitySlider() const { return m_export_other_webp_qualitySlider; }
    UmbraTextField* exportWebPQualityField() const { return m_export_other_webp_qualityValueField; }
    const std::vector<QWidget*>& exportJPEG2000Controls() const { return m_export_other_jpeg2000_controls; }
    const std::vector<QWidget*>& exportWebPControls() const { return m_export_other_webp_controls; }
    UmbraButton* exportNextButton() const { return m_export_nextButton; }
    UmbraButton* exportCancelButton() const { return m_export_cancelButton; }
    UmbraButton* exportHelpButton() const { return m_export_helpButton; }
    // The export's private folder while an export runs; empty otherwise.
    QString exportFolder() const;
    // The file the estimate writes for a tab (tags 0 to 4).
    QString exportFileForTag(int tag) const;

    // ---- The estimate ----

    // Starts a calculation for the sheet's settings now, on a thread of its own.
    void _export_launchCalculationThreadWithCurrentSettings();
    // How many calculations took the lock and ran, and how many wrote a file,
    // since the controller was made.
    int exportCalculationsRun() const { return m_export_calculationsRun.load(); }
    int exportFilesWritten() const { return m_export_filesWritten.load(); }
    // Blocks until no launched calculation thread is left running and the
    // main thread has had their answers.
    void waitForExportCalculations();
    // Tests: runs before each write of a tab's file on the calculation's
    // thread (and may wait there); an error fails that write with it.
    using ExportWriteHook = std::function<std::optional<platform::Error>(int tag)>;
    void setExportWriteHook(ExportWriteHook hook);
    // The calculation lock is held now.
    bool exportCalculationIsRunning();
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
    struct ExportSettings {
        int type = 0;
        double jpegQuality = 85;
        int tiffCompression = 5;
    };
    // What a tab's file was last written with, when that write succeeded.
    struct ExportFileRecord {
        double jpegQuality = 0;
        int tiffCompression = 0;
    };
    // What the estimate's thread takes from the main thread at the start.
    struct ExportSnapshot {
        QByteArray iccProfile;
        QByteArray keywordsBlock;
        std::map<const void*, bool> groupExpansion;
    };

    friend class ZVExportSheetDelegate;
    void loadExportSheetInterface();
    void layOutExportSheet();
    void fillOtherFormatPopup();
    QVariantMap selectedOtherRow() const;
    ExportSettings currentExportSettings() const;
    bool exportFileIsCurrent(int tag, const ExportSettings& settings);
    void _export_THREAD_calculateFileSizeWithInfo(ExportSettings settings);
    // The steps of a calculation after the calculation lock is taken; the
    // error of its write, if any.
    std::optional<platform::Error> _export_THREAD_doAllTheStuffWithInfo(const ExportSettings& settings);
    std::optional<platform::Error> writeFlatExportFile(int tag, const QString& path);
    std::optional<platform::Error> writeFrameworkExportFile(int tag, const QString& path);
    void showSizeOfFile(int tag, const QString& path);
    void compareSettingsAfterCalculation();
    void exportSheetDidEnd();
    void p_export_realCancelProcess_stage1();
    void tearDownExport();
    void joinFinishedCalculationThreads(bool all);
    void postToMainThread(std::function<void()> work);
    void presentExportError(const platform::Error& error) const;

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

    // The Export sheet.
    QPointer<UmbraSheet> m_export_window; // owned; a window it begins on may take it along
    ZVExportSheetDelegate* m_export_sheetDelegate = nullptr; // owned by the sheet
    ZVTabbedView* m_export_tabbedView = nullptr;
    ZVTabView* m_export_tabView = nullptr;
    UmbraButton* m_export_helpButton = nullptr;
    UmbraButton* m_export_cancelButton = nullptr;
    UmbraButton* m_export_nextButton = nullptr;
    UmbraSlider* m_export_jpeg_qualitySlider = nullptr;
    UmbraTextField* m_export_jpeg_gualityValueField = nullptr;
    std::array<UmbraTextField*, 5> m_export_fileSizeFields{};
    ZVPlatformButton* m_export_tiff_compressionNoneButton = nullptr;
    ZVPlatformButton* m_export_tiff_compressionCompressedButton = nullptr;
    UmbraPopUpButton* m_export_other_formatPopup = nullptr;
    QLabel* m_export_other_formatDescription = nullptr;
    UmbraSlider* m_export_other_jpeg2000_qualitySlider = nullptr;
    UmbraTextField* m_export_other_jpeg2000_qualityValueField = nullptr;
    UmbraSlider* m_export_other_webp_qualitySlider = nullptr;
    UmbraTextField* m_export_other_webp_qualityValueField = nullptr;
    std::vector<QWidget*> m_export_other_jpeg2000_controls;
    std::vector<QWidget*> m_export_other_webp_controls;
    std::atomic<bool> m_IS_EXPORTING_{false};
    bool m_EXPORT_IGNORING_TABCHANGE = true;
    bool m_exportIsInProgress = false;
    QString m_export_tempFilePath;
    QString m_export_folder; // the private folder of the running export

    // The estimate. The calculation lock is taken before the cancel lock.
    std::mutex m_export_THREAD_calculateLock;
    std::mutex m_export_THREAD_cancelLock;
    bool m_export_THREAD_canceled = false;
    ZV_Export_DataProviderRef m_export_dataProvider;
    std::uint64_t m_export_imageFlags = 0; // the provider's alpha choice, fixed by the first write
    int m_export_lastTypeGenerated = 0;
    double m_export_lastUsed_jpegQuality = 0;
    std::int32_t m_export_lastUsed_tiffCompression = 0;
    std::atomic<double> m_export_jpegQualityToUse{85};
    std::atomic<std::int32_t> m_export_tiffCompressionToUse{5};
    std::array<std::optional<ExportFileRecord>, 5> m_export_fileRecords; // guarded by the calculation lock
    ExportSnapshot m_export_snapshot;
    ExportWriteHook m_export_writeHook;
    std::mutex m_export_threadsLock;
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_export_threads;
    // From a launch until its thread has let go of the calculation lock.
    std::atomic<bool> m_export_calculationLaunched{false};
    std::atomic<int> m_export_pendingMainThreadWork{0};
    std::atomic<int> m_export_calculationsRun{0};
    std::atomic<int> m_export_filesWritten{0};
    std::unique_ptr<QObject> m_export_mainThreadContext;
};
