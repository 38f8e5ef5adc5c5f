/*
 * Turns palette commands, keyboard steps and folder events into edits of one in-memory list of
 * brush holders, and moves that list to and from its collection file. A holder stores a brush in
 * encoded form: to paint or to change a setting, a painting brush is built from it, and a change
 * is written back together with a new thumbnail. Commands that alter the list renumber it, save it
 * and refresh the palette view, which looks at the same list through a pointer. A load reads the
 * new file completely before it replaces anything, and saves the outgoing collection first.
 */
#include "paint/ZVBrushController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "paint/ZVBrushesView.h"
#include "paint/ZVContextualWindow.h"
#include "paint/ZVPaletteResize.h"
#include "paint/_ZVBrushEditorCursorPreviewWindow.h"
#include "platform/Bundle.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace {

// The slot is returned by reference, so creation, exists() and release all work on one pointer,
// and exists() can ask without making a controller.
ZVBrushController*& instanceSlot()
{
    static ZVBrushController* instance = nullptr;
    return instance;
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

bool hasCollectionExtension(const QString& path)
{
    // The suffix is what follows the last dot, in either case: "Ink.ZVB" and "Ink.old.zvb" both
    // count.
    return QFileInfo(path).suffix().compare(ZVBrushController::CollectionExtension, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList ZVBrushController::collectionFilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (hasCollectionExtension(path))
            files << path;
    }
    // The directory walk promises no order. loadFirstCollectionInFolder() takes the first file
    // that loads, so sorting makes its choice repeatable.
    files.sort();
    return files;
}

namespace {

// A collection name from settings or the person: a plain file name.
bool isPlainName(const QString& name)
{
    // A slash or a dot name would make collectionPath() point somewhere other than a file directly
    // in the folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

QString collectionPath(const QString& folder, const QString& name)
{
    // The two-argument arg() replaces both places in one pass, so a name that itself contains "%2"
    // stays intact.
    return QDir(folder).filePath(QStringLiteral("%1.%2").arg(name, ZVBrushController::CollectionExtension));
}

} // namespace

// The single instance.

ZVBrushController& ZVBrushController::sharedInstance()
{
    if (!instanceSlot()) {
        // The slot is filled before the set-up steps run, so a step that asks for the shared
        // instance gets this one instead of starting another. The user folder must exist before
        // the defaults are copied into it and before it can be watched.
        instanceSlot() = new ZVBrushController;
        installPaletteWindowProvider();
        instanceSlot()->loadBrushesWindow();
        QDir().mkpath(userCollectionsFolder());
        instanceSlot()->_copyDefaultBrushesIfNeededAndCheckForOld();
        instanceSlot()->loadStartCollection();
        instanceSlot()->startWatching();
    }
    return *instanceSlot();
}

bool ZVBrushController::exists() { return instanceSlot() != nullptr; }

void ZVBrushController::releaseSharedInstance()
{
    // The shell must not keep a pointer to a deleted controller. Brushes installed by someone else
    // are left in place.
    if (ZVShellService<ZVShellBrushes>::installed() == instanceSlot())
        ZVShellService<ZVShellBrushes>::install(nullptr);
    // The slot is emptied before the destructor runs, so exists() already answers no during
    // destruction.
    delete std::exchange(instanceSlot(), nullptr);
}

ZVPaintingBrush::Pointer ZVBrushController::brushForPainting() { return sharedInstance().paintingBrush(); }

void ZVBrushController::installPaletteWindowProvider()
{
    // The provider captures no controller; it asks for the shared one at each call, so it still
    // works after a release and a new start.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::BrushesPalette, []() -> QWidget* { return sharedInstance().brushesWindow(); });
}

ZVBrushController::ZVBrushController() = default;

ZVBrushController::~ZVBrushController()
{
    // The windows go here in the body, before the members are destroyed, because the brushes view
    // holds a pointer to m_brushes.
    endCursorPreview();
    m_ownEditor.reset();
    delete m_contextualWindow;
    delete m_brushesWindow;
}

// The Brushes window: the grid under the title strip, with its context menu.
void ZVBrushController::loadBrushesWindow()
{
    m_brushesWindow = new UmbraPanel(platform::Rect(0, 0, ZVBrushesView::gridWidth, ZVBrushesView::baseWindowHeight),
                                     UmbraTitledWindowMask | UmbraClosableWindowMask);
    m_brushesWindow->setObjectName(ZVPalettesController::BrushesPalette);
    m_brushesWindow->setTitle(ZVLocalizedString("Brushes"));
    m_brushesWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    m_brushesView = new ZVBrushesView(m_brushesWindow->contentView());
    m_brushesView->move(0, ZVBrushesView::titleStripHeight);
    // The view gets the address of the list, not a copy. Loads and edits change the contents in
    // place, and brushesChanged() must follow so that the view catches up.
    m_brushesView->setBrushes(&m_brushes);
    m_brushesView->setBrushEditor(&brushEditor());

    m_brushMenu = new QMenu(m_brushesView);
    const std::pair<MenuTag, const char*> items[] = {
        {NewBrushTag, "New Brush..."},         {EditBrushTag, "Edit Brush..."},
        {DuplicateBrushTag, "Duplicate Brush"}, {DeleteBrushTag, "Delete Brush"},
        {ImportBrushesTag, "Import Brushes..."},
    };
    for (const auto& [tag, title] : items) {
        if (tag == ImportBrushesTag)
            m_brushMenu->addSeparator();
        QAction* item = m_brushMenu->addAction(platform::localizedString(title));
        ZVMainMenu::setTagOfItem(item, tag);
        connect(item, &QAction::triggered, this, [this, item] { brushContextMenuAction(item); });
    }
    // The enabled states depend on the selection and the number of brushes, so they are worked out
    // at each showing and not when the menu is built.
    connect(m_brushMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_brushMenu->actions())
            item->setEnabled(validateMenuItem(item));
    });
    m_brushesView->setBrushMenu(m_brushMenu);
    m_brushesView->_sizeToFitAndAnimate(false);
    loadActionMenu();
    loadBrushesHUD();
}

QString ZVBrushController::userCollectionsFolder()
{
    return QDir(ZVApplication::zanvoraApplicationSupportFolder()).filePath(QStringLiteral("Brushes"));
}

// Start-up.

void ZVBrushController::_copyDefaultBrushesIfNeededAndCheckForOld()
{
    const QString folder = userCollectionsFolder();
    // One collection file anywhere under the folder stops the provisioning, so a default that the
    // person deleted does not come back while another collection remains.
    if (!collectionFilesUnder(folder).isEmpty())
        return;
    const QString old = QDir(ZVApplication::zanvoraApplicationSupportFolder()).filePath(OldCollectionFileName);
    // The old single file takes the default name, which makes it the one loadStartCollection()
    // falls back to.
    if (QFileInfo(old).isFile())
        QFile::rename(old, QDir(folder).filePath(DefaultCollectionFileName));
    const QString defaultsFolder = platform::Bundle::mainBundle().pathForResource(DefaultCollectionsResource, {});
    if (defaultsFolder.isEmpty())
        return;
    const QDir source(defaultsFolder);
    // Sub-folders of the defaults are kept, and QFile::copy() makes no folders, so each target's
    // folder is made first. The copy also inherits the permissions of its source; the owner needs
    // write access for later saves.
    for (const QString& path : collectionFilesUnder(defaultsFolder)) {
        const QString target = QDir(folder).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).path());
        // A file already there (the migrated one) is kept.
        if (QFile::copy(path, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

void ZVBrushController::loadStartCollection()
{
    const QString folder = userCollectionsFolder();
    const QString last = defaults().stringForKey(LastLoadedCollectionKey);
    // Three choices in turn: the collection used last, the default file, then the first file that
    // loads at all. A damaged file therefore only moves the start on to the next choice.
    if (isPlainName(last) && loadCollectionAtPath(collectionPath(folder, last)))
        return;
    if (loadCollectionAtPath(QDir(folder).filePath(DefaultCollectionFileName)))
        return;
    loadFirstCollectionInFolder();
}

bool ZVBrushController::loadFirstCollectionInFolder()
{
    for (const QString& path : collectionFilesUnder(userCollectionsFolder()))
        if (loadCollectionAtPath(path))
            return true;
    return false;
}

void ZVBrushController::startWatching()
{
    m_watcher = new QFileSystemWatcher(this);
    // Only the folder itself is watched, not its sub-folders; the search for a renamed file looks
    // at the same single level.
    m_watcher->addPath(userCollectionsFolder());
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { _checkForBrushCollectionFilenameChange(); });
}

// Loading and saving.

bool ZVBrushController::loadCollectionAtPath(const QString& path, bool createNew, platform::Error* error)
{
    // m_currentPath is kept absolute too, so comparing the two strings tells a reload from a
    // switch.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // An existing file is never overwritten by createNew; it is simply loaded.
    if (createNew && !QFileInfo::exists(absolute)) {
        platform::Error created;
        if (!ZVBrushStore::writeNewCollection(absolute, {}, &created)) {
            ZV_LOG(created.localizedDescription());
            if (error)
                *error = created;
            return false;
        }
    }
    // The file then holds what memory holds.
    if (absolute == m_currentPath)
        saveBrushes();
    // A missing file answers no here.
    platform::Error readError;
    // The brushes are read into a local, so a failure returns with the list, the selection and the
    // path as they were.
    std::optional<ZVBrushList> brushes = ZVBrushStore::brushesFromFile(absolute, &readError);
    if (!brushes) {
        ZV_LOG(readError.localizedDescription());
        if (error)
            *error = readError;
        return false;
    }
    // The outgoing collection is saved only once the new one has proved readable, and before the
    // list and the path change, since saveBrushes() writes m_brushes to m_currentPath.
    if (!m_currentPath.isEmpty() && absolute != m_currentPath)
        saveBrushes();

    m_brushes.clear();
    m_selectedBrush.reset();
    m_currentPath = absolute;
    // The complete base name drops only the last suffix, so "My.Set.zvb" is remembered as
    // "My.Set", and collectionPath() can add the extension again.
    defaults().setObject(QFileInfo(absolute).completeBaseName(), LastLoadedCollectionKey);
    m_alias = aliasForPath(absolute);
    m_brushes = std::move(*brushes);
    renumberBrushes();

    // At start-up this is the index of the last session. After a switch or a reload, saveBrushes()
    // has just stored the current index, so the position carries over: with brush 3 selected, the
    // new collection also opens at 3. An index past the end, such as 7 in a list of 5, becomes 0.
    qint64 index = defaults().hasValueForKey(SelectedBrushIndexKey) ? defaults().integerForKey(SelectedBrushIndexKey)
                                                                    : defaultSelectedBrushIndex;
    if (index < 0 || index >= qint64(m_brushes.size()))
        index = 0;
    if (!m_brushes.empty())
        setSelectedBrush(m_brushes[std::size_t(index)]);
    brushesChanged();
    return true;
}

bool ZVBrushController::createAndLoadNewCollectionWithName(const QString& name, platform::Error* error)
{
    if (!isPlainName(name)) {
        if (error)
            *error = platform::Error::withDescription(ZVBrushCollectionErrorDomain, ZVBrushCollectionWriteError,
                                                      ZVLocalizedString("\u201c%1\u201d cannot name a brush collection.")
                                                          .arg(name));
        return false;
    }
    return loadCollectionAtPath(uniqueBrushesCollectionFilenameFromFullPath(collectionPath(userCollectionsFolder(), name)),
                                true, error);
}

QString ZVBrushController::uniqueBrushesCollectionFilenameFromFullPath(const QString& path)
{
    // A free path is used as it is. If "Ink.zvb" is taken, "Ink 2.zvb" is tried, then "Ink 3.zvb",
    // until a name is free.
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString stem = QDir(info.path()).filePath(info.completeBaseName());
    for (qint64 n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2.%3").arg(stem).arg(n).arg(CollectionExtension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void ZVBrushController::saveBrushes()
{
    // Numbers are set before writing so that the stored ones match the positions. Without a
    // current file nothing is written, but the selected index is still stored.
    renumberBrushes();
    if (!m_currentPath.isEmpty()) {
        platform::Error error;
        if (!ZVBrushStore::writeBrushes(m_currentPath, m_brushes, &error))
            ZV_LOG(QStringLiteral("Brushes not saved to %1: %2").arg(m_currentPath, error.localizedDescription()));
    }
    defaults().setInteger(selectedBrushIndex(), SelectedBrushIndexKey);
}

bool ZVBrushController::saveBrushesArray(const ZVBrushList& brushes, const QString& path)
{
    ZVBrushList copies;
    for (const ZVBrushHolder::Pointer& source : brushes) {
        // Each brush is rebuilt into a new holder, because the copies are numbered from 0 and the
        // source holders must keep their numbers in the current list.
        auto copy = ZVBrushHolder::create();
        copy->setNum(qint64(copies.size()));
        updateSettingsOfBrushHolder(*copy, *paintingBrushFromBrushHolder(*source));
        copies.push_back(std::move(copy));
    }
    platform::Error error;
    if (ZVBrushStore::writeNewCollection(path, copies, &error))
        return true;
    ZV_LOG(QStringLiteral("Failed to save dragged brushes! %1").arg(error.localizedDescription()));
    return false;
}

void ZVBrushController::updateSettingsOfBrushHolder(ZVBrushHolder& holder, const ZVPaintingBrush& brush)
{
    // Attributes, thumbnail size and thumbnail all come from the same brush in one go. Setting the
    // attributes alone would leave the palette showing the old picture.
    const QVariantMap savedForm = brush.saveDictionary();
    holder.attributesHolder().setSavedForm(savedForm);
    holder.setSizeForThumbnail(savedForm.value(QStringLiteral("settings")).toMap().value(brushkeys::radius));
    holder.setThumbnail(generatedBrushThumbnailForPaintingBrush(brush));
}

ZVPaintingBrush::Pointer ZVBrushController::paintingBrushFromBrushHolder(const ZVBrushHolder& holder)
{
    // The result is a separate brush; changes to it reach the holder only through
    // updateSettingsOfBrushHolder().
    return ZVPaintingBrush::initWithDictionary(holder.attributesHolder().savedForm());
}

// Following the current file.

std::optional<ZVBrushController::Alias> ZVBrushController::aliasForPath(const QString& path)
{
    struct stat status {};
    // A path that cannot be examined gives no alias, which the caller treats as a different file.
    // Device and inode survive a rename, but not a replacement by a new file under the same name.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Alias{quint64(status.st_dev), quint64(status.st_ino), path};
}

void ZVBrushController::_checkForBrushCollectionFilenameChange()
{
    if (!m_alias || m_currentPath.isEmpty())
        return;
    const auto sameFile = [this](const std::optional<Alias>& other) {
        return other && other->device == m_alias->device && other->inode == m_alias->inode;
    };
    // The folder reports changes to other files as well; when the current one is still in its
    // place, the event ends here.
    if (sameFile(aliasForPath(m_alias->path)) && m_alias->path == m_currentPath)
        return;
    const QDir folder(userCollectionsFolder());
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!sameFile(aliasForPath(entry.absoluteFilePath())))
            continue;
        // Renamed in place: the same file, so its brushes are saved into it first.
        m_currentPath = entry.absoluteFilePath();
        loadCollectionAtPath(m_currentPath);
        return;
    }
    // Moved elsewhere or gone: nothing more is written to it.
    m_currentPath.clear();
    // With the path already empty, the next load does not save the old brushes back to the
    // abandoned place. If no other collection loads, the brushes stay in memory without a file,
    // and later folder events return at the first check.
    m_alias.reset();
    loadFirstCollectionInFolder();
}

// The brushes.

int ZVBrushController::selectedBrushIndex() const
{
    // Holders are compared by identity. A selected holder that is no longer listed also gives -1,
    // as happens in the middle of deleteBrush().
    const auto found = std::find(m_brushes.begin(), m_brushes.end(), m_selectedBrush);
    return m_selectedBrush && found != m_brushes.end() ? int(found - m_brushes.begin()) : -1;
}

void ZVBrushController::setSelectedBrush(const ZVBrushHolder::Pointer& holder)
{
    const bool changed = holder != m_selectedBrush;
    // The selection is stored before the notification goes out, so observers who ask for the
    // current brush get the new one.
    selectBrushQuietly(holder);
    if (changed)
        platform::NotificationCenter::defaultCenter().postNotification(BrushChangedNotification, this);
}

void ZVBrushController::selectBrushQuietly(const ZVBrushHolder::Pointer& holder)
{
    m_selectedBrush = holder;
    defaults().setInteger(selectedBrushIndex(), SelectedBrushIndexKey);
}

ZVPaintingBrush::Pointer ZVBrushController::paintingBrush() const
{
    // While the editor is open its brush wins, so painting shows settings that have not reached
    // the holder yet.
    if (brushEditor().isEditingInProgress())
        return brushEditor().currentBrush();
    return m_selectedBrush ? paintingBrushFromBrushHolder(*m_selectedBrush) : nullptr;
}

void ZVBrushController::selectPrevBrush()
{
    if (m_brushes.empty())
        return;
    const int count = int(m_brushes.size());
    const int index = selectedBrushIndex();
    // Stepping wraps round: from 0, or with nothing selected (-1), it goes to the last brush.
    setSelectedBrush(m_brushes[std::size_t(index <= 0 ? count - 1 : index - 1)]);
    brushesChanged();
}

void ZVBrushController::selectNextBrush()
{
    if (m_brushes.empty())
        return;
    const int index = selectedBrushIndex();
    // Past the last brush it returns to 0; from -1 the sum is 0 as well, the first brush.
    setSelectedBrush(m_brushes[std::size_t(index + 1 >= int(m_brushes.size()) ? 0 : index + 1)]);
    brushesChanged();
}

double ZVBrushController::steppedBrushSize(double radius, bool increase)
{
    // The step width follows the starting radius, and the result lands on a multiple of it: 12 has
    // a step of 5 and goes up to 15 or down to 10. From 1 downwards the sum is 0, which the clamp
    // lifts back to 1.
    const double d = radius < 10 ? 1 : radius < 50 ? 5 : radius < 100 ? 10 : radius < 200 ? 25 : radius < 400 ? 50 : 100;
    const double stepped = increase ? std::floor(radius / d) * d + d : std::ceil(radius / d) * d - d;
    return std::clamp(stepped, 1.0, 1000.0);
}

double ZVBrushController::steppedBrushHardness(double h, bool increase)
{
    // Hardness moves between the stops 0, 25, 50, 75 and 100. A value on a stop moves a full stop,
    // while one in between goes to its neighbour: up, 60 gives 75 and 75 gives 100; down, 60 gives
    // 50 and 50 gives 25.
    if (increase)
        return h >= 75 ? 100 : h >= 50 ? 75 : h >= 25 ? 50 : h >= 0 ? 25 : 0;
    return h > 75 ? 75 : h > 50 ? 50 : h > 25 ? 25 : 0;
}

void ZVBrushController::stepSelectedBrush(const QString& key, double (*step)(double, bool), bool increase)
{
    if (!m_selectedBrush)
        return;
    const ZVPaintingBrush::Pointer brush = paintingBrushFromBrushHolder(*m_selectedBrush);
    QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
    // A missing setting reads as 0, so a first step up of the radius gives 1.
    settings.insert(key, step(settings.value(key).toDouble(), increase));
    brush->updateSettingsToDictionary(settings);
    updateSettingsOfBrushHolder(*m_selectedBrush, *brush);
    brushesChanged();
    // The holder is still the same one, so setSelectedBrush() would stay silent; the change is
    // announced here. The collection file is not written.
    platform::NotificationCenter::defaultCenter().postNotification(BrushChangedNotification, this);
}

void ZVBrushController::increaseCurrentBrushSize() { stepSelectedBrush(brushkeys::radius, steppedBrushSize, true); }
void ZVBrushController::decreaseCurrentBrushSize() { stepSelectedBrush(brushkeys::radius, steppedBrushSize, false); }
void ZVBrushController::increaseCurrentBrushHardness()
{
    stepSelectedBrush(brushkeys::hardness, steppedBrushHardness, true);
}
void ZVBrushController::decreaseCurrentBrushHardness()
{
    stepSelectedBrush(brushkeys::hardness, steppedBrushHardness, false);
}

void ZVBrushController::renumberBrushes()
{
    // A brush's number equals its position after this; duplicateSelectedBrush() uses the number as
    // an index and relies on that.
    for (std::size_t index = 0; index < m_brushes.size(); ++index)
        m_brushes[index]->setNum(qint64(index));
}

void ZVBrushController::insertBrush(const ZVBrushHolder::Pointer& holder, int index) { insertBrushes({holder}, index); }

// The index must lie between 0 and the size of the list, as the vector does not check it; the size
// itself appends.
void ZVBrushController::insertBrushes(const ZVBrushList& holders, int index)
{
    // In one step: brush by brush, an import of n brushes would move and
    // renumber the list n times.
    m_brushes.insert(m_brushes.begin() + index, holders.begin(), holders.end());
    renumberBrushes();
}

void ZVBrushController::brushesChanged()
{
    if (m_brushesView)
        m_brushesView->updateBrushes();
}

// Commands.

void ZVBrushController::addNewPaintingBrush(const ZVPaintingBrush& brush)
{
    auto holder = ZVBrushHolder::create();
    updateSettingsOfBrushHolder(*holder, brush);
    const int selected = selectedBrushIndex();
    // The new brush goes right after the selected one, or to the end without a selection. It must
    // be in the list before it is selected, or the stored index would be -1.
    insertBrush(holder, selected >= 0 ? selected + 1 : int(m_brushes.size()));
    setSelectedBrush(holder);
    brushesChanged();
    saveBrushes();
}

void ZVBrushController::brushHolderEdited(const ZVBrushHolder::Pointer&)
{
    brushesChanged();
    saveBrushes();
}

void ZVBrushController::brushEditorSettingsChanged()
{
    // Nothing is saved here: while editing is in progress the settings live in the editor's brush,
    // which paintingBrush() hands out.
    platform::NotificationCenter::defaultCenter().postNotification(BrushChangedNotification, this);
}

void ZVBrushController::newBrush() { brushEditor().showNewBrushSheetForWindow(sheetWindow()); }

void ZVBrushController::editSelectedBrush()
{
    showWindow();
    if (m_selectedBrush)
        brushEditor().showEditBrushSheetForWindow(sheetWindow(), m_selectedBrush);
}

void ZVBrushController::closeBrushEditorIfOpened()
{
    if (brushEditor().isEditingInProgress())
        brushEditor().brushSheetCancel();
}

void ZVBrushController::duplicateSelectedBrush()
{
    if (!m_selectedBrush)
        return;
    // The copy takes the original's place and pushes it one further on: with brush 2 selected, the
    // copy is 2 and the original, still selected, becomes 3.
    const int num = int(m_selectedBrush->num());
    copyBrushesWithNumbers({num}, num);
}

void ZVBrushController::deleteBrush(const ZVBrushHolder::Pointer& holder)
{
    // The last remaining brush cannot be deleted, so a neighbour is there to be selected
    // afterwards.
    if (m_brushes.size() < 2)
        return;
    const auto found = std::find(m_brushes.begin(), m_brushes.end(), holder);
    if (!holder || found == m_brushes.end())
        return;
    const auto index = std::size_t(found - m_brushes.begin());
    m_brushes.erase(found);
    renumberBrushes();
    saveBrushes();
    // The brush that moved into the gap is selected, or the new last one: deleting 2 of 5 selects
    // 2, deleting 4 selects 3. This also replaces the index -1 that saveBrushes() stored if the
    // selected brush was the one deleted.
    setSelectedBrush(m_brushes[std::min(index, m_brushes.size() - 1)]);
    brushesChanged();
}

void ZVBrushController::exchangeBrushesWithNumbers(const std::vector<int>& numbers, int brushNumber)
{
    const int count = int(m_brushes.size());
    if (count == 0 || std::any_of(numbers.begin(), numbers.end(), [count](int n) { return n < 0 || n >= count; }))
        return;
    // The limit is count - 1 because a brush is taken out before it is put back. Moving brush 1 of
    // A, B, C, D to 3 leaves A, C, D and then gives A, C, D, B.
    const int target = std::clamp(brushNumber, 0, count - 1);
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
        const ZVBrushHolder::Pointer moved = m_brushes[std::size_t(*n)];
        m_brushes.erase(m_brushes.begin() + *n);
        m_brushes.insert(m_brushes.begin() + target, moved);
    }
    renumberBrushes();
    saveBrushes();
    brushesChanged();
}

void ZVBrushController::copyBrushesWithNumbers(const std::vector<int>& numbers, int index)
{
    const int count = int(m_brushes.size());
    if (std::any_of(numbers.begin(), numbers.end(), [count](int n) { return n < 0 || n >= count; }))
        return;
    // Here count itself is allowed, since nothing is removed first and a copy may go after the
    // last brush.
    const int target = std::clamp(index, 0, count);
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
        auto copy = ZVBrushHolder::create();
        updateSettingsOfBrushHolder(*copy, *paintingBrushFromBrushHolder(*m_brushes[std::size_t(*n)]));
        insertBrush(copy, target);
    }
    saveBrushes();
    brushesChanged();
}

void ZVBrushController::brushContextMenuAction(const QAction* item)
{
    switch (ZVMainMenu::tagOfItem(item)) {
    case NewBrushTag:
        newBrush();
        break;
    case EditBrushTag:
        if (m_selectedBrush)
            brushEditor().showEditBrushSheetForWindow(sheetWindow(), m_selectedBrush);
        break;
    case DeleteBrushTag:
        deleteBrush(m_selectedBrush);
        break;
    case DuplicateBrushTag:
        duplicateSelectedBrush();
        break;
    case ImportBrushesTag:
    case ImportBrushesMenuTag:
        showImportBrushesOpenPanel();
        break;
    default:
        break;
    }
}

bool ZVBrushController::validateMenuItem(const QAction* item) const
{
    // Edit and Delete need a selected brush that is in the list, and Delete needs a second one
    // besides, the same limit as in deleteBrush().
    const bool selectedIsListed = selectedBrushIndex() >= 0;
    switch (ZVMainMenu::tagOfItem(item)) {
    case EditBrushTag:
        return !m_brushes.empty() && selectedIsListed;
    case DeleteBrushTag:
        return selectedIsListed && m_brushes.size() > 1;
    case DuplicateBrushTag:
        return !m_brushes.empty() && m_selectedBrush != nullptr;
    default:
        return true;
    }
}

void ZVBrushController::showBrushesHelp()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application, or with a delegate of another class, the command does nothing.
    if (auto* delegate = application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr)
        delegate->showContextSpecificMenuForTag(10310);
}

// The palette window.

void ZVBrushController::showWindow()
{
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::BrushesPalette);
}

void ZVBrushController::hideWindow()
{
    ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::BrushesPalette);
}

bool ZVBrushController::isWindowVisible() const
{
    // exists() comes first, so the shared palettes controller is not asked for when there is none.
    return ZVPalettesController::exists()
           && ZVPalettesController::sharedPalettesController()->isVisiblePalette(ZVPalettesController::BrushesPalette);
}

QWidget* ZVBrushController::brushesWindow() const { return m_brushesWindow; }

QWidget* ZVBrushController::sheetWindow()
{
    QWidget* window = brushesWindow();
    if (window)
        ZVApplication::setDelegateForWindow(window, this);
    return window;
}

platform::Rect ZVBrushController::windowWillPositionSheet(QWidget* window, QWidget*, const platform::Rect& proposed) const
{
    return sheetFrameBelowPalette(window, proposed, sheetOffset);
}

ZVBrushEditor& ZVBrushController::brushEditor() const
{
    if (m_brushEditor)
        return *m_brushEditor;
    // The controller's own editor is made at the first request, even from const callers such as
    // paintingBrush(), hence the mutable member and the cast. An editor that was set takes
    // precedence without destroying this one.
    if (!m_ownEditor)
        m_ownEditor = std::make_unique<ZVBrushEditor>(const_cast<ZVBrushController*>(this));
    return *m_ownEditor;
}

void ZVBrushController::setBrushEditor(ZVBrushEditor* editor)
{
    m_brushEditor = editor;
    // The view keeps its own pointer and must be told of the change. With null, brushEditor()
    // resolves to the controller's own editor, so a caller does this before its editor goes away.
    if (m_brushesView)
        m_brushesView->setBrushEditor(&brushEditor());
}
