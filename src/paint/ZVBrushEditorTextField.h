#pragma once

// The brush editor's number field: a click sends its action and nothing
// else, so no text editing ever starts. A small triangle at its right end
// says it opens a pop-up; while the pop-up is up the field is highlighted,
// its text and triangle darker.

#include "controls/UmbraTextField.h"

class ZVBrushEditorTextField : public UmbraTextField {
    Q_OBJECT

public:
    explicit ZVBrushEditorTextField(QWidget* parent = nullptr);

    void performClick();
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_isHighlighted; }

    // "SubmenuTriangle" and "SubmenuTriangleHighlighted", registered and drawn once.
    static const QImage& triangleImage(bool highlighted);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isHighlighted = false;
};
