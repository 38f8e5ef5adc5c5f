/*
 * Simulates a hanging chain in two alternating halves. move() integrates the velocities into
 * positions and drops the cached path; the next chainBezier() corrects the velocities for
 * stretched or squeezed segments and rebuilds the path, and those corrections take effect in the
 * following move(). Calling chainBezier() again without a move() returns the cache and applies no
 * second correction.
 */
#include "controls/Rope.h"

#include "platform/Log.h"

#include <cmath>
#include <cstdint>

Rope::Rope(const platform::Rect& bounds, int links, int linkDistribution)
    : m_numLinks(links), m_linkDist(static_cast<float>(linkDistribution)), m_bounds(bounds)
{
    ZV_ASSERT(links >= 2, "A rope needs at least its two pinned ends.");
    // Both ends must exist: front(), back() and the pinning below rely on two links or more.
    if (m_numLinks < 2)
        m_numLinks = 2;

    const std::int32_t halfWidth = static_cast<std::int32_t>(bounds.size.width) / 2;
    const std::int32_t halfHeight = static_cast<std::int32_t>(bounds.size.height) / 2;
    // The free links start as a horizontal line centred on the screen.
    const float lineStart = static_cast<float>(halfWidth) - static_cast<float>(m_numLinks) * m_linkDist / 2.0f;

    m_ropes.resize(static_cast<std::size_t>(m_numLinks));
    for (int i = 0; i < m_numLinks; ++i) {
        RopeLink& link = m_ropes[static_cast<std::size_t>(i)];
        // The pointer stays valid because a Rope can be neither copied nor moved.
        link.owner = this;
        if (i == 0) {
            link.pinned = true;
            link.x = 10.0f;
            link.y = 200.0f;
        } else if (i == m_numLinks - 1) {
            link.pinned = true;
            link.x = 200.0f;
            link.y = 60.0f;
        } else {
            link.x = static_cast<float>(i) * m_linkDist + lineStart;
            link.y = static_cast<float>(halfHeight);
        }
    }
}

void Rope::move()
{
    const float left = static_cast<float>(m_bounds.origin.x);
    const float right = static_cast<float>(m_bounds.origin.x + m_bounds.size.width);
    const float top = static_cast<float>(m_bounds.origin.y);
    const float bottom = static_cast<float>(m_bounds.origin.y + m_bounds.size.height);

    for (RopeLink& link : m_ropes) {
        if (link.pinned)
            continue;
        // Gravity is added before damping: from rest, vy becomes (0 + 0.8) * 0.8 = 0.64, and in
        // free fall it approaches 3.2.
        link.vy = (link.vy + link.gravity) * link.damping;
        link.vx = link.vx * link.damping;
        link.x = link.x + link.vx;
        link.y = link.y + link.vy;
        // The link is put back on the edge and its velocity reversed at 0.6 of its size, since
        // bounce is negative.
        if (link.x > right) {
            link.x = right;
            link.vx = link.vx * link.bounce;
        } else if (link.x < left) {
            link.x = left;
            link.vx = link.vx * link.bounce;
        }
        if (link.y > bottom) {
            link.y = bottom;
            link.vy = link.vy * link.bounce;
        } else if (link.y < top) {
            link.y = top;
            link.vy = link.vy * link.bounce;
        }
    }
    m_cachedRopeBezier.reset();
}

const QPainterPath& Rope::chainBezier()
{
    if (m_cachedRopeBezier)
        return *m_cachedRopeBezier;

    QPainterPath path;
    for (std::size_t i = 0; i + 1 < m_ropes.size(); ++i) {
        RopeLink& a = m_ropes[i];
        RopeLink& b = m_ropes[i + 1];
        // The angle points from b to a, so the rest point lies m_linkDist from a towards b. With a
        // at x 0, b at x 30 and distance 20 it is x 20, and cx = (20 - 30) * 0.99 * 0.5 = -4.95: a
        // gains 4.95 and b loses as much, drawing them together.
        const float theta = static_cast<float>(
            std::atan2(static_cast<double>(a.y - b.y), static_cast<double>(a.x - b.x)));
        const float restX = a.x - m_linkDist * std::cos(theta);
        const float restY = a.y - m_linkDist * std::sin(theta);
        const float cx = (restX - b.x) * m_k * 0.5f;
        const float cy = (restY - b.y) * m_k * 0.5f;
        // Pinned ends take part too; moving them from outside replaces their velocity.
        a.vx -= cx;
        a.vy -= cy;
        b.vx += cx;
        b.vy += cy;
        path.moveTo(a.x, a.y);
        path.lineTo(b.x, b.y);
    }
    m_cachedRopeBezier = path;
    return *m_cachedRopeBezier;
}

// The velocity is the distance since the last call, so going from x 100 to 110 leaves vx 10. A
// path already cached is kept, and shows the new position only after the next move().
void Rope::moveEnd(RopeLink& link, const platform::Point& point)
{
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    // The constraint pass sees how fast the end was pulled.
    link.vx = x - link.previousX;
    link.vy = y - link.previousY;
    link.previousX = x;
    link.previousY = y;
    link.x = x;
    link.y = y;
}

void Rope::setFirstLinkPosTo(const platform::Point& point) { moveEnd(m_ropes.front(), point); }

void Rope::setLastLinkPosTo(const platform::Point& point) { moveEnd(m_ropes.back(), point); }

platform::Point Rope::lastLinkPos() const
{
    const RopeLink& last = m_ropes.back();
    return {last.x, last.y};
}
