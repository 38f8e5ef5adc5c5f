#pragma once

// The dark slider. Built in code it keeps the plain cell until
// awakeFromNib(), which installs an UmbraSliderCell with the old cell's
// settings. Tick marks are drawn only after setNeedsToDrawThickmarks(true).

#include "controls/ZVPlatformSlider.h"

class UmbraSliderCell;

class UmbraSlider : public ZVPlatformSlider {
    Q_OBJECT

public:
    explicit UmbraSlider(QWidget* parent = nullptr);

    void awakeFromNib() override;

    void setNeedsToDrawThickmarks(bool needs);
    bool needsToDrawThickmarks() const { return m_needToDrawThickMarks; }

protected:
    // The cell awakeFromNib() installs; a subclass answers its own kind.
    virtual std::unique_ptr<UmbraSliderCell> newSliderCell() const;

private:
    bool m_needToDrawThickMarks = false;
};
