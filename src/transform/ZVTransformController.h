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

#include "transform/ZVTransformControlPanel.h"
#include "transform/ZVTransformOperation.h"
#include "window/ZVWindowTransformController.h"

#include "model/ZVLayerEditor.h"
#include "render/ZVView.h"

#include <QMenu>
#include <QPointer>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <memory>
#include <mutex>
#include <vector>

class IMBitmapLayer;
class IMMagickWand;
class ZVTransformUndoManager;
class IMSelectionLayer;
class ZVDocument;
class ZVDrawWindowController;
class ZVView;
class ZVViewInterfaceController;
class ZVSelectionUndoHolder;
class ZVStepper;
class ZVTransformOperationFree;
using ZVSelectionHolderPointer = std::shared_ptr<ZVSelectionUndoHolder>;

class ZVTransformController : public ZVWindowTransformController {
public:
    static inline const QString OperationName = QStringLiteral("kOperationName_Transform");
    static constexpr int OperationPriority = 5001;

    // Render requests.
    static inline const QString ForceCacheClearKey = QStringLiteral("kTransformRenderKey_ForceCacheClear");
    static inline const QString ForceOKrenderingKey = QStringLiteral("kTransformRenderKey_ForceOKrendering");
    static inline const QString RecalculateAffineValuesKey =
        QStringLiteral("kTransformRenderKey_RecalculateAffineValues");

    // The master record of the one document step.
    static inline const QString SelectionHolderKey = QStringLiteral("kTransformUndoKey_Selection_Holder");
    static inline const QString GuidesInfoKey = QStringLiteral("kTransformUndoKey_Guides_Info");
    static inline const QString TLRasterizeInfoKey = QStringLiteral("kTransformUndoKey_TLRasterize_Info");
    static inline const QString TLRasterizeLayersInfoKey = QStringLiteral("kTransformUndoKey_TLRasterize_LayersInfo");
    static inline const QString TLRasterizeLayerKey = QStringLiteral("kTransformUndoKey_TLRasterize_Layer");
    static inline const QString TLRasterizeOriginKey = QStringLiteral("kTransformUndoKey_TLRasterize_Origin");
    static inline const QString TLRasterizeIsRasterizingKey =
        QStringLiteral("kTransformUndoKey_TLRasterize_IsRasterizing");
    static inline const QString LayersGroupHolderKey = QStringLiteral("kTransformUndoKey_Layers_GroupHolder");
    static inline const QString ActionNameNameKey = QStringLiteral("kTransformUndoKey_ActionName_Name");
    static inline const QString ActionNameIsUniqueKey = QStringLiteral("kTransformUndoKey_ActionName_IsUnique");
    static inline const QString IgnoreRedoRegisterKey = QStringLiteral("kTransformUndoKey_Ignore_RedoRegister");
    static inline const QString IgnoreRedrawKey = QStringLiteral("kTransformUndoKey_Ignore_Redraw");
    // A step of the transform's own undo.
    static inline const QString StepActionNameKey = QStringLiteral("kTransformUndoRedoKey_ActionName");
    static inline const QString StepOperationIDKey = QStringLiteral("kTransformUndoRedoKey_OperationID");
    static inline const QString StepControlPointsKey = QStringLiteral("kTransformUndoRedoKey_OperationControlPoints");
    static inline const QString StepLayersChangedKey = QStringLiteral("kTransformUndoRedoKey_LayersChanged");
    static inline const QString StepTypeTagKey = QStringLiteral("kTransformUndoRedoKey_TransformTypeTag");
    static inline const QString StepOriginalRectKey = QStringLiteral("kTransformUndoRedoKey_OriginalRect");
    static inline const QString StepSelectionOriginalRectKey =
        QStringLiteral("kTransformUndoRedoKey_SelectionOriginalRect");
    static inline const QString StepKeepAspectRatioKey = QStringLiteral("kTransformUndoRedoKey_KeepAspectRatio");
    static inline const QString StepRotationAngleKey = QStringLiteral("kTransformUndoRedoKey_RotationAngleDegrees");
    static inline const QString StepLayersUndoGroupKey = QStringLiteral("kTransformUndoRedoKey_LayersUndoGroup");
    static inline const QString StepSelectionOriginalStateKey =
        QStringLiteral("kTransformUndoRedoKey_SelectionOriginalState");

    // The operation of a type: free, skew, distort and perspective are made
    // by the makers their folders register; rotate and flip are ours.
    using OperationMaker = std::function<std::shared_ptr<ZVTransformOperation>()>;
    static void registerOperationMaker(qint64 type, OperationMaker maker);
    // Installs the window's maker and box test; idempotent.
    static void install();

    // The move tool's transform controls on the documents' canvases
    // (ZVTransformControllerMoveTool.cpp): on every open document or off all
    // of them as the setting says; on a document when it first shows, while
    // the setting is on; and a cursor check after the next drawing of the
    // document's controls, when it has them.
    static void setupMoveToolTransformControlsOperationForAllDocuments();
    static void addMoveToolTransformControlsOperationIfNeededOnOpenToDocument(ZVDocument* document);
    static void updateMoveToolTransformControlsOperationIfNeededForDocument(ZVDocument* document);

    explicit ZVTransformController(ZVView* view);
    ~ZVTransformController() override;

    ZVView* zvView() const { return m_view; }
    void ZVViewWillDealloc() override { m_view = nullptr; }
    ZVDrawWindowController* windowController() const;
    ZVDocument* zvDocument() const;

    // The box of the layers (nil: the layers palette's list) in image
    // coordinates, or the zero rectangle.
    static platform::Rect boundingRectForLayers(const ZVLayerList* layers, bool requireNonSelectionLayer,
                                                bool includeTextLayers);
    static bool layersHasTextLayer(const ZVLayerList& layers);
    static bool layersHasSelectionLayer(const ZVLayerList& layers);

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
    bool activeOperationIsMouseDowned() const override
    {
        return m_activeOperation && m_activeOperation->mouseIsDowned();
    }
    QVariantMap& transformUndoMasterDictionary() { return m_master; }
    bool freeTransform_keepAspectRatio() const { return m_keepAspectRatio; }
    // On with ignoreUpdate clear: the last edited size is applied again as
    // one "Change Aspect Ratio" step; the panel's check box follows.
    void setFreeTransform_keepAspectRatio(bool keep, bool ignoreUpdate = false);

    // Beginning (ZVTransformControllerSession.cpp). Text layers are
    // rasterized unless the tag is 30012.
    void transform_begin(int tag) override { transform_begin(tag, tag != ZVTransformOperation::kTypeSelectionOnly); }
    void transform_begin(int tag, bool rasterizeTextLayers);
    // A transform operation as the sender: its type tag.
    void transform_begin(const ZVTransformOperation& sender, bool rasterizeTextLayers);
    void rasterizeTypeLayers_sheetAction(int returnCode);
    bool switchTransformToType(qint64 type, platform::Rect transformRect, bool registerUndo, int realLayersCount = -1);
    static std::shared_ptr<ZVTransformOperation> _newTransformOperationOfType(qint64 type, ZVView* view,
                                                                              const platform::Rect& rect);

    // Ending.
    virtual void okAction(const void* sender) { okAction(sender, false); }
    void okAction(const void* sender, bool removeOperationWithPending);
    void cancelAction() override { cancelAction(nullptr); }
    virtual void cancelAction(const void* sender);
    void _resetTransform();
    // False when a layer could not take its change (not enough memory; the
    // person is told): the layers are then partly baked.
    bool _applyAndRenderCurrentChangesWithRemovingLayerEditors(bool removing);
    void _performCleanup();

    // The panel and the action menu.
    ZVTransformControlPanel* panel() const { return m_panel; }
    QMenu* contextualMenu() override;
    void showActionMenu();
    void actionMenuAction(int tag);
    virtual void setInterfacePanelHidden(bool hidden);
    static bool _transformPanelIsVisibleForType(qint64 type) { return type >= 30000 && type <= 30004; }
    void _showInterfacePaletteForType(qint64 type);
    void _closeInterfacePalette();
    static QString _actionNameForOperationType(qint64 type);
    static QString _actionTipForOperationType(qint64 type);
    // The sheet while it waits for an answer.
    QWidget* rasterizeTypeLayersSheet() const { return m_rasterizeSheet; }

    // The info label near the pointer while a drag runs (ZVTransformControllerLabel.cpp).
    void updateInfoLabelWithInfo(const QVariantMap& info);
    void hideInfoLabel();
    // The label's text for the active operation's drag, empty for none.
    QString infoLabelTextWithInfo(const QVariantMap& info) const;
    // Units of the width and height fields: 0 pixels, 1 inches, 2 cm, 3 mm,
    // 4 points, 5 picas, 6 percent; 7 is degrees, -1 no unit. Each change of
    // a field's unit is written to the user defaults at once.
    static constexpr int kPercentUnit = 6;
    static constexpr int kDegreeUnit = 7;
    static inline const QString WidthUnitKey = QStringLiteral("kFreeTransformUnitValueKey_Width");
    static inline const QString HeightUnitKey = QStringLiteral("kFreeTransformUnitValueKey_Height");
    qint64 free_width_unit() const { return m_freeWidthUnit; }
    qint64 free_height_unit() const { return m_freeHeightUnit; }
    void setFree_width_unit(qint64 unit);
    void setFree_height_unit(qint64 unit);
    static QString _unitLocalizedFullTitle(qint64 unit);
    static QString _stringRepresentationOfUnit(qint64 unit);
    // 0 to 2 fraction digits, halves away from zero, taken in single precision.
    static QString _stringForValue(double value);
    // The number, a blank and the unit's short title; the number alone for -1.
    static QString _stringForFieldValue(double value, qint64 unitsType);
    // A value typed in a unit, in pixels; original is the size at the start
    // (percent); unknown units are pixels.
    double _free_pixelsValueForValue(double value, qint64 inputUnits, double originalValue) const;
    // Pair u holds the width and height in unit u (0 to 6); pair 7 holds the
    // angle in (-180, 180] in its first member.
    using DisplayValues = std::array<std::pair<double, double>, 8>;
    const DisplayValues& freeTransformDisplayValues() const { return m_freeTransformDisplayValues; }
    void _free_recalculateDisplayValues(double newPixelsWidth, double newPixelsHeight, double newDegreesAngle,
                                        bool calcWidth, bool calcHeight, bool calcAngle);
    // An angle in degrees brought into (-180, 180].
    static double displayAngle(double degrees);
    // The document's resolution in dots per inch, 72 without a document.
    double dpiInInches() const;

    // The panel's free page (ZVTransformControllerPanel.cpp): typed text,
    // the steppers and the wheel drive the free transform, each gesture one
    // step of its own history; the ignore flags keep the feedback from
    // rewriting the control being edited.
    void controlTextDidChange(ZVTextFieldWithUnits* field, const QString& text);
    void free_angleSliderAction();
    void free_angleStepperAction();
    void free_widthStepperAction();
    void free_heightStepperAction();
    void free_setLastEditedFieldTo(ZVTextFieldWithUnits* field) { m_freeLastEditedField = field; }
    ZVTextFieldWithUnits* free_lastEditedField() const { return m_freeLastEditedField; }
    void _free_updateControlPanelFields(bool updateWidth, bool updateHeight, bool updateAngle, bool ignoreGlobals);
    // The units menu's choice: that field's unit, its default, that field only.
    void UI_action_transformUnitsChanged(QMenu* menu, int unit);
    void windowDidResignKey();
    QMenu* free_fieldMenu_width() const { return m_fieldMenuWidth; }
    QMenu* free_fieldMenu_height() const { return m_fieldMenuHeight; }
    QMenu* free_fieldMenu_angle() const { return m_fieldMenuAngle; }
    struct IgnoreFlags {
        bool width = false, height = false, angle = false;
        bool widthStepper = false, heightStepper = false, angleStepper = false;
    };
    const IgnoreFlags& free_ignoreFlags() const { return m_ignore; }
    IgnoreFlags& free_ignoreFlags() { return m_ignore; }
    // A typed value: the number in the current locale after any whitespace,
    // then the first of units 0 to 6 whose short or full title begins there
    // (case-insensitive), else percent. False when no number begins the text.
    static bool scanTypedValue(const QString& text, double& number, qint64& unit);

    // Where Undo and Redo typed in a transform panel go: the transform
    // history of the document whose canvas the selected tool works on; nil
    // when there is none.
    static platform::UndoManager* transformUndoManagerOfCurrentDocument();

    // The two levels of undo (ZVTransformControllerUndo.cpp).
    platform::UndoManager* transformUndoManager() override;
    void registerUndoWithActionName(const QString& actionName, bool changingLayers);
    void registerUndoForOperation(ZVTransformOperation& operation, const QString& actionName, bool changingLayers);
    void _transformUndoRedo(const QVariantMap& record);
    void _registerTransformUndoToZVDocumentOnlyIfNoOperation(bool onlyIfNoOperation);
    void masterTransformUndoRedoWithInfo(const QVariantMap& record);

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
    // Once the view shows more of the canvas than the selection's preview
    // covers (a scroll mid-transform), the preview is made again.
    void selectionPreviewFollowsView();
    // A preview's selection map, `width` × `rows` canvas pixels top row
    // first, from the alpha of a reduced render of it (`w` × `h` BGRA pixels,
    // bottom row first) at the level of detail: each canvas pixel takes the
    // reduced pixel under its centre.
    static std::vector<std::uint8_t> _expandedPreviewMask(const std::uint8_t* pixels, std::size_t w, std::size_t h,
                                                          std::size_t width, std::size_t rows, double lod);

    // The parts of the window.
    ZVViewInterfaceController* interfaceController() const;
    IMMagickWand* magickWand() const;
    double viewZoom() const;

private:
    // What the editors' callbacks hold: the controller while it lives.
    using Self = std::shared_ptr<ZVTransformController*>;

    void _startTransformWithInfo(const QVariantMap& request);
    // The layers, the selection and the guides as the transform found them,
    // with no step registered (cancel's restore).
    void restoreStateAtBeginning();
    void rasterizeAndStart(const QVariantMap& request);
    std::shared_ptr<ZVTransformOperation> makeOperation(qint64 type, const platform::Rect& box, int realLayersCount);
    void installOperation(const std::shared_ptr<ZVTransformOperation>& operation);
    void detachLayerEditors();
    // The selection layer in the list brought up to date.
    void refreshSelectionLayerInList();
    void redisplayLayersOutline();
    void showActionTip(const QString& message);
    void postStateChanged();
    void readUnitsDefaults();
    void setUpControlPanel();
    // The free operation while one runs.
    ZVTransformOperationFree* freeOperation() const;
    void saveStateForUndo(ZVTransformOperationFree& free);
    // The display values of the operation's box, then the controls.
    void refreshControlPanelFromOperation();
    // A held control's action: the state saved at its press, its step
    // registered by the action after its release.
    void heldControlStep(ZVTransformOperationFree& free, bool markedToSave, bool markedForUndo,
                         const QString& actionName);
    void stepperResize(ZVStepper* stepper, bool width);
    void displayOverlay();
    // Saved pixels of the layers to transform, when they can be saved.
    QVariant layersGroupHolder() const;
    QVariantMap stepRecordFor(ZVTransformOperation& operation, const QString& actionName, bool changingLayers,
                              bool current);
    void registerStep(const QVariantMap& record, const QString& actionName);
    platform::UndoManager* documentUndoManager() const;
    ZVSelectionHolderPointer selectionHolder() const;

    // Attaches or updates one layer's editor; the selection layer is
    // replaced by a fresh copy, which is answered.
    std::shared_ptr<IMSelectionLayer> handFilterToLayer(const IMBaseLayer::Pointer& layer,
                                                        std::shared_ptr<ci::Filter> filter, bool affine,
                                                        bool forceCacheClear);
    ZVLayerEditor::Pointer newEditor(const IMBaseLayer::Pointer& layer, std::shared_ptr<ci::Filter> filter, bool affine);
    ci::Image blendSelected(const ci::Image& originalImage, const ci::Image& selectionImage, bool mask,
                            const ZVLayerEditor::Pointer& editor, bool perspective);
    void finishUpdate(const std::shared_ptr<IMSelectionLayer>& selectionCopy, int pointType, bool forceCacheClear,
                      bool forOK);

    QPointer<ZVView> m_view;
    Self m_self;
    std::unique_ptr<ZVTransformUndoManager> m_undoManager;
    QVariantMap m_master;
    // The last bake left a layer without its change; cleared by the cleanup.
    bool m_bakeFailed = false;
    bool m_keepAspectRatio = false;
    qint64 m_freeWidthUnit = kPercentUnit;
    qint64 m_freeHeightUnit = kPercentUnit;
    DisplayValues m_freeTransformDisplayValues{};
    QPointer<ZVTransformControlPanel> m_panel;
    QPointer<ZVTextFieldWithUnits> m_freeLastEditedField;
    QPointer<QMenu> m_fieldMenuWidth, m_fieldMenuHeight, m_fieldMenuAngle;
    IgnoreFlags m_ignore;
    QPointer<QMenu> m_actionMenu;
    QPointer<QWidget> m_rasterizeSheet;
    std::shared_ptr<ZVTransformOperation> m_activeOperation;
    ZVLayerList m_layersToTransform;
    qint64 m_currentTransformType = 0;
    mutable std::mutex m_lock;
    ZVTransformOperation::Points m_perspectiveTransformLastValidPoints{};
    // The copy of the selection layer the preview steps transform, kept
    // while its operation and source stay: previews do not write into it.
    struct SelectionPreviewCopy {
        std::weak_ptr<ZVTransformOperation> operation;
        std::weak_ptr<IMBaseLayer> source;
        std::shared_ptr<IMSelectionLayer> copy;
        // The canvas part the view showed when it was last previewed.
        platform::Rect shown;
    } m_selectionPreviewCopy;
};
