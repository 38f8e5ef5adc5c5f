/*
 * Builds the photo browser panel: a folder tree above a list of the selected folder's objects,
 * with a search field below. Selecting a tree node fires the selection signal, which refills the
 * object model and queues a thumbnail for each picture. Finished thumbnails come back through a
 * callback that checks they still belong to the listed folder. The tree is read from disk lazily,
 * and the object list is seen through a filter proxy, so its rows can differ from those of the
 * object model.
 */
#include "sharing/ZVBrowserBrowserWindow.h"

#include "app/ZVImageThumbnailOperation.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraStyle.h"
#include "platform/LocalizedString.h"
#include "sharing/ZVBrowserViews.h"
#include "sharing/ZVPhotoBrowserController.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kTitleStripHeight = 24;
// The tree and the object list share the path role. The populated flag is set on tree nodes only,
// the folder flag and the thumbnail on objects only.
constexpr int PathRole = Qt::UserRole + 1;
constexpr int IsFolderRole = Qt::UserRole + 2;
constexpr int PopulatedRole = Qt::UserRole + 3;
constexpr int ThumbnailRole = Qt::UserRole + 4;

// The information display: the file's metadata, read from its headers the
// first time the person points at it.
class ObjectModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The folder query comes back into this method with another role and goes straight to the
        // base class, so it does not recurse further.
        if (role != Qt::ToolTipRole || index.data(IsFolderRole).toBool())
            return QStandardItemModel::data(index, role);
        QVariant cached = QStandardItemModel::data(index, role);
        if (cached.isValid())
            return cached;
        const QVariantMap metadata =
            ZVPhotoBrowserController::metadataForFileAtPath(index.data(PathRole).toString());
        QStringList lines{index.data(Qt::DisplayRole).toString()};
        if (metadata.contains(QStringLiteral("width")))
            lines.append(QStringLiteral("%1 × %2").arg(metadata.value(QStringLiteral("width")).toString(),
                                                      metadata.value(QStringLiteral("height")).toString()));
        if (metadata.contains(QStringLiteral("dateTime")))
            lines.append(metadata.value(QStringLiteral("dateTime")).toString());
        const QString tip = lines.join(QLatin1Char('\n'));
        // Stores the finished text in the item, which a const method can do only through the cast.
        // Without it the file's headers would be read again at every tooltip request.
        const_cast<ObjectModel*>(this)->setData(index, tip, Qt::ToolTipRole);
        return tip;
    }
};

QIcon folderIcon() { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); }

// A null path leaves the item's data unset, as for the display commands. The menu is the
// connection's context, so the action cannot run after the menu is destroyed.
QAction* addItem(QMenu* menu, const char* title, int tag, const QString& path, std::function<void()> action)
{
    QAction* item = menu->addAction(ZVLocalizedString(title));
    ZVMainMenu::setTagOfItem(item, tag);
    if (!path.isNull())
        item->setData(path);
    QObject::connect(item, &QAction::triggered, menu, std::move(action));
    return item;
}

} // namespace

ZVBrowserBrowserWindow::ZVBrowserBrowserWindow(ZVPhotoBrowserController& controller,
                                               ZVBrowserImageFolderParser source)
    : UmbraPanel(platform::Rect(0, 0, 300, 364),
                 UmbraTitledWindowMask | UmbraClosableWindowMask | UmbraResizableWindowMask),
      m_controller(controller), m_source(std::move(source)),
      m_thumbnailQueue(QStringLiteral("ZVBrowser thumbnails"), ThumbnailQueueLimit)
{
    setObjectName(ZVPalettesController::PhotoBrowserPalette);
    setTitle(ZVLocalizedString("Photo Browser"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    registerBrowserImages();
    // Has to come before the tree is filled: it creates the models and connects the signals that
    // the expand and select calls below rely on.
    buildViews();
    // When the parser is not to be loaded, the panel still opens, with an empty tree, library menu
    // and object list.
    if (ZVPhotoBrowserController::shouldLoadParser(ZVBrowserImageFolderParser::parserClassName,
                                                   ZVPhotoBrowserController::ImageMediaType)) {
        auto* root = new QStandardItem(folderIcon(), m_source.libraryName());
        root->setData(m_source.rootPath(), PathRole);
        root->setEditable(false);
        m_nodes->appendRow(root);
        populateChildren(root);
        QAction* library = m_libraryPopup->menu()->addAction(folderIcon(), m_source.libraryName());
        m_libraryPopup->selectItem(library);
        m_nodeView->expand(root->index());
        selectNode(m_source.rootPath());
    }
}

// The queue waits for the running thumbnails; those that finish after the
// window is gone are dropped on the main thread.
ZVBrowserBrowserWindow::~ZVBrowserBrowserWindow() { m_thumbnailQueue.cancelAllOperations(); }

QStringList ZVBrowserBrowserWindow::sourceNames() const
{
    QStringList names;
    for (int row = 0; row < m_nodes->rowCount(); ++row)
        names.append(m_nodes->item(row)->text());
    return names;
}

void ZVBrowserBrowserWindow::buildViews()
{
    auto* frame = new QVBoxLayout(contentView());
    frame->setContentsMargins(0, kTitleStripHeight, 0, 0);
    auto* container = new ZVBrowserContainerView(contentView());
    container->setObjectName(QStringLiteral("ZVBrowserContainerView"));
    frame->addWidget(container);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(8, 2, 8, 14);
    layout->setSpacing(6);

    m_libraryPopup = new ZVBrowserLibraryPopupButton(container);
    layout->addWidget(m_libraryPopup);

    auto* split = new ZVBrowserSplitView(container);
    auto* top = new ZVBrowserTopScrollView(split);
    top->setWidgetResizable(true);
    m_nodes = new QStandardItemModel(this);
    m_nodeView = new QTreeView;
    m_nodeView->setModel(m_nodes);
    m_nodeView->setHeaderHidden(true);
    m_nodeView->setFrameShape(QFrame::NoFrame);
    m_nodeView->viewport()->setAutoFillBackground(false);
    m_nodeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // White text on the dark fill, which shows through the lists.
    QPalette white = m_nodeView->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText})
        white.setColor(role, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase})
        white.setColor(role, Qt::transparent);
    m_nodeView->setPalette(white);
    m_nodeView->setFont(UmbraStyle::systemFontOfSize(11));
    m_nodeView->setAttribute(Qt::WA_TranslucentBackground);
    UmbraScrollView::styleScrollersDark(m_nodeView);
    top->setWidget(m_nodeView);
    // The scroll view fills what it holds; here its own dark fill shows.
    m_nodeView->setAutoFillBackground(false);

    auto* bottom = new ZVBrowserScrollView(split);
    bottom->setWidgetResizable(true);
    m_objects = new ObjectModel(this);
    // The view works with indexes of this proxy, while thumbnails are written to the source model.
    // Typing in the search field therefore does not disturb the row numbers held by pending
    // thumbnails.
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_objects);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_objectView = new ZVBrowserComboTableView;
    m_objectView->setModel(m_filter);
    m_objectView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_objectView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_objectView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_objectView->setPalette(white);
    m_objectView->setFont(UmbraStyle::systemFontOfSize(11));
    bottom->setWidget(m_objectView);
    // Cleared after the widget is handed to the scroll view, for the same reason as for the tree
    // above.
    m_objectView->setAutoFillBackground(false);
    split->addWidget(top);
    split->addWidget(bottom);
    split->setSizes({110, 180});
    layout->addWidget(split, 1);

    m_searchField = new ZVBrowserSearchField(container);
    layout->addWidget(m_searchField);
    setViewType(IconView);

    // The text is matched as a plain substring, so characters such as * or ? have no special
    // meaning.
    connect(m_searchField, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    // Reads one level ahead: the children of an opened node get their own subfolders now, so the
    // tree knows which of them can be expanded.
    connect(m_nodeView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        QStandardItem* node = m_nodes->itemFromIndex(index);
        for (int row = 0; node && row < node->rowCount(); ++row)
            populateChildren(node->child(row));
    });
    // Connected after setModel, because setting a model gives the view a new selection model and a
    // connection to the earlier one would no longer be heard.
    connect(m_nodeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showObjectsOfFolder(current.data(PathRole).toString()); });
    connect(m_objectView, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { openObject(objectAt(index)); });
    connect(m_objectView, &QWidget::customContextMenuRequested, this, &ZVBrowserBrowserWindow::showContextMenu);
}

void ZVBrowserBrowserWindow::populateChildren(QStandardItem* node)
{
    if (!node || node->data(PopulatedRole).toBool())
        return;
    // Marked even when the folder turns out to have no subfolders, so each node is read from disk
    // once. Folders created later do not appear under a node already read.
    node->setData(true, PopulatedRole);
    for (const QString& path : m_source.subfolderPaths(node->data(PathRole).toString())) {
        auto* child = new QStandardItem(folderIcon(), QFileInfo(path).fileName());
        child->setData(path, PathRole);
        child->setEditable(false);
        node->appendRow(child);
    }
}

// Descends only along the branch that can hold the path, filling nodes on the way, so a folder the
// person has not yet opened is found too. Gives null when the path is under no top-level node.
QStandardItem* ZVBrowserBrowserWindow::nodeItemForPath(const QString& folderPath)
{
    const QString wanted = QDir::cleanPath(folderPath);
    std::function<QStandardItem*(QStandardItem*)> find = [&](QStandardItem* node) -> QStandardItem* {
        const QString path = node->data(PathRole).toString();
        if (path == wanted)
            return node;
        // The added slash makes this a test for whole folder names: /pics/ab is not taken to lie
        // inside /pics/a.
        if (!wanted.startsWith(path + QLatin1Char('/')))
            return nullptr;
        populateChildren(node);
        for (int row = 0; row < node->rowCount(); ++row) {
            if (QStandardItem* found = find(node->child(row)))
                return found;
        }
        return nullptr;
    };
    for (int row = 0; row < m_nodes->rowCount(); ++row) {
        if (QStandardItem* found = find(m_nodes->item(row)))
            return found;
    }
    return nullptr;
}

bool ZVBrowserBrowserWindow::selectNode(const QString& folderPath)
{
    QStandardItem* node = nodeItemForPath(folderPath);
    if (!node)
        return false;
    for (QStandardItem* parent = node->parent(); parent; parent = parent->parent())
        m_nodeView->expand(parent->index());
    // Changing the current index fires the signal that lists the folder. Selecting the node that
    // is already current fires nothing, so its list is not reloaded.
    m_nodeView->selectionModel()->setCurrentIndex(node->index(), QItemSelectionModel::ClearAndSelect);
    // Lists the folder directly only when the view did not accept the node as current.
    if (selectedNodePath() != node->data(PathRole).toString())
        showObjectsOfFolder(node->data(PathRole).toString());
    return true;
}

QString ZVBrowserBrowserWindow::selectedNodePath() const
{
    return m_nodeView->selectionModel()->currentIndex().data(PathRole).toString();
}

void ZVBrowserBrowserWindow::showObjectsOfFolder(const QString& folderPath)
{
    m_thumbnailQueue.cancelAllOperations();
    // Cancelling may not stop an operation already under way, so each listing also gets a number.
    // A late picture queued under number 4 is ignored once the list is at 5.
    ++m_objectsGeneration;
    m_objects->clear();
    const QImage placeholder = placeholderThumbnail();
    for (const ZVBrowserObject& object : m_source.objectsInFolder(folderPath)) {
        auto* item = new QStandardItem(object.name);
        item->setData(object.path, PathRole);
        item->setData(object.isFolder, IsFolderRole);
        item->setEditable(false);
        item->setIcon(object.isFolder ? folderIcon() : QIcon(QPixmap::fromImage(placeholder)));
        m_objects->appendRow(item);
        if (object.isFolder)
            continue;
        // The row, not a model index: the operation may end its life on the
        // queue's thread, where no index of the model may be let go.
        const int row = item->row();
        const unsigned generation = m_objectsGeneration;
        const QString path = object.path;
        auto operation = ZVImageThumbnailOperation::operationWithURL(
            QUrl::fromLocalFile(path), QSizeF(ThumbnailSide, ThumbnailSide), this,
            [this, row, generation, path](const QImage& image) {
                // The generation is tested first, then the row and the path, so an image cannot
                // land on another file's item: row 0 of the old folder is not row 0 of the new
                // one.
                if (generation != m_objectsGeneration || row >= m_objects->rowCount())
                    return;
                const QModelIndex index = m_objects->index(row, 0);
                if (index.data(PathRole).toString() != path)
                    return;
                // A damaged picture keeps its placeholder.
                if (!image.isNull()) {
                    m_objects->setData(index, image, ThumbnailRole);
                    m_objects->setData(index, QIcon(QPixmap::fromImage(image)), Qt::DecorationRole);
                }
                // Sent for a failed picture too, so a listener waiting for every file of the
                // current listing is not left hanging on a damaged one.
                Q_EMIT thumbnailArrived(path);
            });
        m_thumbnailQueue.addOperation(operation);
    }
}

// Accepts an index of either model, since the proxy passes the roles through. An invalid index
// gives an object without a path that is not a folder.
ZVBrowserObject ZVBrowserBrowserWindow::objectAt(const QModelIndex& index) const
{
    return {index.data(Qt::DisplayRole).toString(), index.data(PathRole).toString(), index.data(IsFolderRole).toBool()};
}

// Follows the proxy, so the result has the order shown on screen and leaves out what the search
// hides.
std::vector<ZVBrowserObject> ZVBrowserBrowserWindow::visibleObjects() const
{
    std::vector<ZVBrowserObject> objects;
    for (int row = 0; row < m_filter->rowCount(); ++row)
        objects.push_back(objectAt(m_filter->index(row, 0)));
    return objects;
}

QImage ZVBrowserBrowserWindow::thumbnailOfPath(const QString& path) const
{
    // Searches the source model, so a picture hidden by the search is still found. The result is
    // null while the thumbnail is pending, when the file gave none, and for a path not listed.
    for (int row = 0; row < m_objects->rowCount(); ++row) {
        const QModelIndex index = m_objects->index(row, 0);
        if (index.data(PathRole).toString() == path)
            return index.data(ThumbnailRole).value<QImage>();
    }
    return {};
}

// A grey frame around a dark square: what a picture shows until its
// thumbnail arrives, and for good when its file gives none.
QImage ZVBrowserBrowserWindow::placeholderThumbnail()
{
    static const QImage image = [] {
        QImage picture(ThumbnailSide, ThumbnailSide, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setPen(QColor(120, 120, 120));
        painter.setBrush(QColor(50, 50, 50));
        // The outline adds one pixel to the width and height, which the odd numbers allow for.
        // With a side of 64 it covers columns 8 to 55, leaving 8 free on the left and right, and
        // likewise 12 above and below.
        painter.drawRect(QRect(8, 12, ThumbnailSide - 17, ThumbnailSide - 25));
        return picture;
    }();
    return image;
}

void ZVBrowserBrowserWindow::setViewType(int tag)
{
    // Any tag other than ListView means icons.
    m_viewType = tag == ListView ? ListView : IconView;
    if (m_viewType == ListView) {
        m_objectView->setViewMode(QListView::ListMode);
        m_objectView->setIconSize(QSize(16, 16));
        // An invalid size removes the grid left by icon mode, so rows take their natural height.
        m_objectView->setGridSize(QSize());
    } else {
        m_objectView->setViewMode(QListView::IconMode);
        m_objectView->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
        // The extra width and height leave room around the thumbnail for the name.
        m_objectView->setGridSize(QSize(ThumbnailSide + 18, ThumbnailSide + 22));
        m_objectView->setResizeMode(QListView::Adjust);
        // Icon mode would otherwise let the items be dragged out of place.
        m_objectView->setMovement(QListView::Static);
    }
}

QMenu* ZVBrowserBrowserWindow::makeContextMenu(const ZVBrowserObject& object, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setTitle(QStringLiteral("contextMenu"));
    // The actions run after this call returns, so they capture a copy of the path and not the
    // object reference.
    const QString path = object.path;
    const bool hasPath = !path.isEmpty();
    if (object.isFolder)
        addItem(menu, "Open", OpenRevealTag, path, [this, path] { selectNode(path); });
    else if (hasPath)
        addItem(menu, "Open", OpenRevealTag, path, [this, path] { m_controller.openInZanvora(path); });
    // An object with neither folder flag nor path has no Open item, and the menu must then not
    // begin with a separator.
    if (!menu->isEmpty())
        menu->addSeparator();
    if (hasPath) {
        addItem(menu, "Show in File Manager", OpenRevealTag, path,
                [this, path] { m_controller.revealInFileManager(path); });
        menu->addSeparator();
    }
    addItem(menu, "Display as List", ListView, QString(), [this] { setViewType(ListView); });
    addItem(menu, "Display as Icons", IconView, QString(), [this] { setViewType(IconView); });
    return menu;
}

void ZVBrowserBrowserWindow::openObject(const ZVBrowserObject& object)
{
    if (object.isFolder)
        selectNode(object.path);
    else if (!object.path.isEmpty())
        m_controller.openInZanvora(object.path);
}

void ZVBrowserBrowserWindow::showContextMenu(const QPoint& position)
{
    const QModelIndex index = m_objectView->indexAt(position);
    if (!index.isValid())
        return;
    QMenu* menu = makeContextMenu(objectAt(index), this);
    // popup returns at once, so the menu lives on the heap and deletes itself when closed;
    // otherwise one would pile up under the window for every right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_objectView->viewport()->mapToGlobal(position));
}
