/*
 * Builds the brush sheet and keeps the sliders, the number fields and the settings of the edited
 * brush in step. A table ties each slider's tag to its settings key, range and text format.
 * Opening fills the controls from the brush's dictionary; after that a control's action reads all
 * sliders back into a whole dictionary, writes it to the brush, then refreshes the fields and the
 * preview stroke. The preview paints with its own copy, so its fixed radius does not reach the
 * edited brush. OK commits before cleanup, because cleanup forgets which brush and holder were
 * being edited.
 */
#include "paint/ZVBrushEditor.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextField.h"
#include "model/ZVColor.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVBrushEditorCursorTrackingSlider.h"
#include "paint/ZVBrushEditorSheet.h"
#include "paint/ZVBrushEditorTextField.h"
#include "paint/ZVBrushPreviewView.h"
#include "paint/ZVContextualMenuView.h"
#include "paint/ZVContextualWindow.h"
#include "paint/ZVPaintingSurface.h"
#include "platform/LocalizedString.h"

#include <QLabel>

#include <cmath>
#include <map>
#include <numbers>

namespace {

// Sliders carry their tag under this property and fields their tag plus 100. Tags run from 1 to 18
// and field tags from 101 to 118, so the two ranges do not meet.
constexpr const char* tagProperty = "zvTag";
constexpr int rowHeight = 22;
constexpr int labelX = 8;
constexpr int labelWidth = 100;
constexpr int sliderX = 114;
constexpr int sliderWidth = 200;
constexpr int fieldX = 320;
constexpr int fieldWidth = 66;
// A button is "on" in state 1.
constexpr int onState = 1;

// The engine's states and the setting the preview stroke starts with.
namespace engine {
constexpr int x = 0;
constexpr int y = 1;
constexpr int pressure = 2;
constexpr int partialDabs = 3;
constexpr int actualX = 9;
constexpr int actualY = 10;
constexpr int dabsPerActualRadius = 6;
} // namespace engine

// How a control's stored value reads in its number field.
enum class Text { Pixels, Percent, Tenths, Hundredths, TimesTen, Speed };

// The range is in slider positions, not in stored units. Size, spacing and the speeds are
// converted by storedValue and sliderPosition; for the others both are the same number. The key is
// a pointer, so the string it points at has to outlive the table.
struct ControlSetting {
    int tag;
    const QString* key;
    double minimum;
    double maximum;
    Text text;
};

const ControlSetting& settingOf(int tag);

const std::vector<ControlSetting>& controlSettings()
{
    using T = ZVBrushEditor;
    // The rows must stay in the order of SliderTag, since settingOf looks them up by tag - 1:
    // HardnessTag is 4 and its row has index 3. A new control needs its tag and its row at the
    // same place.
    static const std::vector<ControlSetting> settings = {
        {T::RadiusTag, &brushkeys::radius, 0, 1000, Text::Pixels},
        {T::RadiusByPressureTag, &brushkeys::radiusByPressure, 0, 100, Text::Percent},
        {T::RadiusBySpeedTag, &brushkeys::radiusBySpeed, 0, 100, Text::Speed},
        {T::HardnessTag, &brushkeys::hardness, 0, 100, Text::Percent},
        {T::SpacingTag, &brushkeys::spacing, 0, 1000, Text::Percent},
        {T::SizeJitterTag, &brushkeys::sizeJitter, 0, 100, Text::Percent},
        {T::StrokeJitterTag, &brushkeys::strokeJitter, 0, 1000, Text::Tenths},
        {T::OpacityJitterTag, &brushkeys::opacityJitter, 0, 1, Text::Hundredths},
        {T::ScatterTag, &brushkeys::scatter, 0, 10, Text::TimesTen},
        {T::ScatterByPressureTag, &brushkeys::scatterByPressure, 0, 1, Text::Hundredths},
        {T::ScatterBySpeedTag, &brushkeys::scatterBySpeed, 0, 100, Text::Speed},
        {T::HueTag, &brushkeys::hue, 0, 1, Text::Hundredths},
        {T::SaturationTag, &brushkeys::saturation, 0, 1, Text::Hundredths},
        {T::LightnessTag, &brushkeys::lightness, 0, 1, Text::Hundredths},
        {T::FlowTag, &brushkeys::flow, 0, 1, Text::Hundredths},
        {T::FlowByPressureTag, &brushkeys::flowByPressure, 0, 1, Text::Hundredths},
        {T::FlowBySpeedTag, &brushkeys::flowBySpeed, 0, 100, Text::Speed},
        {T::AngleJitterTag, &brushkeys::angleJitter, 0, 1, Text::Hundredths},
    };
    return settings;
}

// A tag outside the table throws from at(): tag 0 turns into a huge index, not into the first row.
const ControlSetting& settingOf(int tag) { return controlSettings().at(std::size_t(tag - 1)); }

// The stored value from a slider position, and back.
float storedValue(int tag, float position)
{
    // The cases must match those of sliderPosition. Opening a brush sets the positions and at once
    // reads them back into the brush, so a tag converted in one direction only would change the
    // setting before anyone touches a slider.
    switch (tag) {
    case ZVBrushEditor::RadiusTag:
    case ZVBrushEditor::SpacingTag:
        return ZVBrushEditor::sliderValueToValue(position);
    case ZVBrushEditor::RadiusBySpeedTag:
    case ZVBrushEditor::ScatterBySpeedTag:
    case ZVBrushEditor::FlowBySpeedTag:
        return ZVBrushEditor::speedSliderToSpeed(position);
    default:
        return position;
    }
}

float sliderPosition(int tag, float value)
{
    switch (tag) {
    case ZVBrushEditor::RadiusTag:
    case ZVBrushEditor::SpacingTag:
        return ZVBrushEditor::valueToSliderValue(value);
    case ZVBrushEditor::RadiusBySpeedTag:
    case ZVBrushEditor::ScatterBySpeedTag:
    case ZVBrushEditor::FlowBySpeedTag:
        return ZVBrushEditor::speedToSpeedSlider(value);
    default:
        return value;
    }
}

QString fieldTextFor(Text text, double value)
{
    int number = 0;
    switch (text) {
    case Text::Pixels:
        // Fractions are cut, not rounded: 20.9 reads "20px".
        return QStringLiteral("%1px").arg(int(value));
    case Text::Percent:
        number = int(value);
        break;
    case Text::Tenths:
        // A whole-number division: 257 reads 25%, and the top of the range, 1000, reads 100%.
        number = int(value) / 10;
        break;
    case Text::Hundredths:
        // Stored values from 0 to 1 read as 0 to 100%: 0.256 becomes 25.6 and reads 25%.
        number = int(std::trunc(value * 100));
        break;
    case Text::TimesTen:
        // The scatter range of 0 to 10 fills the same 0 to 100%: 2.5 reads 25%.
        number = int(std::trunc(value * 10));
        break;
    case Text::Speed:
        // The field shows the slider's scale, not the stored speed. The speed loses its fraction
        // first: 50.9 becomes 50, which is position 6.25 and reads 6%.
        number = int(std::trunc(ZVBrushEditor::speedToSpeedSlider(float(int(value)))));
        break;
    }
    return QStringLiteral("%1%").arg(number);
}

QLabel* caption(const QString& text, QWidget* parent, int y)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UmbraStyle::systemFontOfSize(11));
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(labelX, y, labelWidth, rowHeight);
    return label;
}

} // namespace

// Widgets are held by plain pointers, as their Qt parents own them. The sheet has a QPointer,
// which turns null if something else deletes it. The pop-up windows are owned here and go with
// this struct. The map holds the pop-ups' sliders as well as the sheet's.
struct ZVBrushEditor::Controls {
    QPointer<ZVBrushEditorSheet> sheet;
    std::map<int, UmbraSlider*> sliders;
    ZVBrushEditorCursorTrackingSlider* radiusSlider = nullptr;
    UmbraButton* angleButton = nullptr;
    ZVBrushPreviewView* previewView = nullptr;
    QWidget* jittersSuperview = nullptr;
    QWidget* shapeSuperview = nullptr;
    QWidget* hardnessGroup = nullptr;
    QWidget* angleGroup = nullptr;
    UmbraButton* ok = nullptr;
    UmbraButton* cancel = nullptr;
    std::unique_ptr<ZVContextualWindow> sizeByPressureWindow;
    std::unique_ptr<ZVContextualWindow> scatterByPressureWindow;
    std::unique_ptr<ZVContextualWindow> flowByPressureWindow;
};

ZVBrushEditor::ZVBrushEditor(ZVBrushController* brushController) : m_brushController(brushController) {}

ZVBrushEditor::~ZVBrushEditor()
{
    // The QPointer guards against a second delete when the sheet is already gone. The pop-ups
    // follow when the members are destroyed.
    if (m_controls && m_controls->sheet)
        delete m_controls->sheet.data();
}

ZVBrushController& ZVBrushEditor::brushController() const
{
    return m_brushController ? *m_brushController : ZVBrushController::sharedInstance();
}

// Conversions.

float ZVBrushEditor::sliderValueToValue(float position)
{
    // Two curves that meet at 100. Position 379 gives 379 / 7.58 = 50, plus 1 is 51; position 750
    // gives 99 + 1 = 100. Above that, 875 gives 125 * 125 / 69.44, rounded to 225, plus 100 is
    // 325. Up to position 1000 the results are whole numbers, so a stored radius of 20.4 comes
    // back as 20 after a round trip.
    const double s = position;
    if (s <= 750)
        return float(std::round(s / 7.58) + 1);
    if (s < 1000)
        return float(std::round((s - 750) * (s - 750) / 69.44) + 100);
    return position;
}

float ZVBrushEditor::valueToSliderValue(float value)
{
    // The inverse of sliderValueToValue, but without rounding: 51 gives 379, and 325 gives 15 *
    // 8.333 + 750, about 875. Values under 1 give a position below 0.
    if (value <= 100)
        return (value - 1) * 7.58f;
    if (value < 1000)
        return std::sqrt(value - 100) * 8.333f + 750;
    return value;
}

// Two square roots make the fourth root. The ends of the slider are unchanged, 0 to 0 and 100 to
// 100, but position 6.25 is already speed 50, so the low speeds are packed into the first part of
// the slider.
float ZVBrushEditor::speedSliderToSpeed(float position) { return std::sqrt(std::sqrt(position * 1000000.0f)); }

// The fourth power undoes the root: 50 gives 6250000 / 1000000 = 6.25.
float ZVBrushEditor::speedToSpeedSlider(float speed) { return speed * speed * speed * speed / 1000000.0f; }

// The sheet.

ZVBrushEditorSheet* ZVBrushEditor::sheet()
{
    // The controls, not the sheet, mark that loading has happened. If the sheet is deleted
    // elsewhere it is not made again: this returns null, and the accessors that test sheet()
    // return null too.
    if (!m_controls)
        loadSheet();
    return m_controls->sheet;
}

void ZVBrushEditor::loadSheet()
{
    // Set before any widget is made: updateInterface at the end works on it, and a call of sheet()
    // during the building finds it and does not load a second time.
    m_controls = std::make_unique<Controls>();
    Controls& c = *m_controls;
    c.sheet = new ZVBrushEditorSheet(this, platform::Rect(0, 0, sheetWidth, sheetHeight));
    c.sheet->setObjectName(QStringLiteral("BrushEditorSheet"));
    c.sheet->awakeFromNib();
    c.sheet->hide();
    QWidget* content = c.sheet->contentView();

    // Range comes from the table, and the slider is entered in the map that dictionaryFromControls
    // reads. The action set here is the common one; a caller that needs another must replace it
    // afterwards.
    const auto makeSlider = [this, &c](int tag, QWidget* parent, QRect frame, UmbraSlider* slider) {
        const ControlSetting& control = settingOf(tag);
        slider->setParent(parent);
        slider->setGeometry(frame);
        slider->setMinValue(control.minimum);
        slider->setMaxValue(control.maximum);
        slider->setContinuous(true);
        slider->awakeFromNib();
        slider->setTag(tag);
        slider->setProperty(tagProperty, tag);
        slider->setFocusPolicy(Qt::NoFocus);
        slider->setAction([this](QWidget* sender) { updateSettings(sender); });
        c.sliders[tag] = slider;
        return slider;
    };
    // Fields only display: they are read-only and take no focus. Their text comes from
    // updateNumberFieldsWithDictionary, which finds them by the tag set here.
    const auto makeField = [](int tag, QWidget* parent, QRect frame, UmbraTextField* field) {
        field->setParent(parent);
        field->setGeometry(frame);
        field->setBezeled(false);
        field->setDrawsBackground(false);
        field->awakeFromNib();
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        field->setProperty(tagProperty, tag + fieldTagOffset);
        return field;
    };
    // A row of the sheet: caption, slider, field; the field opens a pop-up
    // when it has an action. Every slider sends one more action after the
    // mouse-up, the one that tells the controller.
    const auto row = [&](QWidget* parent, int y, const char* text, int tag, UmbraSlider* slider,
                         void (ZVBrushEditor::*fieldAction)(QWidget*)) {
        caption(platform::localizedString(text), parent, y);
        makeSlider(tag, parent, QRect(sliderX, y, sliderWidth, rowHeight), slider);
        // The field passes itself as sender, which openPopUp needs to place the pop-up and to
        // highlight the field.
        if (fieldAction) {
            auto* field = new ZVBrushEditorTextField;
            field->setAction([this, fieldAction](QWidget* sender) { (this->*fieldAction)(sender); });
            makeField(tag, parent, QRect(fieldX, y + 1, fieldWidth, 19), field);
        } else {
            makeField(tag, parent, QRect(fieldX, y + 1, fieldWidth, 19), new UmbraTextField);
        }
    };

    // Fixed from the top edge: the preview, size, hardness or the angle
    // switch, and flow.
    c.previewView = new ZVBrushPreviewView(content);
    c.previewView->setGeometry((sheetWidth - previewWidth) / 2, 10, previewWidth, previewHeight);
    c.radiusSlider = new ZVBrushEditorCursorTrackingSlider;
    row(content, 80, "Size:", RadiusTag, c.radiusSlider, &ZVBrushEditor::sizeFieldAction);
    // Replaces the common action that row has just set, so it must come after row. Without it the
    // size would still change, but no cursor would follow the drag.
    c.radiusSlider->setAction([this](QWidget* sender) { sizeSliderChanged(sender); });

    c.hardnessGroup = new QWidget(content);
    // At the same height as the angle switch below; updateInterface shows one and hides the other,
    // depending on the tip.
    c.hardnessGroup->setGeometry(0, 106, sheetWidth, rowHeight);
    row(c.hardnessGroup, 0, "Hardness:", HardnessTag, new ZVBrushEditorCursorTrackingSlider, nullptr);

    c.angleButton = new UmbraButton(content);
    c.angleButton->setObjectName(QStringLiteral("angleButton"));
    c.angleButton->setBezelStyle(2);
    c.angleButton->setTitle(platform::localizedString("Turn with the stroke"));
    c.angleButton->awakeFromNib();
    c.angleButton->setGeometry(sliderX, 106, sliderWidth, rowHeight);
    c.angleButton->setFocusPolicy(Qt::NoFocus);
    c.angleButton->setAction([this](QWidget* sender) { updateSettings(sender); });

    row(content, 132, "Flow:", FlowTag, new ZVBrushEditorCursorTrackingSlider, &ZVBrushEditor::flowFieldAction);

    // The groups that move with the layout.
    c.shapeSuperview = new QWidget(content);
    c.shapeSuperview->resize(sheetWidth, rowHeight);
    row(c.shapeSuperview, 0, "Spacing:", SpacingTag, new ZVBrushEditorCursorTrackingSlider, nullptr);

    c.angleGroup = new QWidget(content);
    // This group is not moved later. With a tip, updateInterface puts spacing at 157 and the
    // jitters at 209, which leaves this row between them in steps of 26.
    c.angleGroup->setGeometry(0, 183, sheetWidth, rowHeight);
    row(c.angleGroup, 0, "Angle Jitter:", AngleJitterTag, new ZVBrushEditorCursorTrackingSlider, nullptr);

    c.jittersSuperview = new QWidget(content);
    // Seven rows, 26 apart. The y values below are relative to this group, so moving it moves them
    // all.
    c.jittersSuperview->resize(sheetWidth, 7 * 26);
    row(c.jittersSuperview, 0, "Size Jitter:", SizeJitterTag, new ZVBrushEditorCursorTrackingSlider, nullptr);
    row(c.jittersSuperview, 26, "Stroke Jitter:", StrokeJitterTag, new ZVBrushEditorCursorTrackingSlider, nullptr);
    row(c.jittersSuperview, 52, "Opacity Jitter:", OpacityJitterTag, new ZVBrushEditorCursorTrackingSlider, nullptr);
    row(c.jittersSuperview, 78, "Scatter:", ScatterTag, new ZVBrushEditorCursorTrackingSlider, &ZVBrushEditor::scatterFieldAction);
    row(c.jittersSuperview, 104, "Hue Jitter:", HueTag, new ZVBrushEditorCursorTrackingSlider, nullptr);
    row(c.jittersSuperview, 130, "Saturation Jitter:", SaturationTag, new ZVBrushEditorCursorTrackingSlider, nullptr);
    row(c.jittersSuperview, 156, "Lightness Jitter:", LightnessTag, new ZVBrushEditorCursorTrackingSlider, nullptr);

    c.cancel = new UmbraButton(content);
    c.cancel->setObjectName(QStringLiteral("brushSheetCancel"));
    c.cancel->setTitle(platform::localizedString("Cancel"));
    c.cancel->setAction([this](QWidget*) { brushSheetCancel(); });
    c.ok = new UmbraButton(content);
    c.ok->setObjectName(QStringLiteral("brushSheetOK"));
    c.ok->setTitle(platform::localizedString("OK"));
    c.ok->setAction([this](QWidget*) { brushSheetOK(); });
    for (UmbraButton* button : {c.cancel, c.ok})
        button->setFocusPolicy(Qt::NoFocus);
    c.sheet->setCancelButtonOutlet(c.cancel);

    // The pop-ups of pressure and speed.
    const auto popUp = [&](int pressureTag, int speedTag, const char* name) {
        // Builds one pop-up with a pressure and a speed row. Its sliders join the same map as the
        // sheet's, so their settings are read and written even if the pop-up is never opened.
        auto window = std::make_unique<ZVContextualWindow>(QSize(sheetWidth - 40, 62));
        window->setObjectName(QString::fromLatin1(name));
        QWidget* view = window->contentView();
        const auto popUpRow = [&](int y, const char* text, int tag) {
            auto* label = caption(platform::localizedString(text), view, y);
            // caption places labels for the wide sheet; this narrower frame leaves room for the
            // slider at 80.
            label->setGeometry(4, y, 70, rowHeight);
            makeSlider(tag, view, QRect(80, y, 200, rowHeight), new ZVBrushEditorCursorTrackingSlider);
            makeField(tag, view, QRect(286, y + 1, 60, 19), new UmbraTextField);
        };
        popUpRow(8, "Pressure:", pressureTag);
        popUpRow(32, "Speed:", speedTag);
        return window;
    };
    c.sizeByPressureWindow = popUp(RadiusByPressureTag, RadiusBySpeedTag, "sizeByPressureWindow");
    c.scatterByPressureWindow = popUp(ScatterByPressureTag, ScatterBySpeedTag, "scatterByPressureWindow");
    c.flowByPressureWindow = popUp(FlowByPressureTag, FlowBySpeedTag, "flowByPressureWindow");

    // The layout of a round brush until a tip comes.
    c.sheet->resize(sheetWidth, sheetHeightWithTip);
    updateInterface();
}

UmbraSlider* ZVBrushEditor::sliderWithTag(int tag)
{
    // Called for its effect: the controls must exist before the map is searched.
    sheet();
    const auto found = m_controls->sliders.find(tag);
    return found == m_controls->sliders.end() ? nullptr : found->second;
}

QWidget* ZVBrushEditor::fieldWithTag(int tag)
{
    UmbraSlider* slider = sliderWithTag(tag);
    if (!slider)
        return nullptr;
    // In the content view of the slider's window; the angle jitter's in its superview.
    const QWidget* container = slider->parentWidget();
    // A pop-up slider's window is the pop-up itself, so the cast tells the two places apart. For
    // the rest, the search starts at the sheet's content view and not at the window that happens
    // to contain it.
    if (tag != AngleJitterTag) {
        if (auto* panel = qobject_cast<ZVContextualWindow*>(slider->window()))
            container = panel->contentView();
        else
            container = m_controls->sheet->contentView();
    }
    return ZVBrushController::viewWithTag(container, tag + fieldTagOffset);
}

QString ZVBrushEditor::fieldText(int tag)
{
    auto* field = qobject_cast<UmbraTextField*>(fieldWithTag(tag));
    return field ? field->stringValue() : QString();
}

ZVBrushEditorCursorTrackingSlider* ZVBrushEditor::radiusSlider() { return sheet() ? m_controls->radiusSlider : nullptr; }
UmbraButton* ZVBrushEditor::angleButton() { return sheet() ? m_controls->angleButton : nullptr; }
ZVBrushPreviewView* ZVBrushEditor::previewView() { return sheet() ? m_controls->previewView : nullptr; }
QWidget* ZVBrushEditor::jittersSuperview() { return sheet() ? m_controls->jittersSuperview : nullptr; }
QWidget* ZVBrushEditor::shapeSuperview() { return sheet() ? m_controls->shapeSuperview : nullptr; }
QWidget* ZVBrushEditor::hardnessGroup() { return sheet() ? m_controls->hardnessGroup : nullptr; }
QWidget* ZVBrushEditor::angleGroup() { return sheet() ? m_controls->angleGroup : nullptr; }
UmbraButton* ZVBrushEditor::okButton() { return sheet() ? m_controls->ok : nullptr; }
UmbraButton* ZVBrushEditor::cancelButton() { return sheet() ? m_controls->cancel : nullptr; }
ZVContextualWindow* ZVBrushEditor::sizeByPressureWindow()
{
    return sheet() ? m_controls->sizeByPressureWindow.get() : nullptr;
}
ZVContextualWindow* ZVBrushEditor::scatterByPressureWindow()
{
    return sheet() ? m_controls->scatterByPressureWindow.get() : nullptr;
}
ZVContextualWindow* ZVBrushEditor::flowByPressureWindow()
{
    return sheet() ? m_controls->flowByPressureWindow.get() : nullptr;
}

// Opening and closing.

void ZVBrushEditor::showNewBrushSheetForWindow(QWidget* window)
{
    prepareNewBrush();
    beginSheet(window);
}

void ZVBrushEditor::showEditBrushSheetForWindow(QWidget* window, const ZVBrushHolder::Pointer& holder)
{
    // Returns before any state changes, so an editing session already under way is left alone.
    if (!holder)
        return;
    m_isInProgress = true;
    m_isEditing = true;
    m_holderToEdit = holder;
    m_currentBrush = ZVBrushController::paintingBrushFromBrushHolder(*holder);
    // The controls must be filled before updateSettings, which reads them back into the brush. In
    // the other order this brush would get the slider positions left by the one before.
    updateInterfaceFromBrushDictionary(m_currentBrush->settingsDictionary().value_or(QVariantMap()));
    updateSettings(this);
    beginSheet(window);
}

void ZVBrushEditor::prepareNewBrush()
{
    m_isInProgress = true;
    m_isEditing = false;
    m_holderToEdit = nullptr;
    m_currentBrush = ZVPaintingBrush::init(m_engineMaker ? m_engineMaker() : nullptr);
    updateInterfaceFromBrushDictionary(m_currentBrush->settingsDictionary().value_or(QVariantMap()));
    // The sender only matters if it is the angle switch. Passing the editor itself makes the
    // switch count as it is shown.
    updateSettings(this);
}

void ZVBrushEditor::beginSheet(QWidget* window)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Without a window or an application no sheet opens, but the brush prepared by the caller
    // stays current and editing stays in progress.
    if (!window || !application)
        return;
    application->beginSheet(sheet(), window,
                            [this](QWidget* endedSheet, int returnCode) { sheetDidEnd(endedSheet, returnCode); });
}

void ZVBrushEditor::sheetDidEnd(QWidget* endedSheet, int)
{
    // The sheet is hidden, not deleted, and serves the next opening. The editing state needs no
    // reset here: OK and Cancel clear it before they end the sheet.
    if (endedSheet)
        endedSheet->hide();
}

void ZVBrushEditor::endSheet(int returnCode)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Only a sheet that the application has open is ended, so OK and Cancel also work when editing
    // was prepared without one.
    if (application && m_controls && m_controls->sheet && application->isSheet(m_controls->sheet))
        application->endSheet(m_controls->sheet, returnCode);
}

void ZVBrushEditor::brushSheetOK()
{
    // Must come before cleanup, which clears the editing flag and the holder that the commit
    // relies on to tell an edit from a new brush.
    commitCurrentOperation();
    cleanup();
    endSheet(ZVApplication::ModalResponseOK);
}

void ZVBrushEditor::brushSheetCancel()
{
    m_currentBrush = nullptr;
    cleanup();
    endSheet(ZVApplication::ModalResponseCancel);
    // Comes last, when editing is no longer in progress and there is no current brush, so a
    // controller that asks the editor now sees the finished state.
    brushController().brushEditorSettingsChanged();
}

void ZVBrushEditor::commitCurrentOperation()
{
    // The brush is dropped at the end of a commit, so a second commit does nothing and cannot add
    // the brush twice.
    if (!m_currentBrush)
        return;
    ZVBrushController& controller = brushController();
    if (m_isEditing && m_holderToEdit) {
        // Until here the edit lived in the copy alone. The holder gets the settings first, and the
        // controller is told once they are in place.
        ZVBrushController::updateSettingsOfBrushHolder(*m_holderToEdit, *m_currentBrush);
        controller.brushHolderEdited(m_holderToEdit);
    } else {
        controller.addNewPaintingBrush(*m_currentBrush);
    }
    m_currentBrush = nullptr;
}

void ZVBrushEditor::cleanup()
{
    m_isInProgress = false;
    m_isEditing = false;
    m_holderToEdit = nullptr;
    m_currentBrush = nullptr;
}

// The controls.

void ZVBrushEditor::updateInterfaceFromBrushDictionary(const QVariantMap& settings)
{
    // Makes the controls if this is the first use; the lines below reach into them directly.
    sheet();
    for (const ControlSetting& control : controlSettings()) {
        const float value = settings.value(*control.key).toFloat();
        // at() throws if a row of the table has no slider. loadSheet makes one for each: twelve on
        // the sheet and six in the pop-ups.
        m_controls->sliders.at(control.tag)->setDoubleValue(sliderPosition(control.tag, value));
    }
    m_controls->angleButton->setState(settings.value(brushkeys::wantsAngle).toBool() ? onState : 0);
    updateNumberFieldsWithDictionary(settings);
}

void ZVBrushEditor::updateNumberFieldsWithDictionary(const QVariantMap& settings)
{
    for (const ControlSetting& control : controlSettings()) {
        // Shows stored values rather than slider positions, so after a move the text reflects the
        // rounded number the brush receives. A tag without a field is passed over.
        if (auto* field = qobject_cast<UmbraTextField*>(fieldWithTag(control.tag)))
            field->setStringValue(fieldTextFor(control.text, settings.value(*control.key).toDouble()));
    }
}

QVariantMap ZVBrushEditor::dictionaryFromControls(QObject* sender)
{
    QVariantMap settings;
    // All settings are read, not just the one whose slider moved, so the positions of the controls
    // are the source for the whole brush. The sheet must be loaded by now.
    for (const ControlSetting& control : controlSettings())
        settings.insert(*control.key, double(storedValue(control.tag, m_controls->sliders.at(control.tag)->floatValue())));
    // The switch sends its action before its state flips: during its own
    // action the state after the click is the one it does not show yet.
    bool wantsAngle = false;
    // Without a tip the switch is hidden and counts as off, even if it still shows the state of an
    // earlier brush.
    if (m_currentBrush && m_currentBrush->bitmapBuffer()) {
        const bool isOn = m_controls->angleButton->state() == onState;
        wantsAngle = sender == m_controls->angleButton ? !isOn : isOn;
    }
    settings.insert(brushkeys::wantsAngle, wantsAngle);
    return settings;
}

void ZVBrushEditor::updateSettings(QObject* sender)
{
    // Works on the controls directly, so they must exist: callers either fill them first or are
    // called by one of them. It runs even without a brush, so that the layout still follows.
    updateInterface();
    if (!m_currentBrush)
        return;
    const QVariantMap settings = dictionaryFromControls(sender);
    // Comes before the preview, which copies the brush when its revision has changed and would
    // otherwise draw the old settings.
    m_currentBrush->updateSettingsToDictionary(settings);
    updateNumberFieldsWithDictionary(settings);
    updatePreviewWithCurrentBrush();
    // While a knob is dragged nobody else hears of it; the last action
    // (after the mouse-up) tells.
    const ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application there is no event to ask about, and the controller is told each time.
    if (application && application->currentEvent().kind == ZVApplication::EventKind::LeftMouseDragged)
        return;
    brushController().brushEditorSettingsChanged();
}

void ZVBrushEditor::sizeSliderChanged(QObject* sender)
{
    // The settings go first, so the cursor is shown with the size the brush has just received. The
    // extra action after the mouse-up finds the mouse no longer down and ends the cursor.
    updateSettings(sender);
    ZVBrushEditorCursorTrackingSlider* slider = radiusSlider();
    if (slider->isMouseDown() && m_currentBrush)
        brushController().showCursorPreview(*m_currentBrush, *slider, 1.0f);
    else
        brushController().endCursorPreview();
}

void ZVBrushEditor::updateInterface()
{
    Controls& c = *m_controls;
    const bool hasTip = m_currentBrush && m_currentBrush->bitmapBuffer();
    const int height = hasTip ? sheetHeightWithTip : sheetHeight;
    // The height stands for the layout: the two differ by 23, and when it already fits, nothing
    // below runs.
    if (c.sheet->height() == height)
        return;
    // The top edge stays where it is; the groups' places are measured up
    // from the bottom edge.
    c.sheet->resize(c.sheet->width(), height);
    c.hardnessGroup->setVisible(!hasTip);
    c.angleGroup->setVisible(hasTip);
    c.angleButton->setVisible(hasTip);
    // Turns a distance from the bottom edge into Qt's y from the top. With a tip, spacing lands at
    // 514 - 357 = 157 and the jitters at 514 - 305 = 209; without one, at 491 - 316 = 175 and 491
    // - 280 = 211.
    const auto placeFromBottom = [height](QWidget* group, int originUp) { group->move(0, height - originUp); };
    placeFromBottom(c.jittersSuperview, hasTip ? 305 : 280);
    placeFromBottom(c.shapeSuperview, hasTip ? 357 : 316);
    const int buttonsY = height - 34;
    c.cancel->setGeometry(sheetWidth - 196, buttonsY, 84, 20);
    c.ok->setGeometry(sheetWidth - 100, buttonsY, 84, 20);
    c.sheet->update();
}

// The preview stroke.

void ZVBrushEditor::updatePreviewWithCurrentBrush()
{
    ZVBrushPreviewView* view = previewView();
    if (!m_currentBrush) {
        view->setImage(nullptr);
        m_previewBrush = nullptr;
        return;
    }
    // Taken from the image on show, so it must be read before the view's image is cleared further
    // down. Reusing the surface keeps what it has cached of the tip.
    std::shared_ptr<ZVPaintingSurface> surface = view->image() ? view->image()->surface() : nullptr;
    if (!surface)
        surface = std::make_shared<ZVPaintingSurface>(platform::Size{previewWidth, previewHeight});
    surface->setIsPreview(true);
    auto image = std::make_shared<ZVBrushPreviewImage>(surface);

    // Always at radius 20, whatever the brush's size. The copy is made again
    // only when the brush has changed since; it keeps its tip resampled for
    // radius 20 from stroke to stroke, and from copy to copy while the tip
    // is the same (the surface keeps what it made of it too).
    if (!m_previewBrush || m_previewBrushRevision != m_currentBrush->revision()) {
        // Kept because the member is replaced on the next line, while its cache may still be
        // wanted.
        const ZVPaintingBrush::Pointer previous = m_previewBrush;
        m_previewBrush = m_currentBrush->copy();
        m_previewBrushRevision = m_currentBrush->revision();
        m_previewBrush->setIsPreview(true);
        m_previewBrush->clearCache();
        m_previewBrush->setColor(*ZVColor::colorWithRed(1, 1, 1, 1));
        QVariantMap settings = m_previewBrush->settingsDictionary().value_or(QVariantMap());
        settings.insert(brushkeys::radius, 20.0);
        m_previewBrush->updateSettingsToDictionary(settings);
        // Checked after the radius is set, so both sizes are those of preview copies. A changed
        // tip or size leaves the new copy with its cleared cache, and a round brush, having no
        // tip, passes nothing on.
        if (previous && previous->bitmapBuffer() && previous->bitmapBuffer() == m_previewBrush->bitmapBuffer() &&
            previous->size() == m_previewBrush->size())
            m_previewBrush->_setCacheDictionary(previous->cacheDictionary());
    }
    const ZVPaintingBrush::Pointer brush = m_previewBrush;
    // The same copy paints one preview after another, so what the last stroke left in the engine
    // and its states has to go first.
    brush->engine().newStroke();
    brush->resetState();

    // The view has no image while the surface is cleared and painted; the finished one is put in
    // after the loop.
    view->setImage(nullptr);
    surface->setBrush(brush);
    surface->clear();

    const float h = previewHeight;
    float previousX = 0;
    float previousA = 0;
    // 52 points on a cubic curve. x runs from 23.4 over 140.5 in the middle to 257.6, which leaves
    // the same margin on both sides of the 281 wide area. The height a is measured from the
    // bottom, hence y = h - a: the stroke starts at 31.5 and ends at 37.8.
    for (int i = 0; i <= 51; ++i) {
        const float t = float(i) / 51.0f;
        const float x = 23.416667f + 351.25f * t - 351.25f * t * t + 234.16667f * t * t * t;
        const float a = 31.5f - 75.6f * t + 226.8f * t * t - 157.5f * t * t * t;
        const float y = h - a;
        if (i == 0) {
            // 90 is the angle that the formula below gives for a level step to the right; the
            // first point has no earlier one to compute it from.
            brush->setAngle(brush->wantsAngleSupport() ? 90 : 0);
            // Almost a whole dab is already due, so the first short move can complete it.
            brush->setStateOfID(engine::partialDabs, 0.9999f);
            brush->setStateOfID(engine::pressure, 0);
            // The raw and the actual position both start on the curve, so that the stroke does not
            // run in from wherever the reset left them.
            brush->setStateOfID(engine::x, x);
            brush->setStateOfID(engine::actualX, x);
            brush->setStateOfID(engine::y, y);
            brush->setStateOfID(engine::actualY, y);
            // The spacing is lowered to 1 for the two opening moves only. It must be put back,
            // because the rest of this stroke uses it and so do later ones, as long as the copy is
            // kept.
            const float spacing = brush->getBaseValueOfID(engine::dabsPerActualRadius);
            brush->setBaseValueOfID(engine::dabsPerActualRadius, 1);
            brush->strokeTo(x, y, 0, 0, *surface);
            brush->strokeTo(x + 0.5, y + 0.5, 0, 0, *surface);
            brush->setBaseValueOfID(engine::dabsPerActualRadius, spacing);
        } else {
            // Pressure rises evenly to the middle and falls again: point 13 has t = 0.25 and about
            // 0.51, points 25 and 26 have the peak of about 0.98, and the last point has 0.
            const float pressure = std::min(t < 0.5f ? 2 * t : 2 * (1 - t), 1.0f);
            if (brush->wantsAngleSupport())
                brush->setAngle(std::atan2(x - previousX, previousA - a) / std::numbers::pi_v<float> * 180);
            brush->strokeTo(x, y, pressure, 2 * t, *surface);
        }
        previousX = x;
        previousA = a;
    }
    view->setImage(std::move(image));
    view->update();
}

// A tip from a dropped image.

void ZVBrushEditor::brushBitmapBufferDragged(const ZVBitmapBrushBuffer::Pointer& tip)
{
    if (!m_currentBrush || !tip)
        return;
    // The tip must be in the brush before updateSettings, which chooses the layout by it and
    // honours the angle switch only when there is one.
    m_currentBrush->setBitmapBuffer(tip);
    const float side = float(std::max(int(tip->width()), int(tip->height())));
    // The radius is set through the slider, since updateSettings would overwrite a value written
    // straight to the brush. A tip of 64 by 48 gives 63 * 7.58 = 477.54, cut to 477, which reads
    // back as 64. Spacing 100 gives 750.42, cut to 750, which reads back as 100.
    radiusSlider()->setDoubleValue(int(radiusToSliderRadius(side)));
    sliderWithTag(SpacingTag)->setDoubleValue(int(spacingToSliderSpacing(100)));
    updateSettings(this);
}

// The pop-ups of pressure and speed.

void ZVBrushEditor::sizeFieldAction(QWidget* sender) { openPopUp(sizeByPressureWindow(), sender); }
void ZVBrushEditor::scatterFieldAction(QWidget* sender) { openPopUp(scatterByPressureWindow(), sender); }
void ZVBrushEditor::flowFieldAction(QWidget* sender) { openPopUp(flowByPressureWindow(), sender); }

void ZVBrushEditor::openPopUp(ZVContextualWindow* popUp, QWidget* sender)
{
    // A pop-up that is already showing is left as it is, so a second click does not start tracking
    // again.
    if (!popUp || popUp->contentView()->isMenuVisible())
        return;
    auto* field = qobject_cast<ZVBrushEditorTextField*>(sender);
    // The pop-up hangs a little below the field and left of it.
    const QPoint origin = sender ? sender->mapToGlobal(QPoint(0, sender->height())) : QPoint();
    // The field could be deleted while the pop-up is tracked, so the highlight is taken off
    // through a pointer that turns null with it.
    QPointer<ZVBrushEditorTextField> highlighted = field;
    if (field) {
        field->setHighlighted(true);
        // repaint draws at once; update would wait for the event loop, and tracking starts before
        // control returns there.
        field->repaint();
    }
    const ZVApplication* application = ZVApplication::sharedApplication();
    // The offset puts the pop-up 30 to the left of the field's lower left corner and 15 below it.
    popUp->contentView()->startTrackingWithEvent(application ? application->currentEvent().event : nullptr,
                                                 origin + QPoint(-30, 15), true);
    if (highlighted)
        highlighted->setHighlighted(false);
}
