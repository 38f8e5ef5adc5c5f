#include "window/ZVRulerView.h"

#include "app/ZVApplication.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVInfoLabelsController.h"
#include "document/ZVDocument.h"
#include "platform/DocumentController.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "render/ZVView.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVCustomWindow.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVGuidesCursors.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

const QString kUnitKey = QStringLiteral("ZVRulersMeasurementUnitKey");
const QString kOffsetKey = QStringLiteral("ZVRulersOffsetKey");
const QString kGuidesArrayKey = QStringLiteral("ZVGuidesArrayKey");
const QString kGuidesHiddenKey = QStringLiteral("ZVGuidesHiddenKey");
const QString kGuidesLockedKey = QStringLiteral("ZVGuidesLockedKey");
const QString kGridVisibleKey = QStringLiteral("ZVGridVisibleKey");
const QString kSlicesVisibleKey = QStringLiteral("ZVSlicesVisibleKey");
const QString kDefaultLabelFormat = QStringLiteral("%1.f");
constexpr int kHighlightLength = 100;
constexpr double kCorner = ZVRulerView::kThickness;

// Half away from zero, in single precision.
float roundHalf(float value) { return std::round(value); }

void registerRulerImages()
{
    static const bool registered = [] {
        // A dark strip, lighter towards the canvas side.
        UmbraImages::registerImage(QStringLiteral("RulersHorizontalBackground"), {1, 16},
                                   [](QPainter& p, const QSize& s) {
                                       QLinearGradient g(0, 0, 0, s.height());
                                       g.setColorAt(0, QColor(44, 44, 44));
                                       g.setColorAt(1, QColor(62, 62, 62));
                                       p.fillRect(QRect(QPoint(0, 0), s), g);
                                   });
        UmbraImages::registerImage(QStringLiteral("RulersVerticalBackground"), {16, 1},
                                   [](QPainter& p, const QSize& s) {
                                       QLinearGradient g(0, 0, s.width(), 0);
                                       g.setColorAt(0, QColor(44, 44, 44));
                                       g.setColorAt(1, QColor(62, 62, 62));
                                       p.fillRect(QRect(QPoint(0, 0), s), g);
                                   });
        // A glow, bright at the pointer and fading out both ways.
        auto glow = [](bool horizontal) {
            return [horizontal](QPainter& p, const QSize& s) {
                QLinearGradient g(0, 0, horizontal ? s.width() : 0, horizontal ? 0 : s.height());
                g.setColorAt(0, QColor(150, 210, 255, 0));
                g.setColorAt(0.5, QColor(190, 230, 255, 255));
                g.setColorAt(1, QColor(150, 210, 255, 0));
                p.fillRect(QRect(QPoint(0, 0), s), g);
            };
        };
        UmbraImages::registerImage(QStringLiteral("RulersHorizontalHighlight"), {kHighlightLength, 16}, glow(true));
        UmbraImages::registerImage(QStringLiteral("RulersVerticalHighlight"), {16, kHighlightLength}, glow(false));
        UmbraImages::registerImage(QStringLiteral("RulersCorner"), {16, 16}, [](QPainter& p, const QSize& s) {
            p.fillRect(QRect(QPoint(0, 0), s), QColor(50, 50, 50));
            // The origin's cross.
            p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
            p.drawLine(QPointF(10.5, 4), QPointF(10.5, 16));
            p.drawLine(QPointF(4, 10.5), QPointF(16, 10.5));
        });
        return true;
    }();
    (void)registered;
}

QFont labelFont()
{
    QFont font = UmbraStyle::systemFontOfSize(8);
    font.setBold(true);
    return font;
}

QColor labelColor() { return QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.8f); }

bool documentFlag(const ZVDocument* document, const QString& key)
{
    return document && document->rulersDictionaryValueForKey(key).toBool();
}

} // namespace

ZVRulerView::ZVRulerView(ZVDocumentScrollView* scrollView, Orientation orientation)
    : QWidget(scrollView), m_scrollView(scrollView), m_orientation(orientation)
{
    registerRulerImages();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(orientation == HorizontalRuler ? QStringLiteral("HorizontalRuler")
                                                 : QStringLiteral("VerticalRuler"));
    if (orientation == HorizontalRuler)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    QPointer<ZVRulerView> self(this);
    m_fullScreenScrolledObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVCenteringClipView::FullScreenScrolledNotification, nullptr, [self](const platform::Notification&) {
            if (self)
                self->setNeedsDisplay();
        });
}

ZVRulerView::~ZVRulerView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_fullScreenScrolledObserver);
    if (m_pointerHidden)
        QGuiApplication::restoreOverrideCursor();
    delete m_rulersOffsetOverlayWindow.data();
}

// Connections.

void ZVRulerView::setClientView(ZVView* view)
{
    m_clientView = view;
    m_layoutDirty = true;
}

void ZVRulerView::setCurrentDocument(ZVViewDocument* document)
{
    if (!document)
        m_currentDocument = nullptr;
}

void ZVRulerView::setCurrentDocument(ZVDocument* document)
{
    m_currentDocument = document;
    if (!document)
        return;
    if (m_orientation == HorizontalRuler)
        document->setWeakHorizontalRuler(this);
    else
        document->setWeakVerticalRuler(this);
}

ZVCenteringClipView* ZVRulerView::clipView() const
{
    return m_scrollView ? m_scrollView->contentView() : nullptr;
}

ZVDrawWindowController* ZVRulerView::mainWindowController() const
{
    return m_clientView ? dynamic_cast<ZVDrawWindowController*>(m_clientView->windowController()) : nullptr;
}

// Measuring.

float ZVRulerView::normalizedValue(float value)
{
    return float(std::trunc(std::ceil(double(value) * 10.0))) / 10.0f;
}

int ZVRulerView::numberOfSmallMarksForUnit(int unit)
{
    switch (unit) {
    case 1:
        return 32;
    case 4:
    case 5:
        return 12;
    default:
        return 10;
    }
}

std::optional<std::int32_t> ZVRulerView::stepValueForUnitAndIndex(int unit, int index)
{
    static constexpr std::int32_t decimal[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    static constexpr std::int32_t points[] = {1, 3, 6, 12, 36, 72, 144, 360, 720, 1440};
    static constexpr std::int32_t picas[] = {1, 3, 6, 12, 30, 60, 120, 240, 580, 1160};
    const std::int32_t* row = unit == 4 ? points : unit == 5 ? picas : decimal;
    if (index < 0)
        return row[0];
    if (index <= 9)
        return row[index];
    // The last step doubled for each index past it, while it fits.
    const int shift = index - 9;
    if (shift >= 31 || (std::int64_t(row[9]) << shift) > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(std::int64_t(row[9]) << shift);
}

float ZVRulerView::currentUnitConversionFactor() const
{
    if (!m_currentDocument)
        return 0;
    return m_currentDocument->unitConversionFactorFromIndex(m_currentDocument->rulersMeasurementUnit(),
                                                            std::uint64_t(m_orientation));
}

void ZVRulerView::invalidateMarkingSpaces()
{
    const float z = m_clientView ? m_clientView->zoom() : 0;
    const float scale = currentUnitConversionFactor() * z;
    if (scale != m_viewAndRulerUnitDif)
        m_cache.clear();
    m_viewAndRulerUnitDif = scale;
    const float oldMarkSpace = m_markSpace;
    const int oldLabelSpacing = m_labelSpacingBetweenMarks;
    m_markSpace = scale;
    const int unit = m_currentDocument ? m_currentDocument->rulersMeasurementUnit() : 0;
    const int n = numberOfSmallMarksForUnit(unit);

    // Labels at least 32 points apart and never closer than the zoom, small
    // marks at least 4 points apart and never closer than one image pixel.
    // A scale of 0 or less has no spacing; steps end where 32 bits do.
    m_hasMarks = false;
    if (scale > 0 && std::isfinite(scale)) {
        const float zoomNormalized = normalizedValue(z);
        for (int i = 0; i < 99999 && !m_hasMarks; ++i) {
            const std::optional<std::int32_t> step = stepValueForUnitAndIndex(unit, i);
            if (!step)
                break;
            const float labelDistance = float(*step) * scale;
            if (!(labelDistance >= 32 && labelDistance >= z && labelDistance >= 4))
                continue;
            const float normalizedDistance = normalizedValue(labelDistance);
            for (int d = 1; n / d > 0; d *= 2) {
                const int k = n / d;
                const float m = normalizedDistance / float(k);
                if (m >= 4 && normalizedValue(m) >= zoomNormalized) {
                    m_markSpace = labelDistance / float(k);
                    m_labelSpacingBetweenMarks = k;
                    m_hasMarks = true;
                    break;
                }
            }
        }
    }
    if (m_markSpace != oldMarkSpace || m_labelSpacingBetweenMarks != oldLabelSpacing)
        m_cache.clear();
    const int labels = m_labelSpacingBetweenMarks;
    m_numOfMarksToMiddle = (labels % 2 == 0 && labels >= 5) ? labels / 2 : kNoMiddleMark;
    m_numOfMarksToNextMark = 2 * m_numOfMarksToMiddle;
    if (m_labelDisplayFormat != kDefaultLabelFormat) {
        m_labelDisplayFormat = kDefaultLabelFormat;
        m_cache.clear();
    }
}

void ZVRulerView::invalidateHashMarks()
{
    m_layoutDirty = true;
    update();
}

void ZVRulerView::setNeedsDisplay()
{
    handleMouseEvent({});
    m_layoutDirty = true;
    update();
}

double ZVRulerView::rulerPositionOfCanvasPoint(platform::Point canvasPoint) const
{
    ZVCenteringClipView* clip = clipView();
    QWidget* top = window();
    if (!clip || !m_clientView || !top)
        return 0;
    const platform::Rect frame = m_clientView->frame();
    const QPointF inClip =
        clip->widgetPointFromClipPoint({frame.origin.x + canvasPoint.x, frame.origin.y + canvasPoint.y});
    const QPointF inRuler = mapFrom(top, clip->mapTo(top, inClip));
    return m_orientation == HorizontalRuler ? inRuler.x() : inRuler.y();
}

// The origin's place: the canvas's left edge (or top edge) on this ruler,
// moved by the origin at the zoom.
double ZVRulerView::zeroPosition() const
{
    if (!m_clientView)
        return 0;
    const double zoomed = m_originOffset * m_clientView->zoom();
    if (m_orientation == HorizontalRuler)
        return rulerPositionOfCanvasPoint({zoomed, 0});
    return rulerPositionOfCanvasPoint({0, m_clientView->frame().size.height + zoomed});
}

ZVRulerView::Drawing ZVRulerView::layoutMarksAndLabels()
{
    invalidateMarkingSpaces();
    Drawing drawing;
    ZVCenteringClipView* clip = clipView();
    QWidget* top = window();
    if (!m_hasMarks || !clip || !m_clientView || !top)
        return drawing;
    const QRect visible(mapFrom(top, clip->mapTo(top, QPoint(0, 0))), clip->size());
    double start, end, visibleStart;
    if (m_orientation == HorizontalRuler) {
        start = std::max(visible.left(), 0);
        end = std::min(visible.left() + visible.width(), width());
        visibleStart = visible.left();
    } else {
        // Labels hang below their marks: a mark a little below the end still shows.
        start = visible.top();
        end = visible.top() + visible.height() + 40;
        visibleStart = start;
    }
    if (end <= start)
        return drawing;
    const double zero = zeroPosition();
    const double markSpacing = m_markSpace;
    const double labelStep = double(m_labelSpacingBetweenMarks) * markSpacing;

    const auto i0 = std::int64_t(std::floor((start - zero) / labelStep));
    const auto i1 = std::int64_t(std::floor((end - zero) / labelStep));
    const std::int64_t first = visibleStart > double(i0) * labelStep + zero ? i0 + 1 : i0;
    for (std::int64_t i = first; i <= i1; ++i) {
        const double position = double(i) * labelStep + zero;
        if (m_orientation == VerticalRuler && position + 3 < 0)
            continue;
        const float value = float(std::abs(position - zero) / m_viewAndRulerUnitDif);
        drawing.labels.push_back({position, value, QString::asprintf(m_labelDisplayFormat.toLatin1().constData(), value)});
    }

    auto j0 = std::int64_t(std::ceil((start - zero) / markSpacing));
    const auto j1 = std::int64_t(std::floor((end - zero) / markSpacing));
    if (m_orientation == HorizontalRuler)
        --j0;
    const std::int64_t next = m_numOfMarksToNextMark;
    const std::int64_t middle = m_numOfMarksToMiddle;
    for (std::int64_t j = j0; j <= j1; ++j) {
        MarkLength length = MarkLength::Short;
        if (j % m_labelSpacingBetweenMarks == 0)
            length = MarkLength::Long;
        else if (j % next == 0)
            length = MarkLength::MidLong;
        else if (j % middle == 0)
            length = MarkLength::Middle;
        drawing.marks.push_back({std::round(double(j) * markSpacing + zero) + 0.5, length});
    }
    return drawing;
}

// The pointer's highlight.

QRect ZVRulerView::highlightRect() const
{
    if (m_orientation == HorizontalRuler)
        return {m_highlightCentre - kHighlightLength / 2, 0, kHighlightLength, kThickness};
    return {0, m_highlightCentre - kHighlightLength / 2, kThickness, kHighlightLength};
}

void ZVRulerView::setOpacities(double highlight, double labels)
{
    if (labels != m_labelsOpacity) {
        m_labelsOpacity = labels;
        m_highlightOpacity = highlight;
        update();
        return;
    }
    if (highlight != m_highlightOpacity) {
        m_highlightOpacity = highlight;
        update(highlightRect());
    }
}

void ZVRulerView::moveHighlightTo(int centre)
{
    if (centre == m_highlightCentre)
        return;
    update(highlightRect());
    m_highlightCentre = centre;
    update(highlightRect());
}

void ZVRulerView::handleMouseEvent(const ZVViewEvent&)
{
    resetCursorRects();
    const ZVApplication* application = ZVApplication::sharedApplication();
    const bool active = application ? application->isActive()
                                    : QGuiApplication::applicationState() == Qt::ApplicationActive;
    QWidget* top = window();
    const auto* custom = qobject_cast<const ZVCustomWindow*>(top);
    const bool isMain = custom ? custom->isMainWindow() : (top && top->isActiveWindow());
    const bool hasSheet = application && top && application->attachedSheet(top);
    if ((!isMain && active) || hasSheet)
        setOpacities(0.01, 0.5);
    else if (active)
        updateHighlight();
    else
        setOpacities(0.01, m_labelsOpacity);
}

void ZVRulerView::updateHighlight()
{
    const QPointF pointer = mapFromGlobal(QPointF(QCursor::pos()));
    const bool inside = m_orientation == HorizontalRuler ? pointer.x() > 0 && pointer.y() > 0
                                                         : pointer.x() > 0 && height() - pointer.y() > 0;
    setOpacities(inside ? 1.0 : 0.01, 1.0);
    if (m_orientation == HorizontalRuler)
        moveHighlightTo(int(roundHalf(float(pointer.x()))) + 1);
    else
        moveHighlightTo(int(roundHalf(float(pointer.y()))));
}

void ZVRulerView::disable() { setOpacities(0.01, 0.5); }

// Drawing.

void ZVRulerView::resizeEvent(QResizeEvent* event)
{
    m_layoutDirty = true;
    QWidget::resizeEvent(event);
}

void ZVRulerView::paintEvent(QPaintEvent* event)
{
    m_lastPaintedRegion = event->region();
    if (m_layoutDirty || event->rect() == rect()) {
        m_drawing = layoutMarksAndLabels();
        m_hashMarksPath = QPainterPath();
        const double thickness = kThickness;
        for (const Mark& mark : m_drawing.marks) {
            const double length = int(mark.length);
            if (m_orientation == HorizontalRuler) {
                m_hashMarksPath.moveTo(mark.position, thickness - 1);
                m_hashMarksPath.lineTo(mark.position, thickness - length);
            } else {
                m_hashMarksPath.moveTo(width() - 1, mark.position);
                m_hashMarksPath.lineTo(width() - length, mark.position);
            }
        }
        m_layoutDirty = false;
    }

    QPainter painter(this);
    if (m_orientation == HorizontalRuler) {
        painter.fillRect(QRectF(0, 0, kCorner, height()), QColor(44, 44, 44));
        painter.drawImage(QRectF(kCorner, 0, width() - kCorner, height()),
                          UmbraImages::imageNamed(QStringLiteral("RulersHorizontalBackground")));
    } else {
        painter.drawImage(QRectF(rect()), UmbraImages::imageNamed(QStringLiteral("RulersVerticalBackground")));
    }
    if (!m_hasMarks) {
        if (m_orientation == HorizontalRuler)
            painter.drawImage(QPointF(0, 0), UmbraImages::imageNamed(QStringLiteral("RulersCorner")));
        return;
    }
    painter.setOpacity(m_labelsOpacity);
    drawLabels(painter);
    painter.setOpacity(1);
    drawMarksWithHighlight(painter, event->rect());
    drawHighlightIndicator(painter);
    painter.setOpacity(1);
    if (m_orientation == HorizontalRuler) {
        painter.drawImage(QPointF(0, 0), UmbraImages::imageNamed(QStringLiteral("RulersCorner")));
        painter.fillRect(QRectF(width() - 1, 0, 1, kThickness), Qt::black);
    } else {
        painter.fillRect(QRectF(0, 0, kThickness, 1), Qt::black);
    }
}

void ZVRulerView::drawLabels(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(labelColor());
    const QFontMetricsF metrics(font);
    if (m_orientation == HorizontalRuler) {
        const double top = kThickness - 4 - metrics.height();
        for (const Label& label : m_drawing.labels) {
            auto cached = m_cache.find(label.value);
            if (cached == m_cache.end()) {
                QStaticText text(label.text);
                text.setTextFormat(Qt::PlainText);
                text.prepare(QTransform(), font);
                cached = m_cache.insert(label.value, text);
            }
            painter.drawStaticText(QPointF(label.position + 2, top), *cached);
        }
    } else {
        // One character a line, from 3 points below the mark.
        constexpr double lineHeight = 9;
        for (const Label& label : m_drawing.labels) {
            double y = label.position + 3;
            for (const QChar c : label.text) {
                painter.drawText(QPointF(3, y + metrics.ascent()), QString(c));
                y += lineHeight;
            }
        }
    }
    painter.restore();
}

// The marks are drawn into a layer of their own so that the highlight,
// composited source-atop, lights only the marks under the pointer.
void ZVRulerView::drawMarksWithHighlight(QPainter& painter, const QRect& exposed)
{
    const QRect area = exposed.intersected(rect());
    if (area.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage layer((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter marks(&layer);
        marks.translate(-area.topLeft());
        marks.setPen(QPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.8f), 1));
        marks.drawPath(m_hashMarksPath);
        marks.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        marks.setOpacity(m_highlightOpacity);
        marks.drawImage(QRectF(highlightRect()),
                        UmbraImages::imageNamed(m_orientation == HorizontalRuler
                                                    ? QStringLiteral("RulersHorizontalHighlight")
                                                    : QStringLiteral("RulersVerticalHighlight")));
    }
    painter.drawImage(area.topLeft(), layer);
}

void ZVRulerView::drawHighlightIndicator(QPainter& painter)
{
    painter.save();
    painter.setOpacity(m_highlightOpacity * m_labelsOpacity);
    QPen pen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.5f), 1);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    if (m_orientation == HorizontalRuler)
        painter.drawLine(QPointF(m_highlightCentre - 0.5, 0), QPointF(m_highlightCentre - 0.5, kThickness));
    else
        painter.drawLine(QPointF(0, m_highlightCentre + 0.5), QPointF(kThickness, m_highlightCentre + 0.5));
    painter.restore();
}

// The mouse.

ZVViewCursor ZVRulerView::currentCursor() const
{
    return m_guideOrientation ? ZVGuidesCursors::guidesVerticalCursor() : ZVGuidesCursors::guidesHorizontalCursor();
}

void ZVRulerView::resetCursorRects()
{
    ZVShellTools& tools = ZVShellService<ZVShellTools>::shared();
    if (m_clientView && tools.selectedToolKind() == ZVShellTools::ToolKind::Move
        && m_clientView->mouseDownSentToTool() && tools.hasGuideBeingDragged()) {
        setCursor(m_orientation == VerticalRuler ? ZVGuidesCursors::guidesVerticalRemoveCursor()
                                                 : ZVGuidesCursors::guidesHorizontalRemoveCursor());
    } else if (!m_mDown) {
        unsetCursor();
    }
}

platform::Point ZVRulerView::canvasPointFromScreen(QPointF screenPoint) const
{
    ZVCenteringClipView* clip = clipView();
    if (!clip || !m_clientView)
        return {};
    const platform::Point inClip = clip->clipPointFromWidgetPoint(clip->mapFromGlobal(screenPoint));
    const platform::Rect frame = m_clientView->frame();
    return {inClip.x - frame.origin.x, inClip.y - frame.origin.y};
}

QPointF ZVRulerView::screenPointFromCanvas(platform::Point canvasPoint) const
{
    ZVCenteringClipView* clip = clipView();
    if (!clip || !m_clientView)
        return {};
    const platform::Rect frame = m_clientView->frame();
    return clip->mapToGlobal(
        clip->widgetPointFromClipPoint({frame.origin.x + canvasPoint.x, frame.origin.y + canvasPoint.y}));
}

QPointF ZVRulerView::canvasTopLeftOnScreen() const
{
    return screenPointFromCanvas({0, m_clientView ? m_clientView->frame().size.height : 0});
}

bool ZVRulerView::isInCornerSquare(QPointF screenPoint) const
{
    return m_orientation == HorizontalRuler && QRectF(0, 0, kCorner, kCorner).contains(mapFromGlobal(screenPoint));
}

void ZVRulerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A Control-click is a right click.
    if (event->modifiers() & Qt::MetaModifier) {
        std::unique_ptr<QMenu> menu(menuForEvent());
        menu->exec(event->globalPosition().toPoint());
        return;
    }
    mouseDown(event->globalPosition(), platform::KeyCodes::modifierFlagsFromQt(event->modifiers()), 1);
}

void ZVRulerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event->globalPosition(), platform::KeyCodes::modifierFlagsFromQt(event->modifiers()), 2);
}

void ZVRulerView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mDown && (event->buttons() & Qt::LeftButton))
        mouseDragged(event->globalPosition(), platform::KeyCodes::modifierFlagsFromQt(event->modifiers()));
}

void ZVRulerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_mDown && event->button() == Qt::LeftButton)
        mouseUp(event->globalPosition(), platform::KeyCodes::modifierFlagsFromQt(event->modifiers()));
}

void ZVRulerView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(menuForEvent());
    menu->exec(event->globalPos());
}

void ZVRulerView::mouseDown(QPointF screenPoint, quint32, int clickCount)
{
    m_isFirstMouseDrag = true;
    m_mDown = true;
    m_mouseAction = NoAction;
    ZVDrawWindowController* controller = mainWindowController();
    // A double click leaves the mouse work at once: the sheet or the reset
    // takes over, and its release adds nothing.
    auto leave = [this] {
        m_mDown = false;
        m_mouseAction = NoAction;
    };
    if (m_orientation == VerticalRuler) {
        if (clickCount >= 2) {
            leave();
            if (controller)
                controller->showNewGuideSheetWithOrientation(1);
            return;
        }
        m_mouseAction = MakingGuide;
    } else if (isInCornerSquare(screenPoint)) {
        if (clickCount >= 2) {
            leave();
            if (controller)
                controller->setRulerOffset({0, 0});
            return;
        }
        m_mouseAction = MovingOrigin;
        if (!m_pointerHidden) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
            m_pointerHidden = true;
        }
        if (ZVCenteringClipView* clip = clipView()) {
            delete m_rulersOffsetOverlayWindow.data();
            m_rulersOffsetOverlayWindow = new ZVRulersOffsetView(clip);
            m_rulersOffsetOverlayWindow->setGeometry(clip->rect());
        }
    } else {
        if (clickCount >= 2) {
            leave();
            if (controller)
                controller->showNewGuideSheetWithOrientation(0);
            return;
        }
        m_mouseAction = MakingGuide;
    }
    if (m_clientView)
        m_clientView->updateCursor();
}

// Where a guide goes for the pointer: the orientation, the temporary
// guide's screen coordinate and the guide's position in image pixels.
ZVRulerView::GuidePlacement ZVRulerView::placeGuide(QPointF screenPoint, quint32 modifierFlags, bool release) const
{
    GuidePlacement placement{int(m_orientation), 0, 0};
    if (modifierFlags & platform::AlternateKeyMask)
        placement.orientation = _oppositeOrientation(m_orientation);
    if (!m_clientView || !m_currentDocument)
        return placement;
    const platform::Point c = canvasPointFromScreen(screenPoint);
    const float z = m_clientView->zoom();
    const double baseW = m_clientView->baseSize().width;
    const double baseH = m_clientView->baseSize().height;
    const float H = float(m_clientView->frame().size.height);
    const platform::Point origin = m_currentDocument->rulersOffset();
    const ZVRulerView* other =
        placement.orientation == 0 ? m_scrollView->verticalRulerView() : m_scrollView->horizontalRulerView();
    const float ms = other ? other->markSpace() : 1.0f;
    const bool shift = modifierFlags & platform::ShiftKeyMask;
    double v = 0;
    if (placement.orientation == 0) {
        if (shift) {
            const float zo = float(origin.y) * z;
            const float r = roundHalf(roundHalf((H - (float(c.y) - zo)) / ms) * ms);
            v = roundHalf((H - r + zo + 1) / z) * z;
            placement.position = baseH - roundHalf(float(v) / z);
        } else {
            const float iy = roundHalf(float(c.y) / z);
            const double y = m_clientView->snappedRect({0, baseH - iy, baseW, 0}, nullptr, false, true).origin.y;
            v = (baseH - y) * z;
            placement.position = release ? y : baseH - roundHalf(float(v) / z);
        }
        placement.screenPosition = screenPointFromCanvas({0, v}).y();
    } else {
        if (shift) {
            const float zo = float(origin.x) * z;
            v = roundHalf((roundHalf((float(c.x) - zo) / ms) * ms + zo) / z) * z;
            placement.position = roundHalf(float(v) / z);
        } else {
            const float ix = roundHalf(float(c.x) / z);
            const double x = m_clientView->snappedRect({ix, 0, 0, baseH}, nullptr, false, true).origin.x;
            v = x * z;
            placement.position = release ? x : roundHalf(float(v) / z);
        }
        placement.screenPosition = screenPointFromCanvas({v, 0}).x();
    }
    return placement;
}

// Shift snaps the origin to the marks, relative to the current origin.
platform::Point ZVRulerView::snappedOriginPoint(platform::Point c) const
{
    if (!m_clientView || !m_currentDocument)
        return c;
    const float z = m_clientView->zoom();
    const float H = float(m_clientView->frame().size.height);
    const platform::Point origin = m_currentDocument->rulersOffset();
    const ZVRulerView* horizontal = m_scrollView->horizontalRulerView();
    const ZVRulerView* vertical = m_scrollView->verticalRulerView();
    const float msx = horizontal ? horizontal->markSpace() : 1.0f;
    const float msy = vertical ? vertical->markSpace() : 1.0f;
    const float zox = float(origin.x) * z;
    const float zoy = float(origin.y) * z;
    const float r = roundHalf(roundHalf((H - (float(c.y) - zoy)) / msy) * msy);
    return {roundHalf((float(c.x) - zox) / msx) * msx + zox, H - r + zoy + 1};
}

void ZVRulerView::mouseDragged(QPointF screenPoint, quint32 modifierFlags)
{
    ZVView* view = m_clientView;
    if (m_mouseAction == MakingGuide && view && m_currentDocument) {
        const GuidePlacement placement = placeGuide(screenPoint, modifierFlags, false);
        const auto orientation = std::uint64_t(placement.orientation);
        if (m_isFirstMouseDrag) {
            view->addGuidesOverlayWindow();
            if (ZVGuidesOverlayView* guides = view->guidesView()) {
                guides->setTemporaryGuidePosition(
                    float(orientation == 0 ? screenPoint.y() : screenPoint.x()), orientation);
                guides->setGuideColor(m_currentDocument->guidesColor());
            }
        }
        if (ZVGuidesOverlayView* guides = view->guidesView()) {
            guides->setTemporaryGuidePosition(float(placement.screenPosition), orientation);
            if (!guides->temporaryGuidesEnabled())
                guides->setEnableTemporaryGuide(true);
        }
        m_guideOrientation = placement.orientation != 0;
        setCursor(*currentCursor());
        const platform::Point origin = m_currentDocument->rulersOffset();
        const int shown = placement.orientation != 0 ? placement.position - int(std::trunc(origin.x))
                                                     : placement.position + int(std::trunc(origin.y));
        ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(
            screenPoint, QString::asprintf("%d px", shown), {10, 10}, false, 0, false);
    } else if (m_mouseAction == MovingOrigin && view) {
        const float z = view->zoom();
        const QPointF C = canvasTopLeftOnScreen();
        if (m_rulersOffsetOverlayWindow && !m_rulersOffsetOverlayWindow->isVisible()) {
            m_rulersOffsetOverlayWindow->show();
            m_rulersOffsetOverlayWindow->raise();
        }
        platform::Point c = canvasPointFromScreen(screenPoint);
        if (modifierFlags & platform::ShiftKeyMask)
            c = snappedOriginPoint(c);
        const float ix = roundHalf(float(c.x) / z);
        const float iy = roundHalf(float(c.y) / z);
        if (m_rulersOffsetOverlayWindow) {
            const QPointF local = m_rulersOffsetOverlayWindow->mapFromGlobal(screenPointFromCanvas({ix * z, iy * z}));
            m_rulersOffsetOverlayWindow->setOffset({std::round(local.x()), std::round(local.y())});
        }
        const platform::Point current = mainWindowController() ? mainWindowController()->getRulerOffset()
                                                               : platform::Point{};
        const int x = int(roundHalf(roundHalf(float(screenPoint.x() - C.x()) / z) - float(current.x)));
        const int y = int(roundHalf(float(current.y) + roundHalf(float(screenPoint.y() - C.y()) / z)));
        ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(
            screenPoint, QString::asprintf("X: %d px, Y: %d px", x, y), {10, 10}, false, 0, false);
    }
    m_isFirstMouseDrag = false;
}

void ZVRulerView::mouseUp(QPointF screenPoint, quint32 modifierFlags)
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    m_mDown = false;
    ZVView* view = m_clientView;
    if (m_mouseAction == MakingGuide && view) {
        if (!m_isFirstMouseDrag && m_currentDocument) {
            const GuidePlacement placement = placeGuide(screenPoint, modifierFlags, true);
            m_currentDocument->addGuide({{QStringLiteral("ZVGuideOrientationKey"), placement.orientation},
                                         {QStringLiteral("ZVGuidePositionKey"), float(placement.position)}});
            // A new guide shows all guides.
            if (documentFlag(m_currentDocument, kGuidesHiddenKey))
                m_currentDocument->setRulersValue(false, kGuidesHiddenKey);
            if (ZVCenteringClipView* clip = clipView())
                clip->setNeedsDisplay();
            view->setNeedsDisplay();
        }
        if (ZVGuidesOverlayView* guides = view->guidesView())
            guides->setEnableTemporaryGuide(false);
        view->removeGuidesOverlayWindow();
        unsetCursor();
    } else if (m_mouseAction == MovingOrigin && view) {
        if (!isInCornerSquare(screenPoint)) {
            const float z = view->zoom();
            QPointF at = screenPoint;
            if (modifierFlags & platform::ShiftKeyMask)
                at = screenPointFromCanvas(snappedOriginPoint(canvasPointFromScreen(screenPoint)));
            const QPointF C = canvasTopLeftOnScreen();
            const platform::Point origin{roundHalf(float(at.x() - C.x()) / z), -roundHalf(float(at.y() - C.y()) / z)};
            if (ZVDrawWindowController* controller = mainWindowController())
                controller->setRulerOffset(origin);
            if (m_rulersOffsetOverlayWindow)
                m_rulersOffsetOverlayWindow->update();
        }
    }
    if (m_pointerHidden) {
        QGuiApplication::restoreOverrideCursor();
        m_pointerHidden = false;
    }
    if (view)
        view->updateCursor();
    delete m_rulersOffsetOverlayWindow.data();
    m_mouseAction = NoAction;
}

void ZVRulerView::flagsChanged(const ZVViewEvent& event)
{
    // Shift and Alt redraw the guide being made at once.
    if (m_mDown && m_mouseAction == MakingGuide)
        mouseDragged(QPointF(QCursor::pos()), event.modifierFlags);
}

// The context menu.

QMenu* ZVRulerView::menuForEvent()
{
    auto* menu = new QMenu;
    QPointer<ZVRulerView> self(this);
    auto add = [&](const char* title, int tag, auto action) {
        QAction* item = menu->addAction(ZVLocalizedString(title));
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, menu, [self, action] {
            if (self)
                action(*self);
        });
        return item;
    };
    add("New Guide...", -1, [](ZVRulerView& r) { r.newGuide(); });
    menu->addSeparator();
    if (m_currentDocument && m_currentDocument->hasGuides()) {
        add(documentFlag(m_currentDocument, kGuidesHiddenKey) ? "Show Guides" : "Hide Guides", 0,
            [](ZVRulerView& r) { r.showHideGuides(); });
        QAction* lock = add("Lock Guides", 0, [](ZVRulerView& r) { r.toggleLockGuides(); });
        lock->setCheckable(true);
        lock->setChecked(documentFlag(m_currentDocument, kGuidesLockedKey));
        add("Clear Guides", 0, [](ZVRulerView& r) { r.clearGuides(); });
        menu->addSeparator();
    }
    const char* units[] = {"Pixels", "Inches", "Centimeters", "Milimeters", "Points", "Picas", "Percent"};
    const int unit = m_currentDocument ? m_currentDocument->rulersMeasurementUnit() : 0;
    for (int index = 0; index < 7; ++index) {
        const int tag = index + 1;
        QAction* item = add(units[index], tag, [tag](ZVRulerView&) { setUnitOfOpenDocuments(tag - 1); });
        item->setCheckable(true);
        item->setChecked(tag == unit + 1);
    }
    return menu;
}

void ZVRulerView::newGuide()
{
    if (ZVDrawWindowController* controller = mainWindowController())
        controller->showNewGuideSheet();
}

// Flips a flag of the ruler's own document, undoable on that document's
// real undo manager, so that its Undo flips what the person sees.
void ZVRulerView::changeFlag(const QString& key)
{
    if (!m_currentDocument)
        return;
    const bool now = !documentFlag(m_currentDocument, key);
    m_currentDocument->setRulersValue(now, key);
    if (platform::UndoManager* undo = m_currentDocument->_realUndoManager()) {
        QPointer<ZVRulerView> self(this);
        const bool hidden = key == kGuidesHiddenKey;
        undo->registerUndoWithTarget(this, [self, hidden] {
            if (!self)
                return;
            if (hidden)
                self->undoShowHide();
            else
                self->undoLock();
        });
        if (hidden)
            undo->setActionName(now ? ZVLocalizedString("Hide Guides") : ZVLocalizedString("Show Guides"));
        else
            undo->setActionName(now ? ZVLocalizedString("Lock Guides") : ZVLocalizedString("Unlock Guides"));
    }
}

void ZVRulerView::showHideGuides()
{
    changeFlag(kGuidesHiddenKey);
    if (ZVCenteringClipView* clip = clipView())
        clip->setNeedsDisplay();
    if (m_clientView)
        m_clientView->setNeedsDisplay();
}

void ZVRulerView::toggleLockGuides() { changeFlag(kGuidesLockedKey); }

void ZVRulerView::clearGuides()
{
    if (!m_currentDocument)
        return;
    m_currentDocument->setRulersValue(QVariant(), kGuidesArrayKey);
    if (ZVCenteringClipView* clip = clipView())
        clip->setNeedsDisplay();
    // The canvas draws the guides over the image too.
    if (m_clientView)
        m_clientView->setNeedsDisplay();
}

void ZVRulerView::setUnitOfOpenDocuments(int unitCode)
{
    platform::DocumentController* documents = platform::DocumentController::sharedDocumentController();
    if (!documents)
        return;
    for (const std::shared_ptr<platform::Document>& entry : documents->documents()) {
        auto* document = dynamic_cast<ZVDocument*>(entry.get());
        if (!document)
            continue;
        document->setRulersValue(unitCode, kUnitKey);
        for (QWidget* registered : {document->weakHorizontalRuler(), document->weakVerticalRuler()}) {
            if (auto* ruler = qobject_cast<ZVRulerView*>(registered)) {
                ruler->invalidateHashMarks();
                ruler->setNeedsDisplay();
            }
        }
    }
}

void ZVRulerView::showHideGrid()
{
    if (!m_currentDocument)
        return;
    m_currentDocument->setRulersValue(!documentFlag(m_currentDocument, kGridVisibleKey), kGridVisibleKey);
    if (m_clientView)
        m_clientView->setNeedsDisplay();
}

void ZVRulerView::showHideSlices()
{
    if (!m_currentDocument)
        return;
    m_currentDocument->setRulersValue(!documentFlag(m_currentDocument, kSlicesVisibleKey), kSlicesVisibleKey);
    if (m_clientView)
        m_clientView->setNeedsDisplay();
}

// The origin lines.

ZVRulersOffsetView::ZVRulersOffsetView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ZVRulersOffsetView::setOffset(QPointF offset)
{
    m_offset = offset;
    update();
}

void ZVRulersOffsetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setOpacity(0.7);
    QPen pen(QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1.0f), 1);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    QPainterPath path;
    path.moveTo(m_offset.x() + 0.5, 0);
    path.lineTo(m_offset.x() + 0.5, height());
    path.moveTo(0, m_offset.y() + 0.5);
    path.lineTo(width(), m_offset.y() + 0.5);
    painter.drawPath(path);
}
