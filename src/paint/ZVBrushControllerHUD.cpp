// The brushes HUD: the size and hardness sliders that the painting tools pop
// up on the canvas, and the floating cursor preview over the held size knob.
#include "paint/ZVBrushController.h"

#include "controls/RopeWindow.h"
#include "controls/UmbraStyle.h"
#include "document/ZVDocument.h"
#include "paint/ZVBrushEditorCursorTrackingSlider.h"
#include "paint/ZVBrushesView.h"
#include "paint/ZVContextualMenuView.h"
#include "paint/ZVContextualWindow.h"
#include "paint/_ZVBrushEditorCursorPreviewContentView.h"
#include "paint/_ZVBrushEditorCursorPreviewWindow.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>

#include <cmath>

namespace {

// The columns of a row fit this width: caption from 8 to 66, slider from 72 to 184, value from 188
// to 230, which leaves 6 at the right.
constexpr int hudWidth = 236;
constexpr int rowHeight = 24;
constexpr const char* tagProperty = "zvTag";
constexpr double largestRadius = 1000;

QLabel* hudLabel(const QString& text, QWidget* parent, const QRect& frame, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UmbraStyle::systemFontOfSize(11));
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(frame);
    return label;
}

// One row: a caption, the slider and the label of its value, in a container.
ZVBrushEditorCursorTrackingSlider* addRow(QWidget* parent, int y, const char* caption, int labelTag,
                                          QWidget*& container)
{
    // The container is handed back through the reference, so the caller can later hide the whole
    // row or look up its value label by tag. The parent widget owns all that is made here.
    container = new QWidget(parent);
    container->setGeometry(0, y, hudWidth, rowHeight);
    hudLabel(platform::localizedString(caption), container, QRect(8, 0, 58, rowHeight), Qt::AlignRight);
    auto* slider = new ZVBrushEditorCursorTrackingSlider(container);
    slider->setGeometry(72, 1, 112, 22);
    slider->setContinuous(true);
    slider->awakeFromNib();
    QLabel* value = hudLabel(QString(), container, QRect(188, 0, 42, rowHeight), Qt::AlignLeft);
    value->setProperty(tagProperty, labelTag);
    return slider;
}

void setLabel(const QWidget* container, int tag, const QString& text)
{
    // Does nothing if the tag is not found or belongs to a widget that is not a QLabel, as
    // qobject_cast gives null for both.
    if (auto* label = qobject_cast<QLabel*>(ZVBrushController::viewWithTag(container, tag)))
        label->setText(text);
}

// The zoom of the current document's canvas; 1 without one.
float currentCanvasZoom()
{
    // Each link of the chain may be missing, and the null is passed along to the end, where it
    // becomes a zoom of 1.
    platform::DocumentController* documents = platform::DocumentController::sharedDocumentController();
    auto* document = dynamic_cast<ZVDocument*>(documents ? documents->currentDocument() : nullptr);
    ZVDocumentWindowController* window = document ? document->mainWindowController() : nullptr;
    ZVDocumentCanvasView* canvas = window ? window->mainView() : nullptr;
    return canvas ? canvas->zoom() : 1.0f;
}

} // namespace

QWidget* ZVBrushController::viewWithTag(const QWidget* container, int tag)
{
    if (!container)
        return nullptr;
    // The search goes through nested children too. A widget without the property reads as 0, so
    // only nonzero tags tell a label from its untagged neighbours.
    for (QWidget* view : container->findChildren<QWidget*>())
        if (view->property(tagProperty).toInt() == tag)
            return view;
    return nullptr;
}

// Null except while a preview is up, since endCursorPreview() destroys the window.
QWidget* ZVBrushController::cursorPreviewWindow() const { return m_cursorPreviewWindow.get(); }

void ZVBrushController::loadBrushesHUD()
{
    m_contextualWindow = new ZVContextualWindow(QSize(hudWidth, hudHeight));
    m_contextualWindow->setObjectName(QStringLiteral("BrushesHUD"));
    QWidget* content = m_contextualWindow->contentView();
    m_sizeSlider = addRow(content, 8, "Size:", sizeLabelTag, m_sizeContainer);
    m_hardnessSlider = addRow(content, 33, "Hardness:", hardnessLabelTag, m_hardnessContainer);
    m_hardnessSlider->setMinValue(0);
    m_hardnessSlider->setMaxValue(100);
    // Both sliders share one action, which reads both values whichever of them moved. The size
    // slider gets no range here: popBrushesContextualMenuAtPoint() sets it at each opening.
    for (ZVBrushEditorCursorTrackingSlider* slider : {m_sizeSlider, m_hardnessSlider})
        slider->setAction([this](QWidget* sender) { brushesContextualMenuUpdate(sender); });
}

void ZVBrushController::popBrushesContextualMenuAtPoint(QPoint screenPoint)
{
    if (!m_selectedBrush || !m_contextualWindow)
        return;
    const ZVPaintingBrush::Pointer brush = paintingBrushFromBrushHolder(*m_selectedBrush);
    // A brush without settings gives an empty map, whose missing keys read as 0, so the labels
    // then show 0px and 0%.
    const QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
    const double radius = settings.value(brushkeys::radius).toDouble();
    const double hardness = settings.value(brushkeys::hardness).toDouble();

    // The editor's scale may change with the editor: the range follows it.
    m_sizeSlider->setMinValue(brushEditor().radiusToSliderRadius(1));
    m_sizeSlider->setMaxValue(brushEditor().radiusToSliderRadius(float(largestRadius)));
    m_sizeSlider->setDoubleValue(brushEditor().radiusToSliderRadius(float(radius)));
    m_hardnessSlider->setDoubleValue(hardness);
    // The labels drop the fraction, as brushesContextualMenuUpdate() does when it stores the
    // values: a radius of 12.7 shows as 12px.
    setLabel(m_sizeContainer, sizeLabelTag, QStringLiteral("%1px").arg(int(radius)));
    setLabel(m_hardnessContainer, hardnessLabelTag, QStringLiteral("%1%").arg(int(hardness)));

    // Hardness is not offered for a brush with a bitmap tip. The row's visibility and the window's
    // height are both set at every opening, because the same window serves brushes of either kind
    // in turn.
    const bool hasTip = brush->bitmapBuffer() != nullptr;
    m_hardnessContainer->setHidden(hasTip);
    m_contextualWindow->setContentSize(
        QSize(m_contextualWindow->width(), hasTip ? hudHeightForBitmapTip : hudHeight));
    m_contextualWindow->contentView()->startTrackingWithEvent(nullptr, screenPoint, false);
}

void ZVBrushController::brushesContextualMenuUpdate(QWidget*)
{
    // While the editor is at work its own brush is changed, and the holder in the collection stays
    // as it is. Otherwise the brush is built from the selected holder and must be written back to
    // it below.
    const bool editing = brushEditor().isEditingInProgress();
    const ZVPaintingBrush::Pointer brush =
        editing ? brushEditor().currentBrush()
                : (m_selectedBrush ? paintingBrushFromBrushHolder(*m_selectedBrush) : nullptr);
    // With nothing to change, a preview left up must still go, or the pointer would stay blank.
    if (!brush) {
        endCursorPreview();
        return;
    }
    // Starting from the brush's full dictionary lets the settings that have no slider here go back
    // unchanged.
    QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
    // The slider works on the editor's scale, so its value is converted back to a radius and cut
    // to whole pixels: 37.9 becomes 37. The conversions here and in
    // popBrushesContextualMenuAtPoint() must stay inverse to each other, or the size would shift
    // between opening and dragging.
    const int size = int(std::trunc(brushEditor().sliderRadiusToRadius(m_sizeSlider->floatValue())));
    const int hardness = int(m_hardnessSlider->doubleValue());
    settings.insert(brushkeys::hardness, double(hardness));
    settings.insert(brushkeys::radius, double(size));
    brush->updateSettingsToDictionary(settings);

    setLabel(m_sizeContainer, sizeLabelTag, QStringLiteral("%1px").arg(size));
    setLabel(m_hardnessContainer, hardnessLabelTag, QStringLiteral("%1%").arg(hardness));
    // m_selectedBrush cannot be null here: outside of editing, a brush was found above only if
    // there was a selected holder.
    if (!editing)
        updateSettingsOfBrushHolder(*m_selectedBrush, *brush);

    // The preview belongs to the size knob alone. A hardness change, or a size change that arrives
    // with the mouse button up, takes it down.
    if (m_sizeSlider->isMouseDown())
        showCursorPreview(*brush, *m_sizeSlider, currentCanvasZoom());
    else
        endCursorPreview();

    if (editing)
        brushEditor().updateInterfaceFromBrushDictionary(settings);
    brushesChanged();
    platform::NotificationCenter::defaultCenter().postNotification(BrushChangedNotification, this);
}

void ZVBrushController::showCursorPreview(const ZVPaintingBrush& brush, const ZVBrushEditorCursorTrackingSlider& slider,
                                          float scale)
{
    const std::optional<QCursor> cursor = cursorForBrush(&brush, scale);
    // Without a usable cursor image the method leaves before creating a window or blanking the
    // pointer. A preview already up stays as it was.
    const QImage image = cursor ? cursor->pixmap().toImage() : QImage();
    if (image.isNull())
        return;
    // Qt keeps override cursors on a stack, so the blank one is pushed only together with a new
    // window. Later calls of the same drag reuse the window and push nothing, which lets the
    // single restore in endCursorPreview() bring the pointer back.
    if (!m_cursorPreviewWindow) {
        m_cursorPreviewWindow = std::make_unique<_ZVBrushEditorCursorPreviewWindow>(QRect(QPoint(), image.size()));
        // The preview stands in for the pointer while the knob is held.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }

    // The image is centred on the knob in screen coordinates. With the knob's left edge at 300.5
    // and a width of 15, the centre is 308; an image 33 wide then starts at 291.5, rounded to 292.
    // floor() keeps rounding in one direction on screens with negative coordinates as well.
    const QRectF knob = slider.sliderCell()->knobRectFlipped(true);
    const QPointF knobOnScreen = slider.mapToGlobal(knob.topLeft());
    const QPoint centre(int(std::floor(knobOnScreen.x() + knob.width() / 2)),
                        int(std::floor(knobOnScreen.y() + knob.height() / 2)));
    const QPoint origin(int(std::lround(centre.x() - image.width() / 2.0)),
                        int(std::lround(centre.y() - image.height() / 2.0)));

    _ZVBrushEditorCursorPreviewContentView* content = m_cursorPreviewWindow->contentView();
    content->setImage(image);
    content->setScreenPoint(centre);
    // Without a compositing manager the clear parts would show black: they are cut away.
    if (!RopeWindow::isCompositingAvailable())
        m_cursorPreviewWindow->setMask(QBitmap::fromImage(image.createAlphaMask()));
    // An image larger than the frame in either direction gives the window its own size; otherwise
    // the window keeps its size and only moves. After an image of 64 by 64, one of 40 by 40 leaves
    // the frame at 64 by 64.
    const QSize frame = m_cursorPreviewWindow->size();
    if (image.width() > frame.width() || image.height() > frame.height())
        m_cursorPreviewWindow->setGeometry(QRect(origin, image.size()));
    else
        m_cursorPreviewWindow->move(origin);
    content->update();
    if (!m_cursorPreviewWindow->isVisible())
        m_cursorPreviewWindow->show();
    m_cursorPreviewWindow->raise();
}

void ZVBrushController::endCursorPreview()
{
    // This method may be called with no preview up, as brushesContextualMenuUpdate() does on many
    // changes. Returning here keeps it from popping an override cursor that showCursorPreview()
    // did not push.
    if (!m_cursorPreviewWindow)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorPreviewWindow.reset();
}
