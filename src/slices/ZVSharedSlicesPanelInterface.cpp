// The optimise panel's "Optimize" interface, built in code from the kit: the
// panel window, and in it the settings area with the name and size fields,
// the format pop-up, one page per format, the preview picture, the state
// buttons, the export button and the document-mode buttons. Placed, not laid
// out, top down; the format pages sit between the fixed top and the bottom
// part, which keeps to the area's bottom edge.

#include "slices/ZVSharedSlicesPanelController.h"

#include "controls/DashLine.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraCheckBoxCell.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVColorWell.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVTabView.h"
#include "platform/LocalizedString.h"
#include "slices/ZVOptimizePanelViews.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The area keeps this width whatever the window measures; with kMargin on both sides the panel
// comes to 251 + 12 = 263 wide.
constexpr int kAreaWidth = 251;
// Holds the name and size row and the format pop-up, which ends at y 48; the format pages start
// exactly at this height.
constexpr int kTopHeight = 54;
// The preview picture, the state buttons and the export button.
constexpr int kBottomHeight = 132;
// The picture starts 10 down and is 70 tall, then come a gap of 4 and buttons of 22: 106 in all. A
// change to those numbers in layoutSettingsArea has to be matched here.
constexpr int kDocumentBottomHeight = 107;
constexpr int kTitleStripHeight = 24;
constexpr int kMargin = 6;

// The format badges of the pop-up and the art of the two state buttons.
void registerOptimizeImages()
{
    // The static's initialiser runs the lambda on the first call only, so a second panel registers
    // nothing again.
    static const bool registered = [] {
        const auto badge = [](const QString& letters, QColor color) {
            // Letters and colour are captured by value: the painter can run long after badge has
            // returned, when its reference parameter is gone.
            return [letters, color](QPainter& p, const QSize& s) {
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setBrush(color);
                p.setPen(QPen(QColor(0, 0, 0, 160), 1));
                // The half-pixel inset puts the one-pixel pen on whole pixels: at 16 by 16 the
                // outline's centre runs from 0.5 to 15.5 and its ink stays inside the image.
                p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 3, 3);
                QFont font = p.font();
                font.setPixelSize(s.height() / 2);
                font.setBold(true);
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, letters);
            };
        };
        UmbraImages::registerImage(QStringLiteral("SWJPEG"), {16, 16}, badge(QStringLiteral("J"), QColor(60, 120, 200)));
        UmbraImages::registerImage(QStringLiteral("SWPNG"), {16, 16}, badge(QStringLiteral("P"), QColor(60, 160, 90)));
        UmbraImages::registerImage(QStringLiteral("SWGIFIndexed"), {16, 16},
                                   badge(QStringLiteral("G"), QColor(200, 130, 40)));
        UmbraImages::registerImage(QStringLiteral("SWPNGIndexed"), {16, 16},
                                   badge(QStringLiteral("8"), QColor(110, 150, 60)));
        UmbraImages::registerImage(QStringLiteral("SWWebP"), {16, 16}, badge(QStringLiteral("W"), QColor(150, 70, 170)));
        // An eye for the optimised preview, a dashed slice for the slices' visibility.
        const auto eye = [](bool on) {
            return [on](QPainter& p, const QSize& s) {
                p.setRenderHint(QPainter::Antialiasing, true);
                const QColor ink = on ? QColor(255, 255, 255) : QColor(130, 130, 130);
                QPainterPath lid;
                lid.moveTo(2, s.height() / 2.0);
                // The control points lie outside the image but the curve does not: at height 16
                // the control is at y -2 and the lid's top at 0.25 * 8 + 0.5 * -2 + 0.25 * 8 = 3.
                // The lower lid mirrors it at 13.
                lid.quadTo(s.width() / 2.0, -2, s.width() - 2, s.height() / 2.0);
                lid.quadTo(s.width() / 2.0, s.height() + 2, 2, s.height() / 2.0);
                p.setPen(QPen(ink, 1.5));
                p.drawPath(lid);
                // Set only after the lid is drawn, so the ink fills the pupil and not the whole
                // eye.
                p.setBrush(ink);
                p.drawEllipse(QPointF(s.width() / 2.0, s.height() / 2.0), 2.5, 2.5);
            };
        };
        const auto sliceArt = [](bool on) {
            return [on](QPainter& p, const QSize& s) {
                QPen pen(on ? QColor(255, 255, 255) : QColor(130, 130, 130), 1);
                // Dash lengths count in pen widths; with a pen of 1 this is two pixels on, two
                // off.
                pen.setDashPattern({2, 2});
                p.setPen(pen);
                // QPainter outlines a QRect one pixel beyond its width and height, hence 7 and not
                // 6: at 22 by 16 the dashes cover x 3 to 18 and y 3 to 12, leaving three pixels
                // free on each side.
                p.drawRect(QRect(3, 3, s.width() - 7, s.height() - 7));
                p.fillRect(QRect(6, 6, s.width() - 12, s.height() - 12), pen.color());
            };
        };
        UmbraImages::registerImage(QStringLiteral("SlicesPreviewOff"), {22, 16}, eye(false));
        UmbraImages::registerImage(QStringLiteral("SlicesPreviewOn"), {22, 16}, eye(true));
        UmbraImages::registerImage(QStringLiteral("SlicesVisibleOff"), {22, 16}, sliceArt(false));
        UmbraImages::registerImage(QStringLiteral("SlicesVisibleOn"), {22, 16}, sliceArt(true));
        return true;
    }();
    Q_UNUSED(registered);
}

// Makes a text field that behaves as a plain caption: no editing, selection, frame, background or
// focus. Callers pass only the horizontal alignment, as vertical centring is added here.
UmbraTextField* newLabel(QWidget* parent, const QRect& frame, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* field = new UmbraTextField(parent);
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setAlignment(alignment | Qt::AlignVCenter);
    field->setFocusPolicy(Qt::NoFocus);
    // Called by hand in these helpers, since no nib is loaded that would do it; the properties
    // above are set first.
    field->awakeFromNib();
    field->setGeometry(frame);
    return field;
}

// The range is set before the value, so the value is never applied against an earlier range. The
// tag tells the sliders apart once they share commitSettingsFromSender as their action.
UmbraSlider* newSlider(QWidget* parent, const QRect& frame, double minValue, double maxValue, double value, int tag)
{
    auto* slider = new UmbraSlider(parent);
    slider->setMinValue(minValue);
    slider->setMaxValue(maxValue);
    slider->setDoubleValue(value);
    slider->setContinuous(true);
    slider->setTag(tag);
    slider->awakeFromNib();
    slider->setGeometry(frame);
    return slider;
}

ZVColorWell* newWell(QWidget* parent, QPoint at, int tag)
{
    auto* well = new ZVColorWell(parent);
    well->setColor(Qt::white);
    // The well's tag is stored as a Qt property, where sliders and check boxes use setTag; code
    // that looks for a well's tag has to read the property.
    well->setProperty("tag", tag);
    well->setGeometry(at.x(), at.y(), ZVColorWell::kWidth, ZVColorWell::kHeight);
    return well;
}

// The title is fixed, so this helper serves only the transparency boxes of the PNG, GIF and
// indexed PNG pages.
ZVPlatformButton* newCheckBox(QWidget* parent, const QRect& frame, int tag)
{
    auto* box = new ZVPlatformButton(parent);
    box->setCell(std::make_unique<UmbraCheckBoxCell>(ZVLocalizedString("Transparency")));
    box->setButtonType(ZVSwitchButton);
    box->setTag(tag);
    box->setGeometry(frame);
    return box;
}

// An empty frame is allowed for a button that layoutSettingsArea places later, as with the export
// button.
UmbraButton* newPushButton(QWidget* parent, const QString& title, const QRect& frame)
{
    auto* button = new UmbraButton(parent);
    button->setTitle(title);
    button->awakeFromNib();
    button->setGeometry(frame);
    return button;
}

// A borderless toggle that shows its state by swapping two pictures. Both names must be registered
// before this call, and the frame is left to layoutSettingsArea.
ZVPlatformButton* newStateButton(QWidget* parent, const QString& off, const QString& on, const QString& toolTip)
{
    auto* button = new ZVPlatformButton(parent);
    button->setButtonType(ZVToggleButton);
    button->setBordered(false);
    button->setImage(UmbraImages::imageNamed(off));
    button->setAlternateImage(UmbraImages::imageNamed(on));
    button->setToolTip(toolTip);
    return button;
}

// The page has no parent yet, so nothing owns it until buildPages hands it to addTabViewItem.
QWidget* newPage(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

// Builds the whole panel once, in an order the steps depend on: pictures before the buttons that
// look them up, the area before its children, the tab view before buildPages, and the first layout
// last, when every control it places exists.
void ZVSharedSlicesPanelController::buildInterface()
{
    registerOptimizeImages();
    ZVColorWell::registerImages();
    m_optimizeWindow = new UmbraPanel(platform::Rect(0, 0, kAreaWidth + 2 * kMargin, 304),
                                      UmbraTitledWindowMask | UmbraClosableWindowMask);
    m_optimizeWindow->setObjectName(QStringLiteral("optimizeWindow"));
    // Showing the panel leaves the active window active, so the document keeps the keyboard.
    m_optimizeWindow->setAttribute(Qt::WA_ShowWithoutActivating);

    auto* area = new ZVInvisibleSlicesSuperview(m_optimizeWindow->contentView());
    area->setObjectName(QStringLiteral("optionsSuperview"));
    // Must be stored before the next call, which uses the member without a null check.
    m_optionsSuperview = area;
    fitSettingsAreaToOptimizeWindow();

    m_sliceNameField = new ZVSlicesNameTextField(area);
    m_sliceNameField->setObjectName(QStringLiteral("sliceName"));
    m_sliceNameField->setGeometry(8, 4, 150, 19);
    // Edited only when clicked: a window coming to the front gives it no focus.
    m_sliceNameField->setFocusPolicy(Qt::ClickFocus);
    m_sliceNameField->setSendsActionOnEndEditing(true);
    // This action, like the others here, captures the bare controller pointer, so the controls
    // must not outlive the controller.
    m_sliceNameField->setAction([this](QWidget*) { commitSliceName(); });
    m_sliceNameField->awakeFromNib();
    // Starts 2 right of the name field's end at 158 and is 251 - 168 = 83 wide, so it ends at 243,
    // 8 short of the area's edge.
    m_filesizeField = newLabel(area, {160, 4, kAreaWidth - 168, 19}, Qt::AlignRight);
    m_filesizeField->setObjectName(QStringLiteral("filesize"));

    m_presetsPopUpButton = new UmbraPopUpButton(area);
    m_presetsPopUpButton->setObjectName(QStringLiteral("format"));
    m_presetsPopUpButton->setGeometry(8, 28, 130, 20);
    // Walks each integer from the first tag to the last, so the format tags have to stay
    // consecutive and JPEGTag and PNGIndexedTag have to stay the two ends. The title set here is
    // just the tag's number as text.
    for (int tag = JPEGTag; tag <= PNGIndexedTag; ++tag) {
        ZVMenuItem item;
        item.tag = tag;
        item.title = QString::number(tag);
        m_presetsPopUpButton->addItem(item);
    }
    m_presetsPopUpButton->awakeFromNib();
    // The control's own tag, separate from the tags of its items; the controls on the format pages
    // go on from it with 11 to 22.
    m_presetsPopUpButton->setTag(10);
    m_presetsPopUpButton->setAction([this](QWidget*) { presetPopUpAction(); });

    m_optionsTabView = new ZVTabView(area);
    m_optionsTabView->setObjectName(QStringLiteral("formatPages"));
    buildPages();

    m_lowerDashLine = new DashLine(area);
    m_slicesPreviewImageView = new ZVCGImageView(area);
    m_slicesPreviewImageView->setObjectName(QStringLiteral("preview"));
    m_slicePreviewButton = newStateButton(area, QStringLiteral("SlicesPreviewOff"), QStringLiteral("SlicesPreviewOn"),
                                          ZVLocalizedString("Show Optimized Preview"));
    m_slicePreviewButton->setObjectName(QStringLiteral("previewState"));
    m_slicePreviewButton->setAction([this](QWidget*) { changePreviewState(); });
    m_slicesVisibleButton = newStateButton(area, QStringLiteral("SlicesVisibleOff"), QStringLiteral("SlicesVisibleOn"),
                                           ZVLocalizedString("Show Slices"));
    m_slicesVisibleButton->setObjectName(QStringLiteral("visibleState"));
    m_slicesVisibleButton->setAction([this](QWidget*) { changeVisibilityState(); });
    // Gets its frame from layoutSettingsArea, and starts out disabled.
    m_exportButton = newPushButton(area, ZVLocalizedString("Export..."), {});
    m_exportButton->setObjectName(QStringLiteral("export"));
    m_exportButton->setControlEnabled(false);
    m_exportButton->setAction([this](QWidget*) { exportForWeb(); });

    // The three buttons share one container, so document mode can show, hide and move them
    // together. Their frames are relative to it: help ends at 30, Cancel runs from 83 to 159 and
    // Export from 165 to 243.
    auto* documentButtons = new QWidget(area);
    documentButtons->setObjectName(QStringLiteral("documentExportButtons"));
    auto* help = newPushButton(documentButtons, QStringLiteral("?"), {8, 0, 22, 22});
    help->setAction([this](QWidget*) { showExportHelp(); });
    auto* cancel = newPushButton(documentButtons, ZVLocalizedString("Cancel"), {kAreaWidth - 168, 0, 76, 22});
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAction([this](QWidget*) { documentModeCancel(); });
    auto* save = newPushButton(documentButtons, ZVLocalizedString("Export"), {kAreaWidth - 86, 0, 78, 22});
    save->setObjectName(QStringLiteral("documentExport"));
    save->setAction([this](QWidget*) { documentModeExport(); });
    documentButtons->hide();
    m_documentExportButtonsView = documentButtons;

    // Both filters go in after the controls are built, so events the area and the window receive
    // during the building do not reach this controller.
    area->installEventFilter(this);
    m_optimizeWindow->installEventFilter(this);
    // Called directly because the area got its size before the filter was installed.
    layoutSettingsArea();
}

// Places only the area, not what is in it. The title strip and the bottom margin come off the
// window's height: 304 gives 304 - 24 - 6 = 274, and a window under 30 gives 0 instead of a
// negative height.
void ZVSharedSlicesPanelController::fitSettingsAreaToOptimizeWindow()
{
    m_optionsSuperview->setGeometry(kMargin, kTitleStripHeight, kAreaWidth,
                                    std::max(0, m_optimizeWindow->height() - kTitleStripHeight - kMargin));
}

// Fills the tab view with one page per format and an empty one, each added under its name. Tags
// run on without a clash: JPEG 11 and 12, PNG 13 and 14, GIF 15 to 17, indexed PNG 18 to 20, WebP
// 21 and 22. A new control needs a number outside these.
void ZVSharedSlicesPanelController::buildPages()
{
    ZVTabView* tabs = m_optionsTabView;
    // Builds the page shared by JPEG and WebP and hands its controls back through the reference
    // parameters. The slider takes the given tag and the colour well the next one.
    const auto qualityPage = [this](const QString& name, UmbraSlider*& slider, UmbraTextField*& label,
                                    ZVColorWell*& well, int tag, bool ticks) {
        QWidget* page = newPage(name);
        slider = newSlider(page, {8, 4, 186, 20}, 0, 100, 80, tag);
        slider->installEventFilter(this);
        slider->setAction([this](QWidget* sender) { commitSettingsFromSender(sender); });
        label = newLabel(page, {198, 5, 45, 18}, Qt::AlignRight);
        if (ticks) {
            // The marks sit under the slider, inset from its frame: x 15 to 175 against 8 to 194.
            auto* marker = new ZVSlicesJPEGSliderMarkerView(page);
            marker->setGeometry(15, 26, 160, 6);
        }
        newLabel(page, {8, 42, 40, 20})->setStringValue(ZVLocalizedString("Matte:"));
        well = newWell(page, {50, 40}, tag + 1);
        well->setAction([this](QWidget* sender) { commitSettingsFromSender(sender); });
        return page;
    };
    // These locals are reused for the WebP page, so the JPEG controls must be copied to their
    // members before the second qualityPage call overwrites them.
    UmbraSlider* slider = nullptr;
    UmbraTextField* label = nullptr;
    ZVColorWell* well = nullptr;
    tabs->addTabViewItem(qualityPage(jpegPage, slider, label, well, 11, true), jpegPage);
    m_jpegQualitySlider = slider;
    m_jpegQualityLabel = label;
    m_jpegColorWell = well;

    QWidget* png = newPage(pngPage);
    newLabel(png, {8, 8, 40, 20})->setStringValue(ZVLocalizedString("Matte:"));
    m_pngColorWell = newWell(png, {50, 6}, 13);
    m_pngColorWell->setAction([this](QWidget* sender) { commitSettingsFromSender(sender); });
    m_pngTransparencyButton = newCheckBox(png, {100, 8, 130, 18}, 14);
    // Check boxes report through commitSettingsFromCheckBox, unlike the sliders and wells.
    m_pngTransparencyButton->setAction([this](QWidget* sender) { commitSettingsFromCheckBox(sender); });
    tabs->addTabViewItem(png, pngPage);

    // Builds the page shared by GIF and indexed PNG, using three tags in a row: slider, colour
    // well, check box. The slider runs from 2 to 256 colours and starts at 256.
    const auto colorsPage = [this](const QString& name, UmbraSlider*& colors, UmbraTextField*& count, ZVColorWell*& matte,
                                   ZVPlatformButton*& box, int tag) {
        QWidget* page = newPage(name);
        colors = newSlider(page, {8, 4, 186, 20}, 2, 256, 256, tag);
        colors->installEventFilter(this);
        colors->setAction([this](QWidget* sender) { commitSettingsFromSender(sender); });
        count = newLabel(page, {198, 5, 45, 18}, Qt::AlignRight);
        matte = newWell(page, {8, 28}, tag + 1);
        matte->setAction([this](QWidget* sender) { commitSettingsFromSender(sender); });
        // Ends at x 154, which leaves the rest of the row to the GIF page's table buttons from 158
        // on.
        box = newCheckBox(page, {50, 30, 104, 18}, tag + 2);
        box->setAction([this](QWidget* sender) { commitSettingsFromCheckBox(sender); });
        return page;
    };
    UmbraSlider* colors = nullptr;
    UmbraTextField* count = nullptr;
    ZVColorWell* matte = nullptr;
    ZVPlatformButton* box = nullptr;
    QWidget* gif = colorsPage(gifPage, colors, count, matte, box, 15);
    m_gifColorsSlider = colors;
    m_gifColorsLabel = count;
    m_gifColorWell = matte;
    m_gifTransparencyButton = box;
    // The colour table and its buttons belong to the GIF page alone, so they are added here and
    // not in colorsPage.
    m_gifIndexedColorsView = new ZVIndexedColorsView(gif);
    m_gifIndexedColorsView->setObjectName(QStringLiteral("colorTable"));
    m_gifIndexedColorsView->setGeometry(8, 54, ZVIndexedColorsView::kColumns * ZVIndexedColorsView::kCellSize + 1, 44);
    const std::vector<std::pair<QString, std::function<void()>>> tableButtons = {
        {QStringLiteral("L"), [this] { gifTableLockUnlockColor(); }},
        {QStringLiteral("+"), [this] { gifTableAddColor(); }},
        {QStringLiteral("-"), [this] { gifTableRemoveColor(); }},
    };
    for (std::size_t i = 0; i < tableButtons.size(); ++i) {
        // Buttons are 26 wide in steps of 28, so they stand at x 158, 186 and 214 and the last
        // ends at 240, inside the 251 of the area.
        UmbraButton* button = newPushButton(gif, tableButtons[i].first, {158 + int(i) * 28, 28, 26, 20});
        // The function is copied into the action: tableButtons is gone when buildPages returns,
        // and a reference to it would dangle.
        button->setAction([action = tableButtons[i].second](QWidget*) { action(); });
    }
    tabs->addTabViewItem(gif, gifPage);

    // Overwrites the four locals, so the GIF members have to be set by now.
    QWidget* indexed = colorsPage(pngIndexedPage, colors, count, matte, box, 18);
    m_pngIndexedColorsSlider = colors;
    // Despite its name, this is the colour count of the indexed PNG page; the plain PNG page has
    // no such label.
    m_pngColorsLabel = count;
    m_pngIndexedColorWell = matte;
    m_pngIndexedTransparencyButton = box;
    tabs->addTabViewItem(indexed, pngIndexedPage);

    tabs->addTabViewItem(qualityPage(webpPage, slider, label, well, 21, false), webpPage);
    m_webpQualitySlider = slider;
    m_webpQualityLabel = label;
    m_webpColorWell = well;

    tabs->addTabViewItem(newPage(emptyPage), emptyPage);
}

// Places everything that depends on the area's height or on the mode, so it has to run again when
// m_isDocumentMode or the size changes. At height 274 the bottom part starts at 274 - 132 = 142
// and the pages get 88; in document mode it starts at 167 and they get 113.
void ZVSharedSlicesPanelController::layoutSettingsArea()
{
    if (!m_optionsSuperview)
        return;
    const int width = m_optionsSuperview->width();
    const int height = m_optionsSuperview->height();
    const int bottomHeight = m_isDocumentMode ? kDocumentBottomHeight : kBottomHeight;
    // In an area too short for both parts the pages shrink to nothing and the bottom part runs
    // past the area's edge, but never up into the fixed top.
    const int bottom = std::max(kTopHeight, height - bottomHeight);
    m_optionsTabView->setGeometry(0, kTopHeight, width, bottom - kTopHeight);
    // The view is 25 tall and starts 12 above the boundary, so its middle row falls exactly on it.
    m_lowerDashLine->setGeometry(0, bottom - 12, width, 25);
    const int previewHeight = m_isDocumentMode ? 70 : 90;
    m_slicesPreviewImageView->setGeometry(8, bottom + 10, 130, previewHeight);
    const QRect visibleFrame(196, bottom + 14, 36, 24);
    // The visibility button is optional here; without it the preview button takes its place on the
    // right.
    if (m_slicesVisibleButton) {
        m_slicesVisibleButton->setGeometry(visibleFrame);
        m_slicePreviewButton->setGeometry(150, bottom + 14, 36, 24);
    } else {
        m_slicePreviewButton->setGeometry(visibleFrame);
    }
    // In document mode this frame, from bottom + 78 to bottom + 100, overlaps the document buttons
    // that start at bottom + 84, so the two must not be visible together.
    if (m_exportButton)
        m_exportButton->setGeometry(148, bottom + 78, width - 156, 22);
    m_documentExportButtonsView->setGeometry(0, bottom + 10 + previewHeight + 4, width, 22);
}
