/*
 * Turns clicks and drags on a canvas into a foreground or background colour, leaving the sampling
 * to the loupe. Each press or drag asks the loupe to capture, takes its colour into the shared
 * colours, then shows the numbers in a label beside the pointer. The loupe in turn calls
 * prepareValues() and updateValues() here, so the read-out follows its captures while this tool is
 * selected. The loupe and the options page can be made in either order, and whichever comes second
 * joins them. The sample size is kept as an index into modes(), shared by the pop-up, the context
 * menu and the stored preference.
 */
#include "paint/ZVEyeDropperTool.h"

#include "controls/UmbraPopUpButton.h"
#include "controls/ZVInfoLabelsController.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVEyeDropperView.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const std::array<ZVEyeDropperTool::Mode, 5>& ZVEyeDropperTool::modes()
{
    static const std::array<Mode, 5> table = {{
        {"Point Sample", 1},
        {"3 by 3 Average", 3},
        {"5 by 5 Average", 5},
        {"11 by 11 Average", 11},
        {"31 by 31 Average", 31},
    }};
    return table;
}

// With five modes, a stored -3 gives 0 and a stored 9 gives 4. sampleSize() and the menus index
// modes() without a check, so every index put in m_modeIndex passes through here first.
int ZVEyeDropperTool::clampedModeIndex(int index)
{
    return std::clamp(index, 0, int(modes().size()) - 1);
}

QString ZVEyeDropperTool::hexString(const ZVEyeDropperColor& color)
{
    const auto eightBit = [](float component) { return int(std::clamp(component * 255.0f, 0.0f, 255.0f)); };
    // The three bytes are packed into one number, red highest, and written as six padded hex
    // digits. Components 1, 0.5 and 0 become 255, 127 and 0, together 16744192, so the text is
    // "#ff7f00". Without the padding a colour with little red would lose its leading zeros.
    const int value = eightBit(color.components[0]) * 65536 + eightBit(color.components[1]) * 256
                      + eightBit(color.components[2]);
    return QStringLiteral("#%1").arg(value, 6, 16, QLatin1Char('0'));
}

// Installation.

void ZVEyeDropperTool::installInToolsController(ZVToolsController::Services& services)
{
    ZVToolsController::setToolMaker(staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVEyeDropperTool>(); });
    services.addEyeDropperLoupeIfNeeded = &addEyeDropperLoupeIfNeeded;
}

// Makes the loupe on the first call and starts it only when the eyedropper's own options are on
// show. It does nothing if the controller's tool under this class name is not a ZVEyeDropperTool.
void ZVEyeDropperTool::addEyeDropperLoupeIfNeeded()
{
    ZVToolsController& controller = ZVToolsController::sharedInstance();
    auto* tool = dynamic_cast<ZVEyeDropperTool*>(controller.toolFromClass(staticClassName));
    if (!tool)
        return;
    if (!tool->eyeView()) {
        auto* loupe = new ZVEyeDropperView;
        loupe->setImage(ZVEyeDropperView::loupeImage());
        tool->setEyeView(loupe);
    }
    // The option switch only makes sure the loupe exists; the page keeps the old tool's.
    if (controller.selectedToolOptionsTabIdentifier() != tool->settingsIdentifier())
        return;
    ZVEyeDropperView* loupe = tool->eyeView();
    // The loupe has to be visible before it is activated, because its own capture path gives up on
    // a hidden widget. Being put in a parent also hides a widget in Qt, which show() undoes. The
    // last call captures whatever the pointer did, so the read-out starts filled.
    loupe->show();
    loupe->update();
    loupe->activate();
    loupe->captureColor();
}

ZVEyeDropperTool::ZVEyeDropperTool()
{
    m_modeIndex = clampedModeIndex(platform::UserDefaults::standardUserDefaults().integerForKey(modeKey));
}

ZVEyeDropperTool::~ZVEyeDropperTool()
{
    // A loupe not yet in the options page is the tool's own; widgets cannot
    // outlive the application object, so at exit the process keeps it.
    if (m_eyeView && !m_eyeView->parent() && QCoreApplication::instance())
        delete m_eyeView.data();
}

// Takes over the loupe and drops the previous one. An old loupe with no parent is deleted here;
// one already in the holder is left to its parent widget. Null is accepted and only clears the
// pointer.
void ZVEyeDropperTool::setEyeView(ZVEyeDropperView* eyeView)
{
    if (m_eyeView == eyeView)
        return;
    if (m_eyeView && !m_eyeView->parent())
        delete m_eyeView.data();
    m_eyeView = eyeView;
    if (!m_eyeView)
        return;
    // If the page exists already the loupe moves into it now; if not, makeOptionsView() does the
    // same later.
    if (m_loupeHolder)
        m_eyeView->setParent(m_loupeHolder);
    m_eyeView->setMagickWand(magickWand());
}

// The options page.

QWidget* ZVEyeDropperTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    auto* layout = new QVBoxLayout(page);

    // The loupe with the read-out beside it, the sample size below.
    auto* top = new QHBoxLayout;
    // The holder has the loupe's fixed size, so the layout does not shift when the loupe arrives
    // after the page.
    m_loupeHolder = new QWidget(page);
    m_loupeHolder->setFixedSize(ZVEyeDropperView::kWidth, ZVEyeDropperView::kHeight);
    if (m_eyeView) {
        m_eyeView->setParent(m_loupeHolder);
        m_eyeView->move(0, 0);
    }
    top->addWidget(m_loupeHolder, 0, Qt::AlignTop);

    auto* readOut = new QGridLayout;
    const char* names[] = {"R:", "G:", "B:"};
    // Pointers to the three members, so that one loop can make the labels and store each in its
    // own field.
    QPointer<QLabel>* fields[] = {&m_redField, &m_greenField, &m_blueField};
    for (int i = 0; i < 3; ++i) {
        readOut->addWidget(new QLabel(ZVLocalizedString(names[i])), i, 0);
        *fields[i] = new QLabel;
        (*fields[i])->setMinimumWidth((*fields[i])->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        readOut->addWidget(*fields[i], i, 1);
    }
    // The empty third column and fourth row take up the spare space and keep the labels packed at
    // the top left.
    readOut->setColumnStretch(2, 1);
    readOut->setRowStretch(3, 1);
    top->addLayout(readOut);
    layout->addLayout(top);

    m_modePopUp = new UmbraPopUpButton(page);
    for (const Mode& mode : modes()) {
        ZVMenuItem item;
        item.title = ZVLocalizedString(mode.title);
        item.tag = mode.tag;
        m_modePopUp->addItem(item);
    }
    m_modePopUp->awakeFromNib();
    // The stored mode is selected before the action is attached, so restoring it cannot run
    // modeChanged() and write the preference again.
    m_modePopUp->selectItemAtIndex(m_modeIndex);
    m_modePopUp->setAction([this](QWidget*) { modeChanged(); });
    layout->addWidget(m_modePopUp);
    layout->addStretch();

    updateValues();
    return page;
}

QImage ZVEyeDropperTool::iconForAnimation()
{
    // "PickerBig": the eyedropper cursor's picture at twice its size.
    const QImage image = ZVCursorExtensions::cursorImage(QStringLiteral("EyedropperCursor"));
    return image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QCursor ZVEyeDropperTool::cursorForState(int)
{
    static const QCursor cursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("EyedropperCursor"), {2, 15});
    return cursor;
}

// Events.

void ZVEyeDropperTool::mouseDownAt(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    animateAtView(view, point);
    // The capture comes before the label, since showLabel() prints the values that the capture
    // refreshes.
    updateWithEventPoint(event);
    showLabel(point, view);
}

void ZVEyeDropperTool::mouseDraggedTo(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    updateWithEventPoint(event);
    showLabel(point, view);
}

void ZVEyeDropperTool::mouseUpAt(platform::Point, quint32, const ZVViewEvent&, ZVView&)
{
    ZVInfoLabelsController::sharedInstance()->hideLabelAfterDelay(0, true);
}

void ZVEyeDropperTool::updateWithEventPoint(const ZVViewEvent& event)
{
    if (!m_eyeView)
        return;
    // The loupe samples at the pointer's present position, not at the event's point. If it has
    // never had a colour, the shared colours stay as they are.
    m_eyeView->captureColor();
    const std::optional<ZVEyeDropperColor>& sampled = m_eyeView->color();
    if (!sampled)
        return;
    const ZVToolsController* controller = toolsController();
    // Option picks the background colour only if the user chose the eyedropper itself. When the
    // shortcut brought it up, the key is already spent on that, and the click sets the foreground.
    const bool background = (event.modifierFlags & ZVModifiers::option)
                            && !(controller && controller->isEyedropperActivatedWithShortcut());
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    if (background) {
        colors.setBackgroundColor(sampled->color());
        colors.backgroundColorChanged();
    } else {
        colors.changeColorTo(sampled->color());
    }
}

void ZVEyeDropperTool::showLabel(platform::Point point, ZVView& view)
{
    const QPointF screenPoint = view.mapToGlobal(view.widgetPointFromViewPoint(point));
    // The translated text serves as the format, so a translation must keep three %d in the order
    // red, green, blue.
    const QString label = QString::asprintf(qPrintable(ZVLocalizedString("R: %d, G: %d, B: %d")), m_redValue,
                                            m_greenValue, m_blueValue);
    // Without a sampled colour an invalid QColor is passed in place of the swatch's colour.
    const QColor square = m_eyeView && m_eyeView->color() ? m_eyeView->color()->displayColor() : QColor();
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(screenPoint, label, {15, 15}, false, 0, false,
                                                                     square);
}

void ZVEyeDropperTool::activate()
{
    if (m_eyeView)
        m_eyeView->activate();
}

void ZVEyeDropperTool::deactivate()
{
    if (m_eyeView)
        m_eyeView->deactivate();
}

void ZVEyeDropperTool::documentChanged()
{
    // The loupe converts screen colours to the working space of its model, so it has to be given
    // the new document's.
    if (m_eyeView)
        m_eyeView->setMagickWand(magickWand());
}

// Modes.

int ZVEyeDropperTool::sampleSize() const { return std::max(1, modes()[std::size_t(m_modeIndex)].tag); }

void ZVEyeDropperTool::modeChanged()
{
    // The pop-up's selection wins when there is one. Before the page is made m_modeIndex stands as
    // it is and is still stored.
    if (m_modePopUp && m_modePopUp->indexOfSelectedItem() >= 0)
        m_modeIndex = clampedModeIndex(m_modePopUp->indexOfSelectedItem());
    platform::UserDefaults::standardUserDefaults().setInteger(m_modeIndex, modeKey);
}

void ZVEyeDropperTool::contextualMenuAction(int index)
{
    // The pop-up must follow before modeChanged() runs, because modeChanged() reads the index back
    // from it. Otherwise the old selection would overwrite the mode just picked.
    m_modeIndex = clampedModeIndex(index);
    if (m_modePopUp)
        m_modePopUp->selectItemAtIndex(m_modeIndex);
    modeChanged();
}

QMenu* ZVEyeDropperTool::contextualMenuForView(ZVView&)
{
    // The menu has no parent, so it belongs to the caller. Its connections end with it, but the
    // handlers use this tool, which must live as long as the menu.
    auto* menu = new QMenu;
    for (int i = 0; i < int(modes().size()); ++i) {
        QAction* item = menu->addAction(ZVLocalizedString(modes()[std::size_t(i)].title));
        item->setData(modes()[std::size_t(i)].tag);
        item->setCheckable(true);
        item->setChecked(i == m_modeIndex);
        QObject::connect(item, &QAction::triggered, menu, [this, i] { contextualMenuAction(i); });
    }
    menu->addSeparator();
    QAction* hex = menu->addAction(ZVLocalizedString("Copy as HEX"));
    // The sizes carry their edge length as data, all positive, so -1 cannot be mistaken for one of
    // them.
    hex->setData(copyAsHexTag);
    QObject::connect(hex, &QAction::triggered, menu, [this] { copyAsHex(); });
    // Moving onto the menu must not change the sampled colour.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] {
        if (m_eyeView)
            m_eyeView->setShouldCapture(false);
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] {
        if (m_eyeView)
            m_eyeView->setShouldCapture(true);
    });
    return menu;
}

void ZVEyeDropperTool::copyAsHex()
{
    if (!m_eyeView || !m_eyeView->color())
        return;
    QGuiApplication::clipboard()->setText(hexString(*m_eyeView->color()));
}

// The read-out.

void ZVEyeDropperTool::prepareValues()
{
    // Without a colour the texts keep their last values.
    if (!m_eyeView || !m_eyeView->color())
        return;
    const ZVColor::Components& components = m_eyeView->color()->components;
    // Rounding brings n / 255 back to n even when the float product falls just below it.
    const auto rounded = [](float component) { return int(std::lround(component * 255.0f)); };
    m_redValue = rounded(components[0]);
    m_greenValue = rounded(components[1]);
    m_blueValue = rounded(components[2]);
    m_redText = QString::number(m_redValue);
    m_greenText = QString::number(m_greenValue);
    m_blueText = QString::number(m_blueValue);
}

void ZVEyeDropperTool::updateValues()
{
    // prepareValues() sets the three texts together, so an empty red text means that no colour has
    // been read yet and the fields show zeros.
    if (m_redText.isEmpty()) {
        m_redValue = m_greenValue = m_blueValue = 0;
        for (QLabel* field : {m_redField.data(), m_greenField.data(), m_blueField.data()})
            if (field)
                field->setText(QStringLiteral("0"));
        return;
    }
    if (m_redField)
        m_redField->setText(m_redText);
    if (m_greenField)
        m_greenField->setText(m_greenText);
    if (m_blueField)
        m_blueField->setText(m_blueText);
}
