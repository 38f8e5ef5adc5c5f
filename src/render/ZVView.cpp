// ZVView: creation and teardown, the image context, the checkerboard, the
// frame and redraw requests.

// oneTBB first: Qt's keyword macros (emit) clash with its headers.
#include <tbb/parallel_for.h>

#include "render/ZVView.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Geometry.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"

#include "render/ZVInvertedDrawing.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

ZVViewCollaborators& installedCollaborators()
{
    static ZVViewCollaborators collaborators;
    return collaborators;
}

// The defaults whose change redraws guides and grid.
const QStringList& guidesAndGridKeys()
{
    static const QStringList keys = {QStringLiteral("ZVGuidesColorKey"), QStringLiteral("ZVGridColorKey"),
                                     QStringLiteral("ZVGridSpaceKey"), QStringLiteral("ZVGridSpaceUnitKey"),
                                     QStringLiteral("ZVGridSubdivisionsKey")};
    return keys;
}

constexpr int kCheckerSide = 32;

// x modulo m, in 0 ... m.
double wrapped(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// The parts of a that k does not cover: below, above, left and right of it.
std::vector<platform::Rect> rectsOutside(const platform::Rect& a, const platform::Rect& k)
{
    if (platform::isEmptyRect(a))
        return {};
    const platform::Rect i = platform::intersectionRect(a, k);
    if (platform::isEmptyRect(i))
        return {a};
    const platform::Rect parts[] = {
        {a.origin.x, a.origin.y, a.size.width, i.origin.y - a.origin.y},
        {a.origin.x, platform::maxY(i), a.size.width, platform::maxY(a) - platform::maxY(i)},
        {a.origin.x, i.origin.y, i.origin.x - a.origin.x, i.size.height},
        {platform::maxX(i), i.origin.y, platform::maxX(a) - platform::maxX(i), i.size.height},
    };
    std::vector<platform::Rect> outside;
    for (const platform::Rect& part : parts)
        if (!platform::isEmptyRect(part))
            outside.push_back(part);
    return outside;
}

// Cut where a span [from, to) crosses a multiple of m (at most once when the
// span is no longer than m): the pieces as [from, to) pairs.
std::vector<std::pair<double, double>> wrappedSpans(double from, double to, double m)
{
    const double cut = from - wrapped(from, m) + m;
    if (to <= cut)
        return {{from, to}};
    return {{from, cut}, {cut, to}};
}

} // namespace

void ZVView::setCollaborators(ZVViewCollaborators collaborators)
{
    installedCollaborators() = std::move(collaborators);
}

const ZVViewCollaborators& ZVView::collaborators()
{
    return installedCollaborators();
}

ZVView::ZVView(QWidget* parent) : QWidget(parent)
{
    registerRendererFilters();
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_checkImage = QImage(kCheckerSide, kCheckerSide, QImage::Format_RGBA8888);
    m_autoscrollTimer.setInterval(kAutoscrollInterval);
    connect(&m_autoscrollTimer, &QTimer::timeout, this, [this] {
        if (m_inMouseLoop && m_mouseLoopWantsAutoscroll)
            _scrollTimer(selectedTool());
    });

    checkerboardChanged();
    m_defaultsObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::UserDefaults::DidChangeNotification, nullptr, [this](const platform::Notification& n) {
            if (!guidesAndGridKeys().contains(n.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString()))
                return;
            // The canvas draws its part of guides and grid itself.
            setNeedsDisplay();
            if (m_clipView)
                m_clipView->setNeedsDisplay();
        }));

    const ZVViewCollaborators& made = collaborators();
    if (made.makeViewInterfaceController)
        m_viewInterfaceController = made.makeViewInterfaceController(*this);
    if (m_viewInterfaceController) {
        const struct {
            const std::function<std::shared_ptr<ZVViewInterfaceDelegate>()>& make;
            int priority;
            const QString& name;
        } trackers[] = {{made.makeToolEventTracker, toolEventTrackerPriority, toolEventTrackerName},
                        {made.makeViewShortcutsTracker, viewShortcutsTrackerPriority, viewShortcutsTrackerName},
                        {made.makeRulersViewTracker, rulersTrackerPriority, rulersTrackerName}};
        for (const auto& tracker : trackers) {
            if (!tracker.make)
                continue;
            if (std::shared_ptr<ZVViewInterfaceDelegate> delegate = tracker.make()) {
                delegate->setZVView(this);
                m_viewInterfaceController->addDelegate(std::move(delegate), tracker.priority, tracker.name);
            }
        }
    }
}

ZVView::~ZVView()
{
    platform::NotificationCenter::defaultCenter().postNotification(mainOpenGLContextWillDeallocNotificationName, this);
    _removeRulersClientView();
    removeGuidesOverlayWindow();
    removeObservers();
    for (const auto token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
    if (const auto& application = collaborators().application; application && application->lastDocumentKeyWindow()
                                                                   && application->lastDocumentKeyWindow() == window())
        application->setLastDocumentKeyWindow(nullptr);
    if (m_viewInterfaceController)
        m_viewInterfaceController->zvViewWillDealloc();
    m_viewInterfaceController.reset();
}

IMMagickWand* ZVView::magickWand() const
{
    return m_windowController ? m_windowController->magickWand() : nullptr;
}

ZVRenderer* ZVView::renderer() const
{
    IMMagickWand* model = magickWand();
    return model ? dynamic_cast<ZVRenderer*>(model->renderer()) : nullptr;
}

void ZVView::awakeFromNib()
{
    m_zoom = 1.0f;
    setFrameSize(m_baseSize);
    observeNotifications();
}

void ZVView::observeNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto token : m_observers)
        center.removeObserver(token);
    m_observers.clear();
    auto observe = [&](const QString& name, const void* sender, std::function<void()> handler) {
        m_observers.push_back(center.addObserver(name, sender, [handler](const platform::Notification&) { handler(); }));
    };
    const void* contentView = m_windowController ? m_windowController->windowContentView() : nullptr;
    ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr;
    observe(QStringLiteral("ZVToolChanged"), tools, [this] { toolChanged(); });
    observe(QStringLiteral("ZVShouldUpdateCursor"), nullptr, [this] { updateCursor(); });
    observe(QStringLiteral("ZVBrushChangedNotification"), nullptr, [this] { updateCursor(); });
    observe(QStringLiteral("ZVPreferencesTransparencyGridSizeChangedNotification"), nullptr,
            [this] { checkerboardChanged(); });
    observe(QStringLiteral("ZVPreferencesTransparencyGridColorChangedNotification"), nullptr,
            [this] { checkerboardChanged(); });
    // Keys reach the canvas only from its own window's content view.
    if (contentView) {
        const struct {
            const char* name;
            ZVViewEvent::Type type;
        } keys[] = {{"ZVKeyDown", ZVViewEvent::Type::KeyDown},
                    {"ZVKeyUp", ZVViewEvent::Type::KeyUp},
                    {"ZVFlagsChanged", ZVViewEvent::Type::FlagsChanged}};
        for (const auto& key : keys) {
            const ZVViewEvent::Type type = key.type;
            m_observers.push_back(center.addObserver(
                QString::fromLatin1(key.name), contentView,
                [this, type](const platform::Notification& n) { keyNotification(n, type); }));
        }
    }
}

void ZVView::removeObservers()
{
    for (const auto token : m_defaultsObservers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    m_defaultsObservers.clear();
}

// The image context follows the document's working colour space and the display's.

void ZVView::rebuildCIContextIfNeeded()
{
    IMMagickWand* model = magickWand();
    ci::ColorSpace display = model ? model->displayColorSpace() : ci::ColorSpace();
    if (display.isNull())
        display = ci::ColorSpace::deviceRGB();
    ci::ColorSpace working = model ? model->workingColorSpace() : ci::ColorSpace();
    if (working.isNull())
        working = display;
    if (m_cachedWorkingSpace && *m_cachedWorkingSpace == working && m_cachedDisplaySpace == display && m_ciContext)
        return;
    m_ciContext = std::make_unique<ci::Context>(
        ci::Context::Options{.workingColorSpace = working, .outputColorSpace = display});
    m_cachedWorkingSpace = working;
    m_cachedDisplaySpace = display;
    m_keptRect = platform::zeroRect;
}

const ci::Context& ZVView::ciContext()
{
    if (!m_ciContext)
        rebuildCIContextIfNeeded();
    return *m_ciContext;
}

// The checkerboard.

void ZVView::checkerboardChanged()
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    static constexpr int sizes[] = {4, 8, 16};
    static constexpr int greys[][2] = {{255, 214}, {169, 121}, {66, 121}};
    qint64 sizeIndex = defaults.integerForKey(QStringLiteral("preferences_transparency_gridSize"));
    qint64 colorIndex = defaults.integerForKey(QStringLiteral("preferences_transparency_gridColor"));
    if (sizeIndex < 0 || sizeIndex > 2) {
        ZV_LOG(QStringLiteral("Unknown transparency grid size %1").arg(sizeIndex));
        sizeIndex = 1;
    }
    if (colorIndex < 0 || colorIndex > 2) {
        ZV_LOG(QStringLiteral("Unknown transparency grid colour %1").arg(colorIndex));
        colorIndex = 0;
    }
    const int s = sizes[sizeIndex];
    for (int r = 0; r < kCheckerSide; ++r) {
        auto* row = m_checkImage.scanLine(r);
        for (int c = 0; c < kCheckerSide; ++c) {
            const bool first = ((r & s) == 0) == ((c & s) == 0);
            const auto v = std::uint8_t(greys[colorIndex][first ? 0 : 1]);
            row[4 * c] = row[4 * c + 1] = row[4 * c + 2] = v;
            row[4 * c + 3] = 255;
        }
    }
    m_checkerTile = QPixmap::fromImage(m_checkImage.convertToFormat(QImage::Format_RGB32));
    setNeedsDisplay();
}

// Redraw requests.

void ZVView::markAsNeedsDisplayInRect(const QString& rectString)
{
    markAsNeedsDisplayInImageRect(rectFromString(rectString));
}

void ZVView::markAsNeedsDisplayInImageRect(const platform::Rect& r)
{
    const float z = m_zoom;
    const double x0 = std::floor(float(r.origin.x * z));
    const double y0 = std::floor(float(r.origin.y * z));
    const double x1 = std::ceil(float((r.origin.x + r.size.width) * z));
    const double y1 = std::ceil(float((r.origin.y + r.size.height) * z));
    setNeedsDisplayInRect({x0, y0, x1 - x0, y1 - y0});
}

void ZVView::setNeedsDisplayInRect(const platform::Rect& r)
{
    const double x0 = std::floor(float(r.origin.x));
    const double y0 = std::floor(float(r.origin.y));
    const double x1 = std::ceil(float(r.origin.x + r.size.width));
    const double y1 = std::ceil(float(r.origin.y + r.size.height));
    const platform::Rect marked{x0, y0, x1 - x0, y1 - y0};
    m_dirtyRect = platform::unionRect(m_dirtyRect, marked);
    // Only the marked part goes to the window: its backing store keeps the
    // rest. A part off the drawable still needs a frame to be taken up.
    const QRect inWidget = widgetRectFromViewRect(marked).toAlignedRect() & rect();
    if (inWidget.isEmpty())
        update();
    else
        update(inWidget);
}

void ZVView::setTextSelectionRects(std::vector<platform::Rect> rects)
{
    if (rects == m_textSelectionRects)
        return;
    for (const platform::Rect& r : m_textSelectionRects)
        markAsNeedsDisplayInImageRect(r);
    m_textSelectionRects = std::move(rects);
    for (const platform::Rect& r : m_textSelectionRects)
        markAsNeedsDisplayInImageRect(r);
}

void ZVView::setNeedsDisplay()
{
    setNeedsDisplayInRect(bounds());
}

void ZVView::didRedrawImage()
{
    if (!m_windowController)
        return;
    if (ZVViewDocument* document = m_windowController->viewDocument(); document && document->slicesIsPreviewing())
        document->slicesViewImageDidRedraw();
}

void ZVView::setRenderImage(const ci::Image& image)
{
    if (image == m_renderImage)
        return;
    m_renderImage = image;
    m_keptRect = platform::zeroRect;
    // A preview's intermediate images should not pile up: a fresh context
    // holds no caches.
    m_ciContext.reset();
    m_cachedWorkingSpace.reset();
}

// The frame.

platform::Rect ZVView::clipRectForDirtyRect(const platform::Rect& v, const platform::Rect& d)
{
    const platform::Rect visible = platform::intersectionRect(v, d);
    const platform::Point origin{std::max(0.0, d.origin.x - v.origin.x), std::max(0.0, d.origin.y - v.origin.y)};
    return {origin, visible.size};
}

platform::Rect ZVView::sourceRectForClipRect(const platform::Rect& v, const platform::Rect& c, float z)
{
    const double x = std::floor(float((v.origin.x + c.origin.x) / z));
    const double y = std::floor(float((v.origin.y + c.origin.y) / z));
    const double w = std::ceil(float(c.size.width / z)) + 2;
    const double h = std::ceil(float(c.size.height / z)) + 2;
    return {x, y, w, h};
}

void ZVView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new drawable holds nothing yet.
    setNeedsDisplay();
}

QRectF ZVView::widgetRectFromViewRect(const platform::Rect& r) const
{
    const platform::Rect d = drawableRect();
    return {r.origin.x - d.origin.x, d.origin.y + d.size.height - platform::maxY(r), r.size.width, r.size.height};
}

platform::Rect ZVView::viewRectFromWidgetRect(const QRectF& r) const
{
    const platform::Rect d = drawableRect();
    return {d.origin.x + r.x(), d.origin.y + d.size.height - (r.y() + r.height()), r.width(), r.height()};
}

void ZVView::paintEvent(QPaintEvent* event)
{
    const platform::Rect dirty = m_dirtyRect;
    m_dirtyRect = platform::zeroRect;
    QPainter painter(this);
    // What the window asks for beyond the dirty rectangle (a part uncovered,
    // a grab) comes from the kept composite.
    drawFrame(painter, dirty, viewRectFromWidgetRect(QRectF(event->rect())));
}

QImage ZVView::grabFramebuffer()
{
    return grab().toImage();
}

void ZVView::drawFrame(QPainter& painter, const platform::Rect& dirtyRect, const platform::Rect& askedRect)
{
    const platform::Rect visible = visibleRect();
    const float z = m_zoom;
    ZVViewInterfaceChain* chain = m_viewInterfaceController.get();
    const bool overlayWantsRedisplay = chain && chain->interfaceOverlayShouldRedisplayWithZVView();

    const platform::Rect clipFrame = m_clipView ? m_clipView->documentVisibleRect() : visible;
    const bool unchanged = !m_hasTextView && z == m_lastZoom && visible == m_lastVisibleRect && clipFrame == m_lastFrame;
    if (!unchanged) {
        if (chain)
            chain->redrawViewDueToChanges();
        if (collaborators().textDisplay)
            collaborators().textDisplay(*this);
        m_lastVisibleRect = visible;
        m_lastFrame = clipFrame;
        m_lastZoom = z;
    }
    if (chain && (!unchanged || overlayWantsRedisplay))
        chain->displayInterfaceOverlay();

    // A pan or a moved drawable shifts every pixel the drawable shows: all of
    // it is drawn again, from the kept composite where it holds the pixels.
    const platform::Rect drawable = drawableRect();
    const bool moved = !m_drawnOnce || visible != m_drawnVisible || drawable != m_drawnDrawable;
    const platform::Rect shown = moved ? drawable : platform::unionRect(dirtyRect, askedRect);
    const platform::Rect clip = clipRectForDirtyRect(visible, shown);
    m_renderedRects.clear();
    // Beside the canvas nothing is drawn: the window's background shows.
    if (!platform::containsRect(visible, drawable)) {
        for (const platform::Rect& part : rectsOutside(platform::intersectionRect(shown, drawable), visible))
            painter.fillRect(widgetRectFromViewRect(part), palette().window());
    }
    if (!platform::isEmptyRect(clip))
        drawFrameContent(painter, clip, dirtyRect);
    m_drawnVisible = visible;
    m_drawnDrawable = drawable;
    m_drawnOnce = true;
    if (chain)
        drawOverlays(painter, clip);
}

void ZVView::drawFrameContent(QPainter& painter, const platform::Rect& clipRect, const platform::Rect& dirtyRect)
{
    if (width() < 1 || height() < 1)
        return;
    const platform::Rect v = visibleRect();
    const platform::Rect d = drawableRect();
    const platform::Rect b = bounds();
    const float z = m_zoom;
    const bool hasImage = updateKeptComposite(dirtyRect);
    const platform::Rect clipInView = platform::offsetRect(clipRect, v.origin.x, v.origin.y);

    if (hasImage) {
        // The kept pixels, in up to four pieces: one each side of the kept
        // image's edges. Rows go by q = −y, down the widget.
        const platform::Rect c = platform::intersectionRect(platform::integralRect(clipInView), m_keptRect);
        const double keptWidth = m_keptImage.width(), keptHeight = m_keptImage.height();
        for (const auto& [x0, x1] : wrappedSpans(c.origin.x, platform::maxX(c), keptWidth)) {
            for (const auto& [q0, q1] : wrappedSpans(-platform::maxY(c), -c.origin.y, keptHeight)) {
                const QRect source(int(wrapped(x0, keptWidth)), int(wrapped(q0, keptHeight)), int(x1 - x0), int(q1 - q0));
                painter.drawImage(QPointF(x0 - d.origin.x, d.origin.y + d.size.height + q0), m_keptImage, source);
            }
        }
    } else {
        // The checkerboard alone, one texel a view pixel, anchored at the canvas's top-left corner.
        const double left = clipInView.origin.x, top = b.size.height - platform::maxY(clipInView);
        painter.drawTiledPixmap(widgetRectFromViewRect(clipInView), m_checkerTile,
                                QPointF(wrapped(left, kCheckerSide), wrapped(top, kCheckerSide)));
    }

    // Text selected in place shows inverted.
    if (hasImage && !m_textSelectionRects.empty()) {
        std::vector<QRect> rects;
        for (const platform::Rect& r : m_textSelectionRects) {
            const QRectF w = widgetRectFromViewRect({r.origin.x * z, r.origin.y * z, r.size.width * z, r.size.height * z});
            // The pixels whose centres the rectangle covers.
            const QPoint from(int(std::lround(w.left())), int(std::lround(w.top())));
            const QPoint to(int(std::lround(w.right())), int(std::lround(w.bottom())));
            rects.emplace_back(from, QSize(to.x() - from.x(), to.y() - from.y()));
        }
        painter.save();
        painter.setClipRect(widgetRectFromViewRect(clipInView));
        ZVInvertedDrawing::invertRects(painter, rects);
        painter.restore();
    }
}

namespace {

// The first pixel from x on, of a row of w four-byte pixels with alpha
// last, that is not opaque; w where there is none.
int nextNotOpaque(const std::uint8_t* row, int x, int w)
{
    constexpr auto alphas = std::bit_cast<std::uint64_t>(std::array<std::uint8_t, 8>{0, 0, 0, 255, 0, 0, 0, 255});
    for (; x + 8 <= w; x += 8) {
        std::uint64_t pairs[4];
        std::memcpy(pairs, row + std::size_t(x) * 4, sizeof pairs);
        if ((pairs[0] & pairs[1] & pairs[2] & pairs[3] & alphas) != alphas)
            break;
    }
    while (x < w && row[std::size_t(x) * 4 + 3] == 255)
        ++x;
    return x;
}

// The pixels of a view rectangle as the canvas shows them: the image's
// premultiplied composite over the checkerboard, opaque BGRA rows from the
// top, at `out` with `rowBytes` between rows.
void renderCanvasPixels(const ci::Context& context, const ci::Image& image, const platform::Rect& rect,
                        const QImage& checker, double canvasHeight, std::uint8_t* out, std::size_t rowBytes)
{
    const int w = int(rect.size.width), h = int(rect.size.height);
    // The render writes every pixel of its bounds, transparent where the
    // image has none: only without an image is there anything to clear.
    if (image && h > 0)
        context.render(image, out, std::ptrdiff_t(rowBytes), ci::Rect(rect.origin.x, rect.origin.y, w, h),
                       ci::PixelFormat::BGRA8);
    const int left = int(rect.origin.x);
    const int top = int(canvasHeight - platform::maxY(rect));
    const int side = checker.width();
    // Row y from the top over the checkerboard: only its pixels that are
    // not opaque, found eight at a time past the opaque runs.
    const int firstColumn = left % side;
    auto overChecker = [&](int y) {
        const std::uint8_t* greys = checker.constScanLine((top + y) % checker.height());
        std::uint8_t* row = out + std::size_t(y) * rowBytes;
        if (!image)
            std::memset(row, 0, std::size_t(w) * 4);
        for (int x = nextNotOpaque(row, 0, w); x < w; x = nextNotOpaque(row, x + 1, w)) {
            std::uint8_t* p = row + std::size_t(x) * 4;
            const int alpha = p[3];
            const int under = greys[4 * ((firstColumn + x) % side)] * (255 - alpha);
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::min(255, p[c] + (under + 127) / 255));
            p[3] = 255;
        }
    };
    tbb::parallel_for(tbb::blocked_range<int>(0, h, 16), [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y)
            overChecker(y);
    });
}

} // namespace

bool ZVView::updateKeptComposite(const platform::Rect& dirtyRect)
{
    ZVRenderer* r = m_renderImage ? nullptr : renderer();
    if (!m_renderImage && !r) {
        m_keptRect = platform::zeroRect;
        return false;
    }
    // A new context (new working space, new render image) forgets what is kept.
    rebuildCIContextIfNeeded();
    const platform::Rect v = platform::integralRect(visibleRect());
    const platform::Rect d = drawableRect();
    const double canvasHeight = bounds().size.height;
    const QSize size(int(std::ceil(d.size.width)) + 2, int(std::ceil(d.size.height)) + 2);
    if (m_keptImage.size() != size) {
        m_keptImage = QImage(size, QImage::Format_RGB32);
        m_keptRect = platform::zeroRect;
    }
    if (m_keptZoom != m_zoom || m_keptBoundsSize != bounds().size)
        m_keptRect = platform::zeroRect;

    // What the kept pixels lack, and what the redraw requests made stale.
    std::vector<platform::Rect> stale = rectsOutside(v, m_keptRect);
    platform::Rect requested =
        platform::integralRect(platform::intersectionRect(platform::intersectionRect(dirtyRect, v), m_keptRect));
    // During a live edit at 100 % or less, of what the kept composite shows
    // only the part the editor's image changed is drawn again, from the
    // composite of the whole view that the renderer keeps around the edit:
    // the same pixels. Zoomed out, a view pixel reads the image pixels about
    // its own and those of its neighbours: the changed part grows by two.
    const ZVRenderer::LiveEditState shown{std::move(m_shownLiveEditSignature), std::move(m_shownLiveEditImage), {}};
    const ZVRenderer::LiveEditState now = r ? r->liveEditState(m_zoom) : ZVRenderer::LiveEditState();
    bool narrowed = false;
    if (r && m_zoom <= 1.0f && stale.empty() && !platform::isEmptyRect(requested)) {
        if (const std::optional<platform::Rect> changed = ZVRenderer::liveEditChangedRect(shown, now)) {
            const double z = m_zoom, margin = z == 1.0f ? 1 : 2;
            const platform::Rect inView{changed->origin.x * z, changed->origin.y * z, changed->size.width * z,
                                        changed->size.height * z};
            requested = ci::isNullRect(*changed) ? platform::zeroRect
                                                 : platform::integralRect(platform::intersectionRect(
                                                       requested, platform::insetRect(inView, -margin, -margin)));
            narrowed = true;
        }
    }
    // A change over most of the view redraws all of it: a layer moved step
    // after step damages a different part of the view each time, and the
    // renderer keeps the composite around a live edit for the same
    // rectangle only.
    const auto area = [](const platform::Rect& r) { return r.size.width * r.size.height; };
    if (stale.empty() && 2 * area(requested) >= area(v))
        stale.push_back(v);
    else if (!platform::isEmptyRect(requested))
        stale.push_back(requested);

    // Each part rendered into the kept image where it lies in one piece;
    // one that crosses the image's edges is rendered apart and goes in as
    // the pieces either side of them.
    const double keptWidth = size.width(), keptHeight = size.height();
    std::uint8_t* kept = m_keptImage.bits();
    const std::size_t keptRowBytes = std::size_t(m_keptImage.bytesPerLine());
    std::vector<std::uint8_t>& pixels = m_canvasPixels;
    for (const platform::Rect& rect : stale) {
        m_renderedRects.push_back(rect);
        const ci::Image image = viewImageForViewRect(narrowed ? v : rect, r);
        const double left = rect.origin.x, top = -platform::maxY(rect);
        const int w = int(rect.size.width), h = int(rect.size.height);
        const auto columns = wrappedSpans(left, left + w, keptWidth);
        const auto rows = wrappedSpans(top, top + h, keptHeight);
        if (columns.size() == 1 && rows.size() == 1) {
            std::uint8_t* first =
                kept + std::size_t(wrapped(top, keptHeight)) * keptRowBytes + std::size_t(wrapped(left, keptWidth)) * 4;
            renderCanvasPixels(*m_ciContext, image, rect, m_checkImage, canvasHeight, first, keptRowBytes);
            continue;
        }
        const std::size_t rowBytes = std::size_t(w) * 4;
        pixels.resize(rowBytes * std::size_t(h));
        renderCanvasPixels(*m_ciContext, image, rect, m_checkImage, canvasHeight, pixels.data(), rowBytes);
        for (const auto& [x0, x1] : columns) {
            for (const auto& [q0, q1] : rows) {
                const std::size_t column = std::size_t(wrapped(x0, keptWidth)) * 4;
                const std::size_t row = std::size_t(wrapped(q0, keptHeight));
                for (int y = 0; y < int(q1 - q0); ++y)
                    std::memcpy(kept + (row + std::size_t(y)) * keptRowBytes + column,
                                pixels.data() + std::size_t(q0 - top + y) * rowBytes + std::size_t(x0 - left) * 4,
                                std::size_t(x1 - x0) * 4);
            }
        }
    }
    m_shownLiveEditSignature = now.signature;
    m_shownLiveEditImage = now.editorImage;
    m_keptRect = v;
    m_keptZoom = m_zoom;
    m_keptBoundsSize = bounds().size;
    return true;
}

ci::Image ZVView::viewImageForViewRect(const platform::Rect& viewRect, ZVRenderer* r)
{
    const float z = m_zoom;
    ci::Image image = m_renderImage;
    if (!image)
        image = r->viewImageForVisibleRect(baseVisibleRectFromVisibleRect(viewRect), z);
    if (!image)
        return image;
    const bool magnified = z > 1.5f;
    if (magnified) {
        if (const ci::Image zoomed = outputOfFilter(QStringLiteral("ZVViewZoomFilter"), {{"inputImage", image}}))
            image = zoomed;
    }
    if (z != 1.0f)
        image = image.imageByApplyingTransform(ci::AffineTransform::scale(z, z),
                                               magnified ? ci::Sampling::Nearest : ci::Sampling::Linear);
    return image;
}

void ZVView::drawOverlays(QPainter& painter, const platform::Rect& clipRect)
{
    const platform::Rect v = visibleRect();
    const platform::Rect d = drawableRect();
    painter.save();
    ZVViewDrawContext context;
    context.painter = &painter;
    context.zoom = m_zoom;
    context.clipRect = clipRect;
    context.baseToView = QTransform::fromScale(m_zoom, m_zoom);
    // View (y up) → widget (y down).
    context.viewToWidget = QTransform(1, 0, 0, -1, -d.origin.x, d.origin.y + d.size.height);
    const platform::Rect clipInView = platform::offsetRect(clipRect, v.origin.x, v.origin.y);
    painter.setClipRect(context.viewToWidget.mapRect(clipInView.toQRectF()));
    painter.setTransform(context.baseToView * context.viewToWidget);
    m_viewInterfaceController->viewDrawRect(context);
    painter.restore();
}
