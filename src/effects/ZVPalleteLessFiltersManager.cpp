// The queue, the dispatch by identifier and the runs that commit a fixed
// chain; Equalize and Auto Enhance are in ZVPalleteLessFiltersManagerAuto.cpp.

#include "effects/ZVPalleteLessFiltersManager.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVOpenGLInfoProvider.h"
#include "ci/Filter.h"
#include "ci/Vector.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "effects/ZVEffectsFilters.h"
#include "filters/ZVFiltersController.h"
#include "filters/ZVFooCIFilter.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVRendererFilters.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVDrawWindowController.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(palleteLessFilters, "zanvora.effects.palleteless", QtInfoMsg)

ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Null when there is no application or its delegate is of another class, so callers test the
    // result.
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

ZVFilterOperation::FilterPointer filterNamed(const char* name)
{
    auto filter = ci::Filter::filterWithName(QLatin1String(name));
    ZV_ASSERT(filter, "A filter without a dialog is registered.");
    // Defaults go in first, so a caller sets just the inputs that differ and the rest still hold
    // usable values.
    if (filter)
        filter->setDefaults();
    return filter;
}

// The crop that the operation fills with the union of layer and canvas.
ZVFilterOperation::FilterPointer canvasUnionCrop()
{
    auto crop = filterNamed("CICrop");
    // The empty rectangle is a placeholder that the operation replaces; left as it is, it would
    // crop everything away.
    if (crop)
        crop->setValue(ci::Vector::fromString(QStringLiteral("0 0 0 0")), QStringLiteral("inputRectangle"));
    return crop;
}

ZVFilterOperation::FilterPointer maskLayerInvert(platform::Size size, std::int32_t edgeType)
{
    auto invert = filterNamed("ZVMaskLayerInvert");
    if (invert) {
        invert->setValue(ci::Vector(size.width, size.height), QStringLiteral("inputImageSize"));
        // The number is read as a flag: 1 backs the mask with black, so the area outside its
        // pixels comes out white, and 0 does the reverse.
        invert->setValue(double(edgeType), QStringLiteral("inputIsBlackEdge"));
    }
    return invert;
}

// Screen updates of the document window are off for the run and back as they
// were on every way out.
class ScreenUpdatesFreeze {
public:
    explicit ScreenUpdatesFreeze(QWidget* window) : m_window(window)
    {
        if (m_window) {
            // The earlier state is remembered rather than assumed to be on, so a window whose
            // updates were already off stays off after the run.
            m_wereEnabled = m_window->updatesEnabled();
            m_window->setUpdatesEnabled(false);
        }
    }
    ~ScreenUpdatesFreeze()
    {
        if (m_window)
            m_window->setUpdatesEnabled(m_wereEnabled);
    }
    ScreenUpdatesFreeze(const ScreenUpdatesFreeze&) = delete;
    ScreenUpdatesFreeze& operator=(const ScreenUpdatesFreeze&) = delete;

private:
    // Becomes null if the window is destroyed during the run, and the destructor then leaves it
    // alone.
    QPointer<QWidget> m_window;
    bool m_wereEnabled = true;
};

// Inverting a whole layer mask flips the meaning of the area outside its
// pixels; the flip is undone with the pixels, in the same group.
void registerEdgeTypeUndo(ZVDocument* document, const std::weak_ptr<IMBaseLayer>& mask, std::int32_t previous)
{
    platform::UndoManager* undo = document ? document->undoManager() : nullptr;
    if (!undo)
        return;
    // The closure holds the mask weakly, so the undo stack does not keep a deleted mask alive; if
    // it has gone, the step does nothing.
    undo->registerUndoWithTarget(document, [document, mask, previous] {
        const std::shared_ptr<IMBaseLayer> layer = mask.lock();
        auto* protocol = dynamic_cast<IMLayerMaskProtocol*>(layer.get());
        if (!protocol)
            return;
        // The present value is read before it is overwritten, because it is what the opposite step
        // has to restore. After a flip from 0 to 1, undo reads 1, sets 0 and registers 1 for redo.
        const std::int32_t now = protocol->edgeType();
        protocol->setEdgeType(previous);
        layer->setDirty(true);
        // Registering while an undo is running puts the step on the redo stack, and the other way
        // round, so the flip can be repeated in both directions.
        registerEdgeTypeUndo(document, mask, now);
    });
}

} // namespace

ZVPalleteLessFiltersManager::ZVPalleteLessFiltersManager()
{
    // The runs find their filters by name, so all registrations have to happen before the first
    // one.
    registerRendererFilters();
    registerEffectsFilters();
    ZVFooCIFilter::registerFilter();
}

ZVPalleteLessFiltersManager::~ZVPalleteLessFiltersManager() = default;

void ZVPalleteLessFiltersManager::filterWillRun(const QString& filterID)
{
    qCDebug(palleteLessFilters).noquote() << "runs" << filterID;
}

void ZVPalleteLessFiltersManager::chainWillRun(const ZVFilterOperation::FilterChain& chain)
{
    // Leaves before the names are gathered, so a run costs nothing extra while debug logging is
    // off.
    if (!palleteLessFilters().isDebugEnabled())
        return;
    QStringList names;
    for (const ZVFilterOperation::FilterPointer& link : chain)
        names << (link ? link->name() : QStringLiteral("(none)"));
    qCDebug(palleteLessFilters).noquote() << "commits" << names.join(QStringLiteral(", "));
}

// The queue.

void ZVPalleteLessFiltersManager::applyFilter(const QString& filterID)
{
    // The document is set before the base class handles the request. An empty identifier still
    // gets that far, but starts and queues nothing.
    setCurrentDocument(dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()));
    ZVFilterManager::applyFilter(filterID);
    if (filterID.isEmpty())
        return;
    // One run at a time: a request that arrives while another is unfinished waits at the back of
    // the queue and is started by _filterThreadDone.
    if (_threadDone)
        launchThreadForFilter(filterID);
    else
        _delayedFilters.push_back(filterID);
}

void ZVPalleteLessFiltersManager::launchThreadForFilter(const QString& filterID)
{
    // Opens no window: the document, the prepared layers and the selection mask.
    ZVFilterManager::showPalleteForFilter(filterID);
    // Taken before any work, and released by unlockThreads only once the queue is empty. A run
    // followed by two waiting ones passes here three times but is unlocked once.
    lockThreads();
    {
        const ZVDocumentWindowController* window = mainWindowController();
        // Lives until the end of this block, so the window gets its update state back before the
        // end step is scheduled.
        const ScreenUpdatesFreeze freeze(window ? window->window() : nullptr);
        ZVActionTipAnimator::hideAnimatorIfRunning();
        filterWillRun(filterID);
        // False means that nothing was run for the identifier, as with "Auto Levels", and then no
        // tip is shown.
        const bool ran = runFilterID(filterID);
        if (ran && currentDocument())
            ZVActionTipAnimator::sharedAnimator().startAnimationWithZVDocument(*currentDocument(),
                                                                              actionTipMessage(filterID));
    }
    // Last, so that nothing after it can let a nested loop run it early.
    scheduleEndStep();
}

void ZVPalleteLessFiltersManager::scheduleEndStep()
{
    // A queued call waits for the event loop, so the current run unwinds fully before the next
    // begins. Qt drops the call if m_queue is destroyed first.
    QMetaObject::invokeMethod(&m_queue, [this] { _filterThreadDone(); }, Qt::QueuedConnection);
}

void ZVPalleteLessFiltersManager::_filterThreadDone()
{
    // Takes one filter per call. Its launch schedules this step again, so the queue drains in
    // order of arrival, one run per pass, without recursion.
    if (!_delayedFilters.empty()) {
        const QString next = _delayedFilters.front();
        _delayedFilters.pop_front();
        // Straight to the run: its layers were prepared when it arrived.
        launchThreadForFilter(next);
        return;
    }
    unlockThreads();
}

void ZVPalleteLessFiltersManager::reachedProgress(std::int32_t percent)
{
    // A run fills the bar from 10 to 80: 0 percent gives 10, 50 gives 45 and 100 gives 80.
    if (auto* window = dynamic_cast<ZVDrawWindowController*>(mainWindowController()))
        window->setProgressBarValue(int(double(percent) * 0.7 + 10.0));
}

// The tip.

QString ZVPalleteLessFiltersManager::capitalizedString(const QString& text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        // Only white space starts a new word, and all other letters are lowered: "blur median"
        // becomes "Blur Median", but "CMYK" becomes "Cmyk".
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

QString ZVPalleteLessFiltersManager::actionTipMessage(const QString& filterID)
{
    QString message = filterID;
    // A leading slash marks a composition, whose identifier would make a poor tip. Its title is
    // used instead, and the identifier stays when there is no host or no title.
    if (filterID.startsWith(QLatin1Char('/'))) {
        ZVQCCompositionsManager* host = ZVFiltersController::sharedInstance()->compositionsHost();
        const QString title = host ? host->titleOfCompositionWithID(filterID) : QString();
        if (!title.isEmpty())
            message = title;
    }
    // The lookup happens after capitalising, so the key in the string table has to be in the
    // capitalised form.
    return platform::localizedString(capitalizedString(message).toUtf8().constData());
}

// The dispatch.

bool ZVPalleteLessFiltersManager::runFilterID(const QString& filterID)
{
    using Run = void (ZVPalleteLessFiltersManager::*)();
    // Identifiers are compared exactly, including case. These runs return nothing, so a match
    // counts as run even when its commit fails.
    static const std::pair<const char*, Run> runs[] = {
        {"Invert", &ZVPalleteLessFiltersManager::applyInvertFilterWithThread},
        {"Desaturate", &ZVPalleteLessFiltersManager::applyDesaturateFilterWithThread},
        {"False Color", &ZVPalleteLessFiltersManager::applyFalseColorFilterWithThread},
        {"Mask To Alpha", &ZVPalleteLessFiltersManager::applyMaskToAlphaFilterWithThread},
        {"Blur Median", &ZVPalleteLessFiltersManager::applyBlurMedianFilterWithThread},
        {"Constant Color", &ZVPalleteLessFiltersManager::applyConstantColorFilterWithThread},
        {"Random Generator", &ZVPalleteLessFiltersManager::applyRandomGeneratorFilterWithThread},
        {"Comic Effect", &ZVPalleteLessFiltersManager::applyComicEffectFilterWithThread},
        {"__TEST_HUE__", &ZVPalleteLessFiltersManager::apply_TEST_HUE_FilterWithThread},
    };
    for (const auto& [identifier, run] : runs) {
        if (filterID == QLatin1String(identifier)) {
            (this->*run)();
            return true;
        }
    }
    if (filterID == QLatin1String("Equalize")) {
        applyEqualizeFilterWithThread();
        return true;
    }
    // Unlike Equalize above, this run reports for itself whether it did something, and that
    // decides about the tip.
    if (filterID == QLatin1String("Auto Enhance"))
        return applyEnhanceFilterWithThread();
    // Nothing says what they compute: they end like every run, without a change.
    if (filterID == QLatin1String("Auto Levels") || filterID == QLatin1String("Auto Contrast")
        || filterID == QLatin1String("Auto Color"))
        return false;
    // Tested after the fixed names, so a name matched above wins over the composition flag. The
    // flag is cleared before the run, so it applies to one identifier and a later request starts
    // without it.
    if (isQCC()) {
        setIsQCC(false);
        applyQCCompositionWithID(filterID);
        return true;
    }
    // Last resort: the identifier is tried as the name of an engine filter.
    return reallyApplyCustomFilterWithName(filterID);
}

// The common run.

void ZVPalleteLessFiltersManager::armRepeat() const
{
    // Records the manager by class name, which is how a later repeat can tell who ran the filter.
    if (ZVApplicationDelegate* delegate = applicationDelegate()) {
        delegate->setFilterInAction(true);
        delegate->setFiltermanagerClass(QStringLiteral("ZVPalleteLessFiltersManager"));
    }
}

void ZVPalleteLessFiltersManager::endPreviewState(const std::shared_ptr<IMBitmapLayer>& layer)
{
    // The layer may be null; the window is told of a change either way.
    if (layer)
        layer->setHasFilterPreview(false);
    imageChanged();
}

void ZVPalleteLessFiltersManager::imageChanged() const
{
    if (ZVDocumentWindowController* window = mainWindowController())
        window->imageChanged(this);
}

bool ZVPalleteLessFiltersManager::commitChain(const ZVFilterOperation::FilterChain& chain, bool repeatable,
                                              bool ignoreAdjustmentArea, const QString& compositionID)
{
    // Without a layer or a document it returns before touching anything, so neither the repeat nor
    // the preview state changes.
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    if (!layer || !currentDocument())
        return false;
    bool committed = false;
    {
        // The inner block destroys the operation before endPreviewState clears the preview flag
        // and asks the window to redraw.
        ZVFilterOperation operation(currentDocument(), layer, delegateHandle(), getLayerMask());
        // The composition has to be named before the filters are applied, since the chain itself
        // does not carry its identifier.
        if (!compositionID.isEmpty()) {
            operation.setIsQuartzComposerFilter(true);
            operation.setQCID(compositionID);
        }
        // Armed before the commit, so the repeat is set even if the commit then fails.
        if (repeatable)
            armRepeat();
        chainWillRun(chain);
        committed = operation.applyCoreImageFilters(chain, false, ignoreAdjustmentArea);
    }
    // Runs after a failed commit too, so the layer is not left marked as previewing.
    endPreviewState(layer);
    return committed;
}

// The runs.

void ZVPalleteLessFiltersManager::applyInvertFilterWithThread()
{
    // The plain inversion serves ordinary layers and whole layer masks; the two other mask cases
    // below replace it.
    ZVFilterOperation::FilterPointer invert = filterNamed("CIColorInvert");
    const std::shared_ptr<IMBaseLayer> base = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
    // Stays null unless the selected layer is a mask, and then every mask step below is skipped.
    auto* mask = base && base->isMaskLayer() ? dynamic_cast<IMLayerMaskProtocol*>(base.get()) : nullptr;
    bool togglesEdge = false;
    if (mask && currentDocument()) {
        IMMagickWand& model = currentDocument()->magickWand();
        IMSelectionServices* selection = model.selectionController();
        if (!mask->maskParentLayer()) {
            // A saved selection mask.
            invert = maskLayerInvert(model.imageSize(), 1);
        } else if (selection && selection->hasSelection()) {
            // With a selection only part of the mask is inverted, so its edge type has to stay.
            // The mask is backed with its own edge colour instead, over the selection's image
            // size, or the model's if either side is zero.
            const platform::Size size = selection->imageSize();
            invert = maskLayerInvert(size.width > 0 && size.height > 0 ? size : model.imageSize(), mask->edgeType());
        } else {
            // The whole mask is inverted, so the area outside its pixels has to flip as well. That
            // area has no pixels to filter; its edge type is switched after the commit.
            togglesEdge = true;
        }
    }
    const bool committed = commitChain({invert}, false, true);
    // The edge follows the pixels: if the commit failed, switching it would leave the outside
    // inverted around an unchanged mask.
    if (togglesEdge && committed) {
        // Kept for the undo step. Zero becomes 1 and any other value becomes 0.
        const std::int32_t previous = mask->edgeType();
        mask->setEdgeType(previous == 0 ? 1 : 0);
        base->setDirty(true);
        registerEdgeTypeUndo(currentDocument(), base, previous);
        // commitChain has already announced the new pixels, but the edge changed after that, so
        // the window is told again.
        imageChanged();
    }
}

void ZVPalleteLessFiltersManager::applyDesaturateFilterWithThread()
{
    ZVFilterOperation::FilterPointer controls = filterNamed("CIColorControls");
    // Saturation 0 leaves greys, while the other controls keep their defaults.
    controls->setValue(0.0, QStringLiteral("inputSaturation"));
    commitChain({controls}, false);
}

void ZVPalleteLessFiltersManager::applyFalseColorFilterWithThread()
{
    ZVFilterOperation::FilterPointer falseColor = filterNamed("CIFalseColor");
    // The global colours are read when the run starts, so a delayed run takes the colours of that
    // moment: the primary for the dark end, the secondary for the light end.
    falseColor->setValue(primaryGlobalColor(), QStringLiteral("inputColor0"));
    falseColor->setValue(secondaryGlobalColor(), QStringLiteral("inputColor1"));
    commitChain({falseColor}, true);
}

void ZVPalleteLessFiltersManager::applyMaskToAlphaFilterWithThread() { commitChain({filterNamed("CIMaskToAlpha")}, true); }

void ZVPalleteLessFiltersManager::applyBlurMedianFilterWithThread()
{
    // The document is looked up again because a delayed run can start well after applyFilter set
    // it.
    setCurrentDocument(dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()));
    commitChain({filterNamed("CIMedianFilter")}, true);
}

void ZVPalleteLessFiltersManager::applyConstantColorFilterWithThread()
{
    ZVFilterOperation::FilterPointer constant = filterNamed("CIConstantColorGenerator");
    constant->setValue(primaryGlobalColor(), QStringLiteral("inputColor"));
    // The generator's image has no bounds, so the crop has to follow it in the chain to give the
    // commit a finite area.
    commitChain({constant, canvasUnionCrop()}, true);
}

void ZVPalleteLessFiltersManager::applyRandomGeneratorFilterWithThread()
{
    // Random noise is unbounded too and needs the same crop after it.
    commitChain({filterNamed("CIRandomGenerator"), canvasUnionCrop()}, true);
}

void ZVPalleteLessFiltersManager::applyComicEffectFilterWithThread() { commitChain({filterNamed("CIComicEffect")}, true); }

// Blues and magentas each turned half a circle, as one committed chain.
void ZVPalleteLessFiltersManager::apply_TEST_HUE_FilterWithThread()
{
    const auto band = [](double left, double leftFull, double rightFull, double right) {
        ZVFilterOperation::FilterPointer hue = filterNamed("ZVSmartHueFilter");
        if (!hue)
            return hue;
        // Half a turn is the same in either direction, so a hue of 240 ends at 60.
        hue->setValue(-180.0, QStringLiteral("hueAdjust"));
        hue->setValue(left, QStringLiteral("angleL"));
        hue->setValue(leftFull, QStringLiteral("angleLS"));
        hue->setValue(rightFull, QStringLiteral("angleRS"));
        hue->setValue(right, QStringLiteral("angleR"));
        return hue;
    };
    // The bands overlap between 255 and 285, where the first ramps down as the second ramps up. A
    // blue of 240 turned to 60 lies outside the second band, so it is not turned back.
    ZVFilterOperation::FilterPointer blues = band(195, 225, 255, 285), magentas = band(255, 285, 315, 345);
    // Both filters are needed; if either is missing, nothing is committed.
    if (blues && magentas)
        commitChain({blues, magentas}, false);
}

bool ZVPalleteLessFiltersManager::reallyApplyCustomFilterWithName(const QString& name)
{
    // Looked up directly rather than through filterNamed, because an unknown name is an ordinary
    // outcome here and must not trip the assertion.
    auto filter = ci::Filter::filterWithName(name);
    if (!filter)
        return false;
    filter->setDefaults();
    commitChain({std::move(filter)}, true);
    // Tells that the filter exists, not that the commit succeeded.
    return true;
}

void ZVPalleteLessFiltersManager::applyQCCompositionWithID(const QString& identifier)
{
    // Needed here for the area it covers; commitChain fetches the layer again for itself.
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    ZVDocument* document = currentDocument();
    ZVQCCompositionsManager* host = ZVFiltersController::sharedInstance()->compositionsHost();
    if (!layer || !document || !host)
        return;
    // The host gathers the composition's information first, and the renderer is then created from
    // that host for the layer's area. Both come before the commit that draws with them.
    host->collectInfoForCompositionsWithID(identifier);
    createCompositionRenderer(*host, *document, compositionAreaOfLayer(*document, *layer), nullptr);
    // The chain holds one general filter, and the identifier passed along tells the operation
    // which composition it stands for. This is also the one run here that spells out that the
    // adjustment area is not ignored.
    commitChain({filterNamed("ZVFooCIFilter")}, true, false, identifier);
}
