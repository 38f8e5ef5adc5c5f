/*
 * Animates a page change by drawing between two still captures. In a visible window
 * selectTabViewItem captures the old page, switches, captures the new one, builds a
 * TransitionFilter from the pair and starts the animation. While it runs, the new page stays
 * hidden and paintEvent draws a frame for the animation's current value. animationDidEnd drops the
 * filter and shows the page again, also when finishRunningTransition cuts the animation short.
 * m_animation and m_transitionFilter belong together: painting a frame needs both.
 */
#include "controls/AnimatingTabView.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "controls/TabViewAnimation.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void ClearBitmapImageRep(QImage& bitmap)
{
    if (!bitmap.isNull())
        bitmap.fill(Qt::transparent);
}

// The transition between the two captured pages: the engine's filter of the
// style over the pages' bytes, or for the slide the two pages shifted and
// composited, rendered into a bitmap the size of the captures.
struct AnimatingTabView::TransitionFilter {
    int style = Dissolve;
    std::shared_ptr<ci::Filter> filter;
    ci::Image initialImage;
    ci::Image finalImage;
    QSize size;
    qreal devicePixelRatio = 1;
    // In device pixels, like the captures, but taken from the view's width; only the slide reads
    // it.
    double slideWidth = 0;

    ci::Image outputImage(float time) const
    {
        if (style != Slide) {
            // Without an engine filter for the style the frame is an empty image.
            if (!filter)
                return {};
            // One filter serves the whole transition; from frame to frame only its time changes.
            filter->setValue(double(time), QStringLiteral("inputTime"));
            return filter->outputImage();
        }
        // Whole pixels keep the pages from being resampled. With slideWidth 800, captures as wide
        // and time 0.25, the shift is 200: the old page starts at x 200 and the new one at -600,
        // so the new page enters from the left, its right edge touching the old page's left edge.
        const double shift = std::round(time * slideWidth);
        const auto shifted = [](const ci::Image& image, double dx) {
            auto move = ci::Filter::filterWithName(QStringLiteral("CIAffineTransform"),
                {{QStringLiteral("inputImage"), image},
                 {QStringLiteral("inputTransform"), ci::AffineTransform::translation(dx, 0)}});
            return move ? move->outputImage() : ci::Image();
        };
        auto over = ci::Filter::filterWithName(QStringLiteral("CISourceOverCompositing"),
            {{QStringLiteral("inputImage"), shifted(finalImage, shift - slideWidth)},
             {QStringLiteral("inputBackgroundImage"), shifted(initialImage, shift)}});
        return over ? over->outputImage() : ci::Image();
    }

    QImage render(float time) const
    {
        // The size counts device pixels; with the ratio set, an 800 by 600 frame at ratio 2
        // measures 400 by 300 in the view.
        QImage output(size, QImage::Format_ARGB32_Premultiplied);
        output.setDevicePixelRatio(devicePixelRatio);
        output.fill(Qt::transparent);
        const ci::Image image = outputImage(time);
        // Built for the first frame and shared by all tab views from then on.
        static const ci::Context context;
        // Little-endian ARGB32 words are B, G, R, A in memory.
        context.render(image, output.bits(), output.bytesPerLine(), ci::Rect(0, 0, size.width(), size.height()),
            ci::PixelFormat::BGRA8);
        return output;
    }
};

namespace {

// An engine image over a captured page's bytes, which it keeps alive.
ci::Image engineImage(const QImage& page)
{
    // constBits does not detach, so the pointer given to the engine stays that of the image kept
    // with it.
    auto kept = std::make_shared<const QImage>(page.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return ci::Image::imageWithBitmap(kept->constBits(), kept->bytesPerLine(), kept->width(), kept->height(),
        ci::PixelFormat::BGRA8, kept);
}

} // namespace

AnimatingTabView::AnimatingTabView(QWidget* parent) : ZVTabView(parent) {}

// The delegate is cleared first so that deleting the animation cannot call back into a view being
// destroyed. Left to its parent, the animation would go only in the QObject destructor, after this
// class's members.
AnimatingTabView::~AnimatingTabView()
{
    if (m_animation) {
        m_animation->setDelegate(nullptr);
        delete m_animation;
    }
}

// The bitmap has rect's size in device pixels, and the page is drawn at its own place within rect.
// A null page, as when no page was current, gives a fully transparent capture of the same size.
QImage AnimatingTabView::capturePage(QWidget* page, const QRect& rect) const
{
    const qreal ratio = devicePixelRatioF();
    QImage bitmap(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    bitmap.setDevicePixelRatio(ratio);
    ClearBitmapImageRep(bitmap);
    // Only what the page and its controls draw: its blank parts stay transparent.
    if (page)
        page->render(&bitmap, page->pos() - rect.topLeft(), QRegion(QRect(QPoint(0, 0), page->size())),
            QWidget::DrawChildren);
    return bitmap;
}

void AnimatingTabView::selectTabViewItem(int index)
{
    if (index < 0 || index >= count())
        return;
    if (!window()->isVisible()) {
        selectTabViewItemWithoutTransition(index);
        return;
    }
    // One transition at a time: a running one is finished before the next starts.
    finishRunningTransition();

    QWidget* oldPage = currentWidget();
    QWidget* newPage = widget(index);
    // Stacked pages all fill the view; a page not shown yet has not been placed.
    newPage->setGeometry(contentsRect());
    // One rect covers both pages, so the two captures have equal size and a point of the view
    // falls on the same pixel in each.
    QRect pagesFrame = newPage->geometry();
    if (oldPage)
        pagesFrame = pagesFrame.united(oldPage->geometry());
    m_imageRect = pagesFrame;

    // The order matters: the old page is captured while it is still the current one, the new page
    // after the switch.
    const QImage initialImage = capturePage(oldPage, m_imageRect);
    selectTabViewItemWithoutTransition(index);
    const QImage finalImage = capturePage(newPage, m_imageRect);
    createTransitionFilterForRect(m_imageRect, initialImage, finalImage);

    m_animation = new TabViewAnimation(kTransitionDuration, ZVAnimationCurve::EaseInOut, this);
    m_animation->setDelegate(this);
    setDrawsOverWholePage(true);
    m_hiddenPage = newPage;
    // Child widgets paint over their parent, so a visible page would cover the frames that
    // paintEvent draws.
    newPage->hide();
    m_animation->startAnimation();
}

// All geometry comes from the captures with the origin at (0, 0), so the rect's place in the view
// plays no part. Captures of 800 by 600 pixels give the extent (0, 0, 800, 600) and the centre
// (400, 300).
void AnimatingTabView::createTransitionFilterForRect(const QRect&, const QImage& initialImage, const QImage& finalImage)
{
    auto transition = std::make_unique<TransitionFilter>();
    transition->style = m_transitionStyle;
    transition->initialImage = engineImage(initialImage);
    transition->finalImage = engineImage(finalImage);
    transition->size = initialImage.size();
    transition->devicePixelRatio = initialImage.devicePixelRatio();
    transition->slideWidth = std::round(width() * devicePixelRatioF());

    // R in the captures' pixels, y up from their lower left.
    const ci::Rect rect(0, 0, initialImage.width(), initialImage.height());
    const ci::Vector extent = ci::Vector::fromRect(rect);
    const ci::Vector centre(rect.origin.x + 0.5 * rect.size.width, rect.origin.y + 0.5 * rect.size.height);
    QString name;
    ci::ValueMap settings;
    switch (m_transitionStyle) {
    case CopyMachine:
        name = QStringLiteral("CICopyMachineTransition");
        settings = {{QStringLiteral("inputExtent"), extent}, {QStringLiteral("inputWidth"), 0.1},
            {QStringLiteral("inputOpacity"), 0.0}};
        break;
    case DisintegrateWithMask: {
        name = QStringLiteral("CIDisintegrateWithMaskTransition");
        // Nothing sets a mask: without one the filter dissolves.
        if (!m_inputMaskImage.isNull()) {
            const ci::Rect mask = m_inputMaskImage.extent();
            // The scale fits the height and the aspect ratio corrects the width. A 100 by 50 mask
            // for 800 by 600 pixels gets scale 12 and ratio 8 / 12, so its width becomes 100 * 12
            // * 8 / 12 = 800.
            const double scale = rect.size.height / mask.size.height;
            auto lanczos = ci::Filter::filterWithName(QStringLiteral("CILanczosScaleTransform"),
                {{QStringLiteral("inputImage"), m_inputMaskImage}, {QStringLiteral("inputScale"), scale},
                 {QStringLiteral("inputAspectRatio"), (rect.size.width / mask.size.width) / scale}});
            if (lanczos)
                settings = {{QStringLiteral("inputMaskImage"), lanczos->outputImage()}};
        }
        break;
    }
    case Dissolve:
        name = QStringLiteral("CIDissolveTransition");
        break;
    case Flash:
        name = QStringLiteral("CIFlashTransition");
        settings = {{QStringLiteral("inputCenter"), centre}, {QStringLiteral("inputExtent"), extent}};
        break;
    case Mod:
        name = QStringLiteral("CIModTransition");
        settings = {{QStringLiteral("inputCenter"), centre}};
        break;
    case PageCurl:
        name = QStringLiteral("CIPageCurlTransition");
        // The back of the curling page shows the old page's own capture.
        settings = {{QStringLiteral("inputAngle"), double(-0.785398f)},
            {QStringLiteral("inputBacksideImage"), transition->initialImage}, {QStringLiteral("inputExtent"), extent}};
        if (!m_inputShadingImage.isNull())
            settings[QStringLiteral("inputShadingImage")] = m_inputShadingImage;
        break;
    case Swipe:
        name = QStringLiteral("CISwipeTransition");
        // Its default extent is a 300-point square: a larger page would go blank outside it.
        settings = {{QStringLiteral("inputExtent"), extent}};
        break;
    case Slide:
        break;
    // Ripple has no case of its own, and a negative style lands here too.
    default: // the ripple, also for any style above the slide
        name = QStringLiteral("CIRippleTransition");
        settings = {{QStringLiteral("inputCenter"), centre}, {QStringLiteral("inputExtent"), extent}};
        if (!m_inputShadingImage.isNull())
            settings[QStringLiteral("inputShadingImage")] = m_inputShadingImage;
        break;
    }
    // The slide leaves the name empty and gets no filter: outputImage composes it from the two
    // images.
    if (!name.isEmpty()) {
        transition->filter = ci::Filter::filterWithName(name, settings);
        if (transition->filter) {
            transition->filter->setValue(transition->initialImage, QStringLiteral("inputImage"));
            transition->filter->setValue(transition->finalImage, QStringLiteral("inputTargetImage"));
        }
    }
    m_transitionFilter = std::move(transition);
}

// A null image when no transition is set up.
QImage AnimatingTabView::transitionImageAtTime(float time) const
{
    return m_transitionFilter ? m_transitionFilter->render(time) : QImage();
}

void AnimatingTabView::paintEvent(QPaintEvent* event)
{
    ZVTabView::paintEvent(event);
    if (!m_animation || !m_transitionFilter)
        return;
    QPainter painter(this);
    painter.drawImage(m_imageRect, m_transitionFilter->render(m_animation->currentValue()));
}

void AnimatingTabView::finishRunningTransition()
{
    if (!m_animation)
        return;
    // With the delegate cleared, stopping cannot report the end by itself; the direct call below
    // then does the clean-up exactly once.
    m_animation->setDelegate(nullptr);
    m_animation->stopAnimation();
    animationDidEnd(m_animation);
}

void AnimatingTabView::animationDidEnd(ZVAnimation* animation)
{
    if (animation != m_animation)
        return;
    // The animation may be inside its own step: it goes at the next turn.
    m_animation->setDelegate(nullptr);
    m_animation->deleteLater();
    // Cleared before the page is shown, so a repaint from here on draws no transition frame and
    // isTransitionRunning already answers false.
    m_animation = nullptr;
    m_transitionFilter.reset();
    // The QPointer is null if the page was deleted during the transition.
    if (m_hiddenPage)
        m_hiddenPage->show();
    m_hiddenPage = nullptr;
    setDrawsOverWholePage(false);
    update();
}
