#pragma once

// A dark push button that can be pseudo-hidden: it then draws nothing but
// keeps its place and still takes clicks.

#include "controls/UmbraButton.h"

class ZVBlackHideableButton : public UmbraButton {
    Q_OBJECT

public:
    explicit ZVBlackHideableButton(QWidget* parent = nullptr);

    void awakeFromNib() override;

    // Does not redraw by itself: the caller redraws when it wants the change seen.
    void setPseudoHidden(bool pseudoHidden) { m_isPseudoHidden = pseudoHidden; }
    bool isPseudoHidden() const { return m_isPseudoHidden; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isPseudoHidden = false;
};
