/*
 * Paints two overlapping colour squares and turns clicks, menu choices and drops into changes of
 * the shared colours. The colours themselves live in ZVColorsController, so the widget keeps no
 * copy: it reads them at each paint, and its two notification observers merely ask for a repaint.
 * Geometry is written y up and flipped against the current height when painted, while clicks are
 * flipped the other way before they are tested. A plain left click first releases any other active
 * well, then claims the panel, sets the mode and shows the palette.
 */
#include "paint/ZVDualColorWell.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVPlatformColorWell.h"
#include "paint/ZVColorsController.h"
#include "platform/LocalizedString.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <mutex>

namespace {

constexpr int kWellWidth = 44;
constexpr int kWellHeight = 44;

// The well's rectangles, y up from its bottom-left corner.
constexpr QRectF kBackgroundRect(4, 18, 33, 24);
// Overlaps the background square from x 13 to 37 and y 18 to 28. The foreground is painted last
// and so covers that corner. modeForPoint has its own limits, which must be changed along with
// these.
constexpr QRectF kForegroundRect(13, 5, 31, 23);

// The frame art: a recessed outline for the background square and, in the
// free corner at the bottom left, the small black-over-white sign of the
// default colours.
void drawColorPlace(QPainter& painter, const QSize& size)
{
    // In a 44-high image the background rectangle (y 18, height 24) lands at y 44 - 18 - 24 = 2
    // from the top.
    const auto flipped = [&size](const QRectF& r) {
        return QRectF(r.x(), size.height() - r.y() - r.height(), r.width(), r.height());
    };
    painter.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.55), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel outward puts the one-pixel pen just outside the square, so the outline does not
    // cover the colour filled beneath it.
    painter.drawRect(flipped(kBackgroundRect).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.7), 1.0));
    painter.setBrush(Qt::white);
    // The half-pixel coordinates centre a one-pixel pen on whole pixels. White is drawn first so
    // that black overlaps it.
    painter.drawRect(flipped({4.5, 2.5, 5, 5}));
    painter.setBrush(Qt::black);
    painter.drawRect(flipped({1.5, 5.5, 5, 5}));
}

// Uses the widget's current height, so the squares stay tied to the bottom edge, as the art is, if
// the well is resized.
QRectF flippedIn(const QWidget& widget, const QRectF& upward)
{
    return {upward.x(), widget.height() - upward.y() - upward.height(), upward.width(), upward.height()};
}

} // namespace

ZVDualColorWell::ZVDualColorWell(QWidget* parent) : QWidget(parent)
{
    static std::once_flag once;
    // The art is shared by name, so one registration serves however many wells are made.
    std::call_once(once, [] { UmbraImages::registerImage(QStringLiteral("ColorPlace"), {kWellWidth, kWellHeight}, drawColorPlace); });
    setAcceptDrops(true);
    resize(kWellWidth, kWellHeight);
    m_menu = new QMenu(ZVLocalizedString("Contextual Menu"), this);
    connect(m_menu->addAction(ZVLocalizedString("Default Colors")), &QAction::triggered, this, &defaultColors);
    connect(m_menu->addAction(ZVLocalizedString("Switch Colors")), &QAction::triggered, this, &switchColors);

    ZVColorsController& colors = ZVColorsController::sharedInstance();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto redraw = [this](const platform::Notification&) { update(); };
    m_foregroundObserver = center.addObserver(ZVColorsController::ForegroundColorChangedNotification, nullptr, redraw);
    m_backgroundObserver = center.addObserver(ZVColorsController::BackgroundColorChangedNotification, nullptr, redraw);

    // The panel shows the foreground colour and belongs to this well.
    colors.setMode(0);
    colors.updateColorPanel();
    colors.setPanelActivationView(this);
}
ZVDualColorWell::~ZVDualColorWell()
{
    // Both callbacks capture this; left registered, they would call update() on a destroyed
    // widget.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_foregroundObserver);
    center.removeObserver(m_backgroundObserver);
}

void ZVDualColorWell::defaultColors()
{
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    // Both colours are set before either change is announced, so whatever the announcements
    // trigger reads the finished pair.
    colors.setForegroundColor(ZVColor::colorWithRed(0, 0, 0, 1));
    colors.setBackgroundColor(ZVColor::colorWithRed(1, 1, 1, 1));
    colors.foregroundColorChanged();
    colors.backgroundColorChanged();
    colors.updateColorPanel();
}

void ZVDualColorWell::switchColors()
{
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    // Both copies are taken before either setter runs. With black over white, setting the
    // foreground first and then reading it back would make both colours white.
    const ZVColor::Pointer oldForeground = colors.foregroundColor()->copy();
    const ZVColor::Pointer oldBackground = colors.backgroundColor()->copy();
    colors.setForegroundColor(oldBackground);
    colors.setBackgroundColor(oldForeground);
    colors.foregroundColorChanged();
    colors.backgroundColorChanged();
    colors.updateColorPanel();
}

void ZVDualColorWell::installToolsControllerServices(ZVToolsController::Services& services)
{
    services.switchColors = &switchColors;
    services.defaultColors = &defaultColors;
}

int ZVDualColorWell::modeForPoint(QPointF upwardPoint)
{
    // The limits lie one pixel inside the foreground square's left and upper edges. (20, 20) gives
    // 0 although the background square reaches there too; (20, 35) gives 1. Points outside both
    // squares also get a mode: (2, 2) gives 1.
    return upwardPoint.x() > 14 && upwardPoint.y() < 27 ? 0 : 1;
}

void ZVDualColorWell::paintEvent(QPaintEvent*)
{
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    QPainter painter(this);
    QColor background = colors.backgroundColor()->NSColorRepresentation();
    // Alpha is dropped for display only, so a translucent colour still paints as a solid square.
    background.setAlphaF(1.0);
    painter.fillRect(flippedIn(*this, kBackgroundRect), background);
    // The art from the origin (y up: the bottom-left corner), as much as the well covers.
    const QImage place = UmbraImages::imageNamed(QStringLiteral("ColorPlace"));
    // The art goes over the background fill and has no brush inside its outline, so the colour
    // shows through. The foreground must follow it to stay on top.
    painter.drawImage(QPointF(0, height() - place.height()), place);
    QColor foreground = colors.foregroundColor()->NSColorRepresentation();
    foreground.setAlphaF(1.0);
    const QRectF square = flippedIn(*this, kForegroundRect);
    painter.fillRect(square, foreground);
    painter.setPen(QPen(UmbraStyle::calibratedWhite(10 / 255.0, 80 / 255.0), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Drawn half a pixel inward, since the square ends at x 44, the well's own width, and an outer
    // line would be cut off there.
    painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The order of the tests decides mixed clicks: Control with Option opens the menu and does not
// switch. An Option-click returns before the panel is claimed, so it leaves any other active well
// alone.
void ZVDualColorWell::mousePressEvent(QMouseEvent* event)
{
    // A right click, or a Control-click, is the well's menu.
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier))) {
        _showContextualMenu();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        switchColors();
        return;
    }
    // The dual well takes the dialog from any other well.
    ZVPlatformColorWell::deactivateActiveWell();
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    colors.setPanelActivationView(this);
    // Qt measures from the top, modeForPoint from the bottom: in a 44-high well a click at y 30 is
    // tested as y 14.
    const QPointF upward(event->position().x(), height() - event->position().y());
    colors.setMode(modeForPoint(upward));
    colors.updateColorPanel();
    ZVPlatformColorWell::setIgnoresAlpha(true);
    ZVPalettesController::sharedPalettesController()->showSharedColorsPalette();
}

void ZVDualColorWell::_showContextualMenu()
{
    // At (5, height - 10), y up.
    m_menu->popup(mapToGlobal(QPoint(5, 10)));
}

void ZVDualColorWell::contextMenuEvent(QContextMenuEvent* event)
{
    // The press has shown it already.
    event->accept();
}

void ZVDualColorWell::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasColor())
        event->acceptProposedAction();
}

void ZVDualColorWell::dropEvent(QDropEvent* event)
{
    if (performDragOperation(event->mimeData()))
        event->acceptProposedAction();
}

bool ZVDualColorWell::performDragOperation(const QMimeData* data)
{
    // Null data, or data without a colour, leaves an invalid QColor, which the next test turns
    // into no change.
    const QColor color = data && data->hasColor() ? qvariant_cast<QColor>(data->colorData()) : QColor();
    if (color.isValid())
        ZVColorsController::sharedInstance().changeColorTo(ZVColor::colorWithNSColor(color));
    // Accepted in any case: a drop without a colour does nothing.
    return true;
}
