/*
 * Shows one short message at a time on a plate over a document window, with a spring-like scale
 * and a later fade. Starting a tip measures the text, places the plate in window coordinates, lays
 * a child widget over the window and restarts one animation group. As the animations' values
 * change they ask the widget to repaint, and its painting reads plate, text, scale and opacity
 * back from the animator. The widget belongs to the window, so it can vanish with it, and the
 * animator checks its guarded pointer before use. The hooks at the end lead callers to the shared
 * animator.
 */
#include "window/ZVActionTipAnimator.h"

#include "app/ZVShellServices.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVDropShadow.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "render/ZVViewCollaborators.h"
#include "window/ZVDrawWindowController.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

// The pop: from 17 % past 132 % and back, settling at 100 %, spread evenly.
constexpr double scaleKeyValues[] = {0.17, 0.55, 0.95, 1.22, 1.32, 1.28, 1.16, 1.03, 0.93,
                                     0.89, 0.90, 0.93, 0.98, 1.01, 1.03, 1.03, 1.02, 1.00};

std::unique_ptr<ZVActionTipAnimator>& sharedSlot()
{
    // Created on the first call and destroyed with the other statics at exit, possibly after the
    // application object; the animator's destructor allows for that.
    static std::unique_ptr<ZVActionTipAnimator> animator;
    return animator;
}

QColor messageColor() { return UmbraStyle::calibratedWhite(1.0, 0.9); }

// The canvas of a document's main window, if it has one.
ZVView* canvasOfDocument(ZVDocument& document)
{
    // The cast gives null both for a missing controller and for one of another class, so either
    // case simply means no tip.
    auto* controller = dynamic_cast<ZVDrawWindowController*>(document.mainWindowController());
    return controller ? controller->view() : nullptr;
}

} // namespace

// Covers the document window and paints the plate and its text at the
// animations' current scale (about the plate's centre) and opacity.
class ZVActionTipAnimator::TipWidget : public QWidget {
public:
    TipWidget(ZVActionTipAnimator& animator, QWidget* window) : QWidget(window), m_animator(animator)
    {
        setObjectName(QStringLiteral("ZVActionTip"));
        // The widget covers the whole window, so without this it would swallow the clicks meant
        // for the canvas and controls beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The plate is empty until the first start has stored one.
        const QRectF plate = m_animator.plateRect();
        if (plate.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setOpacity(m_animator.currentOpacity());
        const QPointF centre = plate.center();
        const double scale = m_animator.currentScale();
        // The steps act on a point in reverse: centre to the origin, scale, then back. A plate 100
        // wide at scale 1.32 thus reaches 66 to each side of an unmoved centre.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);

        QPainterPath path;
        path.addRoundedRect(plate, 8, 8);
        painter.fillPath(path, QColor(0, 0, 0, qRound(0.6 * 255)));

        const QRectF textRect = plate.adjusted(plateWidthMargin / 2.0, plateHeightMargin / 2.0,
                                               -plateWidthMargin / 2.0, -plateHeightMargin / 2.0);
        const QString text = m_animator.message();
        // One pixel below the text, as the shadow's (0, −1) reads with y upward.
        static const ZVDropShadow shadow(QColor(0, 0, 0, qRound(0.75 * 255)), 1.0, QPointF(0, 1));
        shadow.paint(painter, plate.adjusted(-2, -2, 2, 3), [&](QPainter& p) {
            p.setFont(messageFont());
            p.setPen(messageColor());
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        });
    }

private:
    ZVActionTipAnimator& m_animator;
};

ZVActionTipAnimator& ZVActionTipAnimator::sharedAnimator()
{
    // The first call constructs the animator, which connects to the application object, so that
    // object must exist by then.
    std::unique_ptr<ZVActionTipAnimator>& slot = sharedSlot();
    if (!slot)
        slot.reset(new ZVActionTipAnimator);
    return *slot;
}

ZVActionTipAnimator* ZVActionTipAnimator::sharedAnimatorIfExists() { return sharedSlot().get(); }

void ZVActionTipAnimator::hideAnimatorIfRunning()
{
    // Looks without creating, so hiding before the first tip builds nothing.
    if (ZVActionTipAnimator* animator = sharedAnimatorIfExists())
        animator->hideAnimation();
}

void ZVActionTipAnimator::releaseSharedAnimator() { sharedSlot().reset(); }

ZVActionTipAnimator::ZVActionTipAnimator()
{
    m_group = new QParallelAnimationGroup(this);
    m_scale = new QVariantAnimation(m_group);
    m_scale->setDuration(scaleDurationMilliseconds);
    // Qt needs key values at exactly 0 and 1. With 18 values the last index is 17, so they lie
    // about 28 ms apart in 480 ms, and the peak of 1.32 (index 4) comes at about 113 ms.
    const int last = int(std::size(scaleKeyValues)) - 1;
    for (int i = 0; i <= last; ++i)
        m_scale->setKeyValueAt(double(i) / last, scaleKeyValues[i]);
    m_group->addAnimation(m_scale);

    auto* delayedFade = new QSequentialAnimationGroup(m_group);
    // The pause and fade take 900 + 700 = 1600 ms, longer than the scale, so they decide when the
    // group finishes; the scale rests at 1.00 meanwhile.
    delayedFade->addPause(fadeDelayMilliseconds);
    m_fade = new QVariantAnimation(delayedFade);
    m_fade->setDuration(fadeDurationMilliseconds);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    delayedFade->addAnimation(m_fade);
    m_group->addAnimation(delayedFade);

    const auto repaint = [this] {
        if (m_tipWidget)
            m_tipWidget->update();
    };
    // Both signals are needed: the scale drives the first 480 ms and the fade the last 700, and
    // neither asks for a repaint in between.
    connect(m_scale, &QVariantAnimation::valueChanged, this, repaint);
    connect(m_fade, &QVariantAnimation::valueChanged, this, repaint);
    // A restart stops the group without finishing it: only a full run hides.
    connect(m_group, &QAbstractAnimation::finished, this, [this] { animationDidStop(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            hideAnimation();
    });
}

ZVActionTipAnimator::~ZVActionTipAnimator()
{
    m_group->stop();
    // Widgets cannot outlive the application object; at exit the process keeps them.
    if (QCoreApplication::instance())
        delete m_tipWidget.data();
}

QFont ZVActionTipAnimator::messageFont()
{
    QFont font = UmbraStyle::systemFontOfSize(12);
    font.setBold(true);
    return font;
}

bool ZVActionTipAnimator::isTipVisible() const { return m_tipWidget && m_tipWidget->isVisible(); }

double ZVActionTipAnimator::currentScale() const { return m_scale->currentValue().toDouble(); }

// Read at paint time. With the fade 350 ms into its 700, the linear default easing gives 0.5.
double ZVActionTipAnimator::currentOpacity() const
{
    // The fade has not begun during the pause.
    return m_fade->currentTime() > 0 || m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble()
                                                                                        : 1.0;
}

void ZVActionTipAnimator::startAnimationWithZVDocument(ZVDocument& document, const QString& message)
{
    if (ZVView* canvas = canvasOfDocument(document))
        startAnimationWithView(*canvas, message);
}

void ZVActionTipAnimator::startAnimationWithView(ZVView& canvas, const QString& message)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // A missing key counts as on, so its presence is tested before its value.
    if (defaults.hasValueForKey(showActionTipsKey) && !defaults.boolForKey(showActionTipsKey))
        return;
    QWidget* window = canvas.window();
    if (!window)
        return;
    // One widget is reused within a window. It is built again when the tip moves to another
    // window, or when the old window took the widget with it; deleting null then does nothing.
    if (!m_tipWidget || m_tipWidget->parentWidget() != window) {
        delete m_tipWidget.data();
        m_tipWidget = new TipWidget(*this, window);
    }

    // The visible canvas in the window's coordinates (y downward).
    const platform::Rect visible = canvas.visibleRect();
    // The view's y runs upward, so its visible top edge is maxY; once mapped to the window, y runs
    // downward and the centre is found by adding half the height.
    const QPointF topLeft =
        canvas.mapTo(window, canvas.widgetPointFromViewPoint({visible.origin.x, platform::maxY(visible)}));
    // Sizes are rounded up so that the text rectangle is never narrower than the measured text:
    // 80.3 by 15 gives a plate of 105 by 21.
    const QSizeF text = QFontMetricsF(messageFont()).size(Qt::TextSingleLine, message);
    const double width = std::ceil(text.width()) + plateWidthMargin;
    const double height = std::ceil(text.height()) + plateHeightMargin;
    // Whole pixels, halves away from zero.
    const double x = std::round(topLeft.x() + visible.size.width / 2 - width / 2);
    const double y = std::round(topLeft.y() + visible.size.height / 2 - height / 2);
    m_plateRect = QRect(int(x), int(y), int(width), int(height));
    m_message = message;

    // A tip still running starts again with the new text.
    m_group->stop();
    // Rewound before the widget shows, so a new tip begins small and opaque and not at the faded
    // end of the last one.
    m_group->setCurrentTime(0);
    // Set on each start, since the window may have been resized. Starting at (0, 0) makes widget
    // and window coordinates the same, so the plate needs no conversion when painted.
    m_tipWidget->setGeometry(QRect(QPoint(0, 0), window->size()));
    m_tipWidget->show();
    // A reused widget may lie below siblings added since it was made.
    m_tipWidget->raise();
    m_group->start();
    m_tipWidget->update();
}

// Stopping the group does not emit finished, so the widget must be hidden here as well. A second
// call changes nothing.
void ZVActionTipAnimator::hideAnimation()
{
    // Nothing plays unseen: no timer runs for a hidden tip.
    m_group->stop();
    if (m_tipWidget)
        m_tipWidget->hide();
}

void ZVActionTipAnimator::documentWillClose(ZVDocument*) { hideAnimation(); }

void ZVActionTipAnimator::animationDidStop()
{
    if (m_tipWidget)
        m_tipWidget->hide();
}

// The hooks.

void addActionTipCollaborators(ZVViewCollaborators& collaborators)
{
    // The hook looks the animator up at each call and keeps no pointer, so it still works after
    // releaseSharedAnimator, by creating a new one.
    collaborators.startActionTip = [](ZVView& canvas, const QString& message) {
        ZVActionTipAnimator::sharedAnimator().startAnimationWithView(canvas, message);
    };
    collaborators.hideActionTipIfRunning = [] { ZVActionTipAnimator::hideAnimatorIfRunning(); };
}

void addActionTipCollaborators(ZVDocumentCollaborators& collaborators)
{
    collaborators.showActionTip = [](ZVDocument& document, const QString& message) {
        ZVActionTipAnimator::sharedAnimator().startAnimationWithZVDocument(document, message);
    };
}

namespace {
class ShellActionTips : public ZVShellActionTips {
public:
    void startAnimationWithZVDocument(platform::Document* document, const QString& message) override
    {
        // A null pointer or a document of another class is passed over without a tip.
        if (auto* zvDocument = dynamic_cast<ZVDocument*>(document))
            ZVActionTipAnimator::sharedAnimator().startAnimationWithZVDocument(*zvDocument, message);
    }
};
} // namespace

void installActionTipShellService()
{
    // Static because the service is given only its address, which has to stay valid after this
    // function returns.
    static ShellActionTips tips;
    ZVShellService<ZVShellActionTips>::install(&tips);
}
