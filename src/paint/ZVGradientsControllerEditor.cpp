// The Gradients palette window, its context menu, the editor sheet and the
// import panel.
#include "paint/ZVGradientsController.h"

#include "app/ZVApplication.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/ZVColorsPanelButtonCell.h"
#include "controls/ZVColorsPanelMatrix.h"
#include "paint/TesselGradientControl.h"
#include "paint/ZVBrushImportPanelFilter.h"
#include "paint/ZVGradientEditorSheet.h"
#include "paint/ZVGradientThumbnails.h"
#include "paint/ZVGradientWell.h"
#include "paint/ZVGradientsView.h"
#include "platform/LocalizedString.h"
#include "tools/ZVToolsController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

// The editor's rows are laid out inside this height: the well from 14 to 154, the type cells from
// 161 to 187, the gradient control from 192 to 222 and the buttons from 234 to 254, which leaves
// 14 below them. A change to the height moves only the buttons, as the other rows have fixed tops.
constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 268;
constexpr int kTypeCellWidth = 90;
constexpr int kTypeCellHeight = 26;

} // namespace

// Builds the palette from the outside in: the panel, the view inside its content view, then the
// menu that the view owns and shows. newGradient, editGradient and the import panel attach their
// sheets to this panel and skip that step while it is null.
void ZVGradientsController::loadGradientsWindow()
{
    m_gradientsWindow = new UmbraPanel(
        platform::Rect(0, 0, paletteGrid::gridWidth, paletteGrid::baseWindowHeight),
        UmbraTitledWindowMask | UmbraClosableWindowMask);
    m_gradientsWindow->setObjectName(ZVPalettesController::GradientsPalette);
    m_gradientsWindow->setTitle(ZVLocalizedString("Gradients"));
    // Showing the palette leaves keyboard focus with the window that had it.
    m_gradientsWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    m_gradientsView = new ZVGradientsView(m_gradientsWindow->contentView());
    m_gradientsView->move(0, paletteGrid::titleStripHeight);

    m_gradientMenu = new QMenu(m_gradientsView);
    const std::pair<MenuTag, const char*> items[] = {
        {NewGradientTag, "New Gradient..."},         {EditGradientTag, "Edit Gradient..."},
        {DuplicateGradientTag, "Duplicate Gradient"}, {DeleteGradientTag, "Delete Gradient"},
        {ImportGradientsTag, "Import Gradients..."},
    };
    // The tag, not the title, ties an item to its command, so titles can be translated or reworded
    // freely.
    for (const auto& [tag, title] : items) {
        if (tag == ImportGradientsTag)
            m_gradientMenu->addSeparator();
        QAction* item = m_gradientMenu->addAction(platform::localizedString(title));
        ZVMainMenu::setTagOfItem(item, tag);
        connect(item, &QAction::triggered, this, [this, item] { gradientContextMenuAction(item); });
    }
    // Enabled states are worked out each time the menu is about to open, because the selection and
    // the library size may have changed since the last time.
    connect(m_gradientMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_gradientMenu->actions())
            item->setEnabled(validateMenuItem(item));
    });
    m_gradientsView->setGradientMenu(m_gradientMenu);
}

// Builds the sheet once and leaves it hidden. The well and the gradient control show the same
// gradient, and each one's action hands its change to the other through the two _gradientChanged
// methods. Has to run before _prepareForShowingGradientPanel, which uses both without a null
// check.
void ZVGradientsController::loadEditor()
{
    m_gradientEditPanel = new ZVGradientEditorSheet(platform::Rect(0, 0, kSheetWidth, kSheetHeight));
    m_gradientEditPanel->setObjectName(QStringLiteral("ZVGradientEditor"));
    m_gradientEditPanel->awakeFromNib();
    m_gradientEditPanel->hide();
    QWidget* view = m_gradientEditPanel->contentView();

    m_gradientEditView = new ZVGradientWell(view);
    m_gradientEditView->setObjectName(QStringLiteral("gradientEditView"));
    m_gradientEditView->setGeometry((kSheetWidth - 140) / 2, 14, 140, 140);
    m_gradientEditView->setAction([this](TesselGradientWell*) { _gradientChangedInGradientView(); });

    // The three types as radio options; the chosen one shows its band and its lit radio.
    auto* types = new ZVColorsPanelMatrix(1, 3, QSizeF(kTypeCellWidth, kTypeCellHeight),
                                          [] { return std::make_unique<ZVColorsPanelButtonCell>(); }, view);
    types->setObjectName(QStringLiteral("gradientTypeMatrix"));
    const char* titles[] = {"Linear", "Radial", "Angle"};
    for (int tag = 0; tag < 3; ++tag) {
        types->cellAtRow(0, tag)->setTag(tag);
        types->cellAtRow(0, tag)->setTitle(platform::localizedString(titles[tag]));
    }
    // Three cells of 90 make 270, so the row starts at (320 - 270) / 2 = 25 and is centred in the
    // sheet.
    types->setGeometry((kSheetWidth - 3 * kTypeCellWidth) / 2, 161, 3 * kTypeCellWidth, kTypeCellHeight);

    m_gradientEditControl = new TesselGradientControl(view);
    m_gradientEditControl->setObjectName(QStringLiteral("gradientEditControl"));
    m_gradientEditControl->setCanBecomeActiveWell(false);
    m_gradientEditControl->setGeometry(10, 192, kSheetWidth - 20, 30);
    m_gradientEditControl->setGradientTypeMatrix(types);
    m_gradientEditControl->setAction([this](TesselGradientWell*) { _gradientChangedInGradientControl(); });
    // A click on a type goes to the gradient control, not straight to setGradientType, which only
    // adjusts the well.
    types->setAction([this](QWidget* sender) { m_gradientEditControl->gradientType(sender); });

    // The action is captured by value, so each button keeps its own copy after the temporary
    // lambda passed in is gone. Cancel starts at 320 - 184 = 136 and ends at 220; OK runs from 226
    // to 310, leaving a margin of 10 that matches the one left of Reset.
    const auto button = [view](const char* name, const char* title, int x, auto action) {
        auto* made = new UmbraButton(view);
        made->setObjectName(QString::fromLatin1(name));
        made->setTitle(platform::localizedString(title));
        made->setGeometry(x, kSheetHeight - 34, 84, 20);
        made->setAction([action](QWidget*) { action(); });
        return made;
    };
    button("gradientReset", "Reset", 10, [this] { resetGradient(); });
    UmbraButton* cancel = button("gradientCancel", "Cancel", kSheetWidth - 184, [this] { gradientPanelCancel(); });
    button("gradientOK", "OK", kSheetWidth - 94, [this] { gradientPanelOk(); });
    m_gradientEditPanel->setCancelButtonOutlet(cancel);
}

// Editing.

void ZVGradientsController::newGradient()
{
    const TinctGradient::Pointer selected = selectedGradient();
    // A second request while the editor is open would overwrite the preserved copy and lose the
    // state that Cancel restores.
    if (!selected || isEditorOpen())
        return;
    m_editedGradient = selected->copy();
    m_preservedGradient = selected->copy();
    m_opType = AddOperation;
    _prepareForShowingGradientPanel();
    ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application or a palette window the edit still begins and isEditorOpen() is true;
    // only the sheet is left out. gradientPanelOk or gradientPanelCancel then ends it as usual.
    if (application && m_gradientsWindow) {
        showWindow();
        ZVApplication::setDelegateForWindow(m_gradientsWindow, this);
        application->beginSheet(m_gradientEditPanel, m_gradientsWindow,
                                [this](QWidget*, int returnCode) { editGradientSheetDidEnd(returnCode); });
    }
}

void ZVGradientsController::editSelectedGradient() { editGradient(selectedGradient()); }

// Works like newGradient, except that OK replaces the entry. Reset, OK and Cancel write to the
// entry at m_selectedIndex, not to wherever the argument stands in the library, so the gradient
// passed in has to be the selected one.
void ZVGradientsController::editGradient(const TinctGradient::Pointer& gradient)
{
    if (!gradient || isEditorOpen())
        return;
    m_editedGradient = gradient->copy();
    m_preservedGradient = gradient->copy();
    m_opType = ReplaceOperation;
    _prepareForShowingGradientPanel();
    ZVApplication* application = ZVApplication::sharedApplication();
    if (application && m_gradientsWindow) {
        showWindow();
        ZVApplication::setDelegateForWindow(m_gradientsWindow, this);
        application->beginSheet(m_gradientEditPanel, m_gradientsWindow,
                                [this](QWidget*, int returnCode) { editGradientSheetDidEnd(returnCode); });
    }
}

void ZVGradientsController::_prepareForShowingGradientPanel()
{
    // The canvas behind takes the next click even while the palette is active;
    // window activation here passes clicks through already.
    m_gradientEditView->setGradient(m_editedGradient);
    m_gradientEditControl->setGradient(m_editedGradient);
    m_gradientEditView->update();
    m_gradientEditControl->update();
    // With no gradient both views have just been emptied, and there is no type to read for the
    // controls.
    if (!m_editedGradient)
        return;
    setGradientType(m_editedGradient->gradientType());
    m_gradientEditControl->updateGradientTypeMatrixToType(m_editedGradient->gradientType());
}

// Chooses which handles the well offers for the type. A value outside the three known types gets
// no handles. It changes only the well; the radio cells are set separately by
// updateGradientTypeMatrixToType.
void ZVGradientsController::setGradientType(int type)
{
    m_gradientEditView->setGradientType(type);
    switch (type) {
    case TinctGradient::AngularType:
        m_gradientEditView->setControlMode(ZVGradientWell::AngularStartControls);
        break;
    case TinctGradient::RadialType:
        m_gradientEditView->setControlMode(ZVGradientWell::RadialControls);
        break;
    case TinctGradient::LinearType:
        m_gradientEditView->setControlMode(ZVGradientWell::AngleControls);
        break;
    default:
        m_gradientEditView->setControlMode(ZVGradientWell::NoControls);
        break;
    }
    m_gradientEditView->update();
}

void ZVGradientsController::_gradientChangedInGradientView()
{
    const TinctGradient::Pointer& gradient = m_gradientEditView->gradient();
    // editGradientSheetDidEnd empties both views, so an action may find no gradient here; it must
    // not be passed on or asked for its type.
    if (!gradient)
        return;
    m_gradientEditControl->setGradient(gradient);
    setGradientType(gradient->gradientType());
    m_gradientEditControl->update();
}

// Besides bringing the well into line, this writes a copy into the library at the selected index,
// so the library carries the edit before OK is pressed. That holds for a new gradient too, which
// is why gradientPanelOk and gradientPanelCancel put the preserved one back.
void ZVGradientsController::_gradientChangedInGradientControl()
{
    const TinctGradient::Pointer& gradient = m_gradientEditControl->gradient();
    if (!gradient)
        return;
    m_gradientEditView->setGradient(gradient);
    setGradientType(gradient->gradientType());
    m_gradientEditView->update();
    GradientList& gradients = library();
    if (m_selectedIndex >= 0 && m_selectedIndex < int(gradients.size()))
        gradients[std::size_t(m_selectedIndex)] = gradient->copy();
}

// Returns to the state at opening without closing the editor. m_opType and m_preservedGradient
// stay as they are, so Reset can be used repeatedly and OK still adds or replaces as first asked.
void ZVGradientsController::resetGradient()
{
    GradientList& gradients = library();
    if (!m_preservedGradient || m_selectedIndex < 0 || m_selectedIndex >= int(gradients.size()))
        return;
    const TinctGradient::Pointer restored = m_preservedGradient->copy();
    gradients[std::size_t(m_selectedIndex)] = restored;
    generateThumbnailForGradient(*restored);
    updateToolsPaletteGradientsThumbnail();
    animateGradients();
    // A further copy, so that later edits touch neither the library entry nor the preserved
    // gradient.
    m_editedGradient = restored->copy();
    _prepareForShowingGradientPanel();
}

void ZVGradientsController::gradientPanelOk()
{
    if (!isEditorOpen())
        return;
    // Held locally before the sheet ends, since ending it leads to editGradientSheetDidEnd, which
    // empties both views.
    const TinctGradient::Pointer edited = m_editedGradient;
    const TinctGradient::Pointer preserved = m_preservedGradient;
    const int kind = m_opType;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(m_gradientEditPanel, ZVApplication::ModalResponseOK);
    GradientList& gradients = library();
    if (m_selectedIndex >= 0 && m_selectedIndex < int(gradients.size())) {
        if (kind == ReplaceOperation) {
            const TinctGradient::Pointer replaced = edited->copy();
            gradients[std::size_t(m_selectedIndex)] = replaced;
            generateThumbnailForGradient(*replaced);
            // validateMenuItem looks for the selected gradient in the library by pointer, so the
            // selection has to move to the new object.
            setSelectedGradient(replaced);
        } else if (kind == AddOperation) {
            // The selected entry may carry the live edit, so it gets its old gradient back first
            // and the result goes in after it. With index 2 selected, entry 2 is restored and the
            // new gradient becomes entry 3.
            gradients[std::size_t(m_selectedIndex)] = preserved;
            const TinctGradient::Pointer added = edited->copy();
            addGradient(added, m_selectedIndex + 1);
            generateThumbnailForGradient(*added);
            updateGradientsView();
        }
    }
    if (m_gradientsView)
        m_gradientsView->update();
    m_editedGradient.reset();
    m_preservedGradient.reset();
    m_opType = NoOperation;
    updateToolsPaletteGradientsThumbnail();
    animateGradients();
    bringLastDocumentWindowToFront();
}

// Puts the preserved gradient back over any live edit, for a new gradient as well as an edited
// one. The object itself goes into the library without a copy, as the editor gives up its own
// reference just below. The editing state is cleared before the sheet is ended.
void ZVGradientsController::gradientPanelCancel()
{
    if (!isEditorOpen())
        return;
    GradientList& gradients = library();
    if (m_preservedGradient && m_selectedIndex >= 0 && m_selectedIndex < int(gradients.size())) {
        gradients[std::size_t(m_selectedIndex)] = m_preservedGradient;
        generateThumbnailForGradient(*m_preservedGradient);
        setSelectedGradient(m_preservedGradient);
    }
    updateToolsPaletteGradientsThumbnail();
    animateGradients();
    m_editedGradient.reset();
    m_preservedGradient.reset();
    m_opType = NoOperation;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(m_gradientEditPanel, ZVApplication::ModalResponseCancel);
    if (m_gradientsView)
        m_gradientsView->update();
    bringLastDocumentWindowToFront();
}

// Runs for OK and Cancel alike and ignores the code, because the library work is done by the two
// panel methods. The sheet is only hidden, ready for the next edit.
void ZVGradientsController::editGradientSheetDidEnd(int)
{
    m_gradientEditPanel->hide();
    m_gradientEditControl->setGradient(nullptr);
    m_gradientEditView->setGradient(nullptr);
}

// The context menu.

void ZVGradientsController::gradientContextMenuAction(const QAction* item)
{
    switch (ZVMainMenu::tagOfItem(item)) {
    case NewGradientTag:
        newGradient();
        break;
    case EditGradientTag:
        editSelectedGradient();
        break;
    case DuplicateGradientTag:
        duplicateSelectedGradient();
        break;
    case DeleteGradientTag:
        deleteGradient(m_selectedIndex);
        if (m_gradientsView)
            m_gradientsView->update();
        break;
    case ImportGradientsTag:
        showImportGradientsOpenPanel();
        break;
    default:
        break;
    }
}

bool ZVGradientsController::validateMenuItem(const QAction* item) const
{
    // The selection counts only if that very object is in the library; an equal copy does not.
    const bool selectedIsListed = m_selectedGradient
                                  && std::find(library().begin(), library().end(), m_selectedGradient) != library().end();
    switch (ZVMainMenu::tagOfItem(item)) {
    case EditGradientTag:
        return selectedIsListed;
    case DeleteGradientTag:
        // Deleting needs two entries, so this command cannot empty the library.
        return selectedIsListed && library().size() >= 2;
    default:
        return true;
    }
}

// The import panel.

bool ZVGradientsController::panelShouldEnableURL(const QString& path)
{
    const QFileInfo info(path);
    // Folders are settled first, so a folder whose name ends in "zvg" is still judged only by
    // whether it is a bundle.
    if (info.isDir())
        return !info.isBundle();
    return path.toLower().endsWith(QLatin1String("zvg"));
}

void ZVGradientsController::showImportGradientsOpenPanel()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application || !m_gradientsWindow)
        return;
    showWindow();
    ZVApplication::setDelegateForWindow(m_gradientsWindow, this);
    auto* panel = new QFileDialog(m_gradientsWindow, ZVLocalizedString("Import Gradients"));
    panel->setObjectName(QStringLiteral("ZVGradientImportPanel"));
    // Qt applies a proxy model only to its own dialog, so the filter set below depends on this
    // option.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setProxyModel(new ZVBrushImportPanelFilter(
        panel, [](const QString& path, bool) { return panelShouldEnableURL(path); }));
    // Whichever way the dialog closes, its result passes through endSheet to the handler given to
    // beginSheet.
    connect(panel, &QDialog::finished, this, [application, panel](int result) { application->endSheet(panel, result); });
    application->beginSheet(panel, m_gradientsWindow, [this](QWidget* sheet, int result) {
        auto* ended = static_cast<QFileDialog*>(sheet);
        const QStringList paths = result == QDialog::Accepted ? ended->selectedFiles() : QStringList();
        // Deletion waits for the event loop, as the dialog may still be in the middle of sending
        // its finished signal.
        ended->deleteLater();
        gradientsImportOpenPanelDidEnd(paths);
    });
}

// An empty list, as after Cancel, imports nothing and only brings the document window forward. k
// counts library files alone: with index 2 selected throughout, "a.zvg", "b.txt" and "c.zvg" give
// the indexes 3 and 4, with no gap for the text file.
void ZVGradientsController::gradientsImportOpenPanelDidEnd(const QStringList& paths)
{
    int k = 0;
    for (const QString& path : paths) {
        if (!path.toLower().endsWith(QLatin1String("zvg")))
            continue;
        ++k;
        importGradientsFromFile(path, selectedIndex() + k, true);
    }
    bringLastDocumentWindowToFront();
}
