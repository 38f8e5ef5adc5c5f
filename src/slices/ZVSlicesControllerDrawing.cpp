// ZVSlicesController: drawing the slices over the canvas (the image border,
// the automatic slices, every visible part with its name tag, the selected
// slices with their knobs), the slice colour, and the knob image and name
// tags it keeps for that drawing.
//
// Lines are laid as OpenGL lays one-pixel lines through pixel centres: a
// segment covers the pixels from its start up to, not including, its end,
// and a 16-bit stipple pattern lights the k-th pixel of a primitive when bit
// k mod 16 is set, the count starting again at each primitive.

#include "slices/ZVSlicesController.h"

#include "controls/UmbraImages.h"
#include "document/ZVDocument.h"
#include "platform/ColorArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "slices/ZVSliceStringTexture.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

const QString sliceKnobImageName = QStringLiteral("SliceKnob");

constexpr quint16 kSolid = 0xFFFF;
constexpr quint16 kDotted = 0xAAAA;
constexpr quint16 kDashed = 0x0707;

// Emptied on every change of the setting, whether or not a controller lives
// to see it: a colour chosen with no document open shows in the next one.
std::optional<QColor>& cachedSliceColor()
{
    static std::optional<QColor> color;
    static const platform::NotificationCenter::Token observer = platform::NotificationCenter::defaultCenter().addObserver(
        platform::UserDefaults::DidChangeNotification, nullptr, [](const platform::Notification& notification) {
            if (notification.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString()
                == ZVSlicesController::sliceColorKey)
                color.reset();
        });
    (void)observer;
    return color;
}

// A white square in a dark frame, with a dark centre pixel so its middle reads.
void drawSliceKnob(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(40, 40, 40));
    painter.fillRect(QRect(1, 1, size.width() - 2, size.height() - 2), Qt::white);
    painter.fillRect(QRect(size.width() / 2, size.height() / 2, 1, 1), QColor(40, 40, 40));
}

void registerSliceKnobImage()
{
    static const bool registered = UmbraImages::registerImage(
        sliceKnobImageName, {ZVSlicesController::kKnobSize, ZVSlicesController::kKnobSize}, drawSliceKnob);
    (void)registered;
}

// Clamped into int, far beyond any canvas.
int pixel(double value) { return int(std::clamp(value, -1073741824.0, 1073741824.0)); }

// One stippled run: `count` pixels from (x, y), stepping (dx, dy) (one of
// them ±1), the k-th lit when bit (counter + k) mod 16 of the pattern is set.
struct StippledRun {
    int x, y, dx, dy, count;
    quint16 pattern;
    int counter;
    QColor color;
    bool operator==(const StippledRun&) const = default;
};

// Appends a run; answers the counter after it.
int addRun(std::vector<StippledRun>& runs, int x, int y, int dx, int dy, int count, quint16 pattern, int counter,
           const QColor& color)
{
    if (count <= 0)
        return counter;
    runs.push_back({x, y, dx, dy, count, pattern, counter, color});
    return counter + count;
}

// OpenGL's line loop through the corners of (x, y, w, h), the last column
// and row included.
void addLoop(std::vector<StippledRun>& runs, int x, int y, int w, int h, quint16 pattern, const QColor& color)
{
    const int right = x + w - 1, bottom = y + h - 1;
    int counter = 0;
    counter = addRun(runs, x, y, 1, 0, w - 1, pattern, counter, color);
    counter = addRun(runs, right, y, 0, 1, h - 1, pattern, counter, color);
    counter = addRun(runs, right, bottom, -1, 0, w - 1, pattern, counter, color);
    addRun(runs, x, bottom, 0, -1, h - 1, pattern, counter, color);
}

// Fills the lit pixels of the runs, a stretch of them one rectangle, with
// one call a colour in the order the colours came.
void fillRuns(QPainter& painter, const std::vector<StippledRun>& runs)
{
    std::vector<std::pair<QColor, std::vector<QRect>>> lists;
    auto rectsOf = [&](const QColor& color) -> std::vector<QRect>& {
        for (auto& [listColor, rects] : lists)
            if (listColor == color)
                return rects;
        return lists.emplace_back(color, std::vector<QRect>{}).second;
    };
    for (const StippledRun& run : runs) {
        std::vector<QRect>& rects = rectsOf(run.color);
        const bool vertical = run.dy != 0;
        const int step = run.dx + run.dy;
        for (int k = 0; k < run.count;) {
            if (!(run.pattern >> ((run.counter + k) & 15) & 1)) {
                ++k;
                continue;
            }
            int end = k + 1;
            while (end < run.count && (run.pattern >> ((run.counter + end) & 15) & 1))
                ++end;
            const int lowest = step > 0 ? k : end - 1;
            if (vertical)
                rects.emplace_back(run.x, run.y + step * lowest, 1, end - k);
            else
                rects.emplace_back(run.x + step * lowest, run.y, end - k, 1);
            k = end;
        }
    }
    painter.setPen(Qt::NoPen);
    for (auto& [color, rects] : lists) {
        painter.setBrush(color);
        painter.drawRects(rects.data(), int(rects.size()));
    }
}

} // namespace

// The colour.

QColor ZVSlicesController::sliceColor()
{
    if (const std::optional<QColor>& cached = cachedSliceColor())
        return *cached;
    const std::optional<platform::ArchivedColor> archived =
        platform::unarchiveColor(platform::UserDefaults::standardUserDefaults().objectForKey(sliceColorKey));
    if (!archived)
        return QColor::fromRgbF(244.0f / 255, 179.0f / 255, 60.0f / 255, 1);
    const QColor color = QColor::fromRgbF(float(archived->red), float(archived->green), float(archived->blue),
                                          float(archived->alpha));
    cachedSliceColor() = color;
    return color;
}

void ZVSlicesController::sliceColorChanged() { cachedSliceColor().reset(); }

// The canvas.

void ZVSlicesController::setZVView(ZVView* view)
{
    if (view != m_zvView)
        dropKeptOverlay();
    m_zvView = view;
}

ZVView* ZVSlicesController::canvasView() const
{
    if (m_zvView)
        return m_zvView;
    auto* controller = m_document ? dynamic_cast<ZVDrawWindowController*>(m_document->mainWindowController()) : nullptr;
    return controller && controller->isWindowLoaded() ? controller->view() : nullptr;
}

ZVViewInterfaceController* ZVSlicesController::viewInterfaceChain() const
{
    ZVView* view = canvasView();
    return view ? dynamic_cast<ZVViewInterfaceController*>(view->viewInterfaceController()) : nullptr;
}

platform::Rect ZVSlicesController::cullingRect(const platform::Rect& frame, const platform::Rect& visibleRect,
                                               float zoom)
{
    const double z = zoom;
    const platform::Rect& v = visibleRect;
    const double vy = frame.size.height - (v.origin.y + v.size.height);
    // The end coordinates serve as the size, which only widens the test.
    return {std::floor(v.origin.x / z) - 1, std::floor(vy / z) - 1, std::ceil((v.origin.x + v.size.width) / z) + 1,
            std::ceil((vy + v.size.height) / z) + 1};
}

// The tags.

ZVSliceStringTexture* ZVSlicesController::stringTextureWithName(const QString& name)
{
    if (name.isNull())
        return nullptr;
    auto it = m_stringTextures.find(name);
    if (it == m_stringTextures.end()) {
        QFont font;
        font.setPointSizeF(9);
        font.setBold(true);
        auto texture = std::make_unique<ZVSliceStringTexture>(ZVStringTexture::AttributedString{name, font, Qt::white});
        texture->setTextColor(QColor::fromRgbF(1, 1, 1, 1));
        texture->setBoxColor(sliceTaglineColor());
        texture->setOpenGLContext(canvasView());
        it = m_stringTextures.emplace(name, std::move(texture)).first;
    }
    return it->second.get();
}

void ZVSlicesController::cleanupStringTextures()
{
    for (auto it = m_stringTextures.begin(); it != m_stringTextures.end();) {
        const bool named = std::any_of(m_slices.begin(), m_slices.end(),
                                       [&](const Slice& slice) { return slice->name == it->first; });
        it = named ? std::next(it) : m_stringTextures.erase(it);
    }
}

void ZVSlicesController::sliceSettingsChanged(const Slice&)
{
    setNeedsDisplay();
    cleanupStringTextures();
}

void ZVSlicesController::zvViewOpenGLContextWillDealloc(const void* view)
{
    if (m_knobContext == view)
        _removeKnobTexture();
    dropKeptOverlay();
    // The tags of that view go; the numbered texts and the others of no
    // slice too, as a cleanup drops them.
    for (auto it = m_stringTextures.begin(); it != m_stringTextures.end();)
        it = it->second->openGLContext() == view ? m_stringTextures.erase(it) : std::next(it);
    cleanupStringTextures();
    if (m_zvView == view)
        m_zvView = nullptr;
}

void ZVSlicesController::_prepareKnobTexture()
{
    ZVView* view = canvasView();
    if (!view || !m_knobImage.isNull())
        return;
    registerSliceKnobImage();
    const QImage knob = UmbraImages::imageNamed(sliceKnobImageName);
    if (knob.isNull())
        return;
    m_knobImage = knob.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_knobOpaque = ZVKeptOverlay::isOpaque(m_knobImage);
    m_knobContext = view;
}

// Drawing.

// What one frame draws, worked out before any of it is painted: when it is
// what the kept overlay was drawn for, the kept pixels are those pixels.
struct ZVSlicesController::OverlayScene {
    struct Tag {
        ZVSliceStringTexture* texture; // compared only, drawn while current
        qint64 image;
        platform::Rect bounds;
        double shownWidth, shownHeight;
        bool operator==(const Tag&) const = default;
    };
    struct Selected {
        int x0, y0, w, h;
        bool operator==(const Selected&) const = default;
    };
    std::vector<StippledRun> lines;
    std::vector<Tag> tags;
    std::vector<Selected> selected;
    QColor selectedColor;
    qint64 knob = 0;
    bool operator==(const OverlayScene&) const = default;
};

bool ZVSlicesController::viewDrawRect(const ZVViewDrawContext& context)
{
    ZVView* view = m_zvView;
    if (!view || !context.painter)
        return false;
    if (ZVViewInterfaceController* chain = viewInterfaceChain(); chain && chain->shouldDisableSlicesPreview())
        return false;

    const double z = context.zoom;
    const platform::Rect f = view->frame();
    const double frameWidth = f.size.width, frameHeight = f.size.height;
    auto scene = std::make_shared<OverlayScene>();

    const QColor autoColor = autoSliceColor();
    addLoop(scene->lines, 0, 0, pixel(frameWidth), pixel(frameHeight), kDotted, autoColor);

    const platform::Rect visible = cullingRect(f, view->visibleRect(), context.zoom);
    const std::shared_ptr<const ZVSliceGrid> grid = slicesRects();
    const platform::Rect image = _sliceIntersectionRect();
    const double imageWidth = image.size.width, imageHeight = image.size.height;
    const platform::Rect clipTo{0, 0, imageWidth - 1, imageHeight - 1};

    // The parts of each user slice, numbered in grid order when there are several.
    std::unordered_map<qint32, int> partsOfSlice;
    if (grid) {
        for (const ZVSliceGridEntry& entry : *grid)
            if (entry.isVisiblePart() && entry.original)
                ++partsOfSlice[entry.original->uniqueID];
    }
    std::unordered_map<qint32, int> partsNumbered;
    const QColor partColor = sliceColor();

    static const ZVSliceGrid noGrid;
    for (const ZVSliceGridEntry& entry : grid ? *grid : noGrid) {
        int number = 0;
        if (entry.isVisiblePart() && entry.original && partsOfSlice[entry.original->uniqueID] > 1)
            number = ++partsNumbered[entry.original->uniqueID];
        platform::Rect r = platform::intersectionRect(entry.rect, clipTo);
        if (platform::maxX(r) == imageWidth - 1)
            r.size.width += 1;
        if (platform::maxY(r) == imageHeight - 1)
            r.size.height += 1;
        if (!platform::intersectsRect(r, visible))
            continue;
        const int x0 = pixel(std::floor(r.origin.x * z)), x1 = pixel(std::floor(platform::maxX(r) * z));
        const int y0 = pixel(std::floor(r.origin.y * z)), y1 = pixel(std::floor(platform::maxY(r) * z));
        int w = x1 - x0, h = y1 - y0;
        if (entry.type == ZVSliceGridEntry::automaticSliceType) {
            // The top and left edges are the neighbours' or the border's.
            addRun(scene->lines, x0, y0 + h, 1, 0, w, kDotted, 0, autoColor);
            addRun(scene->lines, x0 + w, y0, 0, 1, h, kDotted, 0, autoColor);
            continue;
        }
        if (!entry.isVisiblePart())
            continue;
        w += 1;
        h += 1;
        addLoop(scene->lines, x0, y0, w, h, kSolid, partColor);

        // The tag, drawn over every line of the grid.
        const QString name = entry.original ? entry.original->name : QString();
        QString tag = name.isEmpty() ? QStringLiteral("ERROR NO NAME") : name;
        if (number > 0 && !name.isEmpty())
            tag = name + QLatin1Char('.') + QString::number(number);
        ZVSliceStringTexture* texture = stringTextureWithName(tag);
        texture->genTextureIfNeeded();
        const double tw = texture->texSize().width, th = texture->texSize().height;
        const platform::Rect c{double(x0), double(y0), double(w - 1), double(h - 1)};
        const platform::Rect base = platform::intersectionRect({double(x0), double(y0), tw, th}, c);
        const platform::Rect part = platform::intersectionRect({x0 + 0.5, y0 + 0.5, tw, th}, c);
        if (tw >= 1 && th >= 1 && base.size.width >= 1 && base.size.height >= 1 && part.size.width >= 1
            && part.size.height >= 1) {
            // One texel a pixel, from the part's first pixel inside its
            // outline to the last one before its far edges.
            scene->tags.push_back({texture, texture->lastBitmapRep().cacheKey(), {x0 + 1.0, y0 + 1.0, tw, th},
                                   std::min(tw, double(w - 2)), std::min(th, double(h - 2))});
        }
    }

    scene->selectedColor = selectedSliceColor();
    for (const Slice& slice : m_selectedSlices) {
        const platform::Rect& r = slice->rect;
        if (!platform::intersectsRect(r, visible))
            continue;
        const int x0 = pixel(std::floor(r.origin.x * z)), y0 = pixel(std::floor(r.origin.y * z));
        int w = pixel(std::floor(platform::maxX(r) * z)) - x0 + 1;
        int h = pixel(std::floor(platform::maxY(r) * z)) - y0 + 1;
        if (x0 + w == pixel(frameWidth) + 1)
            w -= 1;
        if (y0 + h == pixel(frameHeight) + 1)
            h -= 1;
        scene->selected.push_back({x0, y0, w, h});
    }
    if (!scene->selected.empty()) {
        _prepareKnobTexture();
        scene->knob = m_knobImage.cacheKey();
    }

    // Opaque lines and knobs leave the translucent tags, which never
    // overlap, as the only draws a kept image could round differently.
    const bool keepable = autoColor.alpha() == 255 && partColor.alpha() == 255
                          && scene->selectedColor.alpha() == 255 && (scene->selected.empty() || m_knobOpaque);
    const bool unchanged = m_keptScene && *m_keptScene == *scene;
    m_keptScene = scene;

    QPainter& painter = *context.painter;
    painter.save();
    // View pixels from the view's top-left corner, y down.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, frameHeight) * context.viewToWidget);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_keptOverlay.paint(painter, unchanged, keepable, [&](QPainter& p) { paintOverlayScene(p, *scene); });
    painter.restore();
    return false;
}

void ZVSlicesController::paintOverlayScene(QPainter& painter, const OverlayScene& scene)
{
    fillRuns(painter, scene.lines);
    for (const OverlayScene::Tag& tag : scene.tags)
        tag.texture->drawWithBounds(painter, tag.bounds, {tag.bounds.origin, {tag.shownWidth, tag.shownHeight}},
                                    {{0, 0}, {tag.shownWidth, tag.shownHeight}});
    std::vector<StippledRun> runs;
    for (const OverlayScene::Selected& s : scene.selected) {
        runs.clear();
        addLoop(runs, s.x0, s.y0, s.w, s.h, kSolid, Qt::black);
        fillRuns(painter, runs);
        runs.clear();
        addLoop(runs, s.x0, s.y0, s.w, s.h, kDashed, scene.selectedColor);
        fillRuns(painter, runs);
        _paintKnobsForRect(painter, {s.x0 + 0.5, s.y0 + 0.5, double(s.w), double(s.h)});
    }
}

void ZVSlicesController::_paintKnobsForRect(QPainter& painter, const platform::Rect& rect)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    for (const platform::Point centre : {platform::Point{x, y}, {x, y + h / 2}, {x, y + h - 1}, {x + w - 1, y},
                                         {x + w - 1, y + h / 2}, {x + w - 1, y + h - 1}, {x + w / 2, y},
                                         {x + w / 2, y + h - 1}})
        _paintKnob(painter, centre);
}

void ZVSlicesController::_paintKnob(QPainter& painter, platform::Point centre)
{
    _prepareKnobTexture();
    if (m_knobImage.isNull())
        return;
    // The pixels whose centres the 11-pixel quad from (x − 6, y − 6) covers,
    // the half-pixel translation included.
    const int left = pixel(std::ceil(centre.x - 6)), top = pixel(std::floor(centre.y - 5));
    painter.drawImage(QRect(left, top, kKnobSize, kKnobSize), m_knobImage);
}
