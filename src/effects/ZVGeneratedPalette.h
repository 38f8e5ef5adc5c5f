#pragma once

// What the palettes built at run time share (the engine filters' generated
// palettes and the composition palettes): the panel with its separator and
// Reset, Cancel and OK buttons in the bottom 69 points, the point controls
// of the top row, the step of the step buttons, the Tab chain over the
// number fields and the picture an image parameter shows until one is
// dropped.
//
//   m_panel = ZVGeneratedPalette::makePanel("CustomUnits", "cu_", reset, cancel, ok);
//   ...
//   ZVGeneratedPalette::placeFixedViews(layout, m_panel, width);
//   ZVGeneratedPalette::chainNumberFields(captions);
//
// Main thread only.

#include "effects/ZVFilterPaletteLayout.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class UmbraButton;
class UmbraPanel;

namespace ZVGeneratedPalette {

struct Panel {
    UmbraPanel* panel = nullptr;
    QWidget* contentView = nullptr;
    QWidget* dashLine = nullptr;
    UmbraButton* resetButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    UmbraButton* okButton = nullptr;
};

// The panel, hidden, named `name`; the views are named with the prefix
// ("cu_" gives "cu_dashLine", "cu_resetButton"...). Escape cancels.
Panel makePanel(const QString& name, const QString& prefix, std::function<void()> reset,
                std::function<void()> cancel, std::function<void()> ok);
// The separator and the buttons at the final width.
void placeFixedViews(ZVFilterPaletteLayout& layout, const Panel& panel, double width);
// Ends the panel's modal run and orders it out.
void endModalRun(UmbraPanel* panel);

// A slider row without its caption: the step buttons, the slider and its
// typed number field, wired to the actions.
ZVFilterPaletteLayout::SliderRow addSliderRow(ZVFilterPaletteLayout& layout, QWidget* contentView, double row,
                                              int decreaseTag, const QString& decreaseImage,
                                              const QString& increaseImage, std::function<void(QWidget*)> slide,
                                              std::function<void(QWidget*)> step);

// The notifications of the point controls, the colour wells and the image
// wells, each to its handler with the control.
using Observers = std::vector<platform::NotificationCenter::Token>;
void observeControls(Observers& observers, const std::vector<QWidget*>& points,
                     const std::vector<QWidget*>& colourWells, const std::vector<QWidget*>& imageWells,
                     const std::function<void(const void*)>& pointMoved,
                     const std::function<void(const void*)>& colourChanged,
                     const std::function<void(const void*)>& imageChanged);
void stopObserving(Observers& observers);

// One press of a step button: 1 when the range spans about 100 or more,
// else `fineStep`; kept in the range.
float steppedValue(float value, float minimum, float maximum, bool increase, float fineStep);

// The point controls at the top right, from right to left.
struct TopRowPoints {
    float offset = 11;
    bool heightAdjusted = false;
};
// Places the next one; answers how much the palette grows: 5 for the first, 0 after.
double placeTopRowPoint(ZVFilterPaletteLayout& layout, QWidget* point, const platform::Size& paletteSize,
                        TopRowPoints& points);
// Once the palette's height is known: each sits just under the top edge.
void fixTopRowPoints(ZVFilterPaletteLayout& layout, const std::vector<QWidget*>& points, double height);

// Tab walks the number fields among `fields` (placed bottom row first) from
// the top one and wraps; the top one takes the focus.
void chainNumberFields(const std::vector<QWidget*>& fields);

// "palmtree.png".
QImage placeholderImage();

} // namespace ZVGeneratedPalette
