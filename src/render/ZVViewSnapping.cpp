// ZVView: snapping a dragged rectangle or point onto the canvas edges, the
// layers, the guides, the slices and the grid. Each axis keeps the nearest
// target in reach; among equal distances the first tested wins, so the
// order of the passes and of the tests is the tie-break.

#include "render/ZVView.h"

#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "platform/UserDefaults.h"
#include "render/ZVGridDrawDelegate.h"

#include <algorithm>
#include <cmath>

namespace {

// One axis of the moving rectangle: its origin, size and best target so far.
struct SnapAxis {
    double origin = 0;
    double size = 0;
    float best = 0;
    double snapped = 0;

    // A target line at t is in reach of an edge at e when the pixel strip
    // from t to t + 1 overlaps the open band from e − d to e + d.
    void test(double t, double e, float d, double snappedOrigin)
    {
        if (!(t < e + d && t + 1 > e - d))
            return;
        const float distance = float(std::fabs(t - e));
        if (distance < best) {
            best = distance;
            snapped = snappedOrigin;
        }
    }
    void minEdge(double t, float d) { test(t, origin, d, t); }
    void maxEdge(double t, float d) { test(t, origin + size, d, t - size); }
    // The min edge then the max edge against one line.
    void line(double t, float d)
    {
        minEdge(t, d);
        maxEdge(t, d);
    }
    // Whether any of three targets can be in reach of either edge: most
    // rectangles are far from the moving one, and one test skips all six.
    bool mayReach(double centre, double low, double high, float d) const
    {
        const double lowest = std::min(centre, low);
        const double highest = std::max(centre, high);
        const double edgeLow = std::min(origin, origin + size);
        const double edgeHigh = std::max(origin, origin + size);
        return highest + 1 > edgeLow - d && lowest < edgeHigh + d;
    }
    // A target rectangle's centre and edges on this axis.
    void rect(double centre, double low, double high, float d)
    {
        minEdge(centre, d);
        minEdge(low, d);
        minEdge(high, d);
        maxEdge(centre, d);
        maxEdge(low, d);
        maxEdge(high, d);
    }
};

struct Snapper {
    SnapAxis x, y;
    float reach = 1;
    float* xAccuracy = nullptr;
    float* yAccuracy = nullptr;

    // Writes the accuracies; true when both axes hit exactly.
    bool checkpoint() const
    {
        if (xAccuracy)
            *xAccuracy = x.best;
        if (yAccuracy)
            *yAccuracy = y.best;
        return x.best == 0 && y.best == 0;
    }
    void rect(const platform::Rect& r)
    {
        const double right = platform::maxX(r), top = platform::maxY(r);
        // The centres are rounded through float: they lie within a pixel
        // (and float's error) of the edges, so a test widened by that much
        // skips the rounding for the far rectangles without changing any
        // result.
        if (mayReachWidened(x, r.origin.x, right)) {
            const double cx = std::floor(float(r.origin.x + r.size.width / 2));
            if (x.mayReach(cx, r.origin.x, right, reach))
                x.rect(cx, r.origin.x, right, reach);
        }
        if (mayReachWidened(y, r.origin.y, top)) {
            const double cy = std::round(float(r.origin.y + r.size.height / 2));
            if (y.mayReach(cy, r.origin.y, top, reach))
                y.rect(cy, r.origin.y, top, reach);
        }
    }
    bool mayReachWidened(const SnapAxis& axis, double a, double b) const
    {
        const double low = std::min(a, b), high = std::max(a, b);
        return axis.mayReach(low, low - 1 - std::fabs(low) * 1e-6, high + 1 + std::fabs(high) * 1e-6, reach);
    }
    platform::Rect result() const { return {x.snapped, y.snapped, x.size, y.size}; }
};

// The lines 0 ... count laid every `spacing` from `origin` (each with its
// subdivisions, up to one spacing after it) that may be in reach of an edge
// of the axis: the others cannot change the result, so they are not visited.
// Two indexes of margin on each side cover the rounding of the positions.
struct LineRange {
    qint64 first = 0;
    qint64 last = -1; // empty when below first
};
LineRange linesInReach(double edge, float d, double origin, float spacing, qint64 count)
{
    const double low = std::max(0.0, (edge - d - 1 - origin) / spacing - 2);
    const double high = std::min(double(count), (edge + d - origin) / spacing + 2);
    if (!(low <= high))
        return {};
    return {qint64(low), qint64(high)};
}

// The lines in reach of either edge, each once and in ascending order.
template <class Visit>
void forLinesInReach(const SnapAxis& axis, float d, double origin, float spacing, qint64 count, Visit visit)
{
    LineRange low = linesInReach(axis.origin, d, origin, spacing, count);
    const LineRange high = linesInReach(axis.origin + axis.size, d, origin, spacing, count);
    if (low.last >= high.first - 1 && high.last >= low.first) {
        low = {std::min(low.first, high.first), std::max(low.last, high.last)};
        for (qint64 i = low.first; i <= low.last; ++i)
            visit(i);
        return;
    }
    for (const LineRange& range : {low, high}) {
        for (qint64 i = range.first; i <= range.last; ++i)
            visit(i);
    }
}

// The subdivisions after the line at base that may be in reach of either
// edge of the axis (the strip from t to t + 1 meets the band e ± d), each
// once and ascending.
template <class Visit>
void forSubdivisionsInReach(const SnapAxis& axis, float d, double base, float sub, qint64 count, Visit visit)
{
    const double lowEdge = std::min(axis.origin, axis.origin + axis.size);
    const double highEdge = std::max(axis.origin, axis.origin + axis.size);
    // The band of each edge; the second starts where the first ends when they meet.
    const double lowEnd = lowEdge + d;
    ZVGridDrawDelegate::forSubdivisionsWithin(base, sub, count, std::floor(lowEdge - d - 1), lowEnd, visit);
    ZVGridDrawDelegate::forSubdivisionsWithin(base, sub, count, std::max(lowEnd, std::floor(highEdge - d - 1)),
                                              highEdge + d, visit);
}

// Rounding half away from zero of a value that is not negative, without
// the library call: exact, as a float plus one half is exact in double.
double roundPositive(float value) { return std::floor(double(value) + 0.5); }

bool defaultFlag(const platform::UserDefaults& defaults, const char* key)
{
    return defaults.boolForKey(QString::fromLatin1(key));
}

} // namespace

float ZVView::snapDistance() const { return std::max(1.0f, std::ceil(4.0f / m_zoom)); }

platform::Rect ZVView::snappedRect(const platform::Rect& rect, const LayerList* ignoreLayers, bool snapToGuides,
                                   bool /*snapToSelection*/, const std::vector<qint32>* ignoreSliceIDs,
                                   bool ignoreDocumentBounds, const platform::Rect& tempSliceSnapRect,
                                   float* xAccuracy, float* yAccuracy) const
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const float d = snapDistance();
    Snapper s;
    s.reach = d;
    s.xAccuracy = xAccuracy;
    s.yAccuracy = yAccuracy;
    s.x = {rect.origin.x, rect.size.width, 100 * d, rect.origin.x};
    s.y = {rect.origin.y, rect.size.height, 100 * d, rect.origin.y};
    const double w = m_baseSize.width;
    const double h = m_baseSize.height;
    const ZVViewDocument* document = viewDocument();

    if (defaultFlag(defaults, "ZVSnapToDocumentBounds") && !ignoreDocumentBounds) {
        s.x.minEdge(0, d);
        s.x.minEdge(w, d);
        s.x.maxEdge(0, d);
        s.x.maxEdge(w, d);
        s.y.minEdge(0, d);
        s.y.minEdge(h, d);
        s.y.maxEdge(0, d);
        s.y.maxEdge(h, d);
        if (s.checkpoint())
            return s.result();
    }

    if (defaultFlag(defaults, "ZVSnapToLayers")) {
        if (const IMMagickWand* model = magickWand()) {
            bool hit = false;
            if (const IMRootLayer* root = model->rootLayer().get()) {
                root->forEachFlatSublayer([&](const std::shared_ptr<IMBaseLayer>& layer) {
                    if (hit || layer->isGroupLayer()
                        || (ignoreLayers
                            && std::find(ignoreLayers->begin(), ignoreLayers->end(), layer) != ignoreLayers->end()))
                        return;
                    s.rect(layer->layerRect());
                    hit = s.checkpoint();
                });
            }
            if (hit)
                return s.result();
        }
    }

    if (document && snapToGuides && defaultFlag(defaults, "ZVSnapToGuides")
        && !document->rulersDictionaryValueForKey(QStringLiteral("ZVGuidesHiddenKey")).toBool()) {
        const QString orientationKey = QStringLiteral("ZVGuideOrientationKey");
        const QString positionKey = QStringLiteral("ZVGuidePositionKey");
        const QVariantList guides = document->guides();
        QVariantMap converted;
        for (const QVariant& entry : guides) {
            // A guide is a map: read it in place, as a copy costs more than its test.
            const QVariantMap& guide = entry.typeId() == QMetaType::QVariantMap
                ? *static_cast<const QVariantMap*>(entry.constData())
                : (converted = entry.toMap());
            const double p = guide.value(positionKey).toFloat();
            (guide.value(orientationKey).toLongLong() != 0 ? s.x : s.y).line(p, d);
            if (s.checkpoint())
                return s.result();
        }
    }

    if (defaultFlag(defaults, "ZVSnapToSlices")) {
        if (document) {
            for (const ZVViewSlice& slice : document->slices()) {
                if (ignoreSliceIDs
                    && std::find(ignoreSliceIDs->begin(), ignoreSliceIDs->end(), slice.uniqueID) != ignoreSliceIDs->end())
                    continue;
                s.rect(slice.rect);
                if (s.checkpoint())
                    return s.result();
            }
        }
        if (tempSliceSnapRect != platform::zeroRect) {
            s.rect(tempSliceSnapRect);
            if (s.checkpoint())
                return s.result();
        }
    }

    if (document && defaultFlag(defaults, "ZVSnapToGrid")
        && document->rulersDictionaryValueForKey(QStringLiteral("ZVGridVisibleKey")).toBool()) {
        using Grid = ZVGridDrawDelegate;
        const Grid::Settings settings = Grid::Settings::fromDefaults();
        const float sx = Grid::gridSpacing(document->unitConversionFactorFromIndex(settings.unit, 0), settings.space, 1);
        const float sy = Grid::gridSpacing(document->unitConversionFactorFromIndex(settings.unit, 1), settings.space, 1);
        if (std::isfinite(sx) && std::isfinite(sy)) {
            const platform::Point offset = document->rulersOffset();
            const double ox = Grid::gridOriginX(offset.x, sx);
            const double oy = Grid::gridOriginY(offset.y, sy);
            const qint64 nx = Grid::gridLineCount(w, sx);
            const qint64 ny = Grid::gridLineCount(h, sy);
            forLinesInReach(s.x, d, ox, sx, nx,
                            [&](qint64 i) { s.x.line(std::trunc(std::floor(float(i) * sx) + ox), d); });
            forLinesInReach(s.y, d, oy, sy, ny,
                            [&](qint64 j) { s.y.line(std::trunc(roundPositive(float(j) * sy) + oy), d); });
            if (s.checkpoint())
                return s.result();
            const qint64 n = settings.subdivisions;
            const float subX = Grid::subdivisionSpacing(sx, n);
            const float subY = Grid::subdivisionSpacing(sy, n);
            if (n > 0 && subX >= Grid::kMinimumSpacing && subY >= Grid::kMinimumSpacing) {
                // After every line the same steps trunc(k × sub), k = 1 ... n:
                // only those in reach of an edge are tested, in the order of k.
                const auto subdivisions = [&](SnapAxis& axis, double base, float sub) {
                    forSubdivisionsInReach(axis, d, base, sub, n, [&](double t) { axis.line(t, d); });
                };
                forLinesInReach(s.x, d, ox, sx, nx, [&](qint64 i) {
                    subdivisions(s.x, std::trunc(roundPositive(float(i) * sx) + ox), subX);
                });
                forLinesInReach(s.y, d, oy, sy, ny, [&](qint64 j) {
                    subdivisions(s.y, std::trunc(roundPositive(float(j) * sy) + oy), subY);
                });
                if (s.checkpoint())
                    return s.result();
            }
        }
    }
    s.checkpoint();
    return s.result();
}

platform::Rect ZVView::snappedRectSnapToSelection(const platform::Rect& rect, bool snapToSelection) const
{
    return snappedRect(rect, nullptr, true, snapToSelection);
}

platform::Rect ZVView::snappedRectIgnoreSlices(const platform::Rect& rect,
                                               const std::vector<qint32>& ignoreSliceIDs) const
{
    return snappedRect(rect, nullptr, true, true, &ignoreSliceIDs);
}

platform::Rect ZVView::snappedRectIgnoreSlice(const platform::Rect& rect, qint32 ignoreSliceID,
                                              const platform::Rect& tempSliceSnapRect) const
{
    const std::vector<qint32> ignored{ignoreSliceID};
    return snappedRect(rect, nullptr, true, true, &ignored, false, tempSliceSnapRect);
}

platform::Point ZVView::snappedPoint(platform::Point point) const
{
    return snappedRect({point, {0, 0}}).origin;
}

platform::Point ZVView::snappedBasePoint(platform::Point basePoint) const
{
    const double h = m_baseSize.height;
    const platform::Point snapped = snappedPoint({basePoint.x, h - basePoint.y});
    return {snapped.x, h - snapped.y};
}
