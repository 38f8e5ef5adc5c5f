/*
 * Shows, moves, fades and hides one shared floating label window. A show call derives the window's
 * frame from the text size, creates the window on first use and hands text and colour to the
 * content view. It then sets the opacity, at once or through an animation, and may start a timer
 * for the hide. Showing and hiding share the current animation and m_isHidding: the end of a fade
 * takes the window off screen only while that flag is set and the opacity is 0. So the flag has to
 * change in the right order around each new animation.
 */
#include "controls/ZVInfoLabelsController.h"

#include "controls/UmbraApplicationServices.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVInfoLabelsWindowContentView.h"
#include "platform/Log.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

ZVInfoLabelsController* g_sharedInstance = nullptr;

// Narrows to float first, then rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
// double just under a half, such as 2.4999999999, becomes 2.5 as a float and also gives 3.
int roundSingle(double value) { return static_cast<int>(std::lround(static_cast<float>(value))); }

} // namespace

ZVInfoLabelsController* ZVInfoLabelsController::sharedInstance()
{
    // The instance has no parent and lives until it is deleted. The destructor clears the pointer,
    // so a later call makes a new one.
    if (!g_sharedInstance)
        g_sharedInstance = new ZVInfoLabelsController;
    return g_sharedInstance;
}

ZVInfoLabelsController* ZVInfoLabelsController::sharedInstanceIfExists() { return g_sharedInstance; }

ZVInfoLabelsController::ZVInfoLabelsController()
    : m_defaultLabelStringAttributes(UmbraStyle::systemFontOfSize(9), UmbraStyle::calibratedWhite(1.0, 0.8))
{
}

ZVInfoLabelsController::~ZVInfoLabelsController()
{
    // The window has no Qt parent, so it is deleted here and takes the content view, its child,
    // with it. The timer and the animation are children of the controller and go with it.
    delete m_infoLabelWindow;
    if (g_sharedInstance == this)
        g_sharedInstance = nullptr;
}

QPointF ZVInfoLabelsController::screenPointFromPoint(const QPointF& point, const QWidget* window)
{
    // Without a window the point counts as a screen point already.
    return window ? window->mapToGlobal(point) : point;
}

QPointF ZVInfoLabelsController::screenPointFromPointInView(const QPointF& point, const QWidget* view)
{
    if (!view)
        return point;
    // Goes through the top-level window: first from the view to it, then from there to the screen.
    return screenPointFromPoint(view->mapTo(view->window(), point), view->window());
}

QImage ZVInfoLabelsController::eyeDropperImageForColor(const QColor& color)
{
    if (!color.isValid())
        return {};
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(UmbraStyle::calibratedRGB(211 / 255.0, 211 / 255.0, 212 / 255.0, 1.0));
    QPainter painter(&image);
    // Leaves a rim one pixel wide of the grey fill. A translucent colour blends with the grey
    // beneath it.
    painter.fillRect(1, 1, 6, 6, color);
    return image;
}

bool ZVInfoLabelsController::infoLabelsAreEnabled() const
{
    return UmbraApplicationServices::shared().infoLabelsAreEnabled();
}

QRect ZVInfoLabelsController::labelWindowFrame(
    const QPointF& screenPoint, const QPointF& drawOffset, const QSizeF& textSize, bool hasPrefixColor)
{
    // With text of 40.4 by 11 the height is 11 + 6 = 17, made even to 18. The width is 40 + 18 =
    // 58, which leaves half the label's height as padding at each end. With the margins the window
    // is 78 by 38, or 94 by 38 with a colour square.
    int labelHeight = roundSingle(textSize.height()) + 6;
    if (labelHeight % 2 != 0)
        labelHeight += 1;
    const int labelWidth = roundSingle(textSize.width()) + labelHeight;
    int windowWidth = labelWidth + 20;
    int windowHeight = labelHeight + 20;
    if (hasPrefixColor) {
        windowWidth += 16;
        windowHeight = std::max(windowHeight, 18);
    }
    // A 10-point margin on every side holds the shadow; the visible label's
    // bottom-left corner sits at point + offset.
    const int left = roundSingle(screenPoint.x() + drawOffset.x() - 10);
    // For the point (100, 200), the offset (15, 25) and a window 38 high, left is 105, bottom is
    // 235 and the top is 197. The visible plate then starts at x 115 and ends at y 225, which is
    // point + offset.
    const int bottom = roundSingle(screenPoint.y() + drawOffset.y() + 10);
    return {left, bottom - windowHeight, windowWidth, windowHeight};
}

void ZVInfoLabelsController::showLabelAtScreenPoint(const QPointF& screenPoint, const QString& string,
    const QPointF& drawOffset, bool animateShow, double hideAfterDelay, bool animateHide, const QColor& prefixColor)
{
    if (!infoLabelsAreEnabled())
        return;
    // Only a null string is refused; an empty one that is not null goes on and gets a plate.
    if (string.isNull()) {
        ZV_ASSERT(false, "No string to draw");
        return;
    }
    showLabelAtScreenPointWithAttributedString(screenPoint, ZVAttributedString{string, m_defaultLabelStringAttributes},
        drawOffset, animateShow, hideAfterDelay, animateHide, prefixColor);
}

void ZVInfoLabelsController::showLabelAtScreenPointWithAttributedString(const QPointF& screenPoint,
    const std::optional<ZVAttributedString>& string, const QPointF& drawOffset, bool animateShow,
    double hideAfterDelay, bool animateHide, const QColor& prefixColor)
{
    if (!string) {
        ZV_ASSERT(false, "No att string to draw");
        return;
    }
    const QRect frame = labelWindowFrame(screenPoint, drawOffset, string->size(), prefixColor.isValid());
    createWindowIfNeeded(frame);

    // Updates stay off while frame, text and colour change, so no mix of old and new is painted.
    // The update() after them requests the repaint, as the content view's setters do not.
    m_infoLabelWindow->setUpdatesEnabled(false);
    if (m_infoLabelWindow->geometry() != frame) {
        m_infoLabelWindow->setGeometry(frame);
        m_contentView->setGeometry(QRect(QPoint(0, 0), frame.size()));
    }
    m_contentView->setAttributtedStringToDraw(string);
    m_contentView->setColor(prefixColor);
    m_infoLabelWindow->setUpdatesEnabled(true);
    m_contentView->update();

    // A label that is fading out, or still at opacity 0, counts as not on screen and is brought
    // back below. One that is already showing keeps its opacity or its running fade-in and only
    // gets the new content.
    const bool onScreen = m_infoLabelWindow->isVisible() && !m_isHidding && windowAlpha() != 0.0;
    if (!onScreen) {
        if (m_isHidding && m_infoLabelWindow->isVisible()) {
            // The fade-out's end must not take the label away; it fades back from where it is.
            m_isHidding = false;
        } else {
            // A label hidden mid-fade is ordered in again, or it would stay away.
            m_isHidding = false;
            // A hidden window is left at opacity 1, so it has to go to 0 before show() or it would
            // flash up before the fade.
            setWindowAlpha(0.0);
            m_infoLabelWindow->show();
            m_infoLabelWindow->raise();
            m_contentView->update();
        }
        if (animateShow) {
            animateAlphaTo(1.0);
        } else {
            // The next step of a running fade would overwrite the opacity set below.
            if (m_alphaAnimation)
                m_alphaAnimation->stop();
            setWindowAlpha(1.0);
        }
    }
    // A delay of 0 or less starts no timer here, while hideLabelAfterDelay takes it as a hide at
    // once.
    if (hideAfterDelay > 0)
        hideLabelAfterDelay(hideAfterDelay, animateHide);
}

void ZVInfoLabelsController::createWindowIfNeeded(const QRect& frame)
{
    if (m_infoLabelWindow)
        return;
    m_infoLabelWindow = new QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    m_infoLabelWindow->setObjectName(QStringLiteral("ZVInfoLabelWindow"));
    m_infoLabelWindow->setAttribute(Qt::WA_TranslucentBackground);
    // Showing the label must not take activation from the window the user is working in.
    m_infoLabelWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    m_infoLabelWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_infoLabelWindow->setGeometry(frame);
    m_infoLabelWindow->setWindowOpacity(0.99);
    m_contentView = new ZVInfoLabelsWindowContentView(QRect(QPoint(0, 0), frame.size()), m_infoLabelWindow);
}

// Without a window the answer is 1, so alphaAnimationDidStop never takes a missing window for one
// that has faded out.
double ZVInfoLabelsController::windowAlpha() const { return m_infoLabelWindow ? m_infoLabelWindow->windowOpacity() : 1.0; }

void ZVInfoLabelsController::setWindowAlpha(double alpha)
{
    if (m_infoLabelWindow)
        m_infoLabelWindow->setWindowOpacity(alpha);
}

// A new alpha animation replaces a running one; the replaced one counts as stopped.
void ZVInfoLabelsController::animateAlphaTo(double alpha)
{
    // Stopping an animation midway does not emit finished(), so the clean-up its handler would do
    // is done here. The pointer is cleared first so that it never names the replaced animation.
    if (m_alphaAnimation) {
        QPropertyAnimation* replaced = m_alphaAnimation;
        m_alphaAnimation = nullptr;
        replaced->stop();
        replaced->deleteLater();
        alphaAnimationDidStop();
    }
    auto* animation = new QPropertyAnimation(m_infoLabelWindow, "windowOpacity", this);
    animation->setDuration(kFadeMilliseconds);
    // Starts from the present opacity, so a fade turned round at 0.4 runs from 0.4 to 1 without a
    // jump, still over the full duration.
    animation->setStartValue(windowAlpha());
    animation->setEndValue(alpha);
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
        // Clears the pointer only if it still names this animation, so a newer one is not lost.
        if (m_alphaAnimation == animation)
            m_alphaAnimation = nullptr;
        animation->deleteLater();
        alphaAnimationDidStop();
    });
    m_alphaAnimation = animation;
    animation->start();
}

void ZVInfoLabelsController::alphaAnimationDidStop()
{
    // Both conditions are needed: a fade-in that is replaced while still at 0 must not hide the
    // window. The hidden window goes back to opacity 1 and the flag is cleared for the next show.
    if (windowAlpha() == 0.0 && m_isHidding) {
        m_infoLabelWindow->hide();
        setWindowAlpha(1.0);
        m_isHidding = false;
    }
}

void ZVInfoLabelsController::hideLabelAfterDelay(double delay, bool animateHide)
{
    if (!infoLabelsAreEnabled())
        return;
    if (delay <= 0) {
        hideLabelAnimated(animateHide);
        return;
    }
    // The QPointer is null once its timer is gone, and deleting null does nothing, so no check is
    // needed.
    delete m_hideLabelTimer;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The delay is in seconds: 1.5 gives 1500 ms. A delay under half a millisecond rounds to 0 and
    // fires on the next pass of the event loop.
    timer->setInterval(static_cast<int>(std::lround(delay * 1000.0)));
    connect(timer, &QTimer::timeout, this, [this, timer, animateHide] {
        // The timer is still emitting its signal here, so it may only be deleted later.
        timer->deleteLater();
        hideLabelTimerDidEnd(animateHide);
    });
    m_hideLabelTimer = timer;
    timer->start();
}

void ZVInfoLabelsController::hideLabelTimerDidEnd(bool animateHide) { hideLabelAnimated(animateHide); }

void ZVInfoLabelsController::hideLabelAnimated(bool animated)
{
    if (!m_infoLabelWindow)
        return;
    // A hidden label has nothing to fade.
    if (!animated || !m_infoLabelWindow->isVisible()) {
        // A fade still running would otherwise go on over the hidden label
        // and keep the next show from bringing it back.
        if (m_alphaAnimation) {
            QPropertyAnimation* running = m_alphaAnimation;
            m_alphaAnimation = nullptr;
            running->stop();
            running->deleteLater();
        }
        m_isHidding = false;
        m_infoLabelWindow->hide();
        setWindowAlpha(1.0);
        return;
    }
    // The flag is set after this call, because the call may run alphaAnimationDidStop for the
    // replaced animation. With the flag already set, a fade-in stopped at opacity 0 would hide the
    // window at once.
    animateAlphaTo(0.0);
    m_isHidding = true;
}

std::optional<ZVAttributedString> ZVInfoLabelsController::currentlyDisplayedAttributedString() const
{
    // A label that is fading out still counts as displayed, as its window is visible until the
    // fade ends.
    if (!m_infoLabelWindow || !m_infoLabelWindow->isVisible())
        return std::nullopt;
    return m_contentView->attributtedStringToDraw();
}
