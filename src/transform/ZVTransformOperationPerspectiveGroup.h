#pragma once

// ZVTransformOperationPerspectiveGroup: the base of the transforms whose box
// is a general quadrilateral. It classifies a press (a handle, the inside,
// or the band just outside a side), hands each drag point to its subclass,
// ends the drag with one "Transform" step, answers the cursor, and makes the
// transparent background the perspective preview lays the layers on.
//
// Kinds (transformType): corners 0, 2, 4, 6; side handles 1, 3, 5, 7; side
// bands 8 (side 0–2), 9 (2–4), 10 (4–6), 11 (6–0); the whole box 12.
//
// The subclasses differ only in how a drag reshapes the box:
//   ZVTransformOperationSkew: a corner slides along one of its sides, a side
//     along its own line;
//   ZVTransformOperationDistort: a corner follows the pointer, a side moves
//     parallel to itself;
//   ZVTransformOperationPerspective: as skew, with the other corner of the
//     chosen side moving the opposite way.

#include "transform/ZVTransformOperationInteractive.h"

#include "ci/Image.h"

class ZVTransformController;

class ZVTransformOperationPerspectiveGroup : public ZVTransformOperationInteractive {
public:
    static constexpr qint64 kWholeBoxDrag = 12;
    static inline const QString MoveOffsetPointKey = QStringLiteral("kTransformInfoLabelKey_MoveOffsetPoint");

    QString operationID() const override { return QStringLiteral("ZVTransformOperationPerspectiveGroup"); }
    QString undoActionNameForType(qint64 type) const override { return undoActionNameForPerspectiveGroupDragType(type); }
    QString undoActionNameForPerspectiveGroupDragType(qint64 type) const;
    int locationByLocalMousePoint(platform::Point, const Points&) const override { return 0; }

    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override;
    bool mouseUp(const ZVViewEvent& event) override;
    std::optional<QCursor> _cursorForLocalPoint(platform::Point localPoint) override;

    // The hit test at a point (overlay coordinates); the flags are unused.
    void _processMouseDownAtLocalPoint(platform::Point localPoint, quint32 modifiers);
    // One drag step to a snapped point; answers whether the preview must be
    // made again. Each subclass has its own.
    virtual bool _processMouseDragAtLocalPoint(platform::Point localPoint, quint32 modifiers);

    // A minus the foot of the perpendicular from P on the line through A and B.
    static platform::Point getPerspectiveGroupDistanceFromPoint(platform::Point P, platform::Point A,
                                                                platform::Point B);
    platform::Point perspectiveDistanceToA() const { return m_perspectiveDistanceToA; }
    void setPerspectiveDistanceToA(platform::Point distance) { m_perspectiveDistanceToA = distance; }

    // The base's information, then the transparent background over the box.
    void initLayersTransformInfoWithLayers(const ZVLayerList& layers, platform::Rect boundingRect, bool rectIsFlipped,
                                           bool useCurrentSelection, const platform::Rect& rectForSelection) override;
    // A clear image with the extent (0, 0, width, height); it holds no pixels
    // of its own, whatever its size. Null for a size that is not positive.
    static ci::Image generateTransparentCIImage(double width, double height);

protected:
    // Whether a press on a side records the distance to its first corner.
    virtual bool recordsSideDistance() const { return true; }
    // The whole-box move shared by the three, with its info label.
    void dragWholeBox(platform::Point P, quint32 modifiers);
    // Skew and perspective: the whole box, a side slid along its line, or a
    // corner by the geometry given.
    using CornerGeometry = Points (*)(const Points& T, int corner, platform::Point q);
    bool dragSlidingBox(platform::Point p, quint32 modifiers, CornerGeometry corner);
    // Stores a new live box unless a point is not finite.
    void storeLiveBox(const Points& points);
    ZVTransformController* controller() const { return _transformControllerIfExists(); }

public:
    // What the last whole-box step showed in the info label.
    const QVariantMap& infoLabelsDictionary() const { return m_infoLabelsDictionary; }

private:
    platform::Point m_perspectiveDistanceToA{0, 0};
    QVariantMap m_infoLabelsDictionary;
};

// The drag geometry, on base points: T the box at the press, q the drag
// point, places modulo 8. Each answers the nine points of the new box.
namespace perspective_geometry {
using Points = ZVTransformOperation::Points;
using platform::Point;
// The foot of q on the line through G and H, by coordinates when the line is
// vertical or horizontal (tested in that order).
Point footOnLine(Point q, Point G, Point H);
// The corners of the side of a side kind (1, 8: 0–2; 3, 9: 2–4; 5, 10: 4–6;
// 7, 11: 6–0).
std::pair<int, int> sideOfKind(qint64 kind);
Points moved(const Points& T, Point delta);
// Distort: the corner at q, its two midpoints following.
Points distortCorner(const Points& L, int corner, Point q);
// Distort: the side moved by delta, the centre on the diagonal from its
// first corner.
Points distortSide(const Points& T, qint64 kind, Point delta);
// Skew and perspective: the side slid along its own line.
Points slideSide(const Points& T, qint64 kind, Point q, Point distanceToA);
// Skew and perspective: the side a corner slides along (the next corner's
// place or the previous one's) and where on it the corner lands.
int slidingNeighbour(const Points& T, int corner, Point q, Point* landing);
Points skewCorner(const Points& T, int corner, Point q);
Points perspectiveCorner(const Points& T, int corner, Point q);
} // namespace perspective_geometry

class ZVTransformOperationSkew : public ZVTransformOperationPerspectiveGroup {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationSkew"); }
    int typeTag() const override { return kTypeSkew; }
    bool _processMouseDragAtLocalPoint(platform::Point localPoint, quint32 modifiers) override;
};

class ZVTransformOperationDistort : public ZVTransformOperationPerspectiveGroup {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationDistort"); }
    int typeTag() const override { return kTypeDistort; }
    bool _processMouseDragAtLocalPoint(platform::Point localPoint, quint32 modifiers) override;

protected:
    bool recordsSideDistance() const override { return false; }
};

class ZVTransformOperationPerspective : public ZVTransformOperationPerspectiveGroup {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationPerspective"); }
    int typeTag() const override { return kTypePerspective; }
    bool _processMouseDragAtLocalPoint(platform::Point localPoint, quint32 modifiers) override;
};
