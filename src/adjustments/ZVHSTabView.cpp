/*
 * Builds the row of tab buttons and keeps the selected tag. Mouse clicks arrive through each
 * button's action, and key presses caught by an application-wide event filter are turned into
 * clicks on the same buttons, so both end in hueTabButtonAction(). That stores the tag, tells the
 * wheel and then posts the notification. Buttons and filter exist only after awakeFromNib(), so
 * neither way of picking works before it.
 */
#include "adjustments/ZVHSTabView.h"

#include "adjustments/ZVHSControlImages.h"
#include "adjustments/ZVHSControlView.h"
#include "controls/UmbraImages.h"
#include "controls/ZVPlatformButton.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

struct Tab {
    const char* image;
    const char* toolTip;
    quint16 key;
};

// A row's place is the tag of its button, so the order decides which channel a tab selects.
const Tab kTabs[ZVHSTabView::kTabCount] = {
    {"MasterHue", "Master", platform::MacKey::Grave},  {"RedHue", "Reds", platform::MacKey::Digit1},
    {"YellowHue", "Yellows", platform::MacKey::Digit2}, {"GreenHue", "Greens", platform::MacKey::Digit3},
    {"CyanHue", "Cyans", platform::MacKey::Digit4},    {"BlueHue", "Blues", platform::MacKey::Digit5},
    {"Magenta", "Magentas", platform::MacKey::Digit6},
};

constexpr int kButtonWidth = 28;
constexpr int kButtonHeight = 16;
// A button and a gap of 1: the last tab starts at 2 + 29 × 6 = 176 and ends at 204, inside the
// width of 205.
constexpr int kButtonStep = 29;
constexpr int kButtonX = 2;
constexpr int kButtonY = 3;

} // namespace

ZVHSTabView::ZVHSTabView(QWidget* parent) : QWidget(parent) { resize(kWidth, kHeight); }

ZVHSTabView::~ZVHSTabView() = default;

ZVHSControlView* ZVHSTabView::hsControlView() const { return m_hsCotrolView; }

void ZVHSTabView::setHSControlView(ZVHSControlView* wheel) { m_hsCotrolView = wheel; }

// Can run again: buttons already made are kept, the selection returns to 0, and Qt only moves a
// filter that is installed twice.
void ZVHSTabView::awakeFromNib()
{
    ZVHSControlImages::registerImages();
    m_selectedTag = 0;
    for (int tag = 0; tag < kTabCount; ++tag) {
        if (m_buttons[tag])
            continue;
        auto* button = new ZVPlatformButton(this);
        button->setBordered(false);
        button->setTitle(QString());
        button->buttonCell()->setHighlightsBy(ZVPushInCellMask);
        button->setImage(UmbraImages::imageNamed(QLatin1String(kTabs[tag].image)));
        button->setTag(tag);
        button->setToolTip(ZVLocalizedString(kTabs[tag].toolTip));
        button->setAction([this](QWidget* sender) { hueTabButtonAction(sender); });
        // y-up frames: the buttons sit 3 points above the bottom.
        button->setGeometry(kButtonX + kButtonStep * tag, height() - kButtonY - kButtonHeight, kButtonWidth,
                            kButtonHeight);
        m_buttons[tag] = button;
    }
    // Key equivalents go by key position, whichever widget of the window has the keyboard.
    qApp->installEventFilter(this);
}

ZVPlatformButton* ZVHSTabView::tabButton(int tag) const
{
    return tag >= 0 && tag < kTabCount ? m_buttons[tag] : nullptr;
}

void ZVHSTabView::hueTabButtonAction(QWidget* sender)
{
    const auto* button = qobject_cast<ZVPlatformButton*>(sender);
    if (!button)
        return;
    // Stored before the wheel and the observers hear of it, so that they read the new tag from
    // selectedTag().
    m_selectedTag = std::clamp(button->tag(), 0, kTabCount - 1);
    update();
    if (m_hsCotrolView)
        m_hsCotrolView->selectedTagChanged();
    platform::NotificationCenter::defaultCenter().postNotification(ZVHSControlView::ChannelChangedNotification,
                                                                   m_hsCotrolView.data());
}

void ZVHSTabView::setSelectedTag(int tag)
{
    m_selectedTag = std::clamp(tag, 0, kTabCount - 1);
    update();
}

void ZVHSTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage frame = UmbraImages::imageNamed(QStringLiteral("HueTab"));
    painter.drawImage(QPointF(0, height() - frame.height()), frame);
    const QImage selector = UmbraImages::imageNamed(QStringLiteral("HueTabSelector"));
    // The selector shares the button's x: tag 3 puts it at 29 × 3 + 2 = 89.
    painter.drawImage(QPointF(kButtonStep * m_selectedTag + kButtonX, height() - kButtonY - selector.height()), selector);
}

int ZVHSTabView::tagForKeyEquivalent(const QEvent* event) const
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return -1;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Only these four modifiers count, so a keypad flag does not prevent a match, while
    // Ctrl-Shift-1 is refused.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers != Qt::ControlModifier)
        return -1;
    const std::optional<quint16> code = platform::KeyCodes::macKeyCodeForEvent(*key);
    if (!code)
        return -1;
    for (int tag = 0; tag < kTabCount; ++tag) {
        if (kTabs[tag].key == *code)
            return tag;
    }
    return -1;
}

bool ZVHSTabView::eventFilter(QObject* watched, QEvent* event)
{
    const int tag = tagForKeyEquivalent(event);
    if (tag < 0 || !isVisible() || !m_buttons[tag])
        return false;
    // The application filter sees events for every kind of object, so those for non-widgets, such
    // as the native window object, and for other windows are passed on.
    const auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || receiver->window() != window())
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of firing a
    // shortcut; the tab changes on that second event.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own key equivalents come before the menus' shortcuts.
        event->accept();
        return true;
    }
    m_buttons[tag]->performClick();
    return true;
}
