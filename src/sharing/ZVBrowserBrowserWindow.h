#pragma once

// The photo browser palette: the library pop-up, the source list of the
// folder source's nodes, the picture list (as a list or as icons) with its
// filter field, and the picture context menu. Thumbnails load on the
// browser's queue and arrive on the main thread. The canvas recognises this
// window by its class name.

#include "controls/UmbraPanel.h"
#include "platform/OperationQueue.h"
#include "sharing/ZVBrowserImageFolderParser.h"

#include <QPointer>

class QMenu;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class ZVBrowserComboTableView;
class ZVBrowserLibraryPopupButton;
class ZVBrowserSearchField;
class ZVPhotoBrowserController;

class ZVBrowserBrowserWindow : public UmbraPanel {
    Q_OBJECT

public:
    // The picture list's display, as the menu items' tags give it.
    enum ViewType { IconView = 0, ListView = 2 };
    // The tag of the Open and Show in File Manager items.
    static constexpr int OpenRevealTag = 99;
    static constexpr int ThumbnailSide = 64;
    static constexpr int ThumbnailQueueLimit = 8;

    ZVBrowserBrowserWindow(ZVPhotoBrowserController& controller, ZVBrowserImageFolderParser source);
    ~ZVBrowserBrowserWindow() override;

    const ZVBrowserImageFolderParser& source() const { return m_source; }
    QStringList sourceNames() const;
    QTreeView* nodeView() const { return m_nodeView; }
    ZVBrowserComboTableView* objectView() const { return m_objectView; }
    ZVBrowserLibraryPopupButton* libraryPopup() const { return m_libraryPopup; }
    ZVBrowserSearchField* searchField() const { return m_searchField; }
    platform::OperationQueue& thumbnailQueue() { return m_thumbnailQueue; }

    // The node of the folder becomes the selected one; false when the source
    // has no such node.
    bool selectNode(const QString& folderPath);
    QString selectedNodePath() const;
    // The objects the list shows now, the filter applied, in order.
    std::vector<ZVBrowserObject> visibleObjects() const;
    // The thumbnail that has reached the list for the path; null until then.
    QImage thumbnailOfPath(const QString& path) const;
    static QImage placeholderThumbnail();

    ViewType viewType() const { return m_viewType; }
    void setViewType(int tag);

    // The menu of an object of the picture list; its items act on this window.
    QMenu* makeContextMenu(const ZVBrowserObject& object, QWidget* parent);
    // Opens the object as a double click does.
    void openObject(const ZVBrowserObject& object);

Q_SIGNALS:
    void thumbnailArrived(const QString& path);

private:
    void buildViews();
    void populateChildren(QStandardItem* node);
    void showObjectsOfFolder(const QString& folderPath);
    QStandardItem* nodeItemForPath(const QString& folderPath);
    ZVBrowserObject objectAt(const QModelIndex& index) const;
    void showContextMenu(const QPoint& position);

    ZVPhotoBrowserController& m_controller;
    ZVBrowserImageFolderParser m_source;
    platform::OperationQueue m_thumbnailQueue;
    ViewType m_viewType = IconView;
    ZVBrowserLibraryPopupButton* m_libraryPopup = nullptr;
    QTreeView* m_nodeView = nullptr;
    ZVBrowserComboTableView* m_objectView = nullptr;
    ZVBrowserSearchField* m_searchField = nullptr;
    QStandardItemModel* m_nodes = nullptr;
    QStandardItemModel* m_objects = nullptr;
    // Counts the lists made: a thumbnail finished for an earlier list is dropped.
    unsigned m_objectsGeneration = 0;
    QSortFilterProxyModel* m_filter = nullptr;
};
