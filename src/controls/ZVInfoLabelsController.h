#pragma once

// The one label that floats next to the pointer while a tool drags: a size, an
// angle, an offset, the zoom or a colour. It is shown only while the info
// labels preference is on, fades in and out, and hides itself after a delay.
//
// Screen points are global coordinates (y grows downward). The draw offset
// places the visible label's bottom-left corner at point + offset, so an
// offset of (15, 25) puts the label 15 points right of and 25 points below
// the point.

#include "controls/ZVAttributedString.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QTimer>

#include <optional>

class ZVInfoLabelsWindowContentView;
class QWidget;

class ZVInfoLabelsController : public QObject {
    Q_OBJECT

public:
    static ZVInfoLabelsController* sharedInstance();
    static ZVInfoLabelsController* sharedInstanceIfExists();
    ~ZVInfoLabelsController() override;

    static QPointF screenPointFromPoint(const QPointF& point, const QWidget* window);
    static QPointF screenPointFromPointInView(const QPointF& point, const QWidget* view);
    // An 8 by 8 swatch of the colour framed in the label's border colour; a
    // null image for an invalid colour.
    static QImage eyeDropperImageForColor(const QColor& color);

    bool infoLabelsAreEnabled() const;

    // A null string is a programming error. An invalid prefix colour shows none.
    void showLabelAtScreenPoint(const QPointF& screenPoint, const QString& string, const QPointF& drawOffset,
        bool animateShow, double hideAfterDelay, bool animateHide, const QColor& prefixColor = QColor());
    void showLabelAtScreenPointWithAttributedString(const QPointF& screenPoint,
        const std::optional<ZVAttributedString>& string, const QPointF& drawOffset, bool animateShow,
        double hideAfterDelay, bool animateHide, const QColor& prefixColor = QColor());
    // A delay of 0 or less hides at once; otherwise the new delay replaces a pending one.
    void hideLabelAfterDelay(double delay, bool animateHide);
    void hideLabelAnimated(bool animated);
    // The text on the label while the label is on screen.
    std::optional<ZVAttributedString> currentlyDisplayedAttributedString() const;

    // The label window's frame for a text of the given size.
    static QRect labelWindowFrame(const QPointF& screenPoint, const QPointF& drawOffset, const QSizeF& textSize,
        bool hasPrefixColor);

    UmbraTextAttributes defaultLabelStringAttributes() const { return m_defaultLabelStringAttributes; }
    // For tests: the label window (none before the first show), the state of
    // the fade and the pending hide.
    QWidget* infoLabelWindow() const { return m_infoLabelWindow; }
    bool isHidding() const { return m_isHidding; }
    bool isFading() const { return m_alphaAnimation && m_alphaAnimation->state() == QAbstractAnimation::Running; }
    bool hasPendingHide() const { return m_hideLabelTimer && m_hideLabelTimer->isActive(); }

    static constexpr int kFadeMilliseconds = 200;

private:
    ZVInfoLabelsController();
    void createWindowIfNeeded(const QRect& frame);
    void animateAlphaTo(double alpha);
    void alphaAnimationDidStop();
    void hideLabelTimerDidEnd(bool animateHide);
    double windowAlpha() const;
    void setWindowAlpha(double alpha);

    UmbraTextAttributes m_defaultLabelStringAttributes;
    QWidget* m_infoLabelWindow = nullptr;
    ZVInfoLabelsWindowContentView* m_contentView = nullptr;
    QPointer<QTimer> m_hideLabelTimer;
    QPointer<QPropertyAnimation> m_alphaAnimation;
    bool m_isHidding = false;
};
