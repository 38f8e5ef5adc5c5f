/*
 * Paints a spinner by stepping through twelve images with a looping QVariantAnimation. Starting
 * takes the image list for the current style and creates the animation; its value picks the frame
 * index, and a change of index asks for a repaint. The images are made on first need and kept in
 * one list per style that the views share, while the animation object lives only from start to
 * stop.
 */
#include "controls/ZVActivityIndicatorView.h"

#include "controls/UmbraImages.h"
#include "controls/ZVControlArtwork.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kFrameCount = 12;

// Looks up the names made of the prefix and 0 to 11, after registering the artwork they refer to.
QList<QImage> makeFrames(const QString& prefix)
{
    ZVControlArtwork::registerImages();
    QList<QImage> frames;
    for (int i = 0; i < kFrameCount; ++i)
        frames.append(UmbraImages::imageNamed(prefix + QString::number(i)));
    return frames;
}

// Empty until loadImages() fills it, which is also how that method tells whether there is work to
// do.
QList<QImage>& smallFrames()
{
    static QList<QImage> frames;
    return frames;
}

QList<QImage>& largeFrames()
{
    static QList<QImage> frames;
    return frames;
}

} // namespace

ZVActivityIndicatorView::ZVActivityIndicatorView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    if (frame.width() == 32)
        m_style = Large;
}

ZVActivityIndicatorView* ZVActivityIndicatorView::createWithActivityIndicatorStyle(int style, QWidget* parent)
{
    // The constructor reads the style back from the width, so the side alone carries it: a style
    // other than Large gives 16 and ends up Small.
    const int side = style == Large ? 32 : 16;
    return new ZVActivityIndicatorView(QRect(0, 0, side, side), parent);
}

void ZVActivityIndicatorView::loadImages()
{
    if (m_style == Small && smallFrames().isEmpty())
        smallFrames() = makeFrames(QStringLiteral("WhiteActivityIndicator"));
    else if (m_style == Large && largeFrames().isEmpty())
        largeFrames() = makeFrames(QStringLiteral("WhiteLargeActivityIndicator"));
}

QList<QImage> ZVActivityIndicatorView::animationImages()
{
    loadImages();
    return m_style == Large ? largeFrames() : smallFrames();
}

void ZVActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    // Taken once per start, so a style set while spinning shows only after a stop and a new start.
    m_frames = animationImages();
    // Discrete key frames: each image for 1/12 of the one-second cycle.
    m_indicatorAnimation = new QVariantAnimation(this);
    m_indicatorAnimation->setObjectName(QStringLiteral("indicatorImage"));
    m_indicatorAnimation->setStartValue(0.0);
    m_indicatorAnimation->setEndValue(double(kFrameCount));
    m_indicatorAnimation->setDuration(1000);
    m_indicatorAnimation->setLoopCount(-1);
    connect(m_indicatorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // 3.7 gives frame 3. The end value 12.0 would give 12, one past the last image, so it is
        // held at 11.
        const int frame = std::min(kFrameCount - 1, static_cast<int>(std::floor(value.toDouble())));
        if (frame != m_frameIndex) {
            m_frameIndex = frame;
            update();
        }
    });
    m_frameIndex = 0;
    m_indicatorAnimation->start();
    show();
    m_animating = true;
}

void ZVActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    hide();
    delete m_indicatorAnimation;
    // paintEvent() and animationKeys() take a null pointer to mean that nothing is turning.
    m_indicatorAnimation = nullptr;
    m_animating = false;
    update();
}

QStringList ZVActivityIndicatorView::animationKeys() const
{
    if (!m_indicatorAnimation)
        return {};
    return {m_indicatorAnimation->objectName()};
}

void ZVActivityIndicatorView::paintEvent(QPaintEvent*)
{
    if (!m_indicatorAnimation || m_frames.isEmpty())
        return;
    const QImage& frame = m_frames.at(m_frameIndex);
    // Centred at the image's own size.
    const QSizeF size = frame.deviceIndependentSize();
    QPainter painter(this);
    // Rounding keeps the image on whole points: 16 wide in a view of 21 leaves 2.5, drawn at 3.
    painter.drawImage(QPointF(std::round((width() - size.width()) / 2), std::round((height() - size.height()) / 2)), frame);
}
