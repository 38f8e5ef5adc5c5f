/*
 * Shows a colour-range mask on the canvas by dissolving between a captured image of the document
 * and a freshly built mask frame. Starting either dissolve captures the image into m_mergedImage,
 * then sets progress 0, which draws the first frame at once; later progress comes back through
 * ZVSmartColorAnimation to the matching update method. Both directions share m_mergedImage, so one
 * dissolve must be stopped before the other takes over. Frames reach the view as its render image,
 * which stays in place until animationDidEnd clears it after the dissolve back.
 */
#include "adjustments/ZVSmartColorAnimator.h"

#include "adjustments/ZVAdjustmentsFilters.h"
#include "ci/Filter.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVApplySelectionMaskFilter.h"
#include "platform/NotificationCenter.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"
#include "render/ZVView.h"

namespace {

ci::Image outputOf(const QString& name, const ci::ValueMap& inputs)
{
    // A name with no registered filter gives a null image, which callers pass on or test for.
    const auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

ci::Image constantColor(const ci::Color& color)
{
    return outputOf(QStringLiteral("CIConstantColorGenerator"), {{"inputColor", color}});
}

ci::Image cropped(const ci::Image& image, double width, double height)
{
    // A constant colour has no bounds of its own, so the generator's output needs this crop to
    // become a canvas-sized image.
    return outputOf(QStringLiteral("CICrop"), {{"inputImage", image}, {"inputRectangle", ci::Vector(0, 0, width, height)}});
}

ci::Image dissolved(const ci::Image& from, const ci::Image& to, float time)
{
    // Time 0 shows only the first image and time 1 only the second, so the order of the arguments
    // sets the direction of the dissolve.
    return outputOf(QStringLiteral("CIDissolveTransition"),
                    {{"inputImage", from}, {"inputTargetImage", to}, {"inputTime", double(time)}});
}

} // namespace

const QString ZVSmartColorAnimator::replaceAnimationDidEndNotification = QStringLiteral("ZVSmartReplaceAnimationDidEnd");

ZVSmartColorAnimation::ZVSmartColorAnimation(ZVSmartColorAnimator& animator, Direction direction)
    : ZVAnimation(ZVSmartColorAnimator::kDuration, ZVAnimationCurve::Linear), m_animator(animator), m_direction(direction)
{
    setDelegate(&animator);
}

void ZVSmartColorAnimation::setCurrentProgress(float progress)
{
    // The base class records the value first, and the frame is drawn from what currentProgress
    // then reports. Setting the progress by hand therefore draws a frame too, which both start
    // methods rely on.
    ZVAnimation::setCurrentProgress(progress);
    if (m_direction == Direction::ToMask)
        m_animator.updateDissolveImageWithProgress(currentProgress());
    else
        m_animator.updateImagesFromMaskWithProgress(currentProgress());
}

ZVSmartColorAnimator::ZVSmartColorAnimator(Family family) : m_family(family)
{
    // maskFrame and the dissolves look their filters up by name, so these registrations have to
    // come before the first frame.
    registerAdjustmentsFilters();
    registerRendererFilters();
    ZVApplySelectionMaskFilter::registerFilter();
}

ZVSmartColorAnimator::~ZVSmartColorAnimator() = default;

QString ZVSmartColorAnimator::diameterFilterName() const
{
    return m_family == Family::Replace ? QStringLiteral("ZVSmartReplaceColorDiameterFilter")
                                       : QStringLiteral("ZVSmartSelectColorDiameterFilter");
}

void ZVSmartColorAnimator::setZVView(ZVView* view)
{
    m_mainDocumentView = view;
}

ZVView* ZVSmartColorAnimator::zvView() const
{
    return m_mainDocumentView;
}

void ZVSmartColorAnimator::setWorkLayer(std::shared_ptr<IMEditableLayer> layer)
{
    m_layerToUse = std::move(layer);
}

void ZVSmartColorAnimator::setNormalizedDiameter(float diameter, float diameterMark)
{
    m_normDiameter = diameter;
    m_normDMark = diameterMark;
}

void ZVSmartColorAnimator::setMergedImage(const ci::Image& image, bool canBeNil)
{
    // An unchanged image returns early, except a null one where null is not allowed: that has to
    // go on and be replaced by the transparent canvas, even if the stored image is null already.
    if (image == m_mergedImage && (image || canBeNil))
        return;
    m_mergedImage = image;
    if (!m_mergedImage && !canBeNil)
        m_mergedImage = transparentCanvasImage();
}

void ZVSmartColorAnimator::setPreviewHue(float hue, float sat, float lgh)
{
    m_hue = hue;
    m_sat = sat;
    m_lgh = lgh;
}

void ZVSmartColorAnimator::saveLayerSelectionMaskImage()
{
    // A mask already held ends the call, so a selection changed later is not picked up until
    // resetLayerSelectionMaskImage has run.
    if (!m_mainDocumentView || !m_layerToUse || m_layerSelectionMaskCIImage)
        return;
    IMMagickWand* model = m_mainDocumentView->magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    if (selection && selection->hasSelection())
        m_layerSelectionMaskCIImage = model->ciSelectionMaskImageForLayer(m_layerToUse);
}

void ZVSmartColorAnimator::__setSliderAnimationView(QWidget* view)
{
    m_sliderAnimationView = view;
}

// The renderings, all of the part of the canvas the view shows, at its zoom.

ci::Image ZVSmartColorAnimator::layerImage() const
{
    ZVRenderer* renderer = m_mainDocumentView ? m_mainDocumentView->renderer() : nullptr;
    if (!renderer || !m_layerToUse)
        return {};
    // The layer call takes the flipped visible rectangle, whereas compositeImage passes the
    // unflipped one to its own renderer call.
    const platform::Rect visible =
        m_mainDocumentView->flippedBaseVisibleRectFromVisibleRect(m_mainDocumentView->visibleRect());
    return renderer->imageForLayerVisibleRect(m_layerToUse, visible, m_mainDocumentView->zoom(), 0);
}

ci::Image ZVSmartColorAnimator::layerImageWithoutEditor() const
{
    if (!m_layerToUse)
        return {};
    const ZVLayerEditor::Pointer editor = m_layerToUse->layerEditor();
    if (!editor)
        return layerImage();
    // The editor is taken off the layer for this one rendering and put back straight after, so
    // although the method is const the layer does change for a moment. Keep anything that could
    // return early out from between the two calls.
    m_layerToUse->setLayerEditor(nullptr);
    ci::Image image = layerImage();
    m_layerToUse->setLayerEditor(editor);
    return image;
}

ci::Image ZVSmartColorAnimator::compositeImage() const
{
    ZVRenderer* renderer = m_mainDocumentView ? m_mainDocumentView->renderer() : nullptr;
    if (!renderer)
        return {};
    const platform::Rect visible = m_mainDocumentView->baseVisibleRectFromVisibleRect(m_mainDocumentView->visibleRect());
    return renderer->viewImageForVisibleRect(visible, m_mainDocumentView->zoom());
}

ci::Image ZVSmartColorAnimator::transparentCanvasImage() const
{
    if (!m_mainDocumentView)
        return {};
    const platform::Size size = m_mainDocumentView->baseSize();
    return cropped(constantColor(ci::Color::clear()), size.width, size.height);
}

// Builds one frame from the present target colour, range and captured selection. Nothing is
// cached, so each dissolve step already follows a range that changed since the last one.
ci::Image ZVSmartColorAnimator::maskFrame() const
{
    if (!m_mainDocumentView)
        return {};
    ci::Image image = m_family == Family::Replace ? layerImageWithoutEditor() : layerImage();
    if (image) {
        // The filter divides its diameter by 200, so a normalized 0.25 goes in as 50 and is used
        // as range 0.25.
        ci::ValueMap inputs{{"targetColor", m_targetColor}, {"diameter", double(m_normDiameter) * 200}};
        // Replace applies the selection to the pixels before they are weighed against the target;
        // Select leaves the pixels alone and lets the filter blend the finished mask with the
        // selection.
        if (m_family == Family::Replace && m_layerSelectionMaskCIImage) {
            image = outputOf(QStringLiteral("ZVApplySelectionMaskFilter"),
                             {{"inputImage", image}, {"inputMaskImage", m_layerSelectionMaskCIImage}});
        } else if (m_family == Family::Select && m_layerSelectionMaskCIImage) {
            inputs["selectionMaskImage"] = m_layerSelectionMaskCIImage;
        }
        // Set only now, because the Replace branch may have swapped in the masked image.
        inputs["inputImage"] = image;
        image = outputOf(diameterFilterName(), inputs);
    }
    const platform::Size canvas = m_mainDocumentView->baseSize();
    // The backdrop spans the whole canvas, not just the visible part, and is the entire frame when
    // there is no layer image.
    const ci::Image backdrop = cropped(constantColor(ci::Color::black()), canvas.width, canvas.height);
    if (!image)
        return backdrop;
    return outputOf(QStringLiteral("CISourceOverCompositing"), {{"inputImage", image}, {"inputBackgroundImage", backdrop}});
}

void ZVSmartColorAnimator::showFrame(const ci::Image& image)
{
    if (!m_mainDocumentView)
        return;
    m_mainDocumentView->setRenderImage(image);
    m_mainDocumentView->setNeedsDisplay();
}

void ZVSmartColorAnimator::updateRings(float progress)
{
    // A view that has been destroyed, or one that is not a ring view, makes the cast give null,
    // and the progress is dropped.
    if (auto* rings = dynamic_cast<ZVSmartColorRangeRings*>(m_sliderAnimationView.data()))
        rings->_update_rings_with_progress(progress);
}

void ZVSmartColorAnimator::setSelectionDrawingDisabled(bool disabled)
{
    IMMagickWand* model = m_mainDocumentView ? m_mainDocumentView->magickWand() : nullptr;
    if (IMSelectionServices* selection = model ? model->selectionController() : nullptr)
        selection->setSelectionDrawingDisabled(disabled);
}

// The dissolves.

void ZVSmartColorAnimator::startAnimationToMask()
{
    if (!m_animationToMask)
        m_animationToMask = std::make_unique<ZVSmartColorAnimation>(*this, ZVSmartColorAnimation::Direction::ToMask);
    // The animation object is reused, so a press during a running dissolve stops it and starts
    // again from 0.
    m_animationToMask->stopAnimation();
    ci::Image start;
    if (m_family == Family::Select) {
        start = compositeImage();
    } else {
        start = layerImage();
        // A hidden layer yields no image: the blank canvas below stands in.
        if (start && m_layerToUse && !m_layerToUse->isVisible())
            start = outputOf(QStringLiteral("ZVOpacityFilter"), {{"inputImage", start}, {"inputOpacity", 0.0}});
    }
    // Has to be stored before progress 0 is set below, since that call already draws a frame from
    // it.
    setMergedImage(start, false);
    if (m_family == Family::Select)
        setSelectionDrawingDisabled(true);
    m_animationToMask->setCurrentProgress(0);
    m_animationToMask->startAnimation();
}

void ZVSmartColorAnimator::updateDissolveImageWithProgress(float progress)
{
    // A dissolve back that is still running is cancelled here, on the first frame of the dissolve
    // in. Resetting it to 0 draws a frame of its own, which the one below replaces, and as it
    // never reaches 1 the end steps of the dissolve back do not run.
    if (m_animationFromMask && m_animationFromMask->isAnimating()) {
        m_animationFromMask->stopAnimation();
        m_animationFromMask->setCurrentProgress(0);
    }
    if (m_mainDocumentView && m_layerToUse)
        showFrame(dissolved(m_mergedImage, maskFrame(), progress));
    updateRings(progress);
}

void ZVSmartColorAnimator::updateMaskImage()
{
    // The running dissolve rebuilds the mask on each step; a full mask shown now would make the
    // canvas jump ahead of it.
    if (m_animationToMask && m_animationToMask->isAnimating())
        return;
    if (m_mainDocumentView && m_layerToUse)
        showFrame(maskFrame());
}

void ZVSmartColorAnimator::startAnimationFromMask()
{
    if (m_animationToMask)
        m_animationToMask->stopAnimation();
    if (!m_animationFromMask)
        m_animationFromMask = std::make_unique<ZVSmartColorAnimation>(*this, ZVSmartColorAnimation::Direction::FromMask);
    m_animationFromMask->stopAnimation();
    saveLayerSelectionMaskImage();
    if (m_layerToUse)
        m_layerToUse->setDirty(true);
    // Captured anew at release, so the canvas dissolves to the document as it is now and not to
    // the image kept at the press.
    setMergedImage(compositeImage(), false);
    m_animationFromMask->setCurrentProgress(0);
    m_animationFromMask->startAnimation();
}

void ZVSmartColorAnimator::updateImagesFromMaskWithProgress(float progress)
{
    if (m_mainDocumentView && m_layerToUse)
        showFrame(dissolved(maskFrame(), m_mergedImage, progress));
    // The rings run backwards as the mask fades: progress 0.25 sends them 0.75.
    updateRings(1.0f - progress);
    // Only a progress of exactly 1 goes further, so a dissolve stopped halfway posts no
    // notification and leaves the selection drawing disabled.
    if (progress != 1.0f)
        return;
    // Let go only after updateRings has sent the view its final 0.
    __setSliderAnimationView(nullptr);
    if (m_family == Family::Replace)
        platform::NotificationCenter::defaultCenter().postNotification(replaceAnimationDidEndNotification, this);
    else
        setSelectionDrawingDisabled(false);
}

void ZVSmartColorAnimator::animationDidEnd(ZVAnimation* animation)
{
    // The end of the dissolve in is ignored, so its last mask frame stays on the canvas while the
    // slider is held.
    if (animation != m_animationFromMask.get() || !m_mainDocumentView)
        return;
    m_mainDocumentView->setRenderImage(ci::Image());
    m_mainDocumentView->setNeedsDisplay();
}

ZVSmartReplaceColorAnimator& ZVSmartReplaceColorAnimator::sharedInstance()
{
    // Kept for the life of the process, never destroyed: its animations'
    // timers must not outlive the event loop's thread data.
    static auto* const instance = new ZVSmartReplaceColorAnimator;
    return *instance;
}

ZVSmartSelectColorAnimator& ZVSmartSelectColorAnimator::sharedInstance()
{
    // Never destroyed, for the same reason as the Replace animator. The two are separate objects,
    // so view, layer, range and captured mask must be set on each.
    static auto* const instance = new ZVSmartSelectColorAnimator;
    return *instance;
}
