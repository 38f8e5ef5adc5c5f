#pragma once

// The rope of a centre control: a chain of links pulled down by gravity,
// slowed by damping, bounced off the edges of its bounds and held at rest
// length by a constraint pass. Both ends are pinned and moved only from
// outside. Positions are in the rope window's coordinates (y grows downward);
// all arithmetic is single precision so that runs are reproducible.

#include "platform/Geometry.h"

#include <QPainterPath>

#include <optional>
#include <vector>

class Rope;

struct RopeLink {
    float damping = 0.8f;
    float gravity = 0.8f;
    float bounce = -0.6f;
    Rope* owner = nullptr; // back link, not owned
    float x = 0.0f;
    float y = 0.0f;
    bool pinned = false;
    float vx = 0.0f;
    float vy = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
};

class Rope {
public:
    // At least two links: the pinned first and last.
    Rope(const platform::Rect& bounds, int links, int linkDistribution);
    Rope(const Rope&) = delete;
    Rope& operator=(const Rope&) = delete;

    // One integration step of every free link.
    void move();
    // The constraint pass and the rope's path, both done once per step: the
    // path is cached until the next move.
    const QPainterPath& chainBezier();

    void setFirstLinkPosTo(const platform::Point& point);
    void setLastLinkPosTo(const platform::Point& point);
    platform::Point lastLinkPos() const;

    int numLinks() const { return m_numLinks; }
    float linkDist() const { return m_linkDist; }
    float k() const { return m_k; }
    const platform::Rect& bounds() const { return m_bounds; }
    const std::vector<RopeLink>& links() const { return m_ropes; }
    // For tests that place a link by hand.
    RopeLink& linkAt(int index) { return m_ropes.at(static_cast<std::size_t>(index)); }

private:
    static void moveEnd(RopeLink& link, const platform::Point& point);

    int m_numLinks;
    float m_linkDist;
    float m_k = 0.99f;
    platform::Rect m_bounds;
    std::vector<RopeLink> m_ropes;
    std::optional<QPainterPath> m_cachedRopeBezier;
};

// The colour picker's rope is the same chain.
using ZVColorPickerRope = Rope;
