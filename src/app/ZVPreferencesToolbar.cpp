/*
 * Measures, paints and hit-tests the row of pane items. computeLayout derives every rectangle from
 * the title widths and icon sizes; painting and layoutItems both copy the selection rectangles
 * into the panes, and the mouse handlers test against those copies, so a press hits nothing until
 * one of the two has run. awakeFromNib has to come first, since without panes there is nothing to
 * draw or pick. Press and drag both end in select, which stores the index, informs the delegate
 * and redraws.
 */
#include "app/ZVPreferencesToolbar.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextAttributes.h"
#include "controls/ZVDropShadow.h"
#include "platform/LocalizedString.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const UmbraTextAttributes& titleAttributes()
{
    // A function-local static is built at the first call, so the font is not requested while the
    // program's globals are still being initialized.
    static const UmbraTextAttributes attributes(UmbraStyle::systemFontOfSize(11), Qt::white, Qt::AlignLeft,
                                                UmbraTextAttributes::LineBreak::TruncateTail);
    return attributes;
}

const ZVDropShadow& titleShadow()
{
    static const ZVDropShadow shadow(Qt::black, 1.5, QPointF(0, 0));
    return shadow;
}

const QImage& selectorImage()
{
    static const QImage image = [] {
        // Registration comes before the lookup within the same initializer, so the image is found
        // whichever caller arrives first.
        registerPreferencesImages();
        return UmbraImages::imageNamed(QStringLiteral("Preferences_Selector"));
    }();
    return image;
}

} // namespace

ZVPreferencesToolbar::ZVPreferencesToolbar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZVPreferencesToolbar::awakeFromNib()
{
    registerPreferencesImages();
    selectorImage();
    // Each identifier must equal a page's object name in the window's stack, and the order must
    // match the pages'. The hit areas start empty.
    m_panes = {
        {QStringLiteral("General_preferences"), ZVLocalizedString("General"), QStringLiteral("general"), {400, 262}, {}},
        {QStringLiteral("Transparency_preferences"), ZVLocalizedString("Transparency"), QStringLiteral("transparency"),
         {400, 195}, {}},
        {QStringLiteral("RulerPreferences"), ZVLocalizedString("Rulers"), QStringLiteral("rulers"), {400, 560}, {}},
        {QStringLiteral("Update_preferences"), ZVLocalizedString("Updates"), QStringLiteral("updates"), {400, 175}, {}},
    };
}

void ZVPreferencesToolbar::changeSelectedToPaneID(const QString& paneID)
{
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == paneID) {
            m_selectionIndex = int(i);
            return;
        }
    }
}

QString ZVPreferencesToolbar::getSelectedID()
{
    if (m_panes.empty())
        return {};
    if (m_selectionIndex < 0 || m_selectionIndex >= int(m_panes.size()))
        m_selectionIndex = 0;
    return m_panes[std::size_t(m_selectionIndex)].id;
}

platform::Size ZVPreferencesToolbar::getSizeForSelectedPane()
{
    if (m_panes.empty())
        return {};
    if (m_selectionIndex < 0 || m_selectionIndex >= int(m_panes.size()))
        m_selectionIndex = 0;
    return m_panes[std::size_t(m_selectionIndex)].windowSize;
}

// The items are placed y-up from the strip's bottom edge, as the layout was
// drawn; each rectangle is flipped to the widget's y-down space once, here.
std::vector<ZVPreferencesToolbar::ItemLayout> ZVPreferencesToolbar::computeLayout() const
{
    std::vector<ItemLayout> items;
    const double stripHeight = height();
    // With a strip 60 high, a title at y 5 and 14 tall gets its top at 60 - (5 + 14) = 41.
    const auto flipped = [stripHeight](double x, double y, double w, double h) {
        return QRectF(x, stripHeight - (y + h), w, h);
    };
    // At height 60 this is 51, so a 32-high icon starts at y 19 and, once flipped, has its top 9
    // below the strip's upper edge.
    const double iconLine = std::trunc(stripHeight - 9);
    const double selectionHeight = selectorImage().deviceIndependentSize().height();
    double x = 15;
    for (const Pane& pane : m_panes) {
        const double titleWidth = titleAttributes().sizeOfString(pane.title).width();
        // A 30-wide title still gets an item 44 wide. At x 15 its selection runs from 7 to 67, its
        // title starts at 22 and a 32-wide icon at 21. The next item has x 74 and a selection from
        // 66, a one-unit overlap in which paneAt returns the earlier pane.
        const double itemWidth = std::max(kMinimumItemWidth, titleWidth);
        const QSizeF icon = UmbraImages::imageNamed(pane.icon).deviceIndependentSize();
        ItemLayout item;
        item.selection = flipped(x - 8, 0, std::round(itemWidth + 16), selectionHeight);
        item.title = flipped((itemWidth - titleWidth) / 2 + x, 5, titleWidth, titleAttributes().lineHeight());
        item.icon = flipped((itemWidth - icon.width()) / 2 + x, iconLine - icon.height(), icon.width(), icon.height());
        items.push_back(item);
        // Truncating keeps each item's x whole, so fractional title widths do not add up along the
        // strip.
        x = std::trunc(x + itemWidth + kItemGap);
    }
    return items;
}

void ZVPreferencesToolbar::layoutItems()
{
    const std::vector<ItemLayout> items = computeLayout();
    for (std::size_t i = 0; i < items.size(); ++i)
        m_panes[i].rect = platform::Rect::fromQRectF(items[i].selection);
}

void ZVPreferencesToolbar::paintEvent(QPaintEvent*)
{
    if (m_panes.empty())
        return;
    const std::vector<ItemLayout> items = computeLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < items.size(); ++i) {
        Pane& pane = m_panes[i];
        const ItemLayout& item = items[i];
        // The background goes down first so that the title and icon lie on top of it.
        if (int(i) == m_selectionIndex)
            painter.drawImage(item.selection, selectorImage());
        pane.rect = platform::Rect::fromQRectF(item.selection);
        // The extra 4 units on each side give the blurred shadow room beyond the title's own
        // rectangle.
        const QRectF shadowBounds = item.title.adjusted(-4, -4, 4, 4);
        titleShadow().paint(painter, shadowBounds, [&](QPainter& p) {
            titleAttributes().drawInRect(p, item.title, pane.title);
        });
        painter.drawImage(item.icon, UmbraImages::imageNamed(pane.icon));
    }
}

// Mouse.

int ZVPreferencesToolbar::paneAt(const platform::Point& point, bool widened) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        platform::Rect area = m_panes[i].rect;
        if (widened) {
            // The area now spans 20000 units vertically, which takes the pointer's height out of
            // the test.
            area.origin.y -= 9999;
            area.size.height = 20000;
            if (i == 0) {
                // Moving the left edge out and widening by the same amount leaves the first item's
                // right edge where it was.
                area.origin.x -= 9999;
                area.size.width += 9999;
            }
            if (i + 1 == m_panes.size())
                area.size.width = 9999;
        }
        if (platform::pointInRect(point, area))
            return int(i);
    }
    return -1;
}

void ZVPreferencesToolbar::select(int index)
{
    // The index is stored before the delegate is called, so a delegate that asks for the selected
    // identifier or size gets the new pane's. The index must be valid; both callers check for -1.
    // A drag comes here on every move, even within the selected pane, so changePaneTo has to
    // tolerate repeats.
    m_selectionIndex = index;
    if (m_delegate)
        m_delegate->changePaneTo(m_panes[std::size_t(index)].id);
    repaint();
}

void ZVPreferencesToolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The strip follows the pointer until the button comes up, wherever it goes.
    m_tracking = true;
    grabMouse();
    const int hit = paneAt(platform::Point::fromQPointF(event->position()), false);
    if (hit >= 0)
        select(hit);
}

void ZVPreferencesToolbar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    const int hit = paneAt(platform::Point::fromQPointF(event->position()), true);
    if (hit >= 0)
        select(hit);
    else
        repaint();
}

void ZVPreferencesToolbar::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag leaves both the tracking and the mouse grab in place.
    if (event->button() != Qt::LeftButton || !m_tracking)
        return;
    m_tracking = false;
    releaseMouse();
}
