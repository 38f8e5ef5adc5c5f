#pragma once

// The see-through window over the whole main screen that holds the rope and
// its crosshair. It takes the mouse only at the crosshair (an input shape of
// the window system), so it never swallows clicks meant for the windows
// under it, and it keeps working while its palette runs modally.

#include <QRect>
#include <QWidget>

#include <optional>

class RopeWindow : public QWidget {
    Q_OBJECT

public:
    explicit RopeWindow(const QRect& frame);

    bool worksWhenModal() const { return true; }

    // The part of the window that takes the mouse, in window coordinates.
    void setInputRegion(const QRect& region);
    QRect inputRegion() const { return m_inputRegion; }

    // Whether the screen can show a see-through window over everything
    // (a compositing manager runs); without one the canvas shows the rope.
    static bool isCompositingAvailable();
    static void setCompositingAvailableForTesting(std::optional<bool> available);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyInputShape();

    QRect m_inputRegion;
};
