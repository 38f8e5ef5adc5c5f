#include "controls/AnimatingTabView.h"

#include "controls/TabViewAnimation.h"
#include "platform/Log.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void ClearBitmapImageRep(QImage& bitmap)
{
    if (!bitmap.isNull())
        bitmap.fill(Qt::transparent);
}

// The transition between the two captured pages. The dissolve mixes them:
// old × (1 − t) + new × t, transparent areas included.
struct AnimatingTabView::TransitionFilter {
    QImage initialImage;
    QImage targetImage;

    QImage outputImage(float time) const
    {
        QImage output(initialImage.size(), QImage::Format_ARGB32_Premultiplied);
        output.setDevicePixelRatio(initialImage.devicePixelRatio());
        const float keep = 1.0f - time;
        for (int y = 0; y < output.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(initialImage.constScanLine(y));
            const auto* to = reinterpret_cast<const QRgb*>(targetImage.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(output.scanLine(y));
            for (int x = 0; x < output.width(); ++x) {
                const auto mix = [&](int a, int b) { return std::clamp(int(std::lround(a * keep + b * time)), 0, 255); };
                out[x] = qRgba(mix(qRed(from[x]), qRed(to[x])), mix(qGreen(from[x]), qGreen(to[x])),
                    mix(qBlue(from[x]), qBlue(to[x])), mix(qAlpha(from[x]), qAlpha(to[x])));
            }
        }
        return output;
    }
};

AnimatingTabView::AnimatingTabView(QWidget* parent) : ZVTabView(parent) {}

AnimatingTabView::~AnimatingTabView()
{
    if (m_animation) {
        m_animation->setDelegate(nullptr);
        delete m_animation;
    }
}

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
    QRect pagesFrame = newPage->geometry();
    if (oldPage)
        pagesFrame = pagesFrame.united(oldPage->geometry());
    m_imageRect = pagesFrame;

    const QImage initialImage = capturePage(oldPage, m_imageRect);
    selectTabViewItemWithoutTransition(index);
    const QImage finalImage = capturePage(newPage, m_imageRect);
    createTransitionFilterForRect(m_imageRect, initialImage, finalImage);

    m_animation = new TabViewAnimation(kTransitionDuration, ZVAnimationCurve::EaseInOut, this);
    m_animation->setDelegate(this);
    setDrawsOverWholePage(true);
    m_hiddenPage = newPage;
    newPage->hide();
    m_animation->startAnimation();
}

void AnimatingTabView::createTransitionFilterForRect(const QRect&, const QImage& initialImage, const QImage& finalImage)
{
    if (m_transitionStyle != Dissolve) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            ZV_LOG(QStringLiteral("Tab view transition style %1 is drawn as the dissolve").arg(m_transitionStyle));
        }
    }
    m_transitionFilter = std::make_unique<TransitionFilter>(TransitionFilter{initialImage, finalImage});
}

QImage AnimatingTabView::transitionImageAtTime(float time) const
{
    return m_transitionFilter ? m_transitionFilter->outputImage(time) : QImage();
}

void AnimatingTabView::paintEvent(QPaintEvent* event)
{
    ZVTabView::paintEvent(event);
    if (!m_animation || !m_transitionFilter)
        return;
    QPainter painter(this);
    painter.drawImage(m_imageRect, m_transitionFilter->outputImage(m_animation->currentValue()));
}

void AnimatingTabView::finishRunningTransition()
{
    if (!m_animation)
        return;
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
    m_animation = nullptr;
    m_transitionFilter.reset();
    if (m_hiddenPage)
        m_hiddenPage->show();
    m_hiddenPage = nullptr;
    setDrawsOverWholePage(false);
    update();
}
