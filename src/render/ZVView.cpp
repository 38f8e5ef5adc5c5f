// ZVView: creation and teardown, the image context, the checkerboard, the
// frame and redraw requests.

#include "render/ZVView.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"

#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>

#include <cmath>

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

// One textured quad in drawable pixels (y up), drawn through one small program.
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

} // namespace

struct ZVView::GL {
    QOpenGLShaderProgram program;
    GLuint checkerName = 0;
    GLuint compositeName = 0;
    QSize compositeSize;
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
            if (guidesAndGridKeys().contains(n.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString())
                && m_clipView)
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
    removeObservers();
    for (const auto token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
    if (m_gl && context()) {
        makeCurrent();
        glDeleteTextures(1, &m_gl->checkerName);
        glDeleteTextures(1, &m_gl->compositeName);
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

// The image context follows the document's working colour space.

void ZVView::rebuildCIContextIfNeeded()
{
    IMMagickWand* model = magickWand();
    ci::ColorSpace working = model ? model->workingColorSpace() : ci::ColorSpace();
    if (working.isNull())
        working = ci::ColorSpace::deviceRGB();
    if (m_cachedWorkingSpace && *m_cachedWorkingSpace == working && m_ciContext)
        return;
    m_ciContext = std::make_unique<ci::Context>(
        ci::Context::Options{.workingColorSpace = working, .outputColorSpace = ci::ColorSpace::deviceRGB()});
    m_cachedWorkingSpace = working;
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
    m_gl->program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    m_gl->program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    m_gl->program.bindAttributeLocation("position", 0);
    m_gl->program.bindAttributeLocation("texCoord", 1);
    if (!m_gl->program.link())
        ZV_LOG(QStringLiteral("The canvas program did not link: %1").arg(m_gl->program.log()));
    glGenTextures(1, &m_gl->checkerName);
    glGenTextures(1, &m_gl->compositeName);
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
        m_lastVisibleRect = visible;
        m_lastFrame = clipFrame;
        m_lastZoom = z;
    }
    if (chain && (!unchanged || overlayWantsRedisplay))
        chain->displayInterfaceOverlay();

    const platform::Rect clip = clipRectForDirtyRect(visible, dirtyRect);
    if (!platform::isEmptyRect(clip))
        drawFrameContent(clip, dirtyRect);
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
    // The clip rectangle in view coordinates and in the drawable's.
    const platform::Rect clipInView = platform::offsetRect(clipRect, v.origin.x, v.origin.y);
    const platform::Rect clipInDrawable = platform::offsetRect(clipInView, -d.origin.x, -d.origin.y);

    // The standing state: premultiplied blending, scissor to the clip rectangle.
    glViewport(0, 0, drawableWidth, drawableHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(int(clipInDrawable.origin.x), int(clipInDrawable.origin.y), int(clipInDrawable.size.width),
              int(clipInDrawable.size.height));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    m_gl->program.bind();
    m_gl->program.setUniformValue("drawableSize", QVector2D(float(drawableWidth), float(drawableHeight)));
    m_gl->program.setUniformValue("texture0", 0);
    glActiveTexture(GL_TEXTURE0);

    // Quads in drawable pixels; the texture coordinates of each corner given.
    auto drawQuad = [this](const platform::Rect& r, auto texCoordAt) {
        const GLfloat x0 = GLfloat(r.origin.x), y0 = GLfloat(r.origin.y);
        const GLfloat x1 = GLfloat(platform::maxX(r)), y1 = GLfloat(platform::maxY(r));
        const QPointF t00 = texCoordAt(x0, y0), t10 = texCoordAt(x1, y0), t01 = texCoordAt(x0, y1),
                      t11 = texCoordAt(x1, y1);
        const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const GLfloat texCoords[] = {GLfloat(t00.x()), GLfloat(t00.y()), GLfloat(t10.x()), GLfloat(t10.y()),
                                     GLfloat(t01.x()), GLfloat(t01.y()), GLfloat(t11.x()), GLfloat(t11.y())};
        m_gl->program.enableAttributeArray(0);
        m_gl->program.enableAttributeArray(1);
        m_gl->program.setAttributeArray(0, GL_FLOAT, positions, 2);
        m_gl->program.setAttributeArray(1, GL_FLOAT, texCoords, 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };

    // The checkerboard, one texel a view pixel, anchored at the view's top-left corner.
    if (m_checkerboardDirty)
        uploadCheckerboard();
    m_gl->program.setUniformValue("useTexture", 1.0f);
    glBindTexture(GL_TEXTURE_2D, m_gl->checkerName);
    drawQuad(clipInDrawable, [&](GLfloat x, GLfloat y) {
        return QPointF((d.origin.x + x) / kCheckerSide, (b.size.height - (d.origin.y + y)) / kCheckerSide);
    });

    // The image of the dirty part.
    const platform::Rect imageRect = baseVisibleRectFromVisibleRect(platform::intersectionRect(dirtyRect, v));
    ci::Image image = m_renderImage;
    if (!image) {
        if (ZVRenderer* r = renderer())
            image = r->viewImageForVisibleRect(imageRect, z);
    }
    const platform::Rect source = sourceRectForClipRect(v, clipRect, z);
    if (image && source != platform::zeroRect) {
        const bool magnified = z > 1.5f;
        if (magnified) {
            if (const ci::Image zoomed = outputOfFilter(QStringLiteral("ZVViewZoomFilter"), {{"inputImage", image}}))
                image = zoomed;
        }
        rebuildCIContextIfNeeded();
        const ci::Rect extent = image.extent();
        const platform::Rect drawn = platform::intersectionRect(
            source, {extent.origin.x, extent.origin.y, extent.size.width, extent.size.height});
        const platform::Rect drawnInView{drawn.origin.x * z, drawn.origin.y * z, drawn.size.width * z,
                                         drawn.size.height * z};
        const platform::Rect target = platform::integralRect(platform::intersectionRect(drawnInView, clipInView));
        if (!platform::isEmptyRect(target)) {
            const ci::Image inView =
                z == 1.0f ? image
                          : image.imageByApplyingTransform(ci::AffineTransform::scale(z, z),
                                                           magnified ? ci::Sampling::Nearest : ci::Sampling::Linear);
            const int w = int(target.size.width);
            const int h = int(target.size.height);
            // The render writes every pixel of its bounds.
            m_frameBuffer.resize(std::size_t(w) * std::size_t(h) * 4);
            m_ciContext->render(inView, m_frameBuffer.data(), std::ptrdiff_t(w) * 4,
                                ci::Rect(target.origin.x, target.origin.y, target.size.width, target.size.height),
                                ci::PixelFormat::RGBA8);

            // The composite texture covers the drawable, rows from its top.
            glBindTexture(GL_TEXTURE_2D, m_gl->compositeName);
            if (m_gl->compositeSize != QSize(drawableWidth, drawableHeight)) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, drawableWidth, drawableHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                m_gl->compositeSize = QSize(drawableWidth, drawableHeight);
            }
            const platform::Rect inDrawable = platform::offsetRect(target, -d.origin.x, -d.origin.y);
            const int top = drawableHeight - int(platform::maxY(inDrawable));
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, int(inDrawable.origin.x), top, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                            m_frameBuffer.data());
            drawQuad(inDrawable, [&](GLfloat x, GLfloat y) {
                return QPointF(x / drawableWidth, (drawableHeight - y) / drawableHeight);
            });
        }

        // Text selected in place shows inverted.
        if (!m_textSelectionRects.empty()) {
            m_gl->program.setUniformValue("useTexture", 0.0f);
            m_gl->program.setUniformValue("color", QVector4D(1, 1, 1, 1));
            glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
            for (const platform::Rect& r : m_textSelectionRects) {
                const platform::Rect inDrawable{r.origin.x * z - d.origin.x, r.origin.y * z - d.origin.y,
                                                r.size.width * z, r.size.height * z};
                drawQuad(inDrawable, [](GLfloat, GLfloat) { return QPointF(); });
            }
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    m_gl->program.disableAttributeArray(0);
    m_gl->program.disableAttributeArray(1);
    m_gl->program.release();
    glDisable(GL_SCISSOR_TEST);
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
