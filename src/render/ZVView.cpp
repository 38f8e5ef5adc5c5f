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

#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>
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

// Quads in drawable pixels (y up): a colour or the checkerboard through one
// small program, the kept composite through a plain copy.
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
uniform vec2 drawableSize;
varying vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = vec4(position / drawableSize * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const kFragmentShader = R"(
uniform sampler2D texture0;
uniform vec4 color;
uniform float useTexture;
varying vec2 uv;
void main() {
    gl_FragColor = useTexture > 0.5 ? texture2D(texture0, uv) : color;
}
)";
const char* const kCopyFragmentShader = R"(
uniform sampler2D texture0;
varying vec2 uv;
void main() {
    gl_FragColor = texture2D(texture0, uv);
}
)";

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

struct ZVView::GL {
    QOpenGLShaderProgram program;
    QOpenGLShaderProgram copyProgram;
    GLuint checkerName = 0;
    GLuint compositeName = 0;
    // The kept composite's texture: the canvas as shown, composite over the
    // checkerboard, texel (x mod width, y mod height) for view pixel (x, y).
    // A little larger than the drawable, so that a visible rectangle rounded
    // out to whole pixels fits.
    QSize compositeSize;
    // The kept composite as a framebuffer to copy from, where the context
    // can: its rows run the drawable's way up, so that whole pixels go over
    // as a plain copy instead of a textured quad the rasteriser shades.
    GLuint compositeFramebuffer = 0;
    // What the drawable showed after the last frame.
    platform::Rect drawnVisible;
    platform::Rect drawnDrawable;
};

void ZVView::setCollaborators(ZVViewCollaborators collaborators)
{
    installedCollaborators() = std::move(collaborators);
}

const ZVViewCollaborators& ZVView::collaborators()
{
    return installedCollaborators();
}

ZVView::ZVView(QWidget* parent) : QOpenGLWidget(parent)
{
    registerRendererFilters();
    // Frames draw only their dirty part; the rest of the drawable stays.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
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
    platform::NotificationCenter::defaultCenter().postNotification(mainOpenGLContextWillDeallocNotificationName,
                                                                    context());
    _removeRulersClientView();
    removeGuidesOverlayWindow();
    removeObservers();
    for (const auto token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
    if (m_gl && context()) {
        makeCurrent();
        glDeleteTextures(1, &m_gl->checkerName);
        glDeleteTextures(1, &m_gl->compositeName);
        if (m_gl->compositeFramebuffer)
            glDeleteFramebuffers(1, &m_gl->compositeFramebuffer);
        m_gl.reset();
        doneCurrent();
    }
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
    m_checkerboardDirty = true;
    setNeedsDisplay();
}

void ZVView::uploadCheckerboard()
{
    glBindTexture(GL_TEXTURE_2D, m_gl->checkerName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kCheckerSide, kCheckerSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_checkImage.constBits());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_checkerboardDirty = false;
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
    m_dirtyRect = platform::unionRect(m_dirtyRect, {x0, y0, x1 - x0, y1 - y0});
    update();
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

void ZVView::initializeGL()
{
    initializeOpenGLFunctions();
    m_gl = std::make_unique<GL>();
    for (const auto& [program, fragment] : {std::pair{&m_gl->program, kFragmentShader},
                                            std::pair{&m_gl->copyProgram, kCopyFragmentShader}}) {
        program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
        program->bindAttributeLocation("position", 0);
        program->bindAttributeLocation("texCoord", 1);
        if (!program->link())
            ZV_LOG(QStringLiteral("The canvas program did not link: %1").arg(program->log()));
    }
    glGenTextures(1, &m_gl->checkerName);
    glGenTextures(1, &m_gl->compositeName);
    // A framebuffer blit needs OpenGL (ES) 3 and a single-sampled drawable.
    const QSurfaceFormat surface = context()->format();
    if (surface.majorVersion() >= 3 && format().samples() <= 0)
        glGenFramebuffers(1, &m_gl->compositeFramebuffer);
    m_checkerboardDirty = true;
    rebuildCIContextIfNeeded();
}

void ZVView::resizeGL(int, int)
{
    // A new drawable holds nothing yet.
    setNeedsDisplay();
}

void ZVView::paintGL()
{
    const platform::Rect dirty = m_dirtyRect;
    m_dirtyRect = platform::zeroRect;
    drawFrame(dirty);
}

void ZVView::drawFrame(const platform::Rect& dirtyRect)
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
    const bool moved = !m_gl || visible != m_gl->drawnVisible || drawable != m_gl->drawnDrawable;
    const platform::Rect clip = clipRectForDirtyRect(visible, moved ? visible : dirtyRect);
    m_renderedRects.clear();
    if (moved && m_gl && !platform::containsRect(visible, drawable)) {
        // Beside the canvas nothing is drawn; what was there moved away.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!platform::isEmptyRect(clip))
        drawFrameContent(clip, dirtyRect);
    if (m_gl) {
        m_gl->drawnVisible = visible;
        m_gl->drawnDrawable = drawable;
    }
    if (chain)
        drawOverlays(clip);
}

void ZVView::drawFrameContent(const platform::Rect& clipRect, const platform::Rect& dirtyRect)
{
    if (!m_gl)
        return;
    const platform::Rect v = visibleRect();
    const platform::Rect d = drawableRect();
    const platform::Rect b = bounds();
    const float z = m_zoom;
    const int drawableWidth = int(d.size.width);
    const int drawableHeight = int(d.size.height);
    if (drawableWidth < 1 || drawableHeight < 1)
        return;
    glActiveTexture(GL_TEXTURE0);
    if (m_checkerboardDirty)
        uploadCheckerboard();
    const bool hasImage = updateKeptComposite(dirtyRect);

    // The clip rectangle in view coordinates and in the drawable's.
    const platform::Rect clipInView = platform::offsetRect(clipRect, v.origin.x, v.origin.y);
    const platform::Rect clipInDrawable = platform::offsetRect(clipInView, -d.origin.x, -d.origin.y);

    // The standing state: scissor to the clip rectangle; the canvas is opaque.
    glViewport(0, 0, drawableWidth, drawableHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(int(clipInDrawable.origin.x), int(clipInDrawable.origin.y), int(clipInDrawable.size.width),
              int(clipInDrawable.size.height));
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    const QVector2D drawableSize{float(drawableWidth), float(drawableHeight)};

    // A quad in drawable pixels, the texture coordinates (s0, t0) at its
    // top-left corner and (s1, t1) at its bottom-right one.
    auto drawQuad = [this](QOpenGLShaderProgram& program, const platform::Rect& r, double s0, double t0, double s1,
                       double t1) {
        const GLfloat x0 = GLfloat(r.origin.x), y0 = GLfloat(r.origin.y);
        const GLfloat x1 = GLfloat(platform::maxX(r)), y1 = GLfloat(platform::maxY(r));
        const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const GLfloat texCoords[] = {GLfloat(s0), GLfloat(t1), GLfloat(s1), GLfloat(t1),
                                     GLfloat(s0), GLfloat(t0), GLfloat(s1), GLfloat(t0)};
        program.enableAttributeArray(0);
        program.enableAttributeArray(1);
        program.setAttributeArray(0, GL_FLOAT, positions, 2);
        program.setAttributeArray(1, GL_FLOAT, texCoords, 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        program.disableAttributeArray(0);
        program.disableAttributeArray(1);
    };
    // Canvas rows of the clip rectangle, down from the canvas's top.
    const double left = clipInView.origin.x, right = platform::maxX(clipInView);
    const double top = b.size.height - platform::maxY(clipInView), bottom = b.size.height - clipInView.origin.y;

    QOpenGLShaderProgram& program = m_gl->program;
    if (hasImage) {
        // The kept pixels, in up to four pieces: one each side of the
        // texture's edges.
        const double texWidth = m_gl->compositeSize.width(), texHeight = m_gl->compositeSize.height();
        struct Piece {
            platform::Rect inDrawable;
            double s, t;
        };
        std::vector<Piece> pieces;
        bool whole = true;
        for (const auto& [x0, x1] : wrappedSpans(left, right, texWidth)) {
            for (const auto& [y0, y1] : wrappedSpans(clipInView.origin.y, platform::maxY(clipInView), texHeight)) {
                const Piece piece{{x0 - d.origin.x, y0 - d.origin.y, x1 - x0, y1 - y0},
                                  wrapped(x0, texWidth),
                                  wrapped(y0, texHeight)};
                const platform::Rect& r = piece.inDrawable;
                for (const double c : {r.origin.x, r.origin.y, r.size.width, r.size.height, piece.s, piece.t})
                    whole = whole && c == std::floor(c);
                pieces.push_back(piece);
            }
        }
        if (whole && m_gl->compositeFramebuffer) {
            // Whole pixels: copies, which the scissor test would turn back
            // into shaded quads.
            QOpenGLExtraFunctions* extra = context()->extraFunctions();
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gl->compositeFramebuffer);
            for (const Piece& piece : pieces) {
                const platform::Rect& r = piece.inDrawable;
                const int x = int(r.origin.x), y = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
                const int s = int(piece.s), t = int(piece.t);
                extra->glBlitFramebuffer(s, t, s + w, t + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
            glEnable(GL_SCISSOR_TEST);
        } else {
            QOpenGLShaderProgram& copy = m_gl->copyProgram;
            copy.bind();
            copy.setUniformValue("drawableSize", drawableSize);
            copy.setUniformValue("texture0", 0);
            glBindTexture(GL_TEXTURE_2D, m_gl->compositeName);
            for (const Piece& piece : pieces) {
                const platform::Rect& r = piece.inDrawable;
                drawQuad(copy, r, piece.s / texWidth, (piece.t + r.size.height) / texHeight,
                         (piece.s + r.size.width) / texWidth, piece.t / texHeight);
            }
            copy.release();
        }
    } else {
        // The checkerboard alone, one texel a view pixel, anchored at the canvas's top-left corner.
        program.bind();
        program.setUniformValue("drawableSize", drawableSize);
        program.setUniformValue("texture0", 0);
        program.setUniformValue("useTexture", 1.0f);
        glBindTexture(GL_TEXTURE_2D, m_gl->checkerName);
        drawQuad(program, clipInDrawable, left / kCheckerSide, top / kCheckerSide, right / kCheckerSide,
                 bottom / kCheckerSide);
        program.release();
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // Text selected in place shows inverted.
    if (hasImage && !m_textSelectionRects.empty()) {
        program.bind();
        program.setUniformValue("drawableSize", drawableSize);
        program.setUniformValue("useTexture", 0.0f);
        program.setUniformValue("color", QVector4D(1, 1, 1, 1));
        glEnable(GL_BLEND);
        // Colours only: an inverted alpha would let the window show through.
        glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
        for (const platform::Rect& r : m_textSelectionRects) {
            const platform::Rect inDrawable{r.origin.x * z - d.origin.x, r.origin.y * z - d.origin.y,
                                            r.size.width * z, r.size.height * z};
            drawQuad(program, inDrawable, 0, 0, 0, 0);
        }
        glDisable(GL_BLEND);
        program.release();
    }
    glDisable(GL_SCISSOR_TEST);
}

namespace {

// The pixels of a view rectangle as the canvas shows them: the image's
// premultiplied composite over the checkerboard, rows from the bottom, the
// way the kept texture holds them.
void renderCanvasPixels(const ci::Context& context, const ci::Image& image, const platform::Rect& rect,
                        const QImage& checker, double canvasHeight, std::vector<std::uint8_t>& pixels)
{
    const int w = int(rect.size.width), h = int(rect.size.height);
    const std::size_t rowBytes = std::size_t(w) * 4;
    // The render writes every pixel of its bounds, transparent where the
    // image has none: only without an image is there anything to clear.
    if (image)
        pixels.resize(rowBytes * std::size_t(h));
    else
        pixels.assign(rowBytes * std::size_t(h), 0);
    // Rendered bottom row first: no pass turns the rows over.
    if (image && h > 0)
        context.render(image, pixels.data() + std::size_t(h - 1) * rowBytes, -std::ptrdiff_t(rowBytes),
                       ci::Rect(rect.origin.x, rect.origin.y, w, h), ci::PixelFormat::RGBA8);
    const int left = int(rect.origin.x);
    const int top = int(canvasHeight - platform::maxY(rect));
    const int side = checker.width();
    // Row y from the bottom over the checkerboard, whose rows go down.
    auto overChecker = [&](int y) {
        const std::uint8_t* greys = checker.constScanLine((top + h - 1 - y) % checker.height());
        std::uint8_t* p = pixels.data() + std::size_t(y) * rowBytes;
        int column = left % side;
        for (int x = 0; x < w; ++x, p += 4) {
            const int alpha = p[3];
            if (alpha != 255) {
                const int under = greys[4 * column] * (255 - alpha);
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(std::min(255, p[c] + (under + 127) / 255));
                p[3] = 255;
            }
            if (++column == side)
                column = 0;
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
    glBindTexture(GL_TEXTURE_2D, m_gl->compositeName);
    if (m_gl->compositeSize != size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_gl->compositeSize = size;
        m_keptRect = platform::zeroRect;
        if (m_gl->compositeFramebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, m_gl->compositeFramebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_gl->compositeName, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                ZV_LOG(QStringLiteral("The canvas cannot copy from its kept composite; it draws it instead"));
                glDeleteFramebuffers(1, &m_gl->compositeFramebuffer);
                m_gl->compositeFramebuffer = 0;
            }
            glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        }
    }
    if (m_keptZoom != m_zoom || m_keptBoundsSize != bounds().size)
        m_keptRect = platform::zeroRect;

    // What the kept pixels lack, and what the redraw requests made stale.
    std::vector<platform::Rect> stale = rectsOutside(v, m_keptRect);
    platform::Rect requested =
        platform::integralRect(platform::intersectionRect(platform::intersectionRect(dirtyRect, v), m_keptRect));
    // During a live edit at 100 %, of what the texture shows only the part
    // the editor's image changed is drawn again, from the composite of the
    // whole view that the renderer keeps around the edit: the same pixels.
    const ZVRenderer::LiveEditState shown{std::move(m_shownLiveEditSignature), std::move(m_shownLiveEditImage), {}};
    const ZVRenderer::LiveEditState now = r ? r->liveEditState(m_zoom) : ZVRenderer::LiveEditState();
    bool narrowed = false;
    if (r && m_zoom == 1.0f && stale.empty() && !platform::isEmptyRect(requested)) {
        if (const std::optional<platform::Rect> changed = ZVRenderer::liveEditChangedRect(shown, now)) {
            requested = ci::isNullRect(*changed) ? platform::zeroRect
                                                 : platform::integralRect(platform::intersectionRect(
                                                       requested, platform::insetRect(*changed, -1, -1)));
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

    // Each part rendered, then put in the texture; one that crosses the
    // texture's edges goes in as the pieces either side of them.
    const double texWidth = size.width(), texHeight = size.height();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::vector<std::uint8_t>& pixels = m_canvasPixels;
    std::vector<std::uint8_t> piece;
    // An unpack row length lets a piece go in from the rendered rows in
    // place; OpenGL ES 2 lacks it, and there the piece's rows are copied.
    const bool rowLength = !context()->isOpenGLES() || context()->format().majorVersion() >= 3;
    for (const platform::Rect& rect : stale) {
        m_renderedRects.push_back(rect);
        renderCanvasPixels(*m_ciContext, viewImageForViewRect(narrowed ? v : rect, r), rect, m_checkImage,
                           canvasHeight, pixels);
        const double left = rect.origin.x, bottom = rect.origin.y;
        const int w = int(rect.size.width);
        for (const auto& [x0, x1] : wrappedSpans(left, left + w, texWidth)) {
            for (const auto& [t0, t1] : wrappedSpans(bottom, bottom + rect.size.height, texHeight)) {
                const int pw = int(x1 - x0), ph = int(t1 - t0);
                const std::uint8_t* first =
                    pixels.data() + (std::size_t(t0 - bottom) * std::size_t(w) + std::size_t(x0 - left)) * 4;
                if (pw != w && rowLength) {
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
                } else if (pw != w) {
                    // The piece's rows alone: an upload takes whole rows.
                    piece.resize(std::size_t(pw) * std::size_t(ph) * 4);
                    for (int y = 0; y < ph; ++y)
                        std::memcpy(piece.data() + std::size_t(y) * std::size_t(pw) * 4,
                                    first + std::size_t(y) * std::size_t(w) * 4, std::size_t(pw) * 4);
                    first = piece.data();
                }
                glTexSubImage2D(GL_TEXTURE_2D, 0, int(wrapped(x0, texWidth)), int(wrapped(t0, texHeight)), pw, ph,
                                GL_RGBA, GL_UNSIGNED_BYTE, first);
                if (pw != w && rowLength)
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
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

void ZVView::drawOverlays(const platform::Rect& clipRect)
{
    const platform::Rect v = visibleRect();
    const platform::Rect d = drawableRect();
    QPainter painter(this);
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
}
