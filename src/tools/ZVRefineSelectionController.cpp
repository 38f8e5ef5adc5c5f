/*
 * Runs the modal panel that grows or shrinks, smooths and feathers a document's selection. Each
 * slider move passes the selection's mask through the same filter chain and shows the result as a
 * tinted overlay on the canvas; the selection itself changes only when OK renders that chain to
 * bytes and hands them to the selection controller. showSheet switches off flushing and selection
 * drawing, and endRun, reached from OK, Cancel and Escape alike, switches them back on. The stroke
 * step keeps its intermediate image between previews, so that cache belongs to one run and is
 * dropped at its end.
 */
#include "tools/ZVRefineSelectionController.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/ImageAccumulator.h"
#include "document/ZVDocument.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The stroke cache reaches this far beyond the mask on every side.
constexpr double kStrokeCacheMargin = 100;

// Null without a document, and also when the wand's selection controller is of another type, so
// callers test the result before use.
ZVSelectionController* selectionOf(ZVDocument* document)
{
    return document ? dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController()) : nullptr;
}

} // namespace

// The controller.

ZVRefineSelectionController::ZVRefineSelectionController()
{
    buildPanel();
}

ZVRefineSelectionController::~ZVRefineSelectionController()
{
    // The panel has no parent, so it is deleted here. Sliders, fields and buttons become its
    // children through the layouts and go with it, as do the connections made with it as context.
    delete m_panel;
}

// Builds the panel once; later runs reuse the same widgets, which is why showSheet sets the
// sliders back to zero.
void ZVRefineSelectionController::buildPanel()
{
    m_panel = new QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_panel->setObjectName(QStringLiteral("RefineSelection"));
    m_panel->setWindowTitle(ZVLocalizedString("Refine Selection"));
    m_panel->setModal(true);
    // The dark HUD look of the editor's floating panels.
    m_panel->setStyleSheet(QStringLiteral(
        "QDialog { background: rgba(30, 30, 30, 235); }"
        "QLabel { color: #e6e6e6; }"
        "QLineEdit { background: #1a1a1a; color: #e6e6e6; border: 1px solid #555; }"
        "QPushButton { color: #e6e6e6; background: #444; border: 1px solid #666; padding: 3px 14px;"
        " border-radius: 4px; }"
        "QPushButton:default { border-color: #9ab; }"));

    auto* grid = new QGridLayout;
    // One slider line of the panel. The last two members point at the controller's own pointers,
    // so the loop can fill m_sizeSlider and the others; the name gives object names such as
    // "sizeSlider" and "sizeField".
    struct Row {
        const char* title;
        const char* name;
        int minimum, maximum;
        ZVRefineSelectionTrackingSlider** slider;
        QLineEdit** field;
    };
    // Only the size is signed: negative values shrink the selection, positive ones grow it. Its
    // limit of 100 matches kStrokeCacheMargin, so a wider range needs a wider margin too.
    const Row rows[] = {
        {"Size:", "size", -100, 100, &m_sizeSlider, &m_sizeField},
        {"Smooth:", "smooth", 0, 100, &m_smoothSlider, &m_smoothField},
        {"Feather:", "feather", 0, 100, &m_featherSlider, &m_featherField},
    };
    int line = 0;
    for (const Row& row : rows) {
        auto* slider = new ZVRefineSelectionTrackingSlider;
        slider->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Slider"));
        slider->setMinValue(row.minimum);
        slider->setMaxValue(row.maximum);
        slider->setContinuous(true);
        slider->setMinimumWidth(220);
        slider->awakeFromNib();
        slider->setAction([this](QWidget*) { leopardUpdateFromInterface(); });
        auto* field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Field"));
        // The fields only show numbers; the sliders hold the values that the filters read.
        field->setReadOnly(true);
        field->setFixedWidth(48);
        field->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(ZVLocalizedString(row.title)), line, 0, Qt::AlignRight);
        grid->addWidget(slider, line, 1);
        grid->addWidget(field, line, 2);
        *row.slider = slider;
        *row.field = field;
        ++line;
    }

    auto* reset = new QPushButton(ZVLocalizedString("Reset"));
    auto* cancel = new QPushButton(ZVLocalizedString("Cancel"));
    auto* ok = new QPushButton(ZVLocalizedString("OK"));
    reset->setObjectName(QStringLiteral("resetButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setObjectName(QStringLiteral("okButton"));
    // Auto-default buttons in a QDialog take over Return when they have the focus. Turning that
    // off for Reset and Cancel leaves Return with OK.
    reset->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok->setDefault(true); // Return
    QObject::connect(reset, &QPushButton::clicked, m_panel, [this] { lReset(); });
    QObject::connect(cancel, &QPushButton::clicked, m_panel, [this] { lCancel(); });
    QObject::connect(ok, &QPushButton::clicked, m_panel, [this] { lOK(); });
    // Escape.
    QObject::connect(m_panel, &QDialog::rejected, m_panel, [this] {
        // endRun clears m_running before it closes the panel, so closing from there cannot start a
        // second cancel.
        if (m_running)
            lCancel();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(m_panel);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// The pointer is kept without ownership. Change it only between runs: endRun restores flushing and
// selection drawing on the document held at that moment, not on the one showSheet began with.
void ZVRefineSelectionController::setDocument(ZVDocument* document)
{
    m_document = document;
}

// Null without a document or when the current view is not a ZVView; the preview, OK and the
// cleanup each check for that.
ZVView* ZVRefineSelectionController::canvas() const
{
    return m_document ? dynamic_cast<ZVView*>(m_document->magickWand().currentView()) : nullptr;
}

void ZVRefineSelectionController::showSheet()
{
    // With no selection there is nothing to refine, and the beep comes before any state is
    // changed, so no endRun is needed.
    ZVSelectionController* selection = selectionOf(m_document);
    if (!selection || !selection->hasSelection()) {
        QApplication::beep();
        return;
    }
    // m_document needs no check here: selectionOf returns null without one, and that case has
    // already left.
    if (ZVDocumentSlices* slices = m_document->slicesController())
        slices->previewWillBeginRealTimeOperation();
    // This and the disabled selection drawing last until leopardCleanup, so every way out of the
    // panel has to pass through endRun.
    m_document->magickWand().disableFlushing();
    selection->setSelectionDrawingDisabled(true);
    lSetSettingsToDefault();
    // Must be set before the panel runs. endRun returns at once while it is false, and OK or
    // Cancel would then neither close the panel nor restore the document.
    m_running = true;
    showRefinePreview();
    // A runner set in m_runModal takes the place of exec() and gets the same panel. It too has to
    // end in OK, Cancel or Escape for the state to be restored.
    if (m_runModal)
        m_runModal(*m_panel);
    else
        m_panel->exec();
}

// The sliders' action. The fields follow in any case, but the overlay is drawn only during a run,
// since outside one nothing would remove it.
void ZVRefineSelectionController::leopardUpdateFromInterface()
{
    lUpdateFieldsWithSliderSettings();
    if (m_running)
        showRefinePreview();
}

void ZVRefineSelectionController::lReset()
{
    lSetSettingsToDefault();
    // Needed because the sliders were set without sending their action; otherwise the overlay
    // would keep showing the old settings.
    showRefinePreview();
}

void ZVRefineSelectionController::lUpdateFieldsWithSliderSettings()
{
    m_sizeField->setText(QString::asprintf("%d", m_sizeSlider->intValue()));
    m_smoothField->setText(QString::asprintf("%d", m_smoothSlider->intValue()));
    m_featherField->setText(QString::asprintf("%d", m_featherSlider->intValue()));
}

void ZVRefineSelectionController::lSetSettingsToDefault()
{
    // Setting a value sends no action.
    for (ZVRefineSelectionTrackingSlider* slider : {m_sizeSlider, m_smoothSlider, m_featherSlider})
        slider->setDoubleValue(0);
    lUpdateFieldsWithSliderSettings();
}

bool ZVRefineSelectionController::lIsInAction() const
{
    return m_sizeSlider->isInAction() || m_smoothSlider->isInAction() || m_featherSlider->isInAction();
}

// Gives fine control at the low end and a wide reach at the top: linear below 10, quadratic from
// there, rounded to tenths. So 5 gives 0.5, 10 gives 1 by either formula, 15 gives 2.25 and then
// 2.3, 50 gives 25 and 100 gives 100.
float ZVRefineSelectionController::featherValueFromSliderValue(float value)
{
    const float x = value < 10 ? value / 10 : value * value / 100;
    return std::roundf(x * 10) / 10;
}

// Image and count go together: a count left without its image would tell the stroke filter that
// iterations are done which it has no result for.
void ZVRefineSelectionController::clearStrokeCache()
{
    m_strokeAccumulator.reset();
    m_strokeIterationsAccumulated = 0;
}

// Applies size, smooth and feather in that order, each to the result of the one before. A slider
// at zero skips its step, and a step whose filter yields a null image leaves the earlier result in
// place. Preview and OK both come through here, so what is applied matches what was shown.
ci::Image ZVRefineSelectionController::filteredImageWithCurrentSettingsFromMaskImage(const ci::Image& mask, bool)
{
    ci::Image result = mask;
    const int size = m_sizeSlider->intValue();
    if (size != 0 && !mask.isNull()) {
        const int width = std::abs(size);
        const std::shared_ptr<ci::Filter> stroke = ci::Filter::filterWithName(QStringLiteral("ZVStrokeFilter"));
        if (stroke) {
            stroke->setValue(width, QStringLiteral("inputWidth"));
            stroke->setValue(size > 0 ? 2 : 0, QStringLiteral("inputStrokeType"));
            stroke->setValue(ci::Color(1, 1, 1, 1), QStringLiteral("inputColor"));
            stroke->setValue(mask, QStringLiteral("inputImage"));
            // The area the cache covers: a mask of 200 × 100 at (0, 0) gives 400 × 300 at (-100,
            // -100).
            const ci::Rect grown = ci::Rect(mask.extent().origin.x - kStrokeCacheMargin,
                                            mask.extent().origin.y - kStrokeCacheMargin,
                                            mask.extent().size.width + 2 * kStrokeCacheMargin,
                                            mask.extent().size.height + 2 * kStrokeCacheMargin);
            // Only the extent is compared, not the mask's content. Another mask of the same size
            // and place would pass, which is why the cache must also be cleared at the end of each
            // run.
            if (m_strokeAccumulator && m_strokeAccumulator->extent() != grown)
                clearStrokeCache();
            const auto useCache = [&] {
                stroke->setValue(m_strokeAccumulator ? ci::Value(m_strokeAccumulator->image()) : ci::Value(),
                                 QStringLiteral("inputCache"));
                stroke->setValue(m_strokeIterationsAccumulated, QStringLiteral("inputCachedIterationsCount"));
            };
            useCache();
            // The cache only ever advances. Going from size 30 to 45 updates it from 30 to 45
            // iterations; going back to 20, or to -20, finds 45 already there and skips this
            // block.
            if (width > m_strokeIterationsAccumulated) {
                const ci::Image updated = stroke->valueForKey(QStringLiteral("outputUpdatedCache")).toImage();
                // The cache holds values that 16-bit storage cannot: it is kept in float.
                if (!m_strokeAccumulator)
                    m_strokeAccumulator = std::make_unique<ci::ImageAccumulator>(grown, ci::PixelFormat::RGBAf);
                m_strokeAccumulator->clear();
                m_strokeAccumulator->setImage(updated);
                m_strokeIterationsAccumulated = width;
                // Hands the filter the new image and count; the values set before the update are
                // out of date by now.
                useCache();
            }
            const ci::Image band = stroke->outputImage();
            stroke->setValue(1.0, QStringLiteral("inputStrokeOpacity"));
            const ci::Image base = stroke->valueForKey(QStringLiteral("outputAdjustedLayerImage")).toImage();
            // A positive size lays the stroke's band over the mask, a negative one subtracts the
            // band from it.
            const ci::Image combined =
                outputOfFilter(size > 0 ? QStringLiteral("ZVSourceOverCompositing") : QStringLiteral("ZVMagickWandSubtractFilter"),
                         {{QStringLiteral("inputImage"), band}, {QStringLiteral("inputBackgroundImage"), base}});
            if (!combined.isNull())
                result = combined;
        }
    }
    if (const int smooth = m_smoothSlider->intValue(); smooth > 0) {
        const ci::Image smoothed = outputOfFilter(QStringLiteral("ZVSmoothFilter"),
                                            {{QStringLiteral("inputImage"), result},
                                             {QStringLiteral("inputRadius"), double(smooth)}});
        if (!smoothed.isNull())
            result = smoothed;
    }
    if (const float feather = float(m_featherSlider->intValue()); feather > 0) {
        const ci::Image blurred = outputOfFilter(QStringLiteral("CIGaussianBlur"),
                                           {{QStringLiteral("inputImage"), result},
                                            {QStringLiteral("inputRadius"), double(featherValueFromSliderValue(feather))}});
        if (!blurred.isNull())
            result = blurred;
    }
    return result;
}

// The unrefined mask, read afresh from the selection's layer at each call, so slider moves do not
// add up. Null without a selection controller or renderer.
ci::Image ZVRefineSelectionController::selectionMaskImage() const
{
    ZVSelectionController* selection = selectionOf(m_document);
    ZVView* view = canvas();
    ZVRenderer* renderer = view ? view->renderer() : nullptr;
    if (!selection || !renderer)
        return {};
    return renderer->imageForLayer(std::static_pointer_cast<IMBaseLayer>(selection->selectionLayer()));
}

// Shows the refined mask as a translucent red overlay without touching the selection. Each call
// puts a new layer in place of the last; with no renderer or mask the overlay stays as it is.
void ZVRefineSelectionController::showRefinePreview()
{
    ZVView* view = canvas();
    ZVRenderer* renderer = view ? view->renderer() : nullptr;
    const ci::Image mask = selectionMaskImage();
    if (!renderer || mask.isNull())
        return;
    const ci::Image refined = filteredImageWithCurrentSettingsFromMaskImage(mask, false);
    const platform::Size base = view->baseSize();
    const ci::Image tint = outputOfFilter(QStringLiteral("ZVQuickMaskFilter"),
                                    {{QStringLiteral("inputImage"), refined},
                                     {QStringLiteral("inputColor"), ci::Color(1.0, 0.1, 0.0, 0.7)},
                                     {QStringLiteral("inputWidth"), std::trunc(base.width)},
                                     {QStringLiteral("inputHeight"), std::trunc(base.height)}});
    auto overlay = IMCIImageHolderLayer::create();
    overlay->setCIImage(tint);
    renderer->setOverlayLayer(overlay);
    view->setNeedsDisplay();
}

void ZVRefineSelectionController::lOK()
{
    ZVSelectionController* selection = selectionOf(m_document);
    ZVView* view = canvas();
    // With all sliders at zero OK behaves like Cancel: no new selection and no undo step.
    const bool apply = m_smoothSlider->intValue() > 0 || m_sizeSlider->intValue() != 0 || m_featherSlider->intValue() > 0;
    if (apply && selection && view) {
        // Comes before the mask is read, so that the mask is taken after any move of the
        // selection's content has ended.
        selection->endSelectionContentMove();
        const ci::Image refined = filteredImageWithCurrentSettingsFromMaskImage(selectionMaskImage(), true);
        const ci::Image clamped = outputOfFilter(QStringLiteral("ZVClampColorsFilter"), {{QStringLiteral("inputImage"), refined}});
        const ci::Rect extent = clamped.extent();
        // The extent can be fractional, and the bitmap needs whole pixels: an origin of -3.4
        // becomes -3, a width of 20.2 becomes 21.
        const float x = std::roundf(float(extent.origin.x)), y = std::roundf(float(extent.origin.y));
        const float w = ceilf(float(extent.size.width)), h = ceilf(float(extent.size.height));
        // An empty or infinite extent must not reach the buffer's size calculation below.
        if (!clamped.isNull() && w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
            const std::size_t width = std::size_t(w), height = std::size_t(h);
            // Rows are padded up to a multiple of 64 bytes: 100 pixels take 400 bytes and get 448,
            // while 16 pixels take exactly 64. Reading the pixels must step by rowBytes, not by
            // width * 4.
            const std::size_t rowBytes = (width * 4 + 63) / 64 * 64;
            std::vector<std::uint8_t> pixels(rowBytes * height);
            IMMagickWand& model = m_document->magickWand();
            view->ciContext().render(clamped, pixels.data(), std::ptrdiff_t(rowBytes), ci::Rect(x, y, w, h),
                                     ci::PixelFormat::ARGB8, model.workingColorSpace());

            const QString name = ZVLocalizedString("Refine Selection");
            // Registered before selectBitmap, because the holder has to capture the selection as
            // it was. The weak pointer keeps the undo stack from holding the controller alive; if
            // it is gone, the undo does nothing.
            if (platform::UndoManager* undo = m_document->undoManager()) {
                const ZVSelectionUndoInfo info{ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection),
                                               name};
                undo->registerUndoWithTarget(selection, [weak = std::weak_ptr(selection->shared_from_this()), info] {
                    if (const auto held = weak.lock())
                        static_cast<ZVSelectionController&>(*held)._selectionUndo(info);
                });
                undo->setActionName(name);
            }

            // The map over the rendered rectangle in flipped image
            // coordinates, first rendered row first; a grown edge is cut
            // at the image's sides, as every other selection is.
            const platform::Size image = model.imageSize();
            // The y axis turns over here. In an image of 200 × 100, a rendered rectangle at (-10,
            // -5) of 60 × 50 becomes (-10, 55); cut to the image it is (0, 55) with 50 × 45, so
            // left is 10, top is 0 and the last five rows drop out.
            const platform::Rect rendered(x, image.height - (y + h), w, h);
            const platform::Rect kept =
                platform::intersectionRect(rendered, platform::Rect(0, 0, image.width, image.height));
            const std::size_t left = std::size_t(kept.origin.x - rendered.origin.x);
            const std::size_t top = std::size_t(kept.origin.y - rendered.origin.y);
            const std::size_t keptWidth = std::size_t(kept.size.width), keptHeight = std::size_t(kept.size.height);
            std::vector<std::uint8_t> map(keptWidth * keptHeight);
            // Repacks the kept part without row padding, one byte per pixel, taking the byte at
            // offset 1 of each four-byte pixel as the mask value.
            for (std::size_t row = 0; row < keptHeight; ++row)
                for (std::size_t column = 0; column < keptWidth; ++column)
                    map[row * keptWidth + column] = pixels[(row + top) * rowBytes + (column + left) * 4 + 1];
            if (!map.empty())
                selection->selectBitmap(map, kept, 0, false);
        }
    }
    // Outside the condition, so the panel closes even when nothing was applied.
    endRun();
}

void ZVRefineSelectionController::lCancel()
{
    endRun();
}

// Undoes what showSheet set up and closes the panel. The flag is cleared first, which makes a
// repeated call, such as one set off by the closing itself, harmless.
void ZVRefineSelectionController::endRun()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_document) {
        if (ZVDocumentSlices* slices = m_document->slicesController())
            slices->previewDidEndRealTimeOperation();
    }
    leopardCleanup();
    if (m_document) {
        // Follows the cleanup, so that flushing is on again and the overlay is gone when the
        // window controller hears of the change. Cancel comes through here as well.
        m_document->magickWand().setDirty(true);
        if (ZVDocumentWindowController* windowController = m_document->mainWindowController())
            windowController->imageChanged(this);
    }
    // Ends the exec() loop in showSheet. Cancel also closes with Accepted, so the dialog's result
    // does not tell whether the refinement was applied.
    m_panel->done(QDialog::Accepted);
    m_panel->hide();
}

// Takes the preview off the canvas and gives the document back its normal drawing. View and
// document are checked separately, since flushing has to be enabled again even when there is no
// canvas.
void ZVRefineSelectionController::leopardCleanup()
{
    if (ZVView* view = canvas()) {
        if (ZVRenderer* renderer = view->renderer())
            renderer->setOverlayLayer(nullptr);
        view->setRenderImage(ci::Image());
        view->setNeedsDisplay();
    }
    if (m_document) {
        m_document->magickWand().enableFlushing();
        if (ZVSelectionController* selection = selectionOf(m_document))
            selection->setSelectionDrawingDisabled(false);
    }
    // The next run may have a different mask with the same extent, which the extent check would
    // not notice.
    clearStrokeCache();
}
