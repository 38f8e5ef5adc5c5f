/*
 * Makes a read-only text field behave like a button: presses and double clicks send the action,
 * and no mouse or key event reaches the base class. Highlighting is a flag that picks the triangle
 * picture, plus a palette change for the text. paintEvent lets the base class draw first, then
 * lays the triangle over the margin reserved for it.
 */
#include "paint/ZVBrushEditorTextField.h"

#include "controls/UmbraImages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int triangleSpace = 8;

// Scales each colour channel by 1 − level and leaves alpha alone: white at level 0.3 gives 0.7 in
// each channel.
QColor darkened(const QColor& colour, double level)
{
    return QColor::fromRgbF(float(colour.redF() * (1 - level)), float(colour.greenF() * (1 - level)),
                            float(colour.blueF() * (1 - level)), colour.alphaF());
}

void drawTriangle(QPainter& painter, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.5);
    triangle.lineTo(4.5, 3.5);
    triangle.lineTo(0.5, 6.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, colour);
}

const QColor triangleColour(255, 255, 255, 204);

} // namespace

ZVBrushEditorTextField::ZVBrushEditorTextField(QWidget* parent) : UmbraTextField(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

const QImage& ZVBrushEditorTextField::triangleImage(bool highlighted)
{
    // The picture must be registered before it is looked up by name; the static runs both steps
    // once, at the first call.
    static const QImage plain = [] {
        UmbraImages::registerImage(QStringLiteral("SubmenuTriangle"), {5, 7},
                                   [](QPainter& painter, const QSize&) { drawTriangle(painter, triangleColour); });
        return UmbraImages::imageNamed(QStringLiteral("SubmenuTriangle"));
    }();
    static const QImage lit = [] {
        UmbraImages::registerImage(QStringLiteral("SubmenuTriangleHighlighted"), {5, 7}, [](QPainter& painter, const QSize&) {
            drawTriangle(painter, darkened(triangleColour, 0.3));
        });
        return UmbraImages::imageNamed(QStringLiteral("SubmenuTriangleHighlighted"));
    }();
    return highlighted ? lit : plain;
}

void ZVBrushEditorTextField::performClick() { sendAction(); }

void ZVBrushEditorTextField::setHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
    QPalette colors = palette();
    colors.setColor(QPalette::Text, highlighted ? darkened(textColor(), 0.3) : textColor());
    setPalette(colors);
    update();
}

void ZVBrushEditorTextField::mousePressEvent(QMouseEvent* event)
{
    // Every button is accepted, so none goes on to the parent, but only the left one sends the
    // action.
    event->accept();
    if (event->button() == Qt::LeftButton)
        sendAction();
}

// Qt reports a quick second press as a double click; passing it on makes two quick clicks send two
// actions.
void ZVBrushEditorTextField::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }
void ZVBrushEditorTextField::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ZVBrushEditorTextField::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
// Ignored, so the key goes on to the parent widget.
void ZVBrushEditorTextField::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void ZVBrushEditorTextField::paintEvent(QPaintEvent* event)
{
    // The text keeps clear of the triangle.
    const QMargins margins = textMargins();
    // Changed only when too small, so that painting does not set the margins again each time.
    if (margins.right() < triangleSpace)
        setTextMargins(margins.left(), margins.top(), triangleSpace, margins.bottom());
    UmbraTextField::paintEvent(event);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QImage& triangle = triangleImage(m_isHighlighted);
    // An image 7 high in a field 21 high starts at y 7, 8 pixels in from the right edge.
    painter.drawImage(QPoint(width() - triangleSpace, (height() - triangle.height()) / 2), triangle);
}
