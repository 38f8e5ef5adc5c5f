#pragma once

// The floating Masks palette: lists the saved selection masks of the
// document in the main window and makes, names, copies, removes, loads and
// edits them. The commands work on the image model's masks list directly and
// register no undo steps. Per document it keeps the selected rows and the
// scroll position for the life of the process. Created once; main thread only.
//
//   auto& masks = ZVMasksController::sharedInstance();
//   masks.setMainWindow(window);                 // shows that window's document
//   masks.loadSelectionWithMaskAtIndex(0);

#include "document/ZVDocumentServices.h"
#include "layers_palette/ZVLayersTableView.h"
#include "model/IMMagickWandServices.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class IMBitmapLayer;
class IMMagickWand;
class QMenu;
class UmbraButton;
class UmbraPanel;
class UmbraSheet;
class UmbraTextField;
class ZVDocument;
class ZVDrawWindowController;
class ZVMasksTableView;

class ZVMasksController final : public ZVLayersTableDataSource,
                                public IMMagickWandMasksPalette,
                                public ZVDocumentMasksPalette {
public:
    using MaskPointer = std::shared_ptr<IMBitmapLayer>;

    // Menu tags of the commands, in the order add, remove, duplicate, edit, load.
    static constexpr int addMaskTag = 10201;
    static constexpr int removeMaskTag = 10202;
    static constexpr int duplicateMaskTag = 10203;
    static constexpr int editMaskTag = 10204;
    static constexpr int loadSelectionTag = 10205;
    static constexpr int helpTag = 10306;
    // The name sheet sits this far below the palette's top edge.
    static constexpr double sheetOffset = 23;

    // Made on first use; it installs itself as the image model's and the
    // documents' masks palette.
    static ZVMasksController& sharedInstance();
    static bool exists();
    // Ends the process-wide palette (tests).
    static void releaseSharedInstance();
    // Gives the palettes manager this palette's window.
    static void installPaletteWindowProvider();

    ~ZVMasksController() override;

    // Window: built on first request, which also starts following the main window.
    UmbraPanel* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    void showWindow();
    void hideWindow();
    bool isWindowVisible() const;
    platform::Rect windowWillPositionSheet(const platform::Rect& proposed) const;
    ZVMasksTableView* tableView() const { return m_tableView; }
    UmbraButton* addMaskButton() const { return m_addMaskButton; }
    UmbraButton* removeMaskButton() const { return m_removeMaskButton; }
    UmbraButton* duplicateMaskButton() const { return m_duplicateMaskButton; }
    UmbraButton* editMaskButton() const { return m_editMaskButton; }
    UmbraButton* loadSelectionButton() const { return m_loadSelectionButton; }
    UmbraSheet* newMaskWindow() const { return m_newMaskWindow; }
    UmbraTextField* newMaskNameField() const { return m_newMaskName; }

    // The document shown.
    void setMainWindow(QWidget* window) override;
    void loadMasks() override;
    void selectionChanged() override;
    void updateThumbnailOfMasks(const IMLayerList* layers) override;
    void thumbnailChangedOfLayer(const std::shared_ptr<IMBaseLayer>& layer);
    bool hasDocument() const { return m_mainDocument != nullptr; }
    ZVDocument* currentDocument() const { return m_mainDocument; }
    bool isQuickMaskMode() const;
    std::vector<MaskPointer> masks() const;
    int masksCount() const;
    MaskPointer selectedMask() const;
    bool canRemove() const { return selectedMask() != nullptr; }

    // Rows and the saved state.
    QList<qint64> selectionIndexes() const;
    QList<qint64> selectionIndexesWithoutQuickMask() const override;
    platform::Rect tableVisibleRect() const override;
    void setOpenSelectionIndexes(const QList<qint64>& indexes) override;
    void setVisibleTableRect(const platform::Rect& rect) override { m_tableVisibleRect = rect; }

    // Commands.
    void addMask();
    void changeMaskName();
    void newMaskOK();
    void newMaskCancel();
    void duplicateMask();
    void removeMask();
    void loadMaskSelection();
    void editMask();
    void loadSelectionWithMaskAtIndex(int index);
    void editMaskWithIndex(int index);
    void showMasksHelp();
    bool validateMenuItem(int tag) const;
    // The palette's menu: the commands by tag, then help; each item is
    // enabled as validateMenuItem says when the menu is about to show.
    QMenu* menu();
    void performMenuItem(int tag);

    // The table's data source.
    IMLayerList layers() override;
    QVariant tableViewObjectValue(const QString& column, int row) override;
    void tableViewSetObjectValue(const QVariant& value, const QString& column, int row) override;
    bool tableViewDelegateWantsToHandleMouseEvent(const ZVLayersMouseEvent& event) override;
    // The row value the cell draws.
    QVariantMap rowValueOfRow(int row);
    void tableViewSelectionDidChange();
    bool shouldDrawGraySelectorInTableView() const;

private:
    ZVMasksController();
    void buildWindow();
    void buildNameSheet();
    void beginNameSheet();
    void endNameSheet();
    IMMagickWand* magickWand() const;
    ZVDrawWindowController* mainController() const;
    bool isValidRow(int row) const { return row >= 0 && row < masksCount(); }
    int selectedRow() const;
    // Floating content is committed and the mask cut to its pixels before
    // a command reads it.
    void prepareMask(const MaskPointer& mask);
    void selectRows(const QList<qint64>& rows);
    void scrollRectToVisible(const platform::Rect& rect);
    void beep() const;

    ZVDocument* m_mainDocument = nullptr;  // not owned
    QPointer<QObject> m_mainController;      // a ZVDrawWindowController
    std::map<QString, QString> m_scrollPositions;
    std::map<QString, QList<qint64>> m_selectedIndexes;
    UmbraPanel* m_window = nullptr;          // owned
    ZVMasksTableView* m_tableView = nullptr; // owned by the window
    UmbraSheet* m_newMaskWindow = nullptr;   // owned by the window
    UmbraTextField* m_newMaskName = nullptr;
    UmbraButton* m_removeMaskButton = nullptr;
    UmbraButton* m_addMaskButton = nullptr;
    UmbraButton* m_duplicateMaskButton = nullptr;
    UmbraButton* m_editMaskButton = nullptr;
    UmbraButton* m_loadSelectionButton = nullptr;
    bool m_maskEditMode = false;
    std::optional<QList<qint64>> m_selectionAfterOpen;
    // A width of -1 stands for no rectangle.
    platform::Rect m_tableVisibleRect{0, 0, -1, 0};
    std::unique_ptr<QObject> m_sheetPlacement;
    std::unique_ptr<QMenu> m_menu;
    std::vector<platform::NotificationCenter::Token> m_observers;
};
