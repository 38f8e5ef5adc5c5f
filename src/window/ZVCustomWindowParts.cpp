/*
 * Draws a window's black content area, title bar and title-bar buttons, handles their input, and
 * registers the images they are painted with. The title bar and buttons hold little beyond a
 * pointer to their window: painting asks it for the title, key state and button state, while the
 * mouse handlers report drags, zooms and the pointer-over flag back to it. The window is also
 * their parent widget, so it owns them. Images are looked up by name at paint time, so the names
 * used there and those in registerCustomWindowImages have to match.
 */
#include "window/ZVCustomWindowParts.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "platform/NotificationCenter.h"
#include "window/ZVCustomWindow.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>

namespace {

// Posts a copy because Qt's event is only valid until the handler returns, while an observer may
// keep what it receives. The shared pointer lets the QVariant be copied freely, and the last
// holder deletes the clone.
void postKeyNotification(const QString& name, QWidget* sender, const QKeyEvent* event)
{
    const std::shared_ptr<const QKeyEvent> copy(static_cast<QKeyEvent*>(event->clone()));
    platform::NotificationCenter::defaultCenter().postNotification(
        name, sender, {{UmbraContentView::EventKey, QVariant::fromValue(copy)}});
}

} // namespace

// The black content view.

_ZVPrivateBlackWindowContentView::_ZVPrivateBlackWindowContentView(QWidget* parent) : QWidget(parent)
{
    // With nothing else focused, keys come here.
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips erasing the background for an opaque widget, so paintEvent has to cover the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void _ZVPrivateBlackWindowContentView::keyPressEvent(QKeyEvent* event)
{
    repostKey(event, UmbraContentView::KeyDownNotification);
}

void _ZVPrivateBlackWindowContentView::keyReleaseEvent(QKeyEvent* event)
{
    repostKey(event, UmbraContentView::KeyUpNotification);
}

// A key goes no further; a modifier change goes on to the usual handling.
void _ZVPrivateBlackWindowContentView::repostKey(QKeyEvent* event, const QString& keyNotification)
{
    if (!UmbraContentView::isModifierKey(event)) {
        postKeyNotification(keyNotification, this, event);
        event->accept();
        return;
    }
    // An ignored key event is offered by Qt to the parent widget, which is how a modifier change
    // travels on after its notification. An accepted one stops here.
    postKeyNotification(UmbraContentView::FlagsChangedNotification, this, event);
    event->ignore();
}

void _ZVPrivateBlackWindowContentView::mousePressEvent(QMouseEvent* event)
{
    // Without the accept, the click would be passed on to the parent widget.
    event->accept();
}

void _ZVPrivateBlackWindowContentView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

// The title bar.

_ZVPrivateTitleBarView::_ZVPrivateTitleBarView(ZVCustomWindow* window) : QWidget(window), m_window(window) {}

QFont _ZVPrivateTitleBarView::titleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    return font;
}

QColor _ZVPrivateTitleBarView::titleColor() const
{
    const bool lit = m_window->isMainWindow() || m_window->isKeyWindow();
    return lit ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1);
}

QRectF _ZVPrivateTitleBarView::titlebarTitleRect() const
{
    // With the file icon at x 80 and 14 wide, the title starts at 80 + 14 + 2 = 96, and in a
    // 600-wide bar gets 600 - 96 - 7 = 497. Without it, a 200-wide title starts at (600 - 200) / 2
    // = 200 with 390 of room; a 500-wide one would start at 50, so it is held at 75 with 515.
    const QRectF b = rect();
    const QString title = m_window->windowTitle();
    double x = 0;
    double width = 0;
    const QWidget* icon = m_window->standardWindowButton(ZVCustomWindow::DocumentIconButton);
    if (m_window->windowDelegate() && m_window->windowDelegate()->documentHasFile() && icon) {
        x = icon->geometry().x() + icon->width() + 2;
        width = b.x() + b.width() - x - 7;
    } else {
        const double t = QFontMetricsF(titleFont()).horizontalAdvance(title);
        x = std::max(75.0, double(std::floor(float((b.width() - t) / 2))) + b.x());
        width = double(float(b.width() - 10)) - x;
    }
    // The title sits in the 24 points of the bar.
    return {x, b.y(), width, ZVCustomWindow::titleBarHeight};
}

void _ZVPrivateTitleBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect b = rect();
    // Source mode replaces pixels, alpha included. The centre strip is stretched over the whole
    // bar first, then the end pieces overwrite it, so the clear pixels outside their rounded
    // corners stay clear instead of showing the strip.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(b), UmbraImages::imageNamed(QStringLiteral("ZVFrameTitleCenter")));
    const QImage left = UmbraImages::imageNamed(QStringLiteral("ZVFrameTitleLeft"));
    const QImage right = UmbraImages::imageNamed(QStringLiteral("ZVFrameTitleRight"));
    painter.drawImage(QPointF(0, 0), left);
    // The 7 is the width the end images are registered with.
    painter.drawImage(QPointF(b.x() + b.width() - 7, 0), right);
    // Text needs normal blending again, or its soft edges would replace the background rather than
    // mix with it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QString title = m_window->windowTitle();
    if (!canDrawTitle() || isTitleHidden() || title.isEmpty())
        return;
    const QRectF titleRect = titlebarTitleRect();
    painter.setFont(titleFont());
    // The text is drawn 2 to the right of titleRect, so it is shortened to 2 less than the width
    // to end inside it.
    const QString shown = QFontMetricsF(titleFont()).elidedText(title, Qt::ElideRight, titleRect.width() - 2);
    // The shadow below, then the title.
    painter.setPen(QColor::fromRgbF(0, 0, 0, 0.75f));
    painter.drawText(titleRect.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.setPen(titleColor());
    painter.drawText(titleRect.translated(2, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void _ZVPrivateTitleBarView::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates are used because positions relative to this view shift as the window
    // moves under the pointer.
    if (event->button() == Qt::LeftButton && !m_window->isInFullScreen())
        m_window->beginMove(event->globalPosition());
    event->accept();
}

void _ZVPrivateTitleBarView::mouseMoveEvent(QMouseEvent* event)
{
    m_window->continueMove(event->globalPosition());
    event->accept();
}

void _ZVPrivateTitleBarView::mouseReleaseEvent(QMouseEvent* event)
{
    m_window->m_moving = false;
    event->accept();
}

void _ZVPrivateTitleBarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt's default handler treats a double click as another press; overriding it keeps the second
    // click from starting a move.
    m_window->zoom();
    event->accept();
}

// The buttons.

ZVCustomWindowButton::ZVCustomWindowButton(ZVCustomWindow* window, int kind)
    : QAbstractButton(window), m_window(window), m_kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    // The same size as the registered button images, which are painted at the origin without
    // scaling.
    setFixedSize(14, 16);
}

QString ZVCustomWindowButton::currentImageName() const
{
    // The kind is kept as an int because the header only forward-declares ZVCustomWindow and
    // cannot name its nested enum.
    return ZVCustomWindow::buttonImageName(m_window->currentButtonState(ZVCustomWindow::ButtonKind(m_kind)));
}

void ZVCustomWindowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The document icon has a single image, so it bypasses the lookup by state.
    if (m_kind == ZVCustomWindow::DocumentIconButton) {
        painter.drawImage(QPointF(0, 0), UmbraImages::imageNamed(QStringLiteral("ZVDocumentIcon")));
        return;
    }
    painter.drawImage(QPointF(0, 0), UmbraImages::imageNamed(currentImageName()));
}

void ZVCustomWindowButton::enterEvent(QEnterEvent* event)
{
    m_window->redisplayCloseButtons();
    QAbstractButton::enterEvent(event);
}

void ZVCustomWindowButton::leaveEvent(QEvent* event)
{
    // A button still held down keeps the flag its press set; mouseReleaseEvent clears it.
    if (!isDown())
        m_window->setMouseEnteredButtons(false);
    m_window->redisplayCloseButtons();
    QAbstractButton::leaveEvent(event);
}

void ZVCustomWindowButton::mousePressEvent(QMouseEvent* event)
{
    // The flag is set before the base handler, which marks the button down and may repaint at
    // once. The redisplay follows so that the buttons are redrawn with the new down state.
    m_window->setMouseEnteredButtons(true);
    QAbstractButton::mousePressEvent(event);
    m_window->redisplayCloseButtons();
}

void ZVCustomWindowButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler emits clicked() when the release lands on the button, so the flag is
    // already cleared while the connected slots run.
    m_window->setMouseEnteredButtons(false);
    QAbstractButton::mouseReleaseEvent(event);
    m_window->redisplayCloseButtons();
}

// The images: our own drawings.

namespace {

// A button: a lit disc in its colour, darker when pressed, grey without the
// key; the glyph shows while the pointer is over the group.
void drawButton(QPainter& painter, const QSize& size, QColor color, const QString& state, const QString& glyph,
                bool dirty)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The width serves for both sides to keep the disc round: at 14 by 16 it is 11 across and
    // centred at (7, 8). The half-pixel offsets put the edges of the 1-wide outline on whole
    // pixels.
    const QRectF disc(1.5, 2.5, size.width() - 3, size.width() - 3);
    if (state == QLatin1String("activenokey"))
        color = QColor(110, 110, 110);
    else if (state == QLatin1String("pd"))
        color = color.darker(140);
    // The light spot sits 2 above the centre, so the disc looks lit from above. The colour must be
    // settled by now, since both stops derive from it.
    QRadialGradient fill(disc.center() - QPointF(0, 2), disc.width() * 0.7);
    fill.setColorAt(0, color.lighter(135));
    fill.setColorAt(1, color);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1));
    painter.drawEllipse(disc);
    const bool showGlyph = state == QLatin1String("rollover") || state == QLatin1String("pd");
    painter.setPen(QPen(QColor(40, 20, 10, 200), 1.4));
    painter.setBrush(QColor(40, 20, 10, 200));
    const QPointF c = disc.center();
    // The dot marks the dirty variant only while no glyph shows; on rollover or press the glyph
    // takes its place.
    if (dirty && !showGlyph) {
        painter.drawEllipse(c, 1.6, 1.6);
        return;
    }
    if (!showGlyph)
        return;
    if (glyph == QLatin1String("close")) {
        painter.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
        painter.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
    } else if (glyph == QLatin1String("minimize")) {
        painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    } else {
        painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        painter.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
    }
}

void drawColorLabel(QPainter& painter, const QSize& size, QColor color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
    painter.setBrush(color);
    // The half-pixel inset keeps the 1-wide outline wholly inside the image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
}

} // namespace

void registerCustomWindowImages()
{
    // A local static is initialised once, on the first call, so later calls register nothing. The
    // returned value matters only as something to initialise.
    static const bool registered = [] {
        // One pixel wide, since the gradient runs only downwards and the title bar stretches it
        // sideways.
        UmbraImages::registerImage(QStringLiteral("ZVFrameTitleCenter"), {1, 26}, [](QPainter& p, const QSize& s) {
            QLinearGradient g(0, 0, 0, s.height());
            g.setColorAt(0, QColor(86, 86, 86));
            g.setColorAt(0.9, QColor(42, 42, 42));
            g.setColorAt(1, QColor(20, 20, 20));
            p.fillRect(QRect(QPoint(0, 0), s), g);
        });
        for (const char* side : {"ZVFrameTitleLeft", "ZVFrameTitleRight"}) {
            // Index 12 is the first letter after "ZVFrameTitle", so 'L' picks out the left piece.
            const bool left = side[12] == 'L';
            UmbraImages::registerImage(QString::fromLatin1(side), {7, 24}, [left](QPainter& p, const QSize& s) {
                QLinearGradient g(0, 0, 0, s.height());
                g.setColorAt(0, QColor(96, 96, 96));
                g.setColorAt(1, QColor(44, 44, 44));
                p.setRenderHint(QPainter::Antialiasing);
                // Each 7-wide piece shows half of a 14-wide rounded shape: the left half from x 0,
                // the right half by starting at -7. The extra 6 of height pushes the lower
                // corners, of radius 5, below the image, leaving the bottom edge square.
                QPainterPath path;
                // The bar's upper corner is rounded.
                path.addRoundedRect(QRectF(left ? 0 : -7, 0, 14, s.height() + 6), 5, 5);
                p.fillPath(path, g);
            });
        }
        UmbraImages::registerImage(QStringLiteral("ZVDocumentIcon"), {14, 16}, [](QPainter& p, const QSize&) {
            p.setPen(QColor(200, 200, 200));
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF(2.5, 1.5, 9, 12));
        });
        const struct {
            const char* prefix;
            const char* glyph;
            QColor color;
            bool dirty;
        } kinds[] = {{"close", "close", QColor(214, 70, 62), false},
                     {"closedirty", "close", QColor(214, 70, 62), true},
                     {"minimize", "minimize", QColor(222, 170, 50), false},
                     {"zoom", "zoom", QColor(92, 176, 70), false}};
        for (const auto& kind : kinds) {
            for (const char* state : {"pd", "rollover", "active", "activenokey"}) {
                for (const char* variant : {"graphite", "color"}) {
                    // Gives names such as "lion-close-rollover-color": four kinds, four states and
                    // two variants make 32 images.
                    const QString name = QStringLiteral("lion-%1-%2-%3")
                                             .arg(QLatin1String(kind.prefix), QLatin1String(state),
                                                  QLatin1String(variant));
                    // Graphite uses one grey for every kind. The QLatin1String wrappers compare
                    // the text; bare char pointers would compare addresses.
                    const QColor color = QLatin1String(variant) == QLatin1String("graphite") ? QColor(140, 146, 158)
                                                                                            : kind.color;
                    const QString stateName = QString::fromLatin1(state);
                    const QString glyph = QString::fromLatin1(kind.glyph);
                    const bool dirty = kind.dirty;
                    // Capturing by value gives each drawing function its own strings, colour and
                    // flag, so it does not depend on these loop variables or the table after this
                    // function returns.
                    UmbraImages::registerImage(name, {14, 16}, [=](QPainter& p, const QSize& s) {
                        drawButton(p, s, color, stateName, glyph, dirty);
                    });
                }
            }
        }
        const struct {
            const char* name;
            QColor color;
        } labels[] = {{"BlackColorLabel", QColor(22, 22, 22)},
                      {"GreyColorLabel", QColor(191, 191, 191)},
                      {"WhiteColorLabel", QColor(255, 255, 255)}};
        for (const auto& label : labels) {
            const QColor color = label.color;
            UmbraImages::registerImage(QString::fromLatin1(label.name), {16, 12},
                                       [color](QPainter& p, const QSize& s) { drawColorLabel(p, s, color); });
        }
        return true;
    }();
    (void)registered;
}
