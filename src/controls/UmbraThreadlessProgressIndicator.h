#pragma once

// The dark kit's determinate progress bar, drawn from six images in the
// view's own drawing pass. It answers the platform indicator's value,
// maximum, indeterminate and threaded-animation messages so that code written
// for the platform indicator can drive it; it is always determinate and
// never redraws by itself when a value is set.

#include <QWidget>

class UmbraThreadlessProgressIndicator : public QWidget {
    Q_OBJECT

public:
    explicit UmbraThreadlessProgressIndicator(QWidget* parent = nullptr);

    // Loads the class-wide images; until the first call, instances draw nothing.
    void awakeFromNib();

    void setDoubleValue(double value) { m_value = value; }
    double doubleValue() const { return m_value; }
    void setMaxValue(double maxValue) { m_maxValue = maxValue; }
    double maxValue() const { return m_maxValue; }
    void setIndeterminate(bool) {}
    void setUsesThreadedAnimation(bool) {}

    // Where the fill pieces go, in the bar's own upward coordinates.
    struct FillLayout {
        int filled = 0;         // points of fill; 0 or less draws no fill
        double leftShown = 0;   // points of the left fill shown
        double middleWidth = 0; // width of the stretched middle fill, 0 when none
        double rightShown = 0;  // points of the right fill shown, 0 when none
    };
    static FillLayout fillLayout(double value, double maxValue, double width, double leftFillWidth,
        double rightFillWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
    double m_maxValue = 0;
};
