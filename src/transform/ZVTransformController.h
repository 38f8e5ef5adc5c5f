#pragma once

// ZVTransformController: the transforms of one document window. It keeps the
// running transform operation, installed in the canvas's interface chain
// under "kOperationName_Transform", and the layers it acts on; it keeps the
// live preview going by attaching a layer editor to each layer, whose filter
// places the layer in the transformed box (ZV_CIF_TransformAffine for the
// free, rotate and flip kinds, ZV_CIF_TransformPerspective for the others);
// with a selection only the selected part moves, and the selection follows.
//
//   controller->setLayersToTransform(layers);
//   controller->setActiveOperation(operation);     // its box and info made
//   controller->updateActiveOperationTransformWithInfo({});   // the preview
//
// Main thread only.

#include "transform/ZVTransformOperation.h"
#include "window/ZVWindowTransformController.h"

#include "model/ZVLayerEditor.h"
#include "render/ZVView.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <mutex>

class IMBitmapLayer;
class IMMagickWand;
class IMSelectionLayer;
class ZVDocument;
class ZVDrawWindowController;
class ZVView;
class ZVViewInterfaceController;

class ZVTransformController : public ZVWindowTransformController {
public:
    static inline const QString OperationName = QStringLiteral("kOperationName_Transform");
    static constexpr int OperationPriority = 5001;

    // Render requests.
    static inline const QString ForceCacheClearKey = QStringLiteral("kTransformRenderKey_ForceCacheClear");
    static inline const QString ForceOKrenderingKey = QStringLiteral("kTransformRenderKey_ForceOKrendering");
    static inline const QString RecalculateAffineValuesKey =
        QStringLiteral("kTransformRenderKey_RecalculateAffineValues");

    explicit ZVTransformController(ZVView* view);
    ~ZVTransformController() override;

    ZVView* zvView() const { return m_view; }
    void ZVViewWillDealloc() { m_view = nullptr; }
    ZVDrawWindowController* windowController() const;
    ZVDocument* zvDocument() const;

    // The running transform.
    bool transformIsActive() const override;
    ZVTransformOperation* transformOperation() const;
    const std::shared_ptr<ZVTransformOperation>& activeOperation() const { return m_activeOperation; }
    void setActiveOperation(std::shared_ptr<ZVTransformOperation> operation) { m_activeOperation = std::move(operation); }
    const ZVLayerList& layersToTransform() const { return m_layersToTransform; }
    void setLayersToTransform(ZVLayerList layers) { m_layersToTransform = std::move(layers); }
    qint64 currentTransformType() const { return m_currentTransformType; }
    // Keeps only the interactive types, 30001 to 30004.
    void setCurrentTransformType(qint64 type);
    bool activeOperationIsMouseDowned() const { return m_activeOperation && m_activeOperation->mouseIsDowned(); }

    // Ending and showing; the panel comes with the controls.
    virtual void okAction(const void* sender);
    void cancelAction() override { cancelAction(nullptr); }
    virtual void cancelAction(const void* sender);
    virtual void setInterfacePanelHidden(bool hidden);

    // The preview (ZVTransformControllerPreview.cpp). The dispatching update
    // drops the cached selection split on a cache-clearing request, then
    // takes the affine path for operations that answer the affine
    // information, the perspective path for the others.
    void updateActiveOperationTransformWithInfo(const QVariantMap& info);
    void updateAffineTransformWithInfo(const QVariantMap& info);
    void updatePerspectiveTransformWithInfo(const QVariantMap& info);
    // The whole layer, whatever is asked: any part may reach the view once moved.
    platform::Rect roiForTransformLayer(const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect& rect) const;
    platform::Rect roiForTransformSelectionLayer(const std::shared_ptr<IMSelectionLayer>& layer,
                                                 const platform::Rect& rect) const;
    ci::Image blendTransformLayerOfEditor(const ZVLayerEditor::Pointer& editor, const ci::Image& originalImage,
                                          const ci::Image& editorImage, const ci::Image& selectionImage);
    ci::Image blendTransformLayerMaskOfEditor(const ZVLayerEditor::Pointer& editor, const ci::Image& originalImage,
                                              const ci::Image& editorImage, const ci::Image& selectionImage);
    ci::Image perspectiveBlendTransformLayerOfEditor(const ZVLayerEditor::Pointer& editor,
                                                     const ci::Image& originalImage, const ci::Image& editorImage,
                                                     const ci::Image& selectionImage);
    ci::Image perspectiveBlendTransformLayerMaskOfEditor(const ZVLayerEditor::Pointer& editor,
                                                         const ci::Image& originalImage, const ci::Image& editorImage,
                                                         const ci::Image& selectionImage);
    ci::Image _transformImage(const ci::Image& image, const ci::Image& backgroundImage,
                              const ZVLayerEditor::Pointer& editor) const;
    ci::Image _perspective_transformImage(const ci::Image& image, const ci::Image& backgroundImage,
                                          const ZVLayerEditor::Pointer& editor) const;
    // Strictly convex quadrilaterals 0, 2, 4, 6, in either winding.
    static bool _isPointA(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
    static bool _isPerspectiveTransformValidForControlPoints(const ZVTransformOperation::Points& points);
    const ZVTransformOperation::Points& perspectiveTransformLastValidPoints() const
    {
        return m_perspectiveTransformLastValidPoints;
    }
    // Renders the selection layer through its editor over the rectangle and
    // makes its alpha the document's selection.
    void _renderAndUpdateSelectionLayer(const std::shared_ptr<IMSelectionLayer>& layer,
                                        const platform::Rect& renderInRect, bool postSelectionChanged);

    // The parts of the window.
    ZVViewInterfaceController* interfaceController() const;
    IMMagickWand* magickWand() const;
    double viewZoom() const;

private:
    // What the editors' callbacks hold: the controller while it lives.
    using Self = std::shared_ptr<ZVTransformController*>;

    // Attaches or updates one layer's editor; the selection layer is
    // replaced by a fresh copy, which is answered.
    std::shared_ptr<IMSelectionLayer> handFilterToLayer(const IMBaseLayer::Pointer& layer,
                                                        std::shared_ptr<ci::Filter> filter, bool affine,
                                                        bool forceCacheClear);
    ZVLayerEditor::Pointer newEditor(const IMBaseLayer::Pointer& layer, std::shared_ptr<ci::Filter> filter, bool affine);
    ci::Image blendSelected(const ci::Image& originalImage, const ci::Image& selectionImage, bool mask,
                            const ZVLayerEditor::Pointer& editor, bool perspective);
    void finishUpdate(const std::shared_ptr<IMSelectionLayer>& selectionCopy, int pointType, bool forceCacheClear);

    QPointer<ZVView> m_view;
    Self m_self;
    std::shared_ptr<ZVTransformOperation> m_activeOperation;
    ZVLayerList m_layersToTransform;
    qint64 m_currentTransformType = 0;
    mutable std::mutex m_lock;
    ZVTransformOperation::Points m_perspectiveTransformLastValidPoints{};
};
