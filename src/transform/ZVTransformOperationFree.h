#pragma once

// ZVTransformOperationFree: the free transform. A press is classified once:
// a corner handle scales both ways, a side handle or the band just outside a
// side scales one way, a press inside the box moves it, one on the centre
// moves the rotation centre, and anywhere else rotates. Each drag step
// recomputes the working points (set 2) from the settled ones (set 1) and
// asks for a new preview; the release registers one step of the transform's
// own undo named by the kind and settles the working points.
//
// Kinds (transformType): corners 0, 2, 4, 6; sides 1, 3, 5, 7; centre 8;
// bands 9–12 (sides 1, 3, 5, 7); move 13; rotate 14.

#include "transform/ZVTransformOperationInteractive.h"

class ZVTransformOperationFree : public ZVTransformOperationInteractive, public ZVTransformAffineInfoProtocol {
public:
    static constexpr qint64 kCentreDrag = 8;
    static constexpr qint64 kRotateDrag = 14;
    static inline const QString MoveOffsetPointKey = QStringLiteral("kTransformInfoLabelKey_MoveOffsetPoint");
    static inline const QString RotateAngleKey = QStringLiteral("kTransformInfoLabelKey_RotateAngle");

    QString operationID() const override { return QStringLiteral("ZVTransformOperationFree"); }
    int typeTag() const override { return kTypeFree; }
    QString undoActionNameForType(qint64 type) const override;
    int locationByLocalMousePoint(platform::Point, const Points&) const override { return 0; }

    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override;
    bool mouseUp(const ZVViewEvent& event) override;
    std::optional<QCursor> _cursorForLocalPoint(platform::Point localPoint) override;

    // The press at a point (overlay coordinates) and one drag step to a
    // corrected point; the step answers whether the box changed.
    void _processMouseDownAtLocalPoint(platform::Point localPoint, quint32 modifiers);
    bool _processMouseDragAtLocalPoint(platform::Point localPoint, quint32 modifiers);
    platform::Point localSnappedCenterPoint(platform::Point localPoint, bool* snapped, int* snapLocation) const;

    double currentWidth() const override;
    double currentHeight() const override;
    double currentAngle() const override { return m_rotateAngle + m_rotateCurrentAngle; }
    // Numeric changes: the angle and the centre stay. A step whose result
    // would not be finite changes nothing.
    void resizeToWidth(double width, bool keepAspectRatio);
    void resizeToHeight(double height, bool keepAspectRatio);
    void rotateToAngle(double degrees);

    double rotateAngle() const { return m_rotateAngle; }
    void setRotateAngle(double degrees) { m_rotateAngle = degrees; }
    double rotationAngleForUndo() const { return m_rotationAngleForUndo; }
    void setRotationAngleForUndo(double degrees) { m_rotationAngleForUndo = degrees; }
    qint64 scaleDirection() const { return m_scaleDirection; }
    const QVariantMap& infoLabelsDictionary() const { return m_infoLabelsDictionary; }
    // 45° steps of a rotation with Shift: to the multiple of 15 nearest the whole degrees.
    static double snappedRotation(double degrees);

private:
    void resizeBy(double widthFactor, double heightFactor);
    // The factor of the other side that gives the original aspect ratio at this size.
    double keptFactor(double size, bool fromWidth, double fallback) const;
    bool scaleCorner(platform::Point M, quint32 modifiers);
    bool scaleSide(int side, platform::Point M, quint32 modifiers);
    void centreFollowsBox(Points& points) const;
    bool storeScaledPoints(Points& points, bool aboutCentre);
    class ZVTransformController* controller() const;

    qint64 m_scaleDirection = 0;
    double m_rotateMouseDownAngle = 0;
    double m_rotateCurrentAngle = 0;
    double m_rotateAngle = 0;
    platform::Point m_resizeStartControlPoint;
    QVariantMap m_infoLabelsDictionary;
    double m_rotationAngleForUndo = 0;
};
