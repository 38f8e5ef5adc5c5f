/*
 * Places and draws a separator line that stays out of the way of the mouse. awakeFromNib derives
 * the geometry from the parent, paintEvent stretches the line image over it, and a press handed
 * directly to the line is passed on to a plain button at the same point.
 */
#include "controls/DashLine.h"

#include "controls/UmbraImageSlot.h"
#include "controls/ZVControlArtwork.h"
#include "controls/ZVPlatformButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QCoreApplication>
#include <QPushButton>

namespace {

const UmbraImageSlot& lineImage()
{
    // Registration runs before the slot is first built; the slot is then kept for all lines.
    ZVControlArtwork::registerImages();
    static const UmbraImageSlot slot(QStringLiteral("ZVLineSH"));
    return slot;
}

// Subclasses of the sheet's content view count, but the other two must match by exact class name,
// so another QWidget subclass gets the inset.
bool spansFullWidthIn(const QWidget* superview)
{
    const char* className = superview->metaObject()->className();
    return superview->inherits("UmbraSheetContentView") || qstrcmp(className, "QWidget") == 0
        || qstrcmp(className, "ZVInvisibleSlicesSuperview") == 0;
}

// Exactly the plain button classes, not their subclasses.
bool isPlainButton(const QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    return meta == &ZVPlatformButton::staticMetaObject || meta == &QPushButton::staticMetaObject;
}

} // namespace

DashLine::DashLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashLine::awakeFromNib()
{
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    lower();
    const QRect old = geometry();
    // From y 40 and height 5 the top becomes 44. A further call would start from the new geometry
    // and move the line down again, to 44 + 25 - 1 = 68.
    const int top = old.y() + old.height() - 1;
    const float superWidth = static_cast<float>(superview->width());
    if (spansFullWidthIn(superview))
        setGeometry(0, top, static_cast<int>(superWidth), 25);
    else
        setGeometry(8, top, static_cast<int>(superWidth - 16), 25);
}

void DashLine::paintEvent(QPaintEvent* event)
{
    const UmbraImageSlot& slot = lineImage();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Along the bottom edge, one point short of the right end.
    painter.drawImage(QRectF(event->rect().x(), height() - slot.height(), width() - 1, slot.height()), slot.image());
}

void DashLine::mousePressEvent(QMouseEvent* event)
{
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    const QPoint inSuperview = mapToParent(event->position().toPoint());
    QWidget* under = superview->childAt(inSuperview);
    if (!under || under == this || !isPlainButton(under))
        return;
    // The button gets the position in its own coordinates, while the global one is unchanged.
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
    QMouseEvent forwarded(event->type(), under->mapFrom(superview, QPointF(inSuperview)), event->globalPosition(),
        event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(under, &forwarded);
}
