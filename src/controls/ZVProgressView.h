#pragma once

// A progress bar with two modes: determinate, an overlay whose width follows
// the progress (animated unless the progress returns to 0), and
// indeterminate, stripes sliding 20 points to the right and starting again.
// Values map to the progress through the minimum and maximum, which callers
// set before the first value; nothing is clamped.

#include <QVariantAnimation>
#include <QWidget>

class ZVProgressView : public QWidget {
    Q_OBJECT

public:
    explicit ZVProgressView(QWidget* parent = nullptr);
    ZVProgressView(const QRect& frame, QWidget* parent);
    // The style is stored by nothing: the bar starts 9 points high and 0 wide.
    static ZVProgressView* createWithProgressViewStyle(int progressViewStyle, QWidget* parent = nullptr);

    int progressViewStyle() const { return m_progressViewStyle; }
    void setProgressViewStyle(int style) { m_progressViewStyle = style; }

    double progress() const { return m_progress; }
    // Animated, except for a progress of exactly 0.
    void setProgress(double progress);
    void setProgress(double progress, bool animate);

    double doubleValue() const { return m_value; }
    // Nothing happens while the range is empty.
    void setDoubleValue(double value);
    void incrementBy(double delta);
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);

    // The overlay's width as set, and as shown while an animation runs.
    double overlayWidth() const { return m_overlayWidth; }
    // 9 points until the first progress is set, then the view's height.
    double overlayHeight() const { return m_overlayHeight; }
    double displayedOverlayWidth() const;
    bool isOverlayAnimating() const { return m_overlayAnimation.state() == QAbstractAnimation::Running; }
    // Where the stripes' 20-point slide stands, from -20 to 0.
    double stripesPosition() const;

    // The layer system's default duration of an implicit animation.
    static constexpr int kDefaultAnimationMilliseconds = 250;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildLayers();
    void updateStripesAnimation();

    int m_progressViewStyle = 0;
    double m_progress = 0;
    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_indeterminate = false;
    double m_overlayWidth = 0;
    double m_overlayHeight = 9;
    QVariantAnimation m_overlayAnimation;
    QVariantAnimation m_stripesAnimation;
};
