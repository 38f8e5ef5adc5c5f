#pragma once

// ZVTT_ColorWell: the text options' colour well, the palettes' mini well
// that can also show "several colours" ("UnknownColor" in place of the
// colour strip) when the selected text has more than one. A new colour
// ends that state. Main thread only.

#include "controls/ZVColorWell.h"

class ZVTT_ColorWell : public ZVColorWell {
    Q_OBJECT

public:
    explicit ZVTT_ColorWell(QWidget* parent = nullptr);

    void setColor(const QColor& color) override;
    void TT_setMultipleColors();
    bool TT_isMultipleColors() const { return m_multipleColors; }

    static void registerImages();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_multipleColors = false;
};
