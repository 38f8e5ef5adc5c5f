// Select Color: the pixels of the layer selected for editing whose colour
// lies near the well's colour become the selection, softly. The palette
// changes no pixels: while it is open the range slider dissolves the
// canvas into the layer's colour-range mask and back, the canvas picker
// sets the well, and OK turns the range into the selection with its own
// undo step.

#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVSmartColorAnimator.h"
#include "adjustments/ZVSmartColorRangeSlider.h"

#include "app/ZVShellServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformButton.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVSelectionUndoHolder.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"

#include <cmath>

namespace {

// The declaration's default, the opening and Reset share this value.
constexpr double kOpeningRange = 50;

ZVSmartSelectColorAnimator& animator() { return ZVSmartSelectColorAnimator::sharedInstance(); }

} // namespace

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::selectColorBlock()
{
    Declaration select = adjustmentBlock("Select Color", "selectcolor", "ZVSmartSelectColorAlphaFilter");
    select.parameters = {{.name = "diameter", .caption = "Range", .defaultValue = kOpeningRange, .minimum = 0,
                          .maximum = ZVSmartColorRangeSlider::kMaximum, .step = 1,
                          .makeSlider = [](QWidget* view) -> UmbraSlider* { return new ZVSmartSelectColorSlider(view); }}};
    select.ownPalette = true;
    // The second place, where Replace Color names its step action, stays empty because this
    // palette has none. It must not be dropped, since the names go by position.
    select.names = {"selectColor_sliderAction:", {}, "selectColor_resetAction:", "selectColor_okAction:",
                    "selectColor_cancelAction:", "selectColor_updateValueFields", "selectColor_applyFilter:",
                    "selectColor_filterThredDone", {}};
    return select;
}

// The well's row above the range.
void ZVImageGroupFiltersManager::selectcolor_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    layout.addCaption(platform::localizedString("Color") + QLatin1Char(':'), row);
    auto* well = new ZVSmartColorWellView(view);
    well->setObjectName(QStringLiteral("selectcolor_colorWell"));
    layout.place(well, {layout.x1(), row - 4.0, double(ZVSmartColorWellView::kWidth),
                        double(ZVSmartColorWellView::kHeight)});
    row += 30.0;
    // selectcolor_loadNib passes this well to the range slider, so the row has to be added first.
    m_selectcolor.colorWell = well;
}

void ZVImageGroupFiltersManager::selectcolor_loadNib()
{
    const Palette& select = palette(SelectColor);
    // The cast relies on makeSlider in selectColorBlock creating this very class, and front() on
    // the range being the single parameter.
    m_selectcolor.diameterSlider = dynamic_cast<ZVSmartSelectColorSlider*>(select.sliders.front());
    m_selectcolor.dmtValueField = select.valueFields.front();
    m_selectcolor.diameterSlider->setTargetColorWell(m_selectcolor.colorWell);
    // The step callback does nothing, as the step buttons are hidden just below.
    wireOwnPalette(SelectColor, {[this](QWidget* sender) { selectColor_sliderAction(sender); }, [](int) {},
                                 [this] { selectColor_resetAction(); }, [this] { selectColor_okAction(); },
                                 [this] { selectColor_cancelAction(); }});
    // The range has no step buttons.
    for (const auto& buttons : {select.decreaseButtons, select.increaseButtons})
        for (ZVPlatformButton* button : buttons)
            button->hide();
}

void ZVImageGroupFiltersManager::selectcolor_open()
{
    ZVSmartColorWellView* well = m_selectcolor.colorWell;
    // The well takes the foreground colour before anything else, because the colour Reset returns
    // to and the range held by the animator are both read from it.
    well->setColor(ZVShellService<ZVShellColors>::shared().foregroundColor()->NSColorRepresentation());
    m_selectcolor_startingColor = well->color();
    m_selectcolor.diameterSlider->setDoubleValue(kOpeningRange);
    holdColorRange(animator(), well->color(), kOpeningRange);
    selectColor_sliderAction(nullptr);
    if (UmbraPanel* panel = palette(SelectColor).panel)
        panel->makeKeyAndOrderFront();
    openCanvasPicker([this](const platform::Notification& notification) { selectcolor_mouseDowned(notification); },
                     &animator());
}

void ZVImageGroupFiltersManager::selectColor_sliderAction(QWidget*)
{
    // No filter is run from here, unlike in Replace Color: a changed range or a new pick only
    // refreshes the number, and the selection is worked out once, on OK.
    operationPerformed(QStringLiteral("selectColor_sliderAction:"));
    selectColor_updateValueFields();
}

void ZVImageGroupFiltersManager::selectColor_updateValueFields()
{
    operationPerformed(QStringLiteral("selectColor_updateValueFields"));
    // The field shows a whole number, while selectcolor_commitSelection passes the slider's value
    // on unrounded. With the slider at 49.6 the field reads 50 and the filter gets 49.6.
    m_selectcolor.dmtValueField->setStringValue(
        QString::number(std::lround(m_selectcolor.diameterSlider->doubleValue())));
}

void ZVImageGroupFiltersManager::selectcolor_mouseDowned(const platform::Notification& notification)
{
    if (pickIntoWell(notification, SelectColor, m_selectcolor.colorWell, QStringLiteral("selectcolor_mouseDowned:")))
        selectColor_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::selectColor_resetAction()
{
    operationPerformed(QStringLiteral("selectColor_resetAction:"));
    m_selectcolor.diameterSlider->setDoubleValue(kOpeningRange);
    m_selectcolor.colorWell->deactivateIfNeeded();
    // Goes back to the colour read from the well on opening, not to the present foreground colour.
    m_selectcolor.colorWell->setColor(m_selectcolor_startingColor);
    selectColor_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::selectcolor_close()
{
    releaseColorRange(animator(), m_selectcolor.colorWell);
    m_selectcolor_startingColor = QColor();
}

void ZVImageGroupFiltersManager::selectColor_okAction()
{
    // OK counts only while this palette is the open one; otherwise nothing is committed or closed.
    if (openFilter() != SelectColor)
        return;
    operationPerformed(QStringLiteral("selectColor_okAction:"));
    // The order matters. The picker goes first, so no further pick changes the well; the selection
    // is made next, while the well and the slider still hold the chosen range; only then are the
    // range released and the modal run ended.
    closeCanvasPicker();
    selectcolor_commitSelection();
    selectcolor_close();
    endModalRun(SelectColor);
    if (ZVApplication* application = ZVApplication::sharedApplication())
        if (QWidget* window = application->lastActiveDocumentWindow())
            window->activateWindow();
    if (ZVView* canvas = canvasView())
        canvas->setRenderImage({});
    if (document())
        document()->magickWand().setDirty(true);
    finishCommit(SelectColor);
}

void ZVImageGroupFiltersManager::selectColor_cancelAction()
{
    operationPerformed(QStringLiteral("selectColor_cancelAction:"));
    // willCancel lets the picker and the mask go, also when the window closes.
    cancelAction(SelectColor);
    if (ZVApplication* application = ZVApplication::sharedApplication())
        if (QWidget* window = application->lastActiveDocumentWindow())
            window->activateWindow();
}

void ZVImageGroupFiltersManager::selectcolor_commitSelection()
{
    // Renders the layer, turns the range into a mask of one byte per pixel and makes that mask the
    // new selection, with an undo step before it. Each object is looked up through the one before
    // it, so a missing document leaves all the later pointers null.
    ZVDocument* current = document();
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    IMMagickWand* model = current ? &current->magickWand() : nullptr;
    auto* selection = model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
    auto* renderer = model ? dynamic_cast<ZVRenderer*>(model->renderer()) : nullptr;
    // Leaves the selection as it was if anything needed is missing. Past this line current is not
    // null either, because selection and renderer can only be found through it.
    if (!layer || !selection || !renderer)
        return;
    // A floating content lands first: the range is of the layer as it ends.
    selection->endSelectionContentMove();

    ci::Image image;
    {
        // The flag is on just for this one rendering of the layer and is switched off right after,
        // so it does not stay set for later drawing. A layer without a holder is rendered without
        // it.
        const std::shared_ptr<ZVLayerPixelsHolder>& holder = layer->layerPixelsHolder();
        if (holder)
            holder->_setWantsAccelerateFrameworkForInvert(true);
        image = renderer->imageForLayer(layer);
        if (holder)
            holder->_setWantsAccelerateFrameworkForInvert(false);
    }
    // A layer that yields no image (hidden, transparent) selects nothing.
    SelectColorBitmap selected;
    // Without an image, selected stays empty but still goes through the undo step and
    // selectBitmap, so the user can undo that result as well.
    if (image) {
        // The canvas's own context is used if there is a canvas; otherwise one is made for the
        // model's working colour space.
        ZVView* canvas = canvasView();
        selected = selectcolor_bitmap(
            image, model->ciSelectionMaskImageForLayer(layer), layer->layerRect(), model->imageSize().height,
            CIColorFromNSColor(m_selectcolor.colorWell->color()).value_or(ci::Color::clear()),
            m_selectcolor.diameterSlider->doubleValue(),
            canvas ? canvas->ciContext() : IMCIRenderingContext(model->workingColorSpace()), model->workingColorSpace());
    }
    // The undo holder is made from the controller while it still has the old selection, so this
    // must come before selectBitmap. Without an undo manager the selection changes with no undo
    // step.
    if (platform::UndoManager* undoManager = current->undoManager())
        selection->registerSelectionUndo(
            *undoManager, {ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection),
                           ZVLocalizedString("Select Color")});
    selection->selectBitmap(selected.bytes, selected.rect, IMSelectionServices::kModeNew, false);
}

// Runs the alpha filter over the layer's image and returns its alpha as tightly packed bytes, with
// their rectangle measured from the top of the image. It works from its arguments alone and
// touches no member. A missing filter, a missing image or an empty extent gives an empty result.
ZVImageGroupFiltersManager::SelectColorBitmap ZVImageGroupFiltersManager::selectcolor_bitmap(
    const ci::Image& layerImage, const ci::Image& selectionMask, const platform::Rect& layerRect, double imageHeight,
    const ci::Color& target, double diameter, const ci::Context& context, const ci::ColorSpace& workingSpace)
{
    auto filter = ci::Filter::filterWithName(QStringLiteral("ZVSmartSelectColorAlphaFilter"));
    if (!filter || !layerImage)
        return {};
    filter->setDefaults();
    filter->setValue(layerImage, QStringLiteral("inputImage"));
    // With no selection mask the input keeps what setDefaults gave it.
    if (selectionMask)
        filter->setValue(selectionMask, QStringLiteral("selectionMaskImage"));
    // layerRect counts y from the top, the filter from the bottom, so the origin is flipped. In an
    // image 1000 high, a layer at y 100 with height 300 has its lower edge at 1000 − 100 − 300 =
    // 600.
    filter->setValue(ci::Vector(layerRect.origin.x, imageHeight - layerRect.origin.y - layerRect.size.height),
                     QStringLiteral("inputImageOrigin"));
    filter->setValue(target, QStringLiteral("targetColor"));
    filter->setValue(diameter, QStringLiteral("diameter"));
    const ci::Image output = filter->outputImage();
    const ci::Rect extent = output ? output.extent() : ci::Rect();
    // The extent is cut to whole pixels, and an empty one is turned away before any buffer is
    // sized from it.
    const int width = int(extent.size.width), height = int(extent.size.height);
    if (width <= 0 || height <= 0)
        return {};
    // ARGB rows rounded up to 64 bytes; the alpha bytes are the selection.
    const std::ptrdiff_t rowBytes = (std::ptrdiff_t(width) * 4 + 63) / 64 * 64;
    // A width of 100 needs 400 bytes a row, rounded up to 448; at a height of 50 the buffer takes
    // 22400 bytes. Both factors are widened before the product, which could overflow an int.
    std::vector<std::uint8_t> argb(std::size_t(rowBytes) * std::size_t(height));
    context.render(output, argb.data(), rowBytes, extent, ci::PixelFormat::ARGB8, workingSpace);
    SelectColorBitmap made;
    made.bytes.resize(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row) {
        // Source rows start rowBytes apart, padding included, while the result's rows follow each
        // other directly at width bytes. Alpha is the first byte of each ARGB pixel, so column 3
        // is read from byte 12.
        const std::uint8_t* in = argb.data() + std::ptrdiff_t(row) * rowBytes;
        std::uint8_t* out = made.bytes.data() + std::size_t(row) * std::size_t(width);
        for (int column = 0; column < width; ++column)
            out[column] = in[4 * column];
    }
    // The flip is undone for the caller: an extent at y 600 with height 300 in an image 1000 high
    // comes back as y 100.
    made.rect = {extent.origin.x, imageHeight - extent.origin.y - extent.size.height, double(width), double(height)};
    return made;
}
