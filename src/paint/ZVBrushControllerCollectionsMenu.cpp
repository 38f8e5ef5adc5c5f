// The collections menu of the Brushes palette's action button: the
// collection files of the user folder, the current one checked, and
// "Import Brushes...".
#include "paint/ZVBrushController.h"

#include "app/ZVMainMenu.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "paint/ZVBrushesView.h"
#include "platform/LocalizedString.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The menu opens this far below the button's lower-left corner.
constexpr int menuOffset = 15;

} // namespace

// Needs m_brushesWindow to exist, as both the button and the menu are created as its children. The
// menu starts empty: showActionMenu() has updateActionMenu() fill it just before each opening, so
// it follows the files in the folder.
void ZVBrushController::loadActionMenu()
{
    // At the right end of the title strip, across from the close button.
    m_actionButton = new UmbraButton(m_brushesWindow->contentView());
    m_actionButton->setObjectName(QStringLiteral("BrushesActionButton"));
    m_actionButton->setGeometry(ZVBrushesView::gridWidth - 30, 3, 24, 18);
    m_actionButton->setImage(UmbraImages::imageNamed(QStringLiteral("ActionGear")));
    m_actionButton->setBordered(false);
    m_actionButton->awakeFromNib();
    m_actionButton->setAction([this](QWidget* sender) { showActionMenu(sender); });
    m_actionMenu = new QMenu(m_brushesWindow);
}

void ZVBrushController::showActionMenu(QWidget* sender)
{
    // A null sender falls back to the action button, so the menu can also be opened without a
    // click to hang it on.
    QWidget* button = sender ? sender : m_actionButton;
    updateActionMenu();
    m_actionMenu->popup(button->mapToGlobal(QPoint(0, button->height() + menuOffset)));
}

void ZVBrushController::updateActionMenu()
{
    // ImportBrushesMenuTag marks whatever updateActionMenu() added last time, the separator
    // included, so a rebuild takes out exactly those and leaves other items alone. actions()
    // returns a list of its own, so removing items does not disturb the loop.
    for (QAction* item : m_actionMenu->actions()) {
        if (ZVMainMenu::tagOfItem(item) == ImportBrushesMenuTag) {
            m_actionMenu->removeAction(item);
            delete item;
        }
    }
    const QString folder = userCollectionsFolder();
    const QStringList files = collectionFilesUnder(folder);
    const auto addItem = [this](const QString& title) {
        QAction* item = m_actionMenu->addAction(title);
        ZVMainMenu::setTagOfItem(item, ImportBrushesMenuTag);
        return item;
    };
    for (const QString& path : files) {
        const QFileInfo file(path);
        QAction* item = addItem(platform::localizedString(file.completeBaseName().toUtf8().constData()));
        // The path is stored relative to the folder and joined to it again in
        // _collectionMenuItemAction(): "Sets/Ink" under the folder comes back as the folder's path
        // plus "Sets/Ink". The title cannot serve for this, being localized and without its last
        // suffix.
        item->setData(QDir(folder).relativeFilePath(path));
        // Only the current collection shows a mark.
        if (file.absoluteFilePath() == m_currentPath) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        item->setEnabled(validateMenuItem(item));
        connect(item, &QAction::triggered, this, [this, item] { _collectionMenuItemAction(item); });
    }
    // The placeholder is disabled and has no action connected.
    if (files.isEmpty())
        addItem(ZVLocalizedString("None"))->setEnabled(false);
    ZVMainMenu::setTagOfItem(m_actionMenu->addSeparator(), ImportBrushesMenuTag);
    QAction* import = addItem(ZVLocalizedString("Import Brushes..."));
    import->setEnabled(false);
    connect(import, &QAction::triggered, this, [this, import] { brushContextMenuAction(import); });
    import->setEnabled(validateMenuItem(import));
}

void ZVBrushController::_collectionMenuItemAction(const QAction* item)
{
    if (item)
        loadCollectionAtPath(QDir(userCollectionsFolder()).filePath(item->data().toString()));
}
