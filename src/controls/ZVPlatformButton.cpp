/*
 * Turns mouse, space bar and shortcut input into clicks on a button cell. The cell holds the state
 * and the look; the setters here pass values to it and request a repaint. A mouse click runs from
 * press through tracking to release, a key click through performClick, and both end in
 * clickCompleted. The shortcuts mirror the cell's key equivalent, so they are rebuilt when the key
 * or the cell is replaced through this class.
 */
#include "controls/ZVPlatformButton.h"

#include "platform/Log.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>

ZVPlatformButton::ZVPlatformButton(QWidget* parent)
    : ZVPlatformButton(std::make_unique<ZVPlatformButtonCell>(), parent)
{
}

ZVPlatformButton::ZVPlatformButton(std::unique_ptr<ZVPlatformButtonCell> cell, QWidget* parent)
    : ZVPlatformControl(std::move(cell), parent)
{
    // Buttons never take the keyboard: it stays with the text fields and,
    // through the key notifications, with the canvas.
    setFocusPolicy(Qt::NoFocus);
}

ZVPlatformButton::~ZVPlatformButton() = default;

ZVPlatformButtonCell* ZVPlatformButton::buttonCell() const
{
    // The cast is unchecked and relies on the constructors and setCell to let in button cells
    // only.
    return static_cast<ZVPlatformButtonCell*>(cell());
}

void ZVPlatformButton::setCell(std::unique_ptr<ZVPlatformCell> cell)
{
    ZV_ASSERT(dynamic_cast<ZVPlatformButtonCell*>(cell.get()), "A button needs a button cell");
    // A null cell or one of another kind is refused: the present cell stays and the one passed in
    // is freed with the argument.
    if (!dynamic_cast<ZVPlatformButtonCell*>(cell.get()))
        return;
    ZVPlatformControl::setCell(std::move(cell));
    // Has to follow the swap, as the key is read from the new cell.
    updateKeyEquivalentShortcuts();
}

void ZVPlatformButton::setButtonType(int type)
{
    buttonCell()->setButtonType(type);
    update();
}

void ZVPlatformButton::setBezelStyle(int style)
{
    buttonCell()->setBezelStyle(style);
    update();
}

void ZVPlatformButton::setBordered(bool bordered)
{
    buttonCell()->setBordered(bordered);
    update();
}

void ZVPlatformButton::setAlternateImage(const QImage& image)
{
    buttonCell()->setAlternateImage(image);
    update();
}

void ZVPlatformButton::setKeyEquivalent(const QString& key)
{
    buttonCell()->setKeyEquivalent(key);
    updateKeyEquivalentShortcuts();
    update();
}

void ZVPlatformButton::highlight(bool highlighted)
{
    buttonCell()->setHighlighted(highlighted);
    update();
}

void ZVPlatformButton::performClick()
{
    if (!isEnabled())
        return;
    highlight(true);
    // Goes through the virtual method, so a subclass that changes what a click does changes it for
    // mouse and keys alike.
    clickCompleted();
    highlight(false);
}

QSize ZVPlatformButton::sizeHint() const
{
    const QFontMetrics metrics(cell()->font());
    // Leaves 12 on each side of the title: a title 40 wide gives 64 by 22. An image is not
    // counted.
    return {metrics.horizontalAdvance(title()) + 24, 22};
}

void ZVPlatformButton::clickCompleted()
{
    // The state changes before the action is sent, so a receiver that reads the button sees the
    // new state.
    cell()->setNextState();
    update();
    sendAction();
}

void ZVPlatformButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // Moves and releases are ignored unless a left press on the enabled button came first.
    m_tracking = true;
    highlight(true);
}

void ZVPlatformButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    // Acts only when the pointer crosses the edge, so a move within the button causes no repaint.
    if (inside != isHighlighted())
        highlight(inside);
}

void ZVPlatformButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Tracking and highlight end before the click, so the action finds the button at rest. A
    // release outside the button cancels the click.
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    highlight(false);
    if (inside)
        clickCompleted();
}

void ZVPlatformButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is left out, so holding the space bar down clicks once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
        performClick();
        return;
    }
    ZVPlatformControl::keyPressEvent(event);
}

void ZVPlatformButton::updateKeyEquivalentShortcuts()
{
    // Old shortcuts go first; otherwise the former key would still click, and the same key set
    // twice would be ambiguous to Qt.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    const QString key = keyEquivalent();
    if (key.isEmpty())
        return;
    // A carriage return stands for both Return and the keypad's Enter. Of any other string except
    // the escape character only the first character counts, so "ab" gives the A key.
    QList<QKeySequence> sequences;
    if (key == QStringLiteral("\r"))
        sequences = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    else if (key == QStringLiteral("\x1b"))
        sequences = {QKeySequence(Qt::Key_Escape)};
    else
        sequences = {QKeySequence(key.left(1))};
    for (const QKeySequence& sequence : sequences) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (isVisible())
                performClick();
        });
        m_shortcuts.append(shortcut);
    }
}
