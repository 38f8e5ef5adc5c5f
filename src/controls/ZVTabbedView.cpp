/*
 * Lays out a strip of tab buttons and carries out what choosing a tab means. Each tab is a variant
 * map in m_tabsInfoArray; createTabs turns the records into buttons, stores each button's frame
 * back in its record and maps tags to indexes. A click and setSelectedTag both set m_selectedIndex
 * and meet in __actionForTag, which selects the page, resizes the window and then tells the
 * delegate. Painting reads the stored frame of the selected record to place the marker.
 */
#include "controls/ZVTabbedView.h"

#include "controls/UmbraContentViewHost.h"
#include "controls/UmbraImageSlot.h"
#include "controls/ZVControlArtwork.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedViewActionDelegate.h"
#include "controls/ZVTabbedViewButton.h"
#include "controls/ZVTabbedViewButtonCell.h"
#include "platform/Log.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

const UmbraImageSlot& selectorGradient()
{
    ZVControlArtwork::registerImages();
    static const UmbraImageSlot slot(QStringLiteral("SelectorGradient"));
    return slot;
}

// lround takes halves away from zero: 4.5 becomes 5 and -4.5 becomes -5.
int roundSingle(float value) { return static_cast<int>(std::lround(value)); }

// The frame of a window as its own frame rules apply it.
void applyWindowFrame(QWidget* window, const QRect& frame)
{
    if (auto* host = dynamic_cast<UmbraContentViewHost*>(window))
        host->setFrame(platform::Rect::fromQRectF(QRectF(frame)), true);
    else
        window->setGeometry(frame);
}

} // namespace

ZVTabbedView::ZVTabbedView(QWidget* parent) : QWidget(parent) {}

ZVTabbedView::~ZVTabbedView() = default;

void ZVTabbedView::addTabWithTitle(const QString& title, const QImage& image, int tag)
{
    addTabWithTitle(title, image, tag, false, platform::Size{}, QString(), false);
}

void ZVTabbedView::addTabWithTitle(const QString& title, const QImage& image, int tag, bool shouldResizeWindow,
    const platform::Size& windowSize, const QString& tabId, bool askSizeAdjustment)
{
    QVariantMap record;
    if (!title.isNull())
        record.insert(QStringLiteral("title"), title);
    if (!image.isNull())
        record.insert(QStringLiteral("image"), image);
    record.insert(QStringLiteral("tag"), tag);
    record.insert(QStringLiteral("needResize"), shouldResizeWindow);
    record.insert(QStringLiteral("windowSize"), windowSize.toQSizeF());
    if (!tabId.isNull())
        record.insert(QStringLiteral("tabID"), tabId);
    record.insert(QStringLiteral("askSizeDiff"), askSizeAdjustment);
    // Only the record is made here; the tab has no button until createTabs runs.
    m_tabsInfoArray.append(record);
}

void ZVTabbedView::setTabSize(const platform::Size& size)
{
    // A new size repaints the view but moves no existing button, since frames are computed in
    // createTabs.
    if (size == m_tabSize)
        return;
    m_tabSize = size;
    update();
}

void ZVTabbedView::createTabs()
{
    m_tagToIndexInfo.clear();
    m_selectorImageSize = selectorGradient().size();

    const float tabWidth = static_cast<float>(m_tabSize.width);
    const float tabHeight = static_cast<float>(m_tabSize.height);
    const int count = static_cast<int>(m_tabsInfoArray.size());
    // Centred in the strip, unclamped: too many tabs start left of the edge.
    float x = static_cast<float>(roundSingle((static_cast<float>(width()) - count * tabWidth) / 2.0f));
    const int yFromBottom = roundSingle((static_cast<float>(height()) - tabHeight) / 2.0f);
    // The rounding is done from the bottom edge, so an odd remainder goes below the tab: with a
    // height of 50 and tabs 41 high, 4.5 rounds to 5 and y is 4.
    const float y = static_cast<float>(height()) - tabHeight - static_cast<float>(yFromBottom);

    for (int i = 0; i < count; ++i) {
        QVariantMap& record = m_tabsInfoArray[i];
        const QRectF frame(x, y, tabWidth, tabHeight);
        record.insert(QStringLiteral("buttonRect"), stringFromRect(frame));

        auto* button = new ZVTabbedViewButton(this);
        button->setGeometry(frame.toRect());
        button->setImage(record.value(QStringLiteral("image")).value<QImage>());
        button->setTitle(record.value(QStringLiteral("title"), QString(QLatin1String(""))).toString());
        button->setAction([this](QWidget* sender) { _action_tabButtonAction(static_cast<ZVTabbedViewButton*>(sender)); });
        // The button carries the index of its record, not the tag the caller gave; selectedTag
        // translates back through the record.
        button->setTag(i);
        button->setBezelStyle(ZVRegularSquareBezelStyle);
        button->setButtonType(ZVMomentaryChangeButton);
        button->setBordered(false);
        // A child created after its parent was shown stays hidden until it is shown explicitly.
        button->show();
        m_buttons.append(button);

        // Drops the fraction at every step: tabs 60.5 wide starting at 10 stand at 10, 70 and 130.
        x = std::trunc(x + tabWidth);
        // If two tabs share a tag, the later one replaces the earlier in the map and
        // setSelectedTag finds the later.
        m_tagToIndexInfo.insert(QString::asprintf("%d", record.value(QStringLiteral("tag")).toInt()), i);
    }

    // At least one pixel high, because a QImage of zero height is null.
    m_selectorBorderImage = QImage(1, std::max(1, static_cast<int>(tabHeight)), QImage::Format_ARGB32_Premultiplied);
    m_selectorBorderImage.fill(QColor(0, 0, 0, 255));
}

void ZVTabbedView::setActionDelegate(ZVTabbedViewActionDelegate*, const QString& actionSelectorString)
{
    if (actionSelectorString.isNull()) {
        ZV_ASSERT(false, "Action must be non nil.");
        return;
    }
    m_delegateActionString = actionSelectorString;
}

int ZVTabbedView::selectedTag() const
{
    // The index starts at 0, so asking before a tab has been added also ends up here and answers
    // 0.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_tabsInfoArray.size()) {
        ZV_ASSERT(false, "Count mismatch.");
        return 0;
    }
    return m_tabsInfoArray.at(m_selectedIndex).value(QStringLiteral("tag")).toInt();
}

void ZVTabbedView::setSelectedTag(int tag)
{
    if (m_tabsInfoArray.isEmpty())
        return;
    m_selectedIndex = m_tagToIndexInfo.value(QString::asprintf("%d", tag), 0).toInt();
    // Selecting the current tab again is not filtered out: page, window and delegate are all
    // handled once more.
    __actionForTag(m_selectedIndex);
}

void ZVTabbedView::_action_tabButtonAction(ZVTabbedViewButton* button)
{
    m_selectedIndex = button->tag();
    __actionForTag(m_selectedIndex);
}

// The order matters to the delegate: its action comes last, after the page has been selected and
// the window frame applied, so it can rely on both requests having been made. An index without a
// record does nothing.
void ZVTabbedView::__actionForTag(int index)
{
    if (index < 0 || index >= m_tabsInfoArray.size())
        return;
    update(); // the marker moves
    // A copy, so the record stays valid even if a callback below changes the list.
    const QVariantMap record = m_tabsInfoArray.at(index);

    if (m_tabView && record.contains(QStringLiteral("tabID"))) {
        const int page = m_tabView->indexOfTabViewItemWithIdentifier(record.value(QStringLiteral("tabID")).toString());
        // An identifier unknown to the tab view leaves its page alone, but the resize and the
        // action still follow.
        if (page >= 0)
            m_tabView->selectTabViewItem(page);
    }
    if (m_windowToResize && record.value(QStringLiteral("needResize")).toBool())
        resizeWindowForRecord(record);
    if (m_actionDelegate && !m_delegateActionString.isNull())
        m_actionDelegate->performTabbedViewAction(m_delegateActionString);
}

// The record's size is the content size; the window's top edge stays put.
void ZVTabbedView::resizeWindowForRecord(const QVariantMap& record)
{
    QWidget* window = m_windowToResize;
    const QRect current = window->geometry();
    const QSizeF wanted = record.value(QStringLiteral("windowSize")).toSizeF();
    // A width of 0 keeps the current width; the height has no such rule. For a window 400 wide, a
    // wanted size of 0 by 300 gives 400 by 300, and an adjustment of 0 by 20 makes that 400 by
    // 320.
    double newWidth = wanted.width() == 0 ? current.width() : wanted.width();
    double newHeight = wanted.height();
    const int tag = record.value(QStringLiteral("tag")).toInt();

    if (record.value(QStringLiteral("askSizeDiff")).toBool() && m_actionDelegate) {
        const platform::Size adjustment =
            m_actionDelegate->_TABBEDVIEW_windowSizeAdjustmentForTabWithTag(tag).value_or(platform::Size{});
        newWidth += adjustment.width;
        newHeight += adjustment.height;
    }
    const QRect frame(current.x(), current.y(), static_cast<int>(std::lround(newWidth)),
        static_cast<int>(std::lround(newHeight)));

    const auto layOut = [this, window, tag] {
        // Updates stay off while the delegate moves its controls, so intermediate positions are
        // not painted.
        window->setUpdatesEnabled(false);
        if (m_actionDelegate)
            m_actionDelegate->_TABBEDVIEW_windowIsResizingWithTag(tag);
        window->setUpdatesEnabled(true);
    };
    // Shrinking lays the controls out first; growing makes room first.
    if (static_cast<float>(current.height()) > static_cast<float>(newHeight)) {
        layOut();
        applyWindowFrame(window, frame);
    } else {
        applyWindowFrame(window, frame);
        layOut();
    }
}

QRectF ZVTabbedView::selectedButtonRect() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_tabsInfoArray.size())
        return {};
    const QVariantMap& record = m_tabsInfoArray.at(m_selectedIndex);
    // Records have no frame until createTabs has run, so the marker is empty before that.
    if (!record.contains(QStringLiteral("buttonRect")))
        return {};
    return rectFromString(record.value(QStringLiteral("buttonRect")).toString());
}

void ZVTabbedView::paintEvent(QPaintEvent*)
{
    const QRectF marker = selectedButtonRect();
    QPainter painter(this);
    // The opacity covers the gradient and both border lines.
    painter.setOpacity(0.5);
    painter.drawImage(marker, selectorGradient().image());
    if (!m_selectorBorderImage.isNull()) {
        painter.drawImage(QPointF(marker.x(), marker.y()), m_selectorBorderImage);
        // One point in from the right edge keeps the line inside the marker: a marker at x 60 and
        // 60 wide has its lines at 60 and 119.
        painter.drawImage(QPointF(marker.x() + marker.width() - 1, marker.y()), m_selectorBorderImage);
    }
}

QString ZVTabbedView::stringFromRect(const QRectF& rect)
{
    // Seventeen significant digits bring a double back unchanged through rectFromString. A frame
    // at 60, 4 of 60 by 41 reads "{{60, 4}, {60, 41}}".
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x(), 0, 'g', 17)
        .arg(rect.y(), 0, 'g', 17)
        .arg(rect.width(), 0, 'g', 17)
        .arg(rect.height(), 0, 'g', 17);
}

QRectF ZVTabbedView::rectFromString(const QString& string)
{
    // The exponent part is needed because the 'g' format writes very small or large numbers as,
    // for example, 1e-05.
    static const QRegularExpression numbers(QStringLiteral("-?[0-9]+(?:\\.[0-9]+)?(?:[eE][-+]?[0-9]+)?"));
    QList<double> values;
    for (auto it = numbers.globalMatch(string); it.hasNext();)
        values.append(it.next().captured().toDouble());
    // Text that does not hold exactly four numbers gives an empty rectangle.
    if (values.size() != 4)
        return {};
    return {values[0], values[1], values[2], values[3]};
}
