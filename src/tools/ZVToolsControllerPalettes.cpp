// The tools controller's two palettes and the enlarged icon over the tools
// palette.

#include "tools/ZVToolsController.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformButton.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "tools/ZVToolAnimator.h"
#include "tools/ZVToolCell.h"
#include "tools/ZVToolStyleCell.h"
#include "tools/ZVToolsMatrix.h"
#include "tools/ZVToolsPaletteImages.h"
#include "window/ZVDrawWindowController.h"

#include <QPalette>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>

namespace {

// The palette's layout, in points below the title strip.
constexpr int titleStripHeight = 24;
// Pads the bottom of both palettes and the sides of the options pages; above the tool matrix only
// half of it is used.
constexpr int margin = 6;
// Wide enough for the title beside the close button and for the enlarged
// icon over a cell of the right column.
constexpr int sideMargin = 10;
// Two columns of nine rows give eighteen cells, which loadToolsWindow tags 1 to 18.
constexpr int matrixRows = 9;
constexpr int colorWellHeight = 44;
constexpr int gap = 6;
constexpr int toolOptionsWidth = 251;
constexpr int toolOptionsHeight = 74;

// A button in the palette's style with an image and an action.
ZVPlatformButton* makeToolStyleButton(QWidget* parent, const QString& objectName, const QImage& image, int tag,
                                      ZVAction action)
{
    // The parent owns the button, so callers need only keep a pointer to it.
    auto* button = new ZVPlatformButton(parent);
    button->setCell(std::make_unique<ZVToolStyleCell>());
    button->setObjectName(objectName);
    button->setImage(image);
    button->setTag(tag);
    button->setButtonType(ZVMomentaryChangeButton);
    button->setAction(std::move(action));
    return button;
}

// The pages keep the margin below them when the window's height changes.
class PagesFollowWindowHeight : public QObject {
public:
    // The filter is a child of the window and is deleted with it. The pages are held by a QPointer
    // because they may be deleted earlier.
    PagesFollowWindowHeight(QWidget* window, QWidget* pages) : QObject(window), m_pages(pages) {}

protected:
    // Qt delivers the resize event after the widget has its new size, so height() is already
    // current. A window 104 high gives pages of 104 - 24 - 6 = 74, and one under 30 high gives 0
    // rather than a negative height. The width is left alone, and the base result lets the window
    // handle its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_pages)
            m_pages->resize(m_pages->width(),
                            std::max(0, static_cast<QWidget*>(watched)->height() - titleStripHeight - margin));
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_pages;
};

} // namespace

// Registering builds no window: each provider reaches the shared controller when it is called, and
// the window is made on that first request.
void ZVToolsController::installPaletteWindowProviders()
{
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    palettes->setWindowProviderForPalette(ZVPalettesController::ToolsPalette,
                                          []() -> QWidget* { return sharedInstance().toolsWindow(); });
    palettes->setWindowProviderForPalette(ZVPalettesController::ToolOptionsPalette,
                                          []() -> QWidget* { return sharedInstance().toolOptionsWindow(); });
}

// The tools window.

UmbraPanel* ZVToolsController::toolsWindow()
{
    // Built once, on first use. The accessors below rely on this, while the methods that test the
    // members directly do not force the window into being.
    if (!m_toolsWindow)
        loadToolsWindow();
    return m_toolsWindow;
}

void ZVToolsController::loadToolsWindow()
{
    // Must come before the buttons are made, since their images are looked up by the names
    // registered here.
    registerToolsPaletteImages();
    // The size in logical units, so an image with a higher pixel density does not enlarge the
    // layout.
    const QSizeF cell = ZVToolCell::frameImage().deviceIndependentSize();
    const int matrixWidth = int(2 * cell.width());
    const int matrixHeight = int(matrixRows * cell.height());
    const int width = matrixWidth + 2 * sideMargin;
    const int buttonHeight = int(cell.height());
    // This sum must match the steps y takes below. With a cell of 28 by 26 the window is 76 wide
    // and 24 + 3 + 234 + 6 + 44 + 6 + 52 + 6 + 6 = 381 high; the matrix starts at 27, the colour
    // well at 267, the mask buttons at 317 and the full-screen button at 349.
    const int height =
        titleStripHeight + margin / 2 + matrixHeight + gap + colorWellHeight + gap + 2 * buttonHeight + gap + margin;
    int y = titleStripHeight + margin / 2;

    auto* panel = new UmbraPanel(platform::Rect(0, 0, width, height), UmbraTitledWindowMask | UmbraClosableWindowMask);
    panel->setObjectName(ZVPalettesController::ToolsPalette);
    panel->setTitle(ZVLocalizedString("Tools"));
    // Palettes come to the front without taking the keys from the document.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    QWidget* content = panel->contentView();

    auto* matrix = new ZVToolsMatrix(matrixRows, *this, content);
    matrix->setGeometry(sideMargin, y, matrixWidth, matrixHeight);
    for (int index = 0; index < matrixRows * 2; ++index) {
        ZVPlatformButtonCell* each = matrix->cellAtRow(index / 2, index % 2);
        // Tags run row by row and start at 1: index 5 is row 2, column 1, and gets tag 6. Both the
        // tool lookup and the matrix's search by tag depend on this order.
        const int tag = index + 1;
        each->setTag(tag);
        // A tag without a tool still has its cell, only with no image set here.
        if (ZVTool* tool = toolFromClass(toolClassFromTag(tag)))
            each->setImage(toolCellIcon(tool->iconForAnimation()));
    }
    matrix->setAction([this, matrix](QWidget*) { changeTool(matrix->selectedTag()); });
    m_toolsMatrix = matrix;
    y += matrixHeight + gap;

    // The shared colours put their dual colour well here.
    auto* holder = new QWidget(content);
    holder->setObjectName(QStringLiteral("colorWellHolder"));
    holder->setGeometry(sideMargin, y, matrixWidth, colorWellHeight);
    m_colorWellHolder = holder;
    y += colorWellHeight + gap;

    // The position in the array is the button's tag: 0 for standard mode, 1 for quick mask.
    const char* maskImages[] = {"QuickMaskOff", "QuickMaskOn"};
    for (int tag = 0; tag < 2; ++tag) {
        ZVPlatformButton* button =
            makeToolStyleButton(content, QStringLiteral("maskMode%1").arg(tag),
                                UmbraImages::imageNamed(QString::fromLatin1(maskImages[tag])), tag,
                                [this, tag](QWidget*) { switchMaskOrSimpleMode(tag); });
        button->setGeometry(sideMargin + tag * int(cell.width()), y, int(cell.width()), buttonHeight);
        m_maskModeButtons[tag] = button;
    }
    y += buttonHeight + gap;

    ZVPlatformButton* fullScreen =
        makeToolStyleButton(content, QStringLiteral("fullScreen"), UmbraImages::imageNamed(QStringLiteral("FullScreen_button")),
                            0, [](QWidget*) {
                                // The service is an optional callback, so a click does nothing
                                // while none is set.
                                if (services().switchFullScreenMode)
                                    services().switchFullScreenMode();
                            });
    fullScreen->setGeometry((width - int(cell.width())) / 2, y, int(cell.width()), buttonHeight);
    m_fullScreenButton = fullScreen;

    // Set before the calls below, because addAnimationWindow uses it as the view's parent and
    // centerPointWithRow returns an empty point without it.
    m_toolsWindow = panel;
    // The mask mode, full-screen state and selected tool may have been set while there was no
    // window, so the new controls take them over now.
    setMaskModeMatrixToTag(m_maskModeTag);
    _fsModeChanged();
    selectCellWithTag(m_selectedCellTag);
    addAnimationWindow();
}

// A click-through view over the whole palette, in which the animator shows
// the selected tool's enlarged icon.
void ZVToolsController::addAnimationWindow()
{
    // A child of the panel itself, not of its content view, so that it covers the title strip as
    // well and an enlarged icon is not cut off at the content's edge.
    auto* view = new QWidget(m_toolsWindow);
    view->setObjectName(QStringLiteral("ZVToolAnimationView"));
    // Without this the view, lying on top, would take the presses meant for the matrix and the
    // buttons.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setAttribute(Qt::WA_NoSystemBackground);
    view->setFocusPolicy(Qt::NoFocus);
    view->setGeometry(QRect(QPoint(0, 0), m_toolsWindow->size()));
    view->raise();
    m_animationView = view;
    if (!m_toolAnimator)
        m_toolAnimator = std::make_unique<ZVToolAnimator>();
    m_toolAnimator->setView(view);
    // A tool chosen before the window existed had no view to appear in, so its icon is shown now.
    if (m_selectedTool)
        animateToTool(*m_selectedTool);
}

void ZVToolsController::toolsPaletteWillAppear()
{
    // Nothing to do until the window is loaded. Otherwise the overlay is fitted to the window's
    // present size and put back above its siblings.
    if (!m_animationView || !m_toolsWindow)
        return;
    m_animationView->setGeometry(QRect(QPoint(0, 0), m_toolsWindow->size()));
    m_animationView->raise();
    m_animationView->update();
}

ZVToolsMatrix* ZVToolsController::toolsMatrix()
{
    toolsWindow();
    return m_toolsMatrix;
}

QWidget* ZVToolsController::animationView()
{
    toolsWindow();
    return m_animationView;
}

ZVToolAnimator* ZVToolsController::toolAnimator()
{
    toolsWindow();
    return m_toolAnimator.get();
}

ZVPlatformButton* ZVToolsController::maskModeButton(int tag)
{
    toolsWindow();
    // Other tags give null instead of reading past the two buttons.
    return tag == 0 || tag == 1 ? m_maskModeButtons[tag].data() : nullptr;
}

ZVPlatformButton* ZVToolsController::fullScreenButton()
{
    toolsWindow();
    return m_fullScreenButton;
}

QWidget* ZVToolsController::colorWellHolderView()
{
    toolsWindow();
    return m_colorWellHolder;
}

// The tool options window.

UmbraPanel* ZVToolsController::toolOptionsWindow()
{
    if (m_toolOptionsWindow)
        return m_toolOptionsWindow;
    // The pages are created apart from this window and are moved into it below, which makes the
    // panel's content view their owner.
    QStackedWidget* tabs = toolOptionsTabView();
    auto* panel = new UmbraPanel(
        platform::Rect(0, 0, toolOptionsWidth + 2 * margin, titleStripHeight + toolOptionsHeight + margin),
        UmbraTitledWindowMask | UmbraClosableWindowMask);
    panel->setObjectName(ZVPalettesController::ToolOptionsPalette);
    panel->setTitle(ZVLocalizedString("Tool Options"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    tabs->setParent(panel->contentView());
    // The pages' plain labels read light on the dark panel, as the sheets' captions do.
    QPalette light = tabs->palette();
    // Only the text role changes; the rest of the palette is kept.
    light.setColor(QPalette::WindowText, QColor(255, 255, 255, 204));
    tabs->setPalette(light);
    tabs->setGeometry(margin, titleStripHeight, toolOptionsWidth, toolOptionsHeight);
    // Qt hides a widget when its parent changes, so the pages must be shown again explicitly.
    tabs->show();
    panel->installEventFilter(new PagesFollowWindowHeight(panel, tabs));
    m_toolOptionsWindow = panel;
    return panel;
}

// Showing and hiding, through the palettes manager.

void ZVToolsController::showWindow() { ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::ToolsPalette); }

void ZVToolsController::hideWindow() { ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::ToolsPalette); }

void ZVToolsController::showToolOptionsWindow()
{
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::ToolOptionsPalette);
}

void ZVToolsController::hideToolOptionsWindow()
{
    ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::ToolOptionsPalette);
}

// Asks the member and not toolsWindow(), so a mere query never builds the window.
bool ZVToolsController::windowVisible() const { return m_toolsWindow && m_toolsWindow->isVisible(); }

bool ZVToolsController::toolOptionsWindowVisible() const { return m_toolOptionsWindow && m_toolOptionsWindow->isVisible(); }

// The enlarged icon.

void ZVToolsController::animateToTool(ZVTool& tool)
{
    int row = 0;
    int column = 0;
    // Goes from the tool's class name to its tag and from there to its cell. A tool with no cell,
    // or a matrix not yet built, means no animation.
    if (!m_toolsMatrix || !m_toolsMatrix->getRowOfCellWithTag(tagFromToolClass(tool.className()), &row, &column))
        return;
    animateTool(tool, centerPointWithRow(row, column));
}

void ZVToolsController::animateTool(ZVTool& tool, QPointF centre)
{
    // A tool without an enlarged icon is not animated.
    const QImage icon = tool.iconForAnimation();
    if (icon.isNull() || !m_toolAnimator)
        return;
    m_toolAnimator->animateToolIcon(icon, centre);
}

QPointF ZVToolsController::centerPointWithRow(int row, int column)
{
    // Before the window is complete the result is (0, 0), which callers cannot tell from a real
    // point.
    if (!m_toolsMatrix || !m_animationView || !m_toolsWindow)
        return {};
    // The cell's frame is in the matrix's coordinates, so the centre is mapped up to the window
    // and then down into the animation view, where the animator draws.
    const QPointF centre = m_toolsMatrix->cellFrameAtRow(row, column).center();
    // Both lie inside the tools window.
    return m_animationView->mapFrom(m_toolsWindow, m_toolsMatrix->mapTo(m_toolsWindow, centre));
}

void ZVToolsController::willSendDoubleClickActionToTool(ZVTool& tool)
{
    // Only the pulse is started here; the matrix calls the tool's own double-click action
    // afterwards.
    if (m_toolAnimator)
        m_toolAnimator->animateDoubleClickWithIcon(tool.iconForAnimation());
}

void ZVToolsController::swapAnimationViewToImage(const QImage& image)
{
    // Changes just the enlarged icon. The small one in the cell is replaced separately, through
    // changeToolsMatrixCellImageOfTag.
    if (m_toolAnimator)
        m_toolAnimator->swapToolIcon(image);
}

void ZVToolsController::changeToolsMatrixCellImageOfTag(int tag, const QImage& image)
{
    // Without a matrix the image is dropped, not stored; loadToolsWindow later asks each tool for
    // its icon.
    if (!m_toolsMatrix)
        return;
    if (ZVPlatformButtonCell* cell = m_toolsMatrix->cellWithTag(tag)) {
        cell->setImage(toolCellIcon(image));
        m_toolsMatrix->update();
    }
}

// The mask-mode buttons and the full-screen button.

void ZVToolsController::setMaskModeMatrixToTag(int tag)
{
    // Any tag but 1 counts as 0. The value is kept even when there are no buttons yet, and
    // loadToolsWindow applies it.
    m_maskModeTag = tag == 1 ? 1 : 0;
    for (int each = 0; each < 2; ++each) {
        if (m_maskModeButtons[each])
            m_maskModeButtons[each]->setState(each == m_maskModeTag ? ZVOnState : ZVOffState);
    }
}

void ZVToolsController::switchMaskOrSimpleMode(int tag)
{
    // The cast gives null when there is no current window controller or it is of another kind.
    auto* controller = dynamic_cast<ZVDrawWindowController*>(currentWindowController());
    if (controller)
        controller->switchMaskOrSimpleMode(tag);
    // A switch the canvas forbids leaves standard mode selected.
    IMMagickWand* model = controller ? controller->magickWand() : nullptr;
    // The buttons follow the model and not the tag clicked: if tag 1 is clicked and the model
    // stays out of quick mask, button 0 is turned on again. With no document the result is also 0.
    setMaskModeMatrixToTag(model && model->isQuickMaskMode() ? 1 : 0);
}

void ZVToolsController::_fsModeChanged()
{
    if (!m_fullScreenButton)
        return;
    // A missing callback counts as not being in full screen. The image shows what a click would
    // do, so the exit arrows appear while full screen is on.
    const bool fullScreen = services().isFullScreen && services().isFullScreen();
    m_fullScreenButton->setImage(
        UmbraImages::imageNamed(fullScreen ? QStringLiteral("FullScreenExit") : QStringLiteral("FullScreen_button")));
}
