#pragma once

// ZVSmartColorWellView: the colour well of the dark adjustment panels, in
// its plain form: a framed square of its colour. A press takes the shared
// colour dialog as a platform colour well does (with the alpha channel
// hidden) and shows the colour palette; while the well is active, the
// dialog's changes become the well's colour and send its action. The shared
// colours never see them: only a dual well's changes reach those.
//
//   auto* well = new ZVSmartColorWellView(panel);
//   well->setColor(foreground->NSColorRepresentation());
//   well->setAction([](QWidget*) { ... well->color() ... });
//   ...
//   well->deactivateIfNeeded();   // the palette closes when this well opened it

#include "controls/ZVPlatformColorWell.h"

class ZVSmartColorWellView : public ZVPlatformColorWell {
    Q_OBJECT

public:
    explicit ZVSmartColorWellView(QWidget* parent = nullptr);

    void activate(bool exclusive) override;
    // Closes the colour palette when this well opened it, and lets the dialog go.
    void deactivateIfNeeded();

protected:
    // A press always takes the dialog.
    void mousePressEvent(QMouseEvent* event) override;
};
