#pragma once

// ZVTransformOperation: the abstract base of every transform. It holds the
// box as three sets of nine control points (set 0 kept for the
// representation only, set 1 the settled box, set 2 the box of a drag in
// progress), the transform info the preview reads to place each layer, the
// flags of one mouse interaction and of the commit, the modal answers that
// ask the window's transform controller, and the drawing of the box's frame
// and handles.
//
// Places: corners 0, 2, 4, 6 clockwise from the left bottom, side middles
// 1, 3, 5, 7, centre 8. Points are base coordinates (image pixels, y up).
//
//   auto operation = std::make_shared<ZVTransformOperationRotate90Right>();
//   operation->setZVView(view);
//   operation->initControlPointsWithRect(box);          // image coordinates
//   operation->initLayersTransformInfoWithLayers(layers, box, false, true, {});
//
// Main thread only.

#include "app/ZVShellServices.h"
#include "model/IMBaseLayer.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "render/ZVView.h" // before the operation base, whose inline accessors need the whole view
#include "window/ZVViewInterfaceOperation.h"

#include "ci/Geometry.h"
#include "ci/Image.h"

#include <QCursor>
#include <QMetaType>
#include <QVariantMap>

#include <array>
#include <mutex>
#include <vector>

class ZVTransformController;

// The width, height (signed: a mirrored axis is negative) and angle in
// degrees of a box transformed by scale and rotation only; the preview
// takes its affine path for every operation that answers them.
class ZVTransformAffineInfoProtocol {
public:
    virtual ~ZVTransformAffineInfoProtocol() = default;
    virtual double currentWidth() const = 0;
    virtual double currentHeight() const = 0;
    virtual double currentAngle() const = 0;
};

class ZVTransformOperation : public ZVViewInterfaceOperation, public ZVViewOverlayDrawProtocol {
public:
    using Points = std::array<platform::Point, 9>;
    static constexpr int kPointTypes = 3;

    // Type tags.
    static constexpr int kTypeFreeAsked = 30000;
    static constexpr int kTypeFree = 30001;
    static constexpr int kTypeSkew = 30002;
    static constexpr int kTypeDistort = 30003;
    static constexpr int kTypePerspective = 30004;
    static constexpr int kTypeRotate180 = 30005;
    static constexpr int kTypeRotate90Right = 30006;
    static constexpr int kTypeRotate90Left = 30007;
    static constexpr int kTypeFlipHorizontal = 30008;
    static constexpr int kTypeFlipVertical = 30009;
    static constexpr int kTypeAgain = 30010;
    static constexpr int kTypeReset = 30011;
    static constexpr int kTypeSelectionOnly = 30012;
    // The kinds of press the base knows.
    static constexpr qint64 kNoDrag = -1;
    static constexpr qint64 kHandScrollDrag = 9999;

    static inline const QString StateChangedNotification = QStringLiteral("ZVTransformStateChangedNotification");

    // The transform info.
    static inline const QString OriginalBoundingRectKey = QStringLiteral("kTransformInfoKey_OriginalBoundingRect");
    static inline const QString OriginalBoundingOriginKey = QStringLiteral("kTransformInfoKey_OriginalBoundingOrigin");
    static inline const QString SelectionOriginalRectKey = QStringLiteral("kTransformInfoKey_Selection_OriginaRect");
    static inline const QString OriginalLayersInfoKey = QStringLiteral("kTransformInfoKey_OriginalLayersInfo");
    static inline const QString SelectionOriginalStateHolderKey =
        QStringLiteral("kTransformInfoKey_Selection_OriginalStateHolder");
    static inline const QString LayersRealLayersCountKey = QStringLiteral("kTransformInfoKey_Layers_RealLayersCount");
    static inline const QString SelectionLayerTransformImageKey =
        QStringLiteral("kTransformInfoKey_Selection_LayerTransformImage");
    static inline const QString SelectionLayerBackgroundImageKey =
        QStringLiteral("kTransformInfoKey_Selection_LayerBackgroundImage");
    static inline const QString SelectionLayerMaskTransformImageKey =
        QStringLiteral("kTransformInfoKey_Selection_LayerMaskTransformImage");
    static inline const QString SelectionLayerMaskBackgroundImageKey =
        QStringLiteral("kTransformInfoKey_Selection_LayerMaskBackgroundImage");
    static inline const QString TransparentBackgroundImageKey =
        QStringLiteral("kTransformInfoKey_TransparentBackgroundImage");
    // One layer's info.
    static inline const QString LayerInfoLayerKey = QStringLiteral("kTransformInfoKey_OriginalLayersInfo_Layer");
    static inline const QString LayerInfoSizeKey = QStringLiteral("kTransformInfoKey_OriginalLayersInfo_LayerSize");
    static inline const QString LayerInfoOriginKey = QStringLiteral("kTransformInfoKey_OriginalLayersInfo_LayerOrigin");
    static inline const QString LayerInfoDvectorLBKey =
        QStringLiteral("kTransformInfoKey_OriginalLayersInfo_LayerDvectorLB");
    static inline const QString LayerInfoDvectorLTKey =
        QStringLiteral("kTransformInfoKey_OriginalLayersInfo_LayerDvectorLT");
    static inline const QString LayerInfoDvectorRTKey =
        QStringLiteral("kTransformInfoKey_OriginalLayersInfo_LayerDvectorRT");
    static inline const QString LayerInfoDvectorRBKey =
        QStringLiteral("kTransformInfoKey_OriginalLayersInfo_LayerDvectorRB");

    ZVTransformOperation() = default;
    ~ZVTransformOperation() override;

    // Passes the view on and observes the state changes of the window's
    // transform controller, when it has one.
    void setZVView(ZVView* view) override;
    // The window's transform controller; the first makes it when the window
    // can, the second never does.
    ZVTransformController* _transformController() const;
    ZVTransformController* _transformControllerIfExists() const;
    void transformActiveStatusDidChange();

    // Control points (type: the point set, 0 to 2; place: 0 to 8).
    platform::Point controlPointOfType(int type, int place) const { return m_points[type][place]; }
    void setControlPoint(platform::Point point, int type, int place) { m_points[type][place] = point; }
    void copyControlPointsFromType(int from, int to) { m_points[to] = m_points[from]; }
    Points copyControliPointsOfType(int type) const { return m_points[type]; }
    void copyControlPoints(const Points& points, int toType) { m_points[toType] = points; }
    // Places 0 to 7, and the centre only when asked.
    void transformControlPointsOfType(int type, int andCopyToType, const ci::AffineTransform& transform,
                                      bool includeCenter);
    static void transformControlPoints(Points& points, const ci::AffineTransform& transform, bool includeCenter);
    // The box of a rectangle in image coordinates into set 1, set 2 and the
    // primary copy; set 0 stays.
    void initControlPointsWithRect(const platform::Rect& rect);
    // The whole pixels the polygon 0, 2, 4, 6 of the set touches, in image
    // coordinates when flipped.
    platform::Rect _boundingRectForControlPointsType(int type, bool flipped) const;
    // The polygon's exact bounds in base coordinates.
    platform::Rect boundsOfCorners(int type) const { return boundsOfCornerPoints(m_points[type]); }
    static platform::Rect boundsOfCornerPoints(const Points& points);

    static QString pointKeyForType(int type, int place);
    QVariantMap controlPointsRepresentation() const { return representationOf(m_points); }
    QVariantMap undoControlPointsRepresentation() const { return representationOf(m_undoPoints); }
    // All 27 points; a missing entry gives (0, 0).
    void initControlPointsWithRepresentation(const QVariantMap& representation);
    void __saveControlPointsForUndo() { m_undoPoints = m_points; }
    // The handle's hit square (22 or, for the centre, 20 overlay units)
    // holds the mouse point; points not local are base points, converted.
    bool isMousePoint(platform::Point mouse, platform::Point controlPoint, bool mouseLocal, bool controlLocal,
                      bool isCenter, bool transformIsActive) const;
    // Changed since the box was made, or marked dirty.
    bool isDirty() const;
    void setIsDirty(bool dirty) { m_isDirty = dirty; }

    // Mouse state. The press point is given in overlay coordinates and kept
    // in base coordinates.
    void setMouseDownPoint(platform::Point overlayPoint);
    platform::Point mouseDownPoint() const;
    // A press saves the points for undo first.
    void setMouseIsDowned(bool downed);
    bool mouseIsDowned() const { return m_mouseIsDowned; }
    const QCursor& currentCursor() const { return m_currentCursor; }
    void setCurrentCursor(const QCursor& cursor) { m_currentCursor = cursor; }
    bool needToDrawCenter() const { return m_needToDrawCenter; }
    void setNeedToDrawCenter(bool draw) { m_needToDrawCenter = draw; }
    bool transformSizeIsZero() const { return m_transformSizeIsZero; }
    void setTransformSizeIsZero(bool zero) { m_transformSizeIsZero = zero; }
    qint64 transformType() const { return m_transformType; }
    void setTransformType(qint64 type) { m_transformType = type; }
    bool dragWasPerformed() const { return m_dragWasPerformed; }
    void setDragWasPerformed(bool performed) { m_dragWasPerformed = performed; }
    platform::Point mouseToControlPointOffset() const { return m_mouseToControlPointOffset; }
    void setMouseToControlPointOffset(platform::Point offset) { m_mouseToControlPointOffset = offset; }
    bool lastDraggWasWithAlt() const { return m_lastDraggWasWithAlt; }
    void setLastDraggWasWithAlt(bool alt) { m_lastDraggWasWithAlt = alt; }
    bool isPendingToRemoveOnMouseUp() const { return m_isPendingToRemoveOnMouseUp; }
    void setIsPendingToRemoveOnMouseUp(bool pending) { m_isPendingToRemoveOnMouseUp = pending; }
    bool commitIsInProgress() const { return m_commitIsInProgress; }
    void setCommitIsInProgress(bool committing) { m_commitIsInProgress = committing; }

    // Identity: the class name, the type tag (abstract) and the tag, which is it.
    virtual QString operationID() const = 0;
    virtual int typeTag() const;
    int tag() const { return typeTag(); }
    virtual bool isInteractive() const { return false; }
    virtual QString undoActionNameForType(qint64 type) const;
    virtual int locationByLocalMousePoint(platform::Point point, const Points& controlPoints) const;
    virtual void _forceUpdateCursor();

    // The transform info.
    QVariantMap& transformInfo() { return m_layersInfoForTransform; }
    const QVariantMap& transformInfo() const { return m_layersInfoForTransform; }
    virtual void initLayersTransformInfoWithLayers(const ZVLayerList& layers, platform::Rect boundingRect,
                                                   bool rectIsFlipped, bool useCurrentSelection,
                                                   const platform::Rect& rectForSelection);
    void saveCurrentSelectionState();
    void _clearSelectionImagesCache();

    // Modal answers, each through the window's transform controller.
    bool shouldDisableEditingMenuItems() override { return transformIsActive(); }
    bool shouldDisableSlicesPreview() override { return transformIsActive(); }
    bool shouldDisableCanvasAndLayersDragging() override { return transformIsActive(); }
    bool shouldDisableLayersManagement() override { return transformIsActive(); }
    bool shouldDisableSwitchingToQuickMask() override { return transformIsActive(); }
    bool showEndOperationAlertWhenClosingDocument() override { return transformIsActive(); }
    QString endOperationAlertDocumentCloseMessageText() override;
    QString endOperationAlertInformativeText() override;
    void commitCurrentViewInterfaceOperation() override;
    void cancelCurrentViewInterfaceOperation() override;
    void hideInterfaceIfNeeded() override;
    void unhideInterfaceIfNeeded() override;
    bool wantsDrawingToOverlayWindowSupport() override { return false; }
    bool interfaceOverlayShouldRedisplayWithZVView() override { return false; }
    bool viewZoomChanged() override;

    // Drawing, nine points in overlay coordinates, the painter in overlay
    // coordinates (y up).
    void _draw_linesWithControlPoints(QPainter& painter, const Points& points, bool isActive) const;
    void _draw_controlPoints(QPainter& painter, const Points& points, bool isActive, bool drawCenter) const;

    // Base ↔ image coordinates, by the canvas height.
    platform::Rect flippedRect(const platform::Rect& rect) const;
    double canvasHeight() const;
    double viewZoom() const;
    class ZVViewInterfaceController* interfaceController() const;
    class IMMagickWand* magickWand() const;

private:
    bool transformIsActive() const;
    static QVariantMap representationOf(const std::array<Points, kPointTypes>& points);

    std::array<Points, kPointTypes> m_points{};
    std::array<Points, kPointTypes> m_undoPoints{};
    Points m_primaryActiveControlPoints{};
    QCursor m_currentCursor;
    bool m_needToDrawCenter = false;
    bool m_transformSizeIsZero = false;
    qint64 m_transformType = kNoDrag;
    bool m_mouseIsDowned = false;
    platform::Point m_mouseToControlPointOffset;
    bool m_dragWasPerformed = false;
    platform::Point m_mouseDownPoint;
    bool m_lastDraggWasWithAlt = false;
    bool m_isDirty = false;
    bool m_isPendingToRemoveOnMouseUp = false;
    bool m_commitIsInProgress = false;
    QVariantMap m_layersInfoForTransform;
    mutable std::mutex m_lock;
    platform::NotificationCenter::Token m_stateObserver = 0;
};

Q_DECLARE_METATYPE(IMBaseLayer::Pointer)
Q_DECLARE_METATYPE(ci::Image)
