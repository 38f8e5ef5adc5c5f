#pragma once

// ZVEffectFilterManager: the common form of the effect palettes. A member
// manager declares each of its filters in one block (parameters with their
// bounds, steps and conversions, the engine filters of the chain, the crop
// markers, whether the opening previews); this class builds the palettes
// from the blocks and runs their cycle: opening, slider action, preview
// step, end of preview, the step buttons, Reset, OK and Cancel. A member
// adds only what its filters add, through the hooks below: inputs that
// come from elsewhere (configureChain) and the values they depend on
// (memberInputs), which join the last-done comparison, and where its
// points start (placePoints). A member with
// palettes of its own (not built from a block) runs them through the same
// cycle with the protected pieces: the idle flag, the preview and the commit
// of a chain it builds, the follow-up queued for the opening, and the ends of
// the modal run.
//
//   class ZVSharpenFiltersManager : public ZVEffectFilterManager {
//   public:
//       ZVSharpenFiltersManager() : ZVEffectFilterManager("ZVSharpenFiltersManager", declarations()) {}
//   };
//
// Previews run inside the action that asked for them; their end is queued on
// the event loop and runs in the palette's modal loop. Main thread only.

#include "filters/ZVFilterManager.h"
#include "filters/ZVFilterOperation.h"

#include "ci/Vector.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IMBitmapLayer;
class UmbraButton;
class UmbraPanel;
class UmbraSlider;
class UmbraTextField;
class ZVFilterPaletteImahgeView;
class ZVFilterPaletteLayout;
class ZVPlatformButton;
class ZVPlatformColorWell;
class ZVRopeControl;

class ZVEffectFilterManager : public ZVFilterManager, public ZVFilterOperationDelegate {
public:
    // How the minus and plus buttons step a slider.
    enum class AdjustForm {
        // Acts only inside the bounds, unclamped; tag non-zero is plus.
        Guarded,
        // Clamped to the bounds; acts only on a change; tag non-zero is plus.
        Clamped,
        // One action per filter: tag 10 × parameter number (from 1) + 1 for plus, + 0 for minus.
        Tagged,
        // Clamped to the bounds; acts only on a change; an odd tag is plus, an even one minus.
        OddEvenTag,
    };

    struct Parameter {
        // The slider's name ("radius") and its caption.
        QString name{};
        QString caption{};
        // The engine filter of the chain (by index) and its key; empty: the
        // value sets no key of its own (the member uses it in configureChain).
        int filterIndex = 0;
        QString inputKey{};
        double defaultValue = 0.0;
        double minimum = 0.0;
        double maximum = 100.0;
        double step = 1.0;
        AdjustForm form = AdjustForm::Guarded;
        // Slider value to the filter's value, in single precision.
        std::function<float(float)> convert = [](float value) { return value; };
        // The value field's text of the slider value.
        std::function<QString(float)> format{};
        // The key in the preview parameters; empty: the number alone.
        QString previewKey{};
        // Multiplied by the operation's level of detail in a preview.
        bool scalesWithLevelOfDetail = false;
        // A step starts from the slider value truncated to a whole number.
        bool stepsFromWholeNumber = false;
        // A step's result is rounded to a whole number (halves away from
        // zero), then limited to the slider's range; applied only on a change.
        bool roundsAfterStep = false;
        // The name its step buttons' operation logs; empty: the declaration's.
        QString adjustAction{};
        // A slider of the palette's own kind, made on the given content
        // view and not yet awoken; empty: the kit's slider.
        std::function<UmbraSlider*(QWidget* contentView)> makeSlider{};
    };

    // The names of the filter's operations, as logged.
    struct OperationNames {
        QString sliderAction, adjustAction, resetAction, okAction, cancelAction, updateValueFields, previewStep,
            endOfPreview, centerChanged, imageChanged;
        QString colorChanged{};
    };

    // An image well row: the well takes dropped images; its image goes to
    // the filter's key, made from the well's TIFF data when a chain runs.
    struct ImageWell {
        QString name{};
        QString caption{};
        int filterIndex = 0;
        QString inputKey{};
        // The named image the well shows at opening and after Reset.
        QString openingImage{};
        QString previewKey{};
    };

    // A check box row: its state goes to the filter's key as 1 or 0.
    struct CheckBox {
        QString name{};
        QString title{};
        int filterIndex = 0;
        QString inputKey{};
        // At opening and after Reset.
        bool defaultState = false;
        QString previewKey{};
    };

    // A colour well row: its colour goes to the filter's key as it is (no
    // conversion into the document's colour space).
    enum class ColorWellKind {
        // The dark panels' well, ZVSmartColorWellView: its action runs the slider action.
        Smart,
        // The filter palettes' well, ZVFilterColorWell: its
        // "ZVFilterColorWellColorChanged" runs the slider action.
        Filter,
    };
    struct ColorWell {
        QString name{};
        QString caption{};
        int filterIndex = 0;
        QString inputKey{};
        ColorWellKind kind = ColorWellKind::Smart;
        QString previewKey{};
        // Put in at opening and by Reset; invalid: the member puts its own
        // (didSetOpeningValues, didSetResetValues).
        QColor openingColor{};
    };

    // A further point of the filter, dragged on the canvas with a rope
    // control of its own and set on the filter's key (empty: the member sets
    // it in configureChain from the chain's points). Its place at opening
    // and after Reset is the member's (placePoints).
    struct RopePoint {
        QString name{};
        QString caption{};
        int filterIndex = 0;
        QString inputKey{};
        QString previewKey{};
    };

    struct Declaration {
        // The filter's identifier (its English menu title) and the prefix of its names.
        QString identifier{};
        QString prefix{};
        // The chain's engine filters, in order.
        QStringList filters{};
        std::vector<Parameter> parameters{};
        // A centre control, its filter and key (empty: the centre sets no key
        // of its own); whether the last centre outlives the palette.
        bool hasCenter = false;
        int centerFilterIndex = 0;
        QString centerKey = QStringLiteral("inputCenter");
        QString centerPreviewKey = QStringLiteral("_center");
        bool keepsLastCenter = false;
        // The last-done centre at opening is where the attached control put
        // it, so a centre alone never makes the first preview.
        bool centerStartsAsLastDone = false;
        std::vector<ImageWell> imageWells{};
        std::vector<CheckBox> checkBoxes{};
        std::vector<ColorWell> colorWells{};
        // They join the last-done comparison; Reset forgets their last preview.
        std::vector<RopePoint> points{};
        // Instead, where an opening and Reset place the points, the inputs
        // (the points among them) become the last-done ones, so the points
        // alone never make a preview.
        bool pointsStartAsLastDone = false;
        // Whether the opening runs the slider action, or only writes the fields.
        bool openingRunsSliderAction = false;
        bool levelOfDetail = false;
        // With the level of detail: the narrowest blur the converted values
        // make, its sigma in layer pixels. The preview is at the canvas's
        // detail only while that blur spans a pixel there; finer, the
        // filter's own detail would be lost, so it runs at full size.
        std::function<double(const std::vector<float>& values)> detailBlurSigma{};
        // A CICrop marker ("0 0 0 0", "-2 -2 -2 -2") ending each chain; empty: none.
        QString previewCrop{};
        QString okCrop{};
        bool ignoreAdjustmentArea = false;
        bool endOfPreviewSetsProgress = true;
        // Whether OK arms the application's last-filter record (the repeat command).
        bool okArmsLastFilter = true;
        // The last-done values an opening sets, one per parameter; empty: zeros.
        std::vector<float> openingLastDone{};
        // The last-done values outlive the palette: an opening keeps them.
        bool keepsLastDone = false;
        // Without: the step buttons are hidden and there is no Reset; their actions do nothing.
        bool hasResetAndSteps = true;
        // OK takes the centre and the points off the canvas before the window redraws, not after.
        bool detachesCenterBeforeRedraw = false;
        // The member runs the palette's cycle itself: the rows are built as
        // declared, the member adds its own controls above them
        // (addOwnRows), wires the controls to its actions and sets them up
        // at each opening (openOwnPalette, once the sliders are at their
        // defaults); the form runs the modal run, and Cancel when the window
        // closes.
        bool ownPalette = false;
        OperationNames names{};
    };

    // The widgets of one filter's palette.
    struct Palette {
        UmbraPanel* panel = nullptr;
        std::vector<UmbraSlider*> sliders;
        std::vector<UmbraTextField*> valueFields;
        std::vector<ZVPlatformButton*> decreaseButtons;
        std::vector<ZVPlatformButton*> increaseButtons;
        ZVRopeControl* centerView = nullptr;
        std::vector<ZVFilterPaletteImahgeView*> imageWells;
        std::vector<ZVPlatformButton*> checkBoxes;
        std::vector<ZVPlatformColorWell*> colorWells;
        std::vector<ZVRopeControl*> points;
        UmbraButton* resetButton = nullptr;
        UmbraButton* cancelButton = nullptr;
        UmbraButton* okButton = nullptr;
    };

    ZVEffectFilterManager(QString className, std::vector<Declaration> declarations);
    ~ZVEffectFilterManager() override;

    const QString& className() const { return m_className; }
    const std::vector<Declaration>& declarations() const { return m_declarations; }
    // The index of the declaration of the identifier (exact match), or none.
    std::optional<std::size_t> declarationIndexOf(const QString& identifier) const;

    // Builds every palette of the manager, once.
    void loadNib() override;
    // Opens the identifier's palette modally; an unknown one shows nothing.
    void showPalleteForFilter(const QString& filterID) override;

    // The cycle, per filter (by declaration index).
    void sliderAction(std::size_t filter);
    // The step buttons: the sender's tag; for the tagged form the parameter
    // comes from the tag, otherwise it is the given one.
    void adjustButtonAction(std::size_t filter, std::size_t parameter, int tag);
    void resetAction(std::size_t filter);
    void okAction(std::size_t filter);
    void cancelAction(std::size_t filter);
    void standardCancel();
    void updateValueFields(std::size_t filter);
    void reachedProgress(std::int32_t percent) override;

    // The observers of the palettes' centres and wells. Both drop the
    // manager's earlier registrations first, so nothing is heard twice.
    void _addNotifications();
    void _removeNotifications();

    // A palette with a dragged centre, previewed at opening, whose operations
    // are named by its prefix and a fixed ending ("…_sliderAction:",
    // "…_centerHasChanged:"); the step buttons' name is given.
    static Declaration centredDeclaration(const QString& identifier, const QString& prefix, const QString& filter,
                                          std::vector<Parameter> parameters, const QString& adjustAction);

    // The common conversion: the slider value times a factor, in single precision.
    static std::function<float(float)> scaledBy(float factor)
    {
        return [factor](float value) { return value * factor; };
    }
    // The slider value times a factor in double precision, kept in single.
    static std::function<float(float)> scaledInDoubleBy(double factor)
    {
        return [factor](float value) { return float(double(value) * factor); };
    }
    // Where a second point starts from a first: the same height, x halved
    // in single precision (0 below 1).
    static platform::Point halfwayTowardsLeftEdge(const ci::Vector& from)
    {
        const float half = float(from.X()) / 2.0f;
        return {half < 1.0f ? 0.0 : double(half), from.Y()};
    }

    // The new slider value of one step, or none when the form does nothing.
    static std::optional<double> steppedValue(AdjustForm form, double value, bool plus, double minimum,
                                              double maximum, double step);

    // For tests and members: the open palette and the preview state.
    const Palette& palette(std::size_t filter) const { return m_palettes.at(filter); }
    std::optional<std::size_t> openFilter() const { return m_openFilter; }
    bool isThreadDone() const { return m_threadDone; }
    const std::vector<float>& lastDoneValues(std::size_t filter) const { return m_lastDone.at(filter); }
    const std::optional<ci::Vector>& lastCenterDone(std::size_t filter) const { return m_lastCenter.at(filter); }
    // The image wells' TIFF data, the check boxes' states (1 or 0), the
    // colour wells' colours, the points (QPointF), then the member's inputs,
    // as the last preview used them.
    const QVariantList& lastInputsDone(std::size_t filter) const { return m_lastInputs.at(filter); }
    // The same as they are now.
    QVariantList currentInputs(std::size_t filter) const;
    const std::shared_ptr<IMBitmapLayer>& lastOperationLayer() const { return m_lastOperationLayer; }
    // The converted values of the sliders as they are now.
    std::vector<float> convertedValues(std::size_t filter) const;
    // Whether a preview with these converted values runs at the canvas's level of detail.
    bool previewsAtLevelOfDetail(std::size_t filter, const std::vector<float>& values) const;

protected:
    // What a chain is made of, for configureChain.
    struct ChainValues {
        const std::vector<float>& values;
        const std::optional<ci::Vector>& center;
        // The rope points as compared, in layer pixels (not scaled to a level of detail).
        const std::vector<ci::Vector>& points;
    };
    using ChainMaker = std::function<ZVFilterOperation::FilterChain(ZVFilterOperation& operation)>;

    // Around the opening of a palette, after the base prologue and after the
    // modal run; both also for an identifier that opens nothing.
    virtual void openingWillDispatch(const QString& filterID) {}
    virtual void openingDidEnd(const QString& filterID) {}
    // Members' additions. Before a chain runs, in a preview or in OK.
    virtual void prepareOperation(std::size_t filter, ZVFilterOperation& operation, bool commit) {}
    // After the sliders, the centre, the wells and the points are set on the
    // chain and before a crop marker ends it: inputs read at every preview
    // and at OK, and those made of the chain's values.
    virtual void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                                bool commit)
    {
    }
    // Puts the points where an opening (after they are attached to the
    // layer) and Reset start them; by default the middle of the visible canvas.
    virtual void placePoints(std::size_t filter);
    // Values a preview depends on besides the sliders, the centre and the
    // wells, compared exactly with those of the last preview.
    virtual QVariantList memberInputs(std::size_t filter) const { return {}; }
    // After the opening set the defaults (and attached a centre control),
    // before its first slider action or field update.
    virtual void didSetOpeningValues(std::size_t filter) {}
    // After Reset set the defaults, before its slider action.
    virtual void didSetResetValues(std::size_t filter) {}
    // After OK ran the chain, and when Cancel begins.
    virtual void didCommit(std::size_t filter) {}
    virtual void willCancel(std::size_t filter) {}
    // A palette whose cycle is the member's own: its controls above the
    // declared rows, from `row` up (moving it past them), made once; what an
    // opening sets before the modal run.
    virtual void addOwnRows(std::size_t filter, Palette& palette, ZVFilterPaletteLayout& layout, double& row) {}
    virtual void openOwnPalette(std::size_t filter) {}
    // Each named operation as it runs; logs by default.
    virtual void operationPerformed(const QString& name);
    // The chain as it is about to run, in a preview or in OK; logs by default.
    virtual void chainWillRun(std::size_t filter, const ZVFilterOperation::FilterChain& chain, bool commit);

    ZVDocument* document() const { return currentDocument(); }

    // The cycle's pieces, for members' own palettes (the declared ones use
    // them too). The idle flag: cleared before a preview, set after it.
    void setThreadDone(bool done) { m_threadDone = done; }
    // Builds the chain on a preview operation over the preview copy of the
    // layer selected for editing (at the canvas's level of detail where
    // `levelOfDetail`; the two-argument form asks the declaration) and shows it; the copy becomes the last operation layer. False when there
    // is no layer or document.
    bool runPreview(std::size_t filter, const ChainMaker& makeChain, bool levelOfDetail);
    bool runPreview(std::size_t filter, const ChainMaker& makeChain)
    {
        return runPreview(filter, makeChain, m_declarations[filter].levelOfDetail);
    }
    // Builds the chain on a full-resolution operation over the layer itself
    // and commits it (one undo step), arming the last-filter record when the
    // declaration says so; ends the layer's preview.
    bool runCommit(std::size_t filter, const ChainMaker& makeChain);
    // Queues `followUp` on the event loop; it runs only while the opening
    // that queued it is still the open one.
    void queueFollowUp(std::size_t filter, std::function<void()> followUp);
    // The document window's progress bar.
    void setProgressValue(int value) const;
    // Orders the palette out and ends the modal run; the palette counts as closed.
    void endModalRun(std::size_t filter);
    // Closes after OK: the redraw, the centre let go, the mask released, no
    // preview layer left.
    void finishCommit(std::size_t filter);
    // By default the observers live from the build on; a manager that
    // observes only from each opening to its OK or Cancel says so in its
    // constructor.
    void setObservesOnlyWhileOpen(bool whileOpen) { m_observesOnlyWhileOpen = whileOpen; }

private:
    struct Observation {
        QString name;
        const void* object;
        std::function<void()> run;
    };

    void buildPalette(std::size_t filter);
    void previewStep(std::size_t filter, const std::vector<float>& values, const std::optional<ci::Vector>& center,
                     const QVariantList& inputs);
    void endOfPreview(std::size_t filter);
    // The chain with the values, the centre, the wells' images made from the
    // inputs' data, the member's inputs and, when given, a crop marker.
    ZVFilterOperation::FilterChain chainWithValues(std::size_t filter, const std::vector<float>& values,
                                                   const std::optional<ci::Vector>& center, const QVariantList& inputs,
                                                   float levelOfDetail, const QString& crop, bool commit);
    void putOpeningImages(std::size_t filter);
    void putDefaultStates(std::size_t filter);
    void putOpeningColors(std::size_t filter);
    // Whether every image well of the inputs holds an image.
    bool wellsHoldImages(std::size_t filter, const QVariantList& inputs) const;
    void buildCheckBoxAndColorRows(std::size_t filter, ZVFilterPaletteLayout& layout, double& row);
    std::optional<ci::Vector> currentCenter(std::size_t filter) const;
    void openPalette(std::size_t filter);
    void redrawWithoutThreads() const;
    void imageChanged() const;
    void detachRopes(std::size_t filter);

    QString m_className;
    std::vector<Declaration> m_declarations;
    std::vector<Palette> m_palettes;
    std::vector<std::vector<float>> m_lastDone;
    std::vector<std::optional<ci::Vector>> m_lastCenter;
    std::vector<QVariantList> m_lastInputs;
    bool m_threadDone = true;
    // Not retained in spirit: cleared by Cancel.
    std::shared_ptr<IMBitmapLayer> m_lastOperationLayer;
    std::optional<std::size_t> m_openFilter;
    // Each opening is a session; a queued end of preview of a closed one does nothing.
    unsigned m_session = 0;
    // The queued ends of previews run through this object's event queue.
    QObject m_queue;
    std::vector<Observation> m_observations;
    std::vector<platform::NotificationCenter::Token> m_observers;
    bool m_observesOnlyWhileOpen = false;
    bool m_loaded = false;
    // While an opening or Reset puts the controls' values, what they post is not heard.
    bool m_puttingValues = false;
};
