#pragma once

// ZVGridDrawDelegate: draws the document's grid over the canvas while the
// grid is shown: main lines at the spacing of the preferences, anchored at
// the rulers' origin, and dotted subdivision lines between them, each one
// view pixel wide whatever the zoom. No two lines are drawn closer than 5
// view pixels. The grid's geometry is shared with snapping, which puts the
// same lines in image pixels.
//
//   chain.addDelegate(std::make_shared<ZVGridDrawDelegate>(), 4445, "GRID_TRACKER_NAME");
//
// Main thread only.

#include "platform/Geometry.h"
#include "render/ZVViewCollaborators.h"

#include <QColor>

#include <cmath>

class ZVGridDrawDelegate : public ZVViewInterfaceDelegate {
public:
    // The grid's preferences, as a draw or a snap reads them.
    struct Settings {
        float space = 0;      // in grid units
        std::int32_t unit = 0;
        qint64 subdivisions = 0;
        static Settings fromDefaults();
    };
    // The smallest distance between two lines, in the pixels they are laid in.
    static constexpr float kMinimumSpacing = 5;

    // One unit of the grid in image pixels times the scale, at least the minimum.
    static float gridSpacing(float unitFactor, float space, float scale);
    // Where the first line before the edge lies: vertical lines fall on x ≡
    // offset and horizontal lines on y ≡ −offset modulo the spacing.
    static double gridOriginX(double offset, float spacing);
    static double gridOriginY(double offset, float spacing);
    // Lines are laid from 0 to this index, inclusive.
    static qint64 gridLineCount(double length, float spacing);
    // The distance between subdivisions of lines the spacing apart (any count).
    static float subdivisionSpacing(float spacing, qint64 subdivisions);
    // Visits base + trunc(k × sub), k = 1 ... count, that fall within [low,
    // high), ascending and each position once. The positions never fall as k
    // grows, so the first and each next one are found by halving: the work
    // is the positions visited, whatever the count.
    template <class Visit>
    static void forSubdivisionsWithin(double base, float sub, qint64 count, double low, double high, Visit visit);
    // The subdivisions' colour: the grid colour lightened by a fifth of its alpha.
    static QColor subdivisionColor(const QColor& gridColor);

    void setZVView(ZVView* view) override { m_view = view; }
    bool viewDrawRect(const ZVViewDrawContext& context) override;

private:
    ZVView* m_view = nullptr; // not owned
};

template <class Visit>
void ZVGridDrawDelegate::forSubdivisionsWithin(double base, float sub, qint64 count, double low, double high,
                                               Visit visit)
{
    const auto at = [&](qint64 k) { return base + std::trunc(float(k) * sub); };
    // The first k in [from, count] whose position passes the bound; 0 when none does.
    const auto firstPast = [&](qint64 from, double bound, bool strictly) -> qint64 {
        const auto passes = [&](qint64 k) {
            const double position = at(k);
            return strictly ? position > bound : position >= bound;
        };
        if (from > count || !passes(count))
            return 0;
        qint64 lowK = from, highK = count;
        while (lowK < highK) {
            const qint64 middle = lowK + (highK - lowK) / 2;
            if (passes(middle))
                highK = middle;
            else
                lowK = middle + 1;
        }
        return lowK;
    };
    for (qint64 k = firstPast(1, low, false); k >= 1;) {
        const double position = at(k);
        if (!(position < high))
            return;
        visit(position);
        if (k == count)
            return;
        k = at(k + 1) > position ? k + 1 : firstPast(k + 1, position, true);
    }
}
