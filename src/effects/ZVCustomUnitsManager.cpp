/*
 * Builds a palette at run time from a filter's own description of its inputs, previews the
 * settings and applies them on OK. Each input is turned into an entry of _filterOptions, then into
 * a row of controls and a Record in _variables, which _variablesLock guards. Control callbacks
 * find their record through the widget, store a new current value and ask for a preview, which
 * runs when a current value differs from the one last handed to the filter. The panel is made once
 * and reused, while rows and records last for one run. OK and Cancel both end the run first and
 * clear the rows and records last.
 */
#include "effects/ZVCustomUnitsManager.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVBlackButton.h"
#include "controls/ZVPlatformButtonCell.h"
#include "controls/ZVPreciseNumberField.h"
#include "controls/ZVRopeControl.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVGeneratedPalette.h"
#include "model/IMBitmapLayer.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "window/ZVDrawWindowController.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QSignalBlocker>

#include <charconv>
#include <mutex>
#include <cmath>
#include <numbers>

// Lets a ci::Value travel inside a QVariantMap: processParameterKey stores the default under
// "_default" and defaultOf reads it back. The declaration has to come before both uses.
Q_DECLARE_METATYPE(ci::Value)

namespace {

const QString kInputImage = QStringLiteral("inputImage");

// Null when there is no application or its delegate is of another type, so callers must check the
// result.
ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

// Tells a value that was not given from one that is zero: a default of 0 is present, a missing
// default has kind None.
bool present(const ci::Value& value) { return value.kind() != ci::Value::Kind::None; }

// Space below a row of the kind.
double spaceBelowGUItype(int kind)
{
    // placeRow adds 14 to this for the row itself, so a slider row takes 17 + 14 = 31 points and
    // an image row 86 + 14 = 100.
    switch (kind) {
    case ZVCustomUnitsManager::Slider:
        return 17;
    case ZVCustomUnitsManager::Checkbox:
        return 16;
    case ZVCustomUnitsManager::Colour:
        return 13;
    case ZVCustomUnitsManager::Image:
        return 86;
    case ZVCustomUnitsManager::TwoNumbers:
    case ZVCustomUnitsManager::ThreeNumbers:
    case ZVCustomUnitsManager::FourNumbers:
        return 14;
    default:
        return 0;
    }
}

// The icon codes are those processParameterKey assigns: 1 for time, 2 for distance, 3 for angle
// and 0 for the rest. Time shows the same picture at both ends of the slider.
QString imageForSliderButton(int iconType, bool isMax)
{
    switch (iconType) {
    case 1:
        return QStringLiteral("time_min");
    case 2:
        return isMax ? QStringLiteral("Width_Max") : QStringLiteral("Width_Min");
    case 3:
        return isMax ? QStringLiteral("AngleMax") : QStringLiteral("AngleMin");
    default:
        return isMax ? QStringLiteral("PowerMax") : QStringLiteral("PowerMin");
    }
}

// An engine image as the well shows it: its extent rendered, top row first.
QImage imageOfEngineImage(const ci::Image& image)
{
    const platform::Rect extent = image.extent();
    // An infinite extent cannot be rendered to a bitmap, and the limit of 4096 a side keeps the
    // result to at most 64 MiB at four bytes a pixel. An image outside these bounds gives a null
    // QImage.
    if (!image || image.isInfinite() || extent.size.width < 1 || extent.size.height < 1 ||
        extent.size.width > 4096 || extent.size.height > 4096)
        return {};
    QImage out(int(extent.size.width), int(extent.size.height), QImage::Format_ARGB32_Premultiplied);
    const ci::Context context;
    context.render(image, out.bits(), out.bytesPerLine(), extent, ci::PixelFormat::BGRA8);
    return out;
}

// An entry without a default gives a value of kind None, which present() reports as missing.
ci::Value defaultOf(const QVariantMap& entry)
{
    return entry.contains(QStringLiteral("_default")) ? entry.value(QStringLiteral("_default")).value<ci::Value>()
                                                      : ci::Value();
}

} // namespace

ZVCustomUnitsManager::ZVCustomUnitsManager() = default;

// cleanupVars detaches the ropes and deletes the row widgets, which are children of the content
// view, so it runs while the panel still exists.
ZVCustomUnitsManager::~ZVCustomUnitsManager()
{
    cleanupVars();
    delete cu_panel;
}

// The description.

QVariantMap ZVCustomUnitsManager::processParameterKey(const ci::InputDescription& input, Counts* counts)
{
    // The entry's "_guiType" decides which row placeRow builds. An input whose class matches no
    // branch below gets no such key, which placeRow reads as −1 and answers with no row and no
    // record.
    QVariantMap entry;
    entry.insert(QStringLiteral("_pname"), input.key);
    if (!input.displayName.isEmpty())
        entry.insert(QStringLiteral("_ptitle"), input.displayName);
    const QString className = input.className();
    entry.insert(QStringLiteral("_pClass"), className);
    if (present(input.defaultValue))
        entry.insert(QStringLiteral("_default"), QVariant::fromValue(input.defaultValue));
    const QString& type = input.type;
    const auto kind = [&entry](int code) { entry.insert(QStringLiteral("_guiType"), code); };

    if (className == QLatin1String("NSNumber")) {
        if (type == QLatin1String("CIAttributeTypeBoolean")) {
            kind(Checkbox), ++counts->checkboxes;
        } else {
            kind(Slider), ++counts->sliders;
            const int icon = type == QLatin1String("CIAttributeTypeTime")       ? 1
                             : type == QLatin1String("CIAttributeTypeDistance") ? 2
                             : type == QLatin1String("CIAttributeTypeAngle")    ? 3
                                                                                : 0;
            entry.insert(QStringLiteral("_iconType"), icon);
            // The slider's own range is preferred to the range of permitted values, and each end
            // is chosen separately: an input with only a slider maximum still takes its lower end
            // from the plain minimum. With neither given, the key is left out and placeRow uses 0.
            const ci::Value& low = present(input.sliderMinimum) ? input.sliderMinimum : input.minimum;
            const ci::Value& high = present(input.sliderMaximum) ? input.sliderMaximum : input.maximum;
            if (present(low))
                entry.insert(QStringLiteral("_sliderMIN"), low.toNumber());
            if (present(high))
                entry.insert(QStringLiteral("_sliderMAX"), high.toNumber());
        }
        if (!type.isEmpty())
            entry.insert(QStringLiteral("_pType"), type);
    } else if (className == QLatin1String("CIImage")) {
        kind(Image), ++counts->images;
    } else if (className == QLatin1String("CIColor")) {
        kind(Colour), ++counts->colors;
    } else if (className == QLatin1String("CIVector")) {
        if (type == QLatin1String("CIAttributeTypePosition")) {
            kind(Point), ++counts->ropes;
        } else if (type == QLatin1String("CIAttributeTypeOffset")) {
            kind(TwoNumbers), ++counts->vectors2;
        } else if (type == QLatin1String("CIAttributeTypePosition3")) {
            kind(ThreeNumbers), ++counts->vectors3;
        } else if (type == QLatin1String("CIAttributeTypeRectangle")) {
            kind(FourNumbers), ++counts->vectors4;
        } else if (input.defaultValue.kind() == ci::Value::Kind::Vector) {
            // A vector whose type says nothing about its shape is sized by its default: two or
            // three components get as many fields, any other count gets four. Without a vector
            // default no kind is set.
            const int components = input.defaultValue.toVector().count();
            if (components == 2)
                kind(TwoNumbers), ++counts->vectors2;
            else if (components == 3)
                kind(ThreeNumbers), ++counts->vectors3;
            else
                kind(FourNumbers), ++counts->vectors4;
        }
        if (!type.isEmpty())
            entry.insert(QStringLiteral("_pType"), type);
    }
    return entry;
}

// Describes a filter as a map: its name, its title, the ordered list of input keys, and one entry
// for each input under its key. The map is empty for an unknown filter, and the counts are reset
// even then.
QVariantMap ZVCustomUnitsManager::filterDescription(const QString& filterName, Counts* counts)
{
    *counts = {};
    QVariantMap options;
    const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(filterName);
    if (!attributes)
        return options;
    options.insert(QStringLiteral("_fCIname"), attributes->name.isEmpty() ? filterName : attributes->name);
    options.insert(QStringLiteral("_fTitle"), attributes->displayName);
    QStringList keys;
    for (const ci::InputDescription& input : attributes->inputs)
        keys << input.key;
    options.insert(QStringLiteral("_fInput"), keys);
    // The input image stays in the "_fInput" list but gets no entry. The row loops skip it as
    // well, so it has no record and handValues does not set it.
    for (const ci::InputDescription& input : attributes->inputs) {
        if (input.key != kInputImage)
            options.insert(input.key, processParameterKey(input, counts));
    }
    return options;
}

// Typed numbers: the right-most non-digit is the decimal separator; other
// non-digits but "-" go. Read in the C locale, whatever the user's.
double ZVCustomUnitsManager::parseStringIntoDecimalNumber(const std::optional<QString>& text)
{
    if (!text)
        return 0.0;
    // Traced for "1.234,5": from the right, 5 is kept, the comma becomes the point, 4, 3 and 2 are
    // kept, the full stop is dropped and 1 is kept, giving 1234.5. By the same rule "1,234" reads
    // as 1.234.
    QString copy = *text;
    copy.remove(QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // A "-" before the first digit is the sign, never the separator.
    qsizetype firstDigit = 0;
    while (firstDigit < copy.size() && !copy.at(firstDigit).isDigit())
        ++firstDigit;
    std::string result;
    bool separatorFound = false;
    for (qsizetype i = copy.size(); i-- > 0;) {
        const QChar c = copy.at(i);
        if (c.isDigit()) {
            // Digits of other scripts count as digits too, and digitValue turns them into ASCII,
            // which from_chars requires. The text is walked backwards, so each character goes in
            // at the front.
            result.insert(result.begin(), char('0' + c.digitValue()));
        } else if (!separatorFound && !(c == QLatin1Char('-') && i < firstDigit)) {
            separatorFound = true;
            result.insert(result.begin(), '.');
        } else if (c == QLatin1Char('-')) {
            result.insert(result.begin(), '-');
        }
    }
    double value = 0.0;
    const char* first = result.data();
    const char* last = result.data() + result.size();
    // Text without digits, such as "abc", leaves only "." and gives 0, as empty text does.
    // from_chars stops at the first character that does not fit and keeps what it has read so far.
    if (!result.empty() && std::from_chars(first, last, value).ec != std::errc())
        return 0.0;
    return value;
}

// The conversions to int cut off rather than round: a time of 0.256 shows as 25, an angle of 3
// radians (171.9°) as 171 and a plain 123.7 as 123. Plain values below 100 keep two decimals, so
// 0.5 shows as 0.50.
QString ZVCustomUnitsManager::sliderValueText(double value, const QString& numberKind)
{
    if (numberKind == QLatin1String("CIAttributeTypeTime"))
        return QString::number(int(value * 100));
    if (numberKind == QLatin1String("CIAttributeTypeAngle"))
        return QString::number(int(value * 180 / std::numbers::pi));
    if (value >= 100)
        return QString::number(int(value));
    return QString::asprintf("%.2f", value);
}

float ZVCustomUnitsManager::steppedValue(float value, float minimum, float maximum, bool increase)
{
    return ZVGeneratedPalette::steppedValue(value, minimum, maximum, increase, 0.05f);
}

// The panel: a separator, Reset, Cancel and OK in the bottom 69 points.

void ZVCustomUnitsManager::loadNib()
{
    // One panel serves each later run. Its button callbacks capture this object, which is why the
    // destructor deletes the panel.
    if (cu_panel)
        return;
    const ZVGeneratedPalette::Panel made = ZVGeneratedPalette::makePanel(
        QStringLiteral("CustomUnits"), QStringLiteral("cu_"), [this] { cu_resetAction(); },
        [this] { cu_cancelAction(); }, [this] { cu_okAction(); });
    cu_panel = made.panel;
    cu_contentView = made.contentView;
    cu_dashLine = made.dashLine;
    cu_resetButton = made.resetButton;
    cu_cancelButton = made.cancelButton;
    cu_okButton = made.okButton;
}

void ZVCustomUnitsManager::showPalleteForFilter(const QString& filterID)
{
    ZVFilterManager::showPalleteForFilter(filterID);
    showInterfaceForFilterWithName(filterID);
}

// The order matters: the panel must exist before collectFilterGUIinterfaceInfo sets its frame, and
// the old rows are deleted before the lists that refer to them are cleared. An unknown filter
// stops here without showing the panel. Otherwise the call returns only after the modal run, if
// there is an application to run it.
void ZVCustomUnitsManager::showInterfaceForFilterWithName(const QString& filterName)
{
    loadNib();
    removeAllPaletteSubviews();
    collectFilterGUIinterfaceInfo(filterName);
    if (_filterOptions.isEmpty())
        return;
    createGUIforFilter();
    runCUFilterPanel();
}

// Fills _filterOptions and the counts and puts the layout state back to its start. The size begins
// at the 69 points of the fixed buttons, and each row then adds its own height.
void ZVCustomUnitsManager::collectFilterGUIinterfaceInfo(const QString& filterName)
{
    _filterOptions = filterDescription(filterName, &m_counts);
    _paletteSize = {200, 69};
    cu_panel->setFrame(platform::Rect(0, 0, 200, 69), false);
    _topRowPoints = {};
    _ropesInPalette = false;
    _sliders.clear(), _imageViews.clear(), _ropes.clear(), _colorWells.clear(), _captions.clear();
    std::lock_guard lock(_variablesLock);
    _variables.clear();
}

// m_generated lists the widgets made for the rows. Other lists and the records may name the same
// widgets, so the callers clear those too.
void ZVCustomUnitsManager::removeAllPaletteSubviews()
{
    for (QWidget* generated : m_generated)
        delete generated;
    m_generated.clear();
}

// The rows, from the last input (lowest) to the first.

void ZVCustomUnitsManager::createGUIforFilter()
{
    const QStringList inputs = _filterOptions.value(QStringLiteral("_fInput")).toStringList();
    _lastGUItype = -1;
    // Rows are stacked upwards from the top of the fixed button band. _captionOffset is the height
    // at which the next row goes, and _paletteSize.height grows with it.
    _captionOffset = 69;
    // Slider rows take the tags 10, 20, 30 and so on. cu_adjustAction treats a button whose tag is
    // a multiple of 10 as the decrease button.
    m_decreaseTag = 10;
    QStringList captions;
    // This pass collects all captions before a row is placed, because the layout is constructed
    // from the whole list and placeRow takes the controls' left edge, x1, from it.
    for (const QString& key : inputs) {
        if (key == kInputImage)
            continue;
        QVariantMap entry = _filterOptions.value(key).toMap();
        QString title = entry.value(QStringLiteral("_ptitle")).toString();
        if (title.isEmpty()) {
            ZV_ASSERT(!key.isEmpty(), "Attribut must have a title.");
            title = key;
            entry.insert(QStringLiteral("_ptitle"), title);
            // The title falls back to the key and is written back, since placeRow reads the entry
            // from _filterOptions again.
            _filterOptions.insert(key, entry);
        }
        captions << title + QLatin1Char(':');
    }
    m_layout = std::make_unique<ZVFilterPaletteLayout>(cu_contentView, captions);

    QString lastKey;
    // Finds the last input that has a row. It is placed first and lies directly above the buttons,
    // where a checkbox is moved by a slightly different amount.
    for (qsizetype i = inputs.size(); i-- > 0;) {
        if (inputs[i] != kInputImage) {
            lastKey = inputs[i];
            break;
        }
    }
    for (qsizetype i = inputs.size(); i-- > 0;) {
        const QString& key = inputs[i];
        if (key == kInputImage)
            continue;
        placeRow(key, _filterOptions.value(key).toMap(), key == lastKey);
    }
    // The margin above the top row is added after the rows, so the height is final when the point
    // controls are aligned to the top edge.
    _paletteSize.height += 15;
    _paletteSize.width = m_layout->finalWidth();
    // Point controls of the top row sit just under the top edge.
    if (!_ropesInPalette)
        ZVGeneratedPalette::fixTopRowPoints(*m_layout, _ropes, _paletteSize.height);
}

// Builds the controls for one input, sets them to its default and stores a Record that ties them
// to the key. Points and checkboxes do their own spacing and return early, and the other kinds
// share the caption above and the spacing at the end.
void ZVCustomUnitsManager::placeRow(const QString& key, const QVariantMap& entry, bool lastInput)
{
    const int kind = entry.value(QStringLiteral("_guiType"), -1).toInt();
    const QString title = entry.value(QStringLiteral("_ptitle")).toString();
    const ci::Value defaultValue = defaultOf(entry);
    Record record;
    record.key = key;
    record.type = kind;
    if (entry.contains(QStringLiteral("_pType")))
        record.numberKind = entry.value(QStringLiteral("_pType")).toString();
    if (present(defaultValue))
        record.defaultValue = Value{defaultValue, {}};
    // A parameter without a kind keeps the filter's own default.
    if (kind < 0)
        return;
    const double x1 = m_layout->x1();
    // Registers a widget for deletion by removeAllPaletteSubviews and shows it, because Qt does
    // not show a child added to a parent that is already visible. It returns the widget so that
    // the call can be nested.
    const auto own = [this](QWidget* widget) {
        m_generated.push_back(widget);
        widget->show();
        return widget;
    };

    if (kind == Point) {
        auto* rope = new ZVRopeControl(cu_contentView);
        own(rope);
        rope->setObjectName(key);
        // When the filter has no controls but points, each point gets a captioned row of 21 points
        // in height. Otherwise the points go to a top row without captions, and the palette grows
        // by whatever placeTopRowPoint reports.
        if (m_counts.withoutPoints() < 1) {
            _ropesInPalette = true;
            m_layout->place(rope, {x1, _captionOffset - 4.0, 14, 14}, false);
            _captions.push_back(own(m_layout->addCaption(title + QLatin1Char(':'), _captionOffset, -2.0)));
            _captionOffset += 21, _paletteSize.height += 21;
        } else {
            const double grown = ZVGeneratedPalette::placeTopRowPoint(*m_layout, rope, _paletteSize, _topRowPoints);
            _captionOffset += float(grown), _paletteSize.height += grown;
        }
        rope->awakeFromNib();
        rope->setLayer(layerForEditing());
        if (present(defaultValue))
            rope->setToRightPositionInWindow({defaultValue.toVector().X(), defaultValue.toVector().Y()});
        _ropes.push_back(rope);
        record.ui[0] = rope;
        // A start value that a real default is unlikely to equal. A default of (150, 150)
        // therefore differs from it and gets a preview when the palette opens.
        record.lastUsedValue = Value{ci::Vector(-1, -1), {}};
        storeRecord(record);
        _lastGUItype = Point;
        return;
    }

    if (kind == Checkbox) {
        // The box sits 3 or 4 points lower than a caption would, and the same amount leaves the
        // height. For the lowest row the offset goes from 69 to 65, and after the 30 added below
        // it is 95 for the next row.
        _captionOffset -= lastInput ? 4 : 3;
        _paletteSize.height -= lastInput ? 4 : 3;
        auto* box = new ZVBlackButton(cu_contentView);
        own(box);
        box->setObjectName(key);
        box->setButtonType(ZVSwitchButton);
        box->setBezelStyle(2);
        box->setTitle(title);
        box->setState(present(defaultValue) && defaultValue.toNumber() != 0 ? ZVOnState : ZVOffState);
        box->setAction([this](QWidget* sender) { cu_checkboxAction(sender); });
        box->awakeFromNib();
        const double width = QFontMetricsF(box->font()).horizontalAdvance(title) + 20;
        m_layout->place(box, {x1, _captionOffset, width, 18});
        record.ui[0] = box;
        // Neither off nor on, so a checkbox opening at a default of 0 still counts as changed.
        record.lastUsedValue = Value{-1.0, {}};
        storeRecord(record);
        _captionOffset += 16 + 14, _paletteSize.height += 16 + 14;
        _lastGUItype = Checkbox;
        return;
    }

    const double delta = kind == Image ? 36 : 0;
    // Rows are built from the bottom up, so _lastGUItype is the row below this one. A slider above
    // a colour well gets 4 points more room.
    if (kind == Slider && _lastGUItype == Colour)
        _captionOffset += 4;
    _captions.push_back(own(m_layout->addCaption(title + QLatin1Char(':'), _captionOffset, delta)));
    const double row = _captionOffset;
    if (kind == Slider) {
        if (entry.contains(QStringLiteral("_sliderMIN")))
            record.minValue = entry.value(QStringLiteral("_sliderMIN")).toDouble();
        if (entry.contains(QStringLiteral("_sliderMAX")))
            record.maxValue = entry.value(QStringLiteral("_sliderMAX")).toDouble();
        // A slider that opens at 0 counts as unchanged and asks for no preview by itself, while
        // one that opens at 0.5 does.
        record.lastUsedValue = Value{0.0, {}};
        const int icon = entry.value(QStringLiteral("_iconType")).toInt();
        const auto made = ZVGeneratedPalette::addSliderRow(
            *m_layout, cu_contentView, row, m_decreaseTag, imageForSliderButton(icon, false),
            imageForSliderButton(icon, true), [this](QWidget* sender) { cu_sliderAction(sender); },
            [this](QWidget* sender) { cu_adjustAction(sender); });
        UmbraTextField* field = made.valueField;
        for (QWidget* part : {static_cast<QWidget*>(made.decreaseButton), static_cast<QWidget*>(made.slider),
                              static_cast<QWidget*>(made.increaseButton), static_cast<QWidget*>(field)})
            own(part);
        // _captions holds the number fields besides the labels, because runCUFilterPanel passes
        // this list to chainNumberFields.
        _captions.push_back(field);
        made.slider->setObjectName(key);
        made.slider->setMinValue(record.minValue.value_or(0));
        made.slider->setMaxValue(record.maxValue.value_or(0));
        if (present(defaultValue))
            made.slider->setDoubleValue(float(defaultValue.toNumber()));
        _sliders.push_back(made.slider);
        // The slots have fixed meanings: the slider is 0 and its value field 1, and
        // updateSliderValueFields, cu_adjustAction and cu_resetAction read them so. The buttons
        // are stored too, so that keyOfControl can lead from a button to its slider's record.
        record.ui[0] = made.slider, record.ui[1] = field, record.ui[2] = made.decreaseButton,
        record.ui[3] = made.increaseButton;
        m_decreaseTag += 10;
    } else if (kind == TwoNumbers || kind == ThreeNumbers || kind == FourNumbers) {
        // The codes of these kinds are the number of components plus 2, so TwoNumbers gives two
        // fields. controlTextDidChange and cu_resetAction count in the same way, and renumbering
        // the kinds would break all three.
        const int fields = kind - 2;
        const ci::Vector vector = present(defaultValue) ? defaultValue.toVector() : ci::Vector();
        QFont small = UmbraTextField::fieldFont();
        small.setBold(true);
        small.setPixelSize(8);
        for (int i = 0; i < fields; ++i) {
            auto* field = new UmbraTextField(cu_contentView);
            own(field);
            field->setObjectName(key + QString::number(i + 1));
            // Without a default the fields show 1, but the record has no current value until
            // someone types, so the filter keeps its own.
            field->setStringValue(QString::number(present(defaultValue) ? vector.valueAtIndex(i) : 1.0));
            field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            field->setBezeled(true);
            field->setDrawsBackground(false);
            field->setSelectable(true);
            field->setEditable(true);
            field->awakeFromNib();
            field->setFont(small);
            // Connected after the opening text is set, so that text does not come back as an edit.
            // With m_queue as the context, the connection ends when that object is destroyed.
            QObject::connect(field, &QLineEdit::textChanged, &m_queue, [this, field] { controlTextDidChange(field); });
            // Fields are 35 wide and start 40 apart, so four of them reach 3 × 40 + 35 = 155
            // points from x1.
            m_layout->place(field, {x1 + i * 40.0, std::trunc(row - 1), 35, 16});
            _captions.push_back(field);
            record.ui[i] = field;
        }
    } else if (kind == Colour) {
        auto* well = new ZVFilterColorWell(cu_contentView);
        own(well);
        well->setObjectName(key);
        // A colour without a default shows opaque black. Only the well shows it: the record stays
        // without a value until a colour is chosen.
        const ci::Color c = present(defaultValue) ? defaultValue.toColor() : ci::Color(0, 0, 0, 1);
        well->setColor(QColor::fromRgbF(float(c.red()), float(c.green()), float(c.blue()), float(c.alpha())));
        m_layout->place(well, {x1, row - 4, 50, 22.2});
        _colorWells.push_back(well);
        record.ui[0] = well;
    } else if (kind == Image) {
        // An image above a slider moves down by 4 points. Its caption has already been placed from
        // the unshifted offset.
        if (_lastGUItype == Slider)
            _captionOffset -= 4;
        auto* well = new ZVFilterPaletteImahgeView(cu_contentView);
        own(well);
        well->setObjectName(key);
        well->setImageScaling(ZVPlatformImageView::ImageScaling::ProportionallyDown);
        m_layout->place(well, {x1, _captionOffset, 87, 86});
        // An image given by the attributes shows, and is handed on, until another is dropped.
        if (defaultValue.kind() == ci::Value::Kind::Image) {
            record.defaultValue = Value{defaultValue, {}};
            well->setImage(imageOfEngineImage(defaultValue.toImage()));
        } else {
            well->setImage(ZVGeneratedPalette::placeholderImage());
            // An image that comes from a well is kept as TIFF data with an empty engine value.
            // handValues recognises that pair and turns the data into an engine image when it is
            // needed.
            record.defaultValue = Value{{}, well->TIFFRepresentation()};
        }
        _imageViews.push_back(well);
        record.ui[0] = well;
    }
    // The spacing is added after the row is placed, so it moves the rows above it. A slider at
    // offset 69 puts the next row at 100.
    _captionOffset += float(spaceBelowGUItype(kind) + 14);
    _paletteSize.height += spaceBelowGUItype(kind) + 14;
    _lastGUItype = kind;
    // The record is copied into the map, so it is stored once all its controls are in place.
    // Number, colour and image records have no last used value, so a default of theirs always
    // counts as a change at opening.
    storeRecord(record);
}

void ZVCustomUnitsManager::storeRecord(const Record& record)
{
    std::lock_guard lock(_variablesLock);
    _variables[record.key] = record;
}

// Returns a copy, so the caller can work on it without holding the lock. Changes to the copy take
// effect only through storeRecord.
std::optional<ZVCustomUnitsManager::Record> ZVCustomUnitsManager::record(const QString& key) const
{
    std::lock_guard lock(_variablesLock);
    const auto found = _variables.find(key);
    return found == _variables.end() ? std::nullopt : std::optional<Record>(found->second);
}

// The rectangle is empty before the rows are built and again after cleanupVars, when there is no
// layout.
platform::Rect ZVCustomUnitsManager::frameOf(const QWidget* widget) const
{
    return m_layout ? m_layout->frameOf(widget) : platform::Rect();
}

// Running.

void ZVCustomUnitsManager::observeControls()
{
    ZVGeneratedPalette::observeControls(
        m_observers, _ropes, _colorWells, _imageViews, [this](const void* point) { cu_centerHasChanged(point); },
        [this](const void* well) { cu_colorHasChanged(well); }, [this](const void* well) { cu_imageHasChanged(well); });
}

// Finishes the layout, starts each record at its default and runs the panel modally. Without an
// application it returns with the palette still open, and the actions then work as they do in a
// modal run.
void ZVCustomUnitsManager::runCUFilterPanel()
{
    cu_panel->setTitle(_filterOptions.value(QStringLiteral("_fTitle")).toString());
    // The fixed views in the bottom 69 points, at the final width.
    const double width = _paletteSize.width;
    ZVGeneratedPalette::placeFixedViews(*m_layout, {cu_panel, cu_contentView, cu_dashLine, cu_resetButton,
                                                    cu_cancelButton, cu_okButton}, width);
    m_layout->finish(_paletteSize.height);
    cu_panel->setFrame(platform::Rect(0, 0, width, _paletteSize.height), false);
    // Observation starts after the controls have their defaults, so setting those up does not
    // arrive as a change from the user.
    observeControls();

    _threadDone = true;
    {
        std::lock_guard lock(_variablesLock);
        // Only the current value is set here. The last used value keeps what placeRow gave it, and
        // the difference between the two triggers the opening preview.
        for (auto& [key, record] : _variables) {
            if (record.defaultValue)
                record.currValue = record.defaultValue;
        }
    }
    // Must be set before the update below, because doPreviewOfFilter does nothing while the
    // palette is not open.
    m_open = true;
    updateGUIandPreview();

    ZVGeneratedPalette::chainNumberFields(_captions);

    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    // Returns when the run ends. After OK or Cancel the rows and records have already been
    // cleared, so nothing below may use them.
    application->runModalForWindow(cu_panel);
    // A run ended by closing the window is a Cancel.
    if (m_open)
        cu_cancelAction();
}

void ZVCustomUnitsManager::updateSliderValueFields()
{
    if (m_counts.sliders == 0)
        return;
    // The keys are copied under the lock and the lock is let go, since record() takes it again for
    // each key and the widgets are then updated without it.
    std::vector<QString> keys;
    {
        std::lock_guard lock(_variablesLock);
        for (const auto& [key, record] : _variables)
            keys.push_back(key);
    }
    for (const QString& key : keys) {
        const std::optional<Record> each = record(key);
        if (!each || each->type != Slider)
            continue;
        auto* slider = qobject_cast<UmbraSlider*>(each->ui[0].data());
        auto* field = qobject_cast<ZVPreciseNumberField*>(each->ui[1].data());
        // A field whose text already stands for the slider's value keeps it:
        // rewriting the text being typed would break the person's number up.
        if (field && slider && !field->text().isEmpty() &&
            ZVPreciseNumberField::floatValueOfString(field->text()) == slider->floatValue())
            continue;
        if (slider && field) {
            field->setStringValue(sliderValueText(slider->doubleValue(), each->numberKind));
            field->update();
        }
    }
}

void ZVCustomUnitsManager::updateGUIandPreview()
{
    updateSliderValueFields();
    doPreviewOfFilter();
}

// Skips the work when a preview is under way, when the palette is closed or when no value has
// changed. A change made during a preview is not lost: applyFilterForPreview queues another call
// here when it ends.
void ZVCustomUnitsManager::doPreviewOfFilter()
{
    if (!_threadDone || !m_open)
        return;
    bool changed = false;
    {
        std::lock_guard lock(_variablesLock);
        for (const auto& [key, record] : _variables) {
            // A record without a value never changes.
            if (record.currValue && record.currValue != record.lastUsedValue)
                changed = true;
        }
    }
    if (changed)
        applyFilterForPreview();
}

// Writes the current values into the filter under their input keys and marks them as used, so the
// next comparison finds no change until a control is moved. Records without a current value are
// passed over, which leaves what setDefaults put there.
void ZVCustomUnitsManager::handValues(ci::Filter& filter)
{
    std::lock_guard lock(_variablesLock);
    for (auto& [key, record] : _variables) {
        if (!record.currValue)
            continue;
        // An empty engine value on an image record means that the picture is held as TIFF data.
        if (record.type == Image && record.currValue->value.kind() == ci::Value::Kind::None) {
            filter.setValue(ZVFilterPaletteImahgeView::engineImageFromData(record.currValue->tiff), key);
        } else {
            filter.setValue(record.currValue->value, key);
        }
        record.lastUsedValue = record.currValue;
    }
}

// Applies the filter to a preview copy of the layer, so the layer itself is written only on OK.
// Each preview starts from a fresh copy, and effects do not pile up as a slider moves.
void ZVCustomUnitsManager::applyFilterForPreview()
{
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    std::shared_ptr<IMBitmapLayer> preview =
        layer ? std::dynamic_pointer_cast<IMBitmapLayer>(layer->copyForPreviewOperation()) : nullptr;
    // Keeps doPreviewOfFilter from starting a second preview if a change arrives while this one
    // runs.
    _threadDone = false;
    if (preview && currentDocument()) {
        ZVFilterOperation operation(currentDocument(), preview, delegateHandle(), getLayerMask());
        auto filter = ci::Filter::filterWithName(_filterOptions.value(QStringLiteral("_fCIname")).toString());
        if (filter) {
            // Defaults go in first and the records after them. In the other order the defaults
            // would overwrite the user's settings.
            filter->setDefaults();
            handValues(*filter);
            operation.applyCoreImageFilters({filter}, true);
        }
        preview->setHasFilterPreview(true);
        _lastOperationLayer = preview;
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(mainWindowController()))
            window->redrawWithThreads(false);
    } else {
        // With no layer or document there is nothing to draw, but the values are still handed
        // over. That marks them as used; otherwise the check queued below would find the same
        // change again and again.
        auto filter = ci::Filter::filterWithName(_filterOptions.value(QStringLiteral("_fCIname")).toString());
        if (filter)
            handValues(*filter);
    }
    // Cleared for the queued check, which would otherwise return at once. If the palette has
    // closed by the time that check runs, m_open stops it.
    _threadDone = true;
    // A value changed while this preview ran gets a preview of its own.
    QMetaObject::invokeMethod(&m_queue, [this] { doPreviewOfFilter(); }, Qt::QueuedConnection);
}

// Actions.

std::optional<QString> ZVCustomUnitsManager::keyOfControl(const void* control) const
{
    // Compares bare addresses, so a caller must pass the address of the QWidget itself, not of
    // another base class. Empty slots are skipped, and a null control matches nothing.
    std::lock_guard lock(_variablesLock);
    for (const auto& [key, record] : _variables) {
        for (const QPointer<QWidget>& ui : record.ui) {
            if (ui && static_cast<const void*>(ui.data()) == control)
                return key;
        }
    }
    return std::nullopt;
}

// Changes the current value only and leaves the last used one, which is how the next preview check
// notices the edit. An unknown key is ignored.
void ZVCustomUnitsManager::setCurrentValue(const QString& key, const Value& value)
{
    std::lock_guard lock(_variablesLock);
    const auto found = _variables.find(key);
    if (found != _variables.end())
        found->second.currValue = value;
}

void ZVCustomUnitsManager::cu_sliderAction(QWidget* sender)
{
    // The slider is read at float precision, and updateSliderValueFields compares the typed text
    // with the same float.
    if (const std::optional<QString> key = keyOfControl(sender)) {
        if (auto* slider = qobject_cast<UmbraSlider*>(sender))
            setCurrentValue(*key, Value{double(slider->floatValue()), {}});
    }
    updateGUIandPreview();
}

void ZVCustomUnitsManager::cu_checkboxAction(QWidget* sender)
{
    if (const std::optional<QString> key = keyOfControl(sender)) {
        if (auto* box = qobject_cast<ZVPlatformButton*>(sender))
            setCurrentValue(*key, Value{double(box->state()), {}});
    }
    updateGUIandPreview();
}

void ZVCustomUnitsManager::cu_adjustAction(QWidget* sender)
{
    auto* button = qobject_cast<ZVPlatformButton*>(sender);
    const std::optional<QString> key = keyOfControl(sender);
    const std::optional<Record> found = key ? record(*key) : std::nullopt;
    // Either button of a slider row leads to the same record, and the tag tells them apart: 20
    // steps down, while a tag such as 21 steps up.
    if (button && found && found->type == Slider) {
        auto* slider = qobject_cast<UmbraSlider*>(found->ui[0].data());
        if (slider) {
            const float stepped = steppedValue(slider->floatValue(), float(found->minValue.value_or(0)),
                                               float(found->maxValue.value_or(0)), button->tag() % 10 != 0);
            slider->setDoubleValue(stepped);
            // The record is written as well as the slider, because previews read the records and
            // not the controls.
            setCurrentValue(*key, Value{double(stepped), {}});
        }
    }
    updateGUIandPreview();
}

void ZVCustomUnitsManager::cu_centerHasChanged(const void* control)
{
    if (const std::optional<QString> key = keyOfControl(control)) {
        // The cast below is made only for a widget found in _ropes, whose members placeRow created
        // as rope controls. The colour and image callbacks work the same way with their own lists.
        for (QWidget* rope : _ropes) {
            if (rope == control)
                setCurrentValue(*key, Value{static_cast<ZVRopeControl*>(rope)->vector(), {}});
        }
    }
    updateGUIandPreview();
}

void ZVCustomUnitsManager::cu_colorHasChanged(const void* well)
{
    if (const std::optional<QString> key = keyOfControl(well)) {
        for (QWidget* each : _colorWells) {
            if (each == well) {
                const QColor c = static_cast<ZVFilterColorWell*>(each)->color();
                setCurrentValue(*key, Value{ci::Color(c.redF(), c.greenF(), c.blueF(), c.alphaF()), {}});
            }
        }
    }
    updateGUIandPreview();
}

void ZVCustomUnitsManager::cu_imageHasChanged(const void* well)
{
    if (const std::optional<QString> key = keyOfControl(well)) {
        for (QWidget* each : _imageViews) {
            // The empty engine value replaces any image the filter's description supplied, so from
            // here on the dropped picture's TIFF data is used.
            if (each == well)
                setCurrentValue(*key, Value{{}, static_cast<ZVFilterPaletteImahgeView*>(each)->TIFFRepresentation()});
        }
    }
    updateGUIandPreview();
}

// An edit to one field rereads all fields of its row, because the filter takes the vector whole.
// With "10" in the first field and the second left empty, the value becomes (10, 0).
void ZVCustomUnitsManager::controlTextDidChange(QWidget* field)
{
    if (const std::optional<QString> key = keyOfControl(field)) {
        const std::optional<Record> found = record(*key);
        if (found && found->type >= TwoNumbers && found->type <= FourNumbers) {
            std::vector<double> components;
            for (int i = 0; i < found->type - 2; ++i) {
                auto* each = qobject_cast<UmbraTextField*>(found->ui[i].data());
                components.push_back(parseStringIntoDecimalNumber(each ? std::optional<QString>(each->stringValue())
                                                                       : std::nullopt));
            }
            setCurrentValue(*key, Value{ci::Vector::withValues(components.data(), int(components.size())), {}});
        }
    }
    updateGUIandPreview();
}

// Puts each record and its controls back to the default and then asks for one update. It works on
// copies without holding the lock, since setting a control can call back into methods that take
// it.
void ZVCustomUnitsManager::cu_resetAction()
{
    std::vector<QString> keys;
    {
        std::lock_guard lock(_variablesLock);
        for (const auto& [key, each] : _variables)
            keys.push_back(key);
    }
    for (const QString& key : keys) {
        std::optional<Record> each = record(key);
        if (!each)
            continue;
        // A parameter without a default loses its current value, so the next preview leaves it at
        // what setDefaults gives.
        each->currValue = each->defaultValue;
        const ci::Value value = each->currValue ? each->currValue->value : ci::Value();
        switch (each->type) {
        case Slider:
            if (auto* slider = qobject_cast<UmbraSlider*>(each->ui[0].data()); slider && each->currValue)
                slider->setDoubleValue(value.toNumber());
            break;
        case Checkbox:
            if (auto* box = qobject_cast<ZVPlatformButton*>(each->ui[0].data()))
                box->setState(value.toNumber() != 0 ? ZVOnState : ZVOffState);
            break;
        case Colour:
            if (auto* well = qobject_cast<ZVFilterColorWell*>(each->ui[0].data()); well && each->currValue) {
                const ci::Color c = value.toColor();
                well->setColor(QColor::fromRgbF(float(c.red()), float(c.green()), float(c.blue()), float(c.alpha())));
            }
            break;
        case Image:
            // The well shows the engine image if the default is one. A default held as TIFF data
            // is the placeholder that placeRow stored, so the placeholder is shown again.
            if (auto* well = qobject_cast<ZVFilterPaletteImahgeView*>(each->ui[0].data()))
                well->setImage(value.kind() == ci::Value::Kind::Image ? imageOfEngineImage(value.toImage())
                                                                       : ZVGeneratedPalette::placeholderImage());
            break;
        case TwoNumbers:
        case ThreeNumbers:
        case FourNumbers:
            for (int i = 0; i < each->type - 2; ++i) {
                // Reset writes the fields without the edits coming back.
                if (auto* field = qobject_cast<UmbraTextField*>(each->ui[i].data())) {
                    const QSignalBlocker quiet(field);
                    field->setStringValue(QString::number(each->currValue ? value.toVector().valueAtIndex(i) : 1.0));
                }
            }
            break;
        case Point:
            if (auto* rope = qobject_cast<ZVRopeControl*>(each->ui[0].data()); rope && each->currValue)
                rope->setToRightPositionInWindow({value.toVector().X(), value.toVector().Y()});
            break;
        default:
            break;
        }
        // A colour well announces its new colour; the reset value holds.
        each->currValue = each->defaultValue;
        storeRecord(*each);
    }
    updateGUIandPreview();
}

// The palette is marked closed before the modal run is ended. Previews still queued then do
// nothing, and runCUFilterPanel can tell this ending from a closed window.
void ZVCustomUnitsManager::endRun()
{
    m_open = false;
    ZVGeneratedPalette::endModalRun(cu_panel);
}

// Applies the filter to the layer itself with the values current at that moment, even if the last
// change never got a preview. The check of m_open makes a second call do nothing.
void ZVCustomUnitsManager::cu_okAction()
{
    if (!m_open)
        return;
    endRun();
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    if (layer && currentDocument()) {
        ZVFilterOperation operation(currentDocument(), layer, delegateHandle(), getLayerMask());
        if (auto filter = ci::Filter::filterWithName(_filterOptions.value(QStringLiteral("_fCIname")).toString())) {
            filter->setDefaults();
            // Reads the records and has to come before cleanupVars, which empties them. The same
            // holds for the filter name taken from _filterOptions above.
            handValues(*filter);
            if (ZVApplicationDelegate* delegate = applicationDelegate()) {
                // The delegate learns of the running filter and its manager before the operation
                // starts.
                delegate->setFilterInAction(true);
                delegate->setFiltermanagerClass(QStringLiteral("ZVCustomUnitsManager"));
            }
            operation.applyCoreImageFilters({filter});
        }
        layer->setHasFilterPreview(false);
    }
    if (ZVDocumentWindowController* window = mainWindowController())
        window->imageChanged(this);
    releaseLayerMask();
    _lastOperationLayer.reset();
    cleanupVars();
}

// Drops the last preview layer and changes no pixels of the edited layer, since the previews went
// into copies. It also serves for a panel closed by its window, and does nothing once the palette
// is closed.
void ZVCustomUnitsManager::cu_cancelAction()
{
    if (!m_open)
        return;
    endRun();
    dropPreview(_lastOperationLayer);
    cleanupVars();
}

// Takes the run apart and keeps the panel for the next one. A second call finds empty lists, so
// the destructor can call it after OK or Cancel.
void ZVCustomUnitsManager::cleanupVars()
{
    // Observation stops and the ropes let go of the layer while their widgets still exist. The
    // lists are emptied next, and the widgets are deleted after that, so no list is left pointing
    // at a deleted control.
    ZVGeneratedPalette::stopObserving(m_observers);
    for (QWidget* rope : _ropes)
        static_cast<ZVRopeControl*>(rope)->setLayer(nullptr);
    _filterOptions.clear();
    _captions.clear(), _ropes.clear(), _colorWells.clear(), _imageViews.clear(), _sliders.clear();
    {
        std::lock_guard lock(_variablesLock);
        _variables.clear();
    }
    removeAllPaletteSubviews();
    m_layout.reset();
}
