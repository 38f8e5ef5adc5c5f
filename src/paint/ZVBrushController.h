#pragma once

// ZVBrushController: the one owner of the current brush collection. It keeps
// the brushes in palette order with the selected one, answers which brush a
// painting tool paints with, runs the palette's commands and the keyboard
// steps of size and hardness, and announces every change of the current
// brush with "ZVBrushChangedNotification".
//
//   ZVBrushController& brushes = ZVBrushController::sharedInstance();
//   auto brush = ZVBrushController::brushForPainting();   // at mouse-down
//   brushes.increaseCurrentBrushSize();                    // saved at the next save point
//
// The collection lives in a ".zvb" file in the folder "Brushes" of the
// application-support folder; the file is opened for each load or save only,
// and the in-memory list is the authority between saves. Renames of the
// current file inside the folder are followed. Main thread only.

#include "app/ZVSheetPositionDelegate.h"
#include "app/ZVShellServices.h"
#include "paint/ZVABRReader.h"
#include "paint/ZVBrushEditor.h"
#include "paint/ZVBrushHolder.h"
#include "paint/ZVBrushStore.h"
#include "paint/ZVPaintingBrush.h"
#include "platform/Error.h"
#include "platform/Geometry.h"

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QMenu;
class UmbraButton;
class UmbraPanel;
class ZVBrushEditorCursorTrackingSlider;
class ZVBrushesView;
class ZVContextualWindow;
class _ZVBrushEditorCursorPreviewWindow;

class ZVBrushController : public QObject, public ZVShellBrushes, public ZVSheetPositionDelegate {
    Q_OBJECT

public:
    static inline const QString BrushChangedNotification = QStringLiteral("ZVBrushChangedNotification");
    static inline const QString LastLoadedCollectionKey = QStringLiteral("LastLoadedBrushCollectionName");
    static inline const QString SelectedBrushIndexKey = QStringLiteral("gui_selectedBrushIndex");
    static inline const QString CollectionExtension = QStringLiteral("zvb");
    static inline const QString DefaultCollectionFileName = QStringLiteral("Default.zvb");
    static inline const QString OldCollectionFileName = QStringLiteral("Brushes.zvb");
    static inline const QString DefaultCollectionsResource = QStringLiteral("Default Brush Collections");
    // The index selected when "gui_selectedBrushIndex" is missing.
    static constexpr int defaultSelectedBrushIndex = 4;
    // Sheets of the Brushes window sit this far below its top edge.
    static constexpr double sheetOffset = 23;

    // Context-menu and menu tags.
    enum MenuTag {
        NewBrushTag = 10,
        EditBrushTag = 11,
        DeleteBrushTag = 12,
        DuplicateBrushTag = 13,
        ImportBrushesTag = 14,
        ImportBrushesMenuTag = 1000,
    };

    static ZVBrushController& sharedInstance();
    static bool exists();
    // Tests: forgets the instance (and uninstalls it as the shell's brushes);
    // the next one provisions and loads again.
    static void releaseSharedInstance();
    // The brush of the single instance, made when needed.
    static ZVPaintingBrush::Pointer brushForPainting();
    // The palettes manager gets the Brushes window from the controller.
    static void installPaletteWindowProvider();

    ~ZVBrushController() override;

    // Folders.
    static QString userCollectionsFolder();

    // The file side.
    QString currentCollectionPath() const { return m_currentPath; }
    // Checks the file before anything changes: a missing file (unless
    // createNew), or one that is not a collection of ours, answers false
    // with the error and leaves the current collection as it is.
    bool loadCollectionAtPath(const QString& path, bool createNew = false, platform::Error* error = nullptr);
    // A new empty collection of that name in the user folder, made unique.
    bool createAndLoadNewCollectionWithName(const QString& name, platform::Error* error = nullptr);
    static QString uniqueBrushesCollectionFilenameFromFullPath(const QString& path);
    // Renumbers and writes the current collection, then the selected index.
    // A failed write is logged; the next save point tries again.
    void saveBrushes() override;
    // A new collection file with copies of the brushes, in their order.
    bool saveBrushesArray(const ZVBrushList& brushes, const QString& path);
    static void updateSettingsOfBrushHolder(ZVBrushHolder& holder, const ZVPaintingBrush& brush);
    static ZVPaintingBrush::Pointer paintingBrushFromBrushHolder(const ZVBrushHolder& holder);

    // Pictures. The thumbnail: 28 × 28, premultiplied, top row first.
    static QImage generatedBrushThumbnailForPaintingBrush(const ZVPaintingBrush& brush);
    // The brush's outline at the zoom (1 = 100 %); the pencil look traces a
    // hard dab and scales without smoothing. Footprints of 4 pixels or less
    // give "TinyBrushCursor", beyond 392 pixels "HugeBrushCursor". No brush,
    // no cursor.
    static std::optional<QCursor> cursorForBrush(const ZVPaintingBrush* brush, float scale, bool isPencil = false);
    // "TinyBrushCursor" (hot spot (8, 8)) and "HugeBrushCursor" (hot spot
    // (198, 197)), drawn here; a null image for any other name.
    static QImage brushCursorImage(const QString& name);

    // The brushes.
    const ZVBrushList& brushes() const { return m_brushes; }
    const ZVBrushHolder::Pointer& selectedBrush() const { return m_selectedBrush; }
    // -1 when none is selected.
    int selectedBrushIndex() const;
    // Posts the notification when the holder is another one; writes the index in every case.
    void setSelectedBrush(const ZVBrushHolder::Pointer& holder);
    ZVPaintingBrush::Pointer paintingBrush() const;

    void selectPrevBrush() override;
    void selectNextBrush() override;
    void increaseCurrentBrushSize() override;
    void decreaseCurrentBrushSize() override;
    void increaseCurrentBrushHardness() override;
    void decreaseCurrentBrushHardness() override;
    // The new radius from the old one.
    static double steppedBrushSize(double radius, bool increase);
    static double steppedBrushHardness(double hardness, bool increase);

    // Commands.
    void addNewPaintingBrush(const ZVPaintingBrush& brush);
    void brushHolderEdited(const ZVBrushHolder::Pointer& holder);
    void brushEditorSettingsChanged();
    void newBrush();
    void editSelectedBrush();
    void closeBrushEditorIfOpened() override;
    void duplicateSelectedBrush();
    void deleteBrush(const ZVBrushHolder::Pointer& holder);
    // A number outside the list makes the command do nothing.
    void exchangeBrushesWithNumbers(const std::vector<int>& numbers, int brushNumber);
    void copyBrushesWithNumbers(const std::vector<int>& numbers, int index);
    void brushContextMenuAction(const QAction* item);
    bool validateMenuItem(const QAction* item) const;
    void showBrushesHelp();

    // The palette window.
    void showWindow();
    void hideWindow();
    bool isWindowVisible() const;
    QWidget* brushesWindow() const;
    // Sheets of the Brushes window attach lower than the application places them.
    platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                           const platform::Rect& proposed) const override;

    // Import. A collection file is checked as a load is before anything
    // changes; with createNewCollections a file of two brushes or more is
    // copied into the user folder and loaded, otherwise its brushes are
    // inserted at the index (kept to the list). ABR files make a new
    // collection named after the file when asked; their brushes go in at the
    // index, and the last file of a batch (moreComing false) selects its last
    // brush. Each import posts "ZVBrushChangedNotification" once. A failure
    // answers false and tells the person why, after the call returns.
    bool importBrushesFromFile(const QString& path, int index, bool createNewCollections) override;
    bool importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing,
                                        bool createNewCollections) override;
    // The settings of a brush read from an ABR file, the values brought into
    // range; empty for a tip that cannot be used (a side outside 1 to 8192,
    // or data shorter than width × height).
    static std::optional<QVariantMap> settingsForABRBrush(const QVariantMap& brush);
    // Tests: how the ABR reader is made; null restores the reader of the program.
    using ABRReaderMaker = std::function<std::unique_ptr<ZVABRReader>()>;
    void setABRReaderMaker(ABRReaderMaker maker) { m_abrReaderMaker = std::move(maker); }
    // The open panel, as a sheet on the Brushes window: collection and ABR
    // files, several at a time, imported as new collections.
    void showImportBrushesOpenPanel();
    void brushesImportOpenPanelDidEnd(const QStringList& paths);

    // The brushes HUD: a size and a hardness slider popped up at a screen
    // point (its top-left corner), set from the selected brush; the hardness
    // row is left out for a brush with a bitmap tip. Moving a slider changes
    // the brush the editor edits while it edits, otherwise the selected one,
    // and holding the size knob floats the brush cursor over it at the zoom
    // of the current canvas, with the pointer hidden. Nothing opens without
    // a selected brush.
    static constexpr int sizeLabelTag = 235;
    static constexpr int hardnessLabelTag = 236;
    static constexpr int hudHeightForBitmapTip = 40;
    static constexpr int hudHeight = 65;
    void popBrushesContextualMenuAtPoint(QPoint screenPoint);
    void brushesContextualMenuUpdate(QWidget* sender);
    ZVContextualWindow* contextualWindow() const { return m_contextualWindow; }
    ZVBrushEditorCursorTrackingSlider* sizeSlider() const { return m_sizeSlider; }
    ZVBrushEditorCursorTrackingSlider* hardnessSlider() const { return m_hardnessSlider; }
    // The window of the floating cursor, while the size knob is held.
    QWidget* cursorPreviewWindow() const;
    // The brush's cursor at the scale floats centred over the slider's knob,
    // the pointer hidden, until endCursorPreview(); the HUD's and the
    // editor's size sliders share it.
    void showCursorPreview(const ZVPaintingBrush& brush, const ZVBrushEditorCursorTrackingSlider& slider, float scale);
    void endCursorPreview();
    // The view with the tag among the container's descendants, or none.
    static QWidget* viewWithTag(const QWidget* container, int tag);

    // The collections menu of the palette's action button: the collection
    // files of the user folder (the current one checked) and "Import
    // Brushes...", after the items the menu had, rebuilt at each showing.
    // The added items carry the tag 1000 and, the collection items, their
    // path in the folder as data.
    void showActionMenu(QWidget* sender);
    void updateActionMenu();
    void _collectionMenuItemAction(const QAction* item);
    UmbraButton* actionButton() const { return m_actionButton; }
    QMenu* actionMenu() const { return m_actionMenu; }

    ZVBrushesView* brushesView() const { return m_brushesView; }
    QMenu* brushMenu() const { return m_brushMenu; }

    // Not owned; null restores the controller's own editor, made at its first use.
    void setBrushEditor(ZVBrushEditor* editor);
    ZVBrushEditor& brushEditor() const;

    // Every collection file under the folder, sub-folders included, in a stable order.
    static QStringList collectionFilesUnder(const QString& folder);

    // Follows the current file when the folder changes.
    void _checkForBrushCollectionFilenameChange();
    void _copyDefaultBrushesIfNeededAndCheckForOld();

private:
    ZVBrushController();

    // The device, inode and path of the current file.
    struct Alias {
        quint64 device = 0;
        quint64 inode = 0;
        QString path;
    };
    static std::optional<Alias> aliasForPath(const QString& path);

    void loadBrushesWindow();
    void loadBrushesHUD();
    void loadActionMenu();
    void loadStartCollection();
    // Like setSelectedBrush, without the notification.
    void selectBrushQuietly(const ZVBrushHolder::Pointer& holder);
    // Shows the import's failure once the call has returned.
    void presentImportError(const platform::Error& error);
    bool loadFirstCollectionInFolder();
    void renumberBrushes();
    void insertBrush(const ZVBrushHolder::Pointer& holder, int index);
    // Inserts the holders at index, in their order, and renumbers once.
    void insertBrushes(const ZVBrushList& holders, int index);
    void stepSelectedBrush(const QString& key, double (*step)(double, bool), bool increase);
    void brushesChanged();
    void startWatching();
    // The Brushes window, with this controller placing its sheets.
    QWidget* sheetWindow();

    ZVBrushList m_brushes;
    ZVBrushHolder::Pointer m_selectedBrush;
    QString m_currentPath;
    std::optional<Alias> m_alias;
    QFileSystemWatcher* m_watcher = nullptr;
    ZVBrushEditor* m_brushEditor = nullptr;
    mutable std::unique_ptr<ZVBrushEditor> m_ownEditor;
    UmbraPanel* m_brushesWindow = nullptr;
    ZVBrushesView* m_brushesView = nullptr;
    QMenu* m_brushMenu = nullptr;
    ZVContextualWindow* m_contextualWindow = nullptr;
    QWidget* m_sizeContainer = nullptr;
    QWidget* m_hardnessContainer = nullptr;
    ZVBrushEditorCursorTrackingSlider* m_sizeSlider = nullptr;
    ZVBrushEditorCursorTrackingSlider* m_hardnessSlider = nullptr;
    // Made on the first move of a held size knob, gone at its release.
    std::unique_ptr<_ZVBrushEditorCursorPreviewWindow> m_cursorPreviewWindow;
    UmbraButton* m_actionButton = nullptr;
    QMenu* m_actionMenu = nullptr;
    ABRReaderMaker m_abrReaderMaker;
    // Lives from the first ABR file of a batch to the last.
    std::unique_ptr<ZVABRReader> m_abrReader;
};
