/*
 * Runs modal effect palettes from declarations: it builds their windows, previews changes on a
 * copy of the layer, and commits to the layer itself on OK. Control changes lead to sliderAction,
 * which compares the controls with the last-done values, centre and inputs and calls previewStep
 * if something differs. After each preview a queued call enters sliderAction again to pick up
 * later changes, and the comparison ends that loop. m_openFilter and m_session tell whether a
 * palette is still the one a queued call belongs to, and m_puttingValues silences notifications
 * while values are being set by code. OK and Cancel both end the modal run, detach the ropes and
 * drop the preview state.
 */
#include "effects/ZVEffectFilterManager.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "ci/Filter.h"
#include "controls/DashLine.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVBlackButton.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVRopeControl.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMBitmapLayer.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "window/ZVDrawWindowController.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QMetaObject>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(effectPalettes, "zanvora.effects.palettes", QtInfoMsg)

ZVApplicationDelegate* applicationDelegate()
{
    // Null when there is no application or its delegate is of another type, so callers have to
    // test the result.
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

constexpr double kCenterRowHeight = 21.0;
// Left margin 12, Reset 76, a gap of 8, then 176 for Cancel and OK with their margins: 272 in all.
// At that width Cancel starts at 96, 8 past the end of Reset.
constexpr double kButtonStripWidth = 12.0 + 76.0 + 8.0 + 176.0;
constexpr double kImageWellRowHeight = ZVFilterPaletteImahgeView::kHeight + 8.0;
constexpr double kCheckBoxRowHeight = 18.0 + 12.0;
constexpr double kColorWellRowHeight = ZVSmartColorWellView::kHeight + 10.0;

} // namespace

// The palette and last-done lists run parallel to the declarations and share their index. No
// window is made here; that waits for loadNib.
ZVEffectFilterManager::ZVEffectFilterManager(QString className, std::vector<Declaration> declarations)
    : m_className(std::move(className)), m_declarations(std::move(declarations))
{
    m_palettes.resize(m_declarations.size());
    m_lastCenter.resize(m_declarations.size());
    m_lastInputs.resize(m_declarations.size());
    // One zero for each parameter, so the lists have equal length when sliderAction compares them.
    for (const Declaration& declaration : m_declarations)
        m_lastDone.emplace_back(declaration.parameters.size(), 0.0f);
}

ZVEffectFilterManager::~ZVEffectFilterManager()
{
    // The observations refer to controls inside the panels, so they are removed before the panels
    // are deleted.
    _removeNotifications();
    for (Palette& palette : m_palettes)
        delete palette.panel;
}

// The comparison is exact and the first match wins. An unknown identifier gives nullopt, and
// showPalleteForFilter then opens nothing.
std::optional<std::size_t> ZVEffectFilterManager::declarationIndexOf(const QString& identifier) const
{
    for (std::size_t i = 0; i < m_declarations.size(); ++i) {
        if (m_declarations[i].identifier == identifier)
            return i;
    }
    return std::nullopt;
}

// The common form of a palette with one centre rope. The result is an ordinary value, so a caller
// can still change single fields before handing it over.
ZVEffectFilterManager::Declaration ZVEffectFilterManager::centredDeclaration(const QString& identifier,
                                                                             const QString& prefix,
                                                                             const QString& filter,
                                                                             std::vector<Parameter> parameters,
                                                                             const QString& adjustAction)
{
    const QString& p = prefix;
    Declaration d{.identifier = identifier, .prefix = p, .filters = {filter}};
    d.parameters = std::move(parameters);
    d.hasCenter = true;
    // The rope's opening place counts as already previewed, leaving the parameter values to decide
    // whether the palette opens with a preview.
    d.centerStartsAsLastDone = true;
    d.openingRunsSliderAction = true;
    // The names are given by position; the last, empty one is for a changed image well, which this
    // form lacks.
    d.names = {p + "_sliderAction:", adjustAction, p + "_resetAction:", p + "_okAction:", p + "_cancelAction:",
               p + "_updateValueFields", p + "_applyFilter:", p + "_filterThreadEnded", p + "_centerHasChanged:", {}};
    return d;
}

void ZVEffectFilterManager::operationPerformed(const QString& name)
{
    // The name is only written to the debug log; nothing is looked up or called through it.
    qCDebug(effectPalettes).noquote() << m_className << name;
}

void ZVEffectFilterManager::chainWillRun(std::size_t filter, const ZVFilterOperation::FilterChain& chain, bool commit)
{
    // Avoids collecting the names when they would not be printed, which is the default since the
    // category starts at info level.
    if (!effectPalettes().isDebugEnabled())
        return;
    QStringList names;
    for (const ZVFilterOperation::FilterPointer& link : chain)
        names << (link ? link->name() : QStringLiteral("(none)"));
    qCDebug(effectPalettes).noquote() << m_declarations[filter].identifier << (commit ? "commits" : "previews")
                                      << names.join(QStringLiteral(", "));
}

// The palettes.

void ZVEffectFilterManager::loadNib()
{
    // The palettes are built once. A second pass would append every observation again, and each
    // change would then run its action twice.
    if (m_loaded)
        return;
    m_loaded = true;
    for (std::size_t filter = 0; filter < m_declarations.size(); ++filter)
        buildPalette(filter);
    // Registered after all palettes are built, because building fills m_observations. Managers
    // that observe only while open register in showPalleteForFilter instead.
    if (!m_observesOnlyWhileOpen)
        _addNotifications();
}

void ZVEffectFilterManager::_addNotifications()
{
    // Clearing first makes repeated calls harmless: each observation ends up registered once.
    _removeNotifications();
    for (const Observation& observation : m_observations) {
        m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            observation.name, observation.object, [this, run = observation.run](const platform::Notification&) {
                // Checked when the notification arrives, not when it is registered. Opening and
                // Reset set many controls in a row and then run the slider action themselves,
                // once.
                if (!m_puttingValues)
                    run();
            }));
    }
}

void ZVEffectFilterManager::_removeNotifications()
{
    for (const platform::NotificationCenter::Token token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
}

// Builds one palette's window and controls. The callbacks capture the filter index and not the
// palette, and look the palette up when they run.
void ZVEffectFilterManager::buildPalette(std::size_t filter)
{
    const Declaration& declaration = m_declarations[filter];
    Palette& palette = m_palettes[filter];
    palette.panel = new UmbraPanel(platform::Rect(0, 0, ZVFilterPaletteLayout::kBaseWidth,
                                                  ZVFilterPaletteLayout::kBaseHeight),
                                   UmbraTitledWindowMask);
    palette.panel->setObjectName(declaration.prefix + QStringLiteral("_panel"));
    palette.panel->setTitle(platform::localizedString(declaration.identifier.toUtf8().constData()));
    palette.panel->hide();
    QWidget* view = palette.panel->contentView();

    // The layout takes the captions before any row is placed, so a new kind of row has to be
    // listed here as well as built below.
    QStringList captions;
    for (const Parameter& parameter : declaration.parameters)
        captions << parameter.caption + QLatin1Char(':');
    for (const ImageWell& well : declaration.imageWells)
        captions << well.caption + QLatin1Char(':');
    for (const ColorWell& well : declaration.colorWells)
        captions << well.caption + QLatin1Char(':');
    for (const RopePoint& point : declaration.points)
        captions << point.caption + QLatin1Char(':');
    const QString centerCaption = ZVLocalizedString("Center:");
    if (declaration.hasCenter)
        captions << centerCaption;
    ZVFilterPaletteLayout layout(view, captions);

    // From the bottom up: the check boxes, the colour wells, the last
    // parameter lowest, the image wells, the centre on top.
    double row = ZVFilterPaletteLayout::kFirstRow;
    buildCheckBoxAndColorRows(filter, layout, row);
    const std::size_t count = declaration.parameters.size();
    palette.sliders.resize(count);
    palette.valueFields.resize(count);
    palette.decreaseButtons.resize(count);
    palette.increaseButtons.resize(count);
    // Counts down so the last parameter lands lowest, while k stays the declaration index. The
    // test before the decrement lets an empty list end at once despite the unsigned type.
    for (std::size_t k = count; k-- > 0;) {
        const Parameter& parameter = declaration.parameters[k];
        const bool tagged = parameter.form == AdjustForm::Tagged;
        // Tagged rows encode their number in the tens: 10 and 11 for the first, 20 and 21 for the
        // second, with the odd one increasing. Other forms get 0 and 1 in each row.
        // adjustButtonAction decodes this.
        const int decreaseTag = tagged ? 10 * int(k + 1) : 0;
        const auto made = layout.addSliderRow(parameter.caption, row, decreaseTag, decreaseTag + 1,
                                              QStringLiteral("PowerMin"), QStringLiteral("PowerMax"), nullptr,
                                              parameter.makeSlider ? parameter.makeSlider(view) : nullptr);
        // A palette's one unnamed slider is "<prefix>_slider".
        const QString name = declaration.prefix + QLatin1Char('_') + parameter.name;
        // Joins prefix, parameter name and part: "glass", "scale" and "Slider" give
        // "glass_scaleSlider". Without a parameter name the part's first letter is lowered, giving
        // "glass_slider".
        const auto named = [&](const char* part) {
            const QString suffix = QLatin1String(part);
            return name + (parameter.name.isEmpty() ? suffix.left(1).toLower() + suffix.mid(1) : suffix);
        };
        made.slider->setObjectName(named("Slider"));
        made.valueField->setObjectName(named("ValueField"));
        made.decreaseButton->setObjectName(named("DecreaseButton"));
        made.increaseButton->setObjectName(named("IncreaseButton"));
        // The range goes in before the value, so the default is never set against a range left
        // from construction.
        made.slider->setMinValue(parameter.minimum);
        made.slider->setMaxValue(parameter.maximum);
        made.slider->setDoubleValue(parameter.defaultValue);
        made.slider->setAction([this, filter](QWidget*) { sliderAction(filter); });
        for (ZVPlatformButton* button : {made.decreaseButton, made.increaseButton}) {
            button->setAction([this, filter, k](QWidget* sender) {
                auto* control = qobject_cast<ZVPlatformButton*>(sender);
                // A sender of another type counts as tag 0, the decreasing button.
                adjustButtonAction(filter, k, control ? control->tag() : 0);
            });
            // Palettes without steps still get the buttons, only hidden, so the rows and the
            // button lists have the same shape everywhere.
            button->setVisible(declaration.hasResetAndSteps);
        }
        palette.sliders[k] = made.slider;
        palette.valueFields[k] = made.valueField;
        palette.decreaseButtons[k] = made.decreaseButton;
        palette.increaseButtons[k] = made.increaseButton;
        row += ZVFilterPaletteLayout::kSliderRowStep;
    }
    for (const ImageWell& well : declaration.imageWells) {
        auto* made = new ZVFilterPaletteImahgeView(view);
        made->setObjectName(declaration.prefix + QLatin1Char('_') + well.name);
        made->setImageScaling(ZVPlatformImageView::ImageScaling::ProportionallyDown);
        const double height = ZVFilterPaletteImahgeView::kHeight;
        layout.addCaption(well.caption, row + height - 22.0);
        layout.place(made, {layout.x1(), row - 4.0, double(ZVFilterPaletteImahgeView::kWidth), height});
        // Appended in declaration order, which currentInputs and wellsHoldImages rely on to pair
        // an entry with its well. The first well therefore sits lowest, unlike the sliders.
        palette.imageWells.push_back(made);
        row += kImageWellRowHeight;
        // A drop on the well runs the slider action.
        m_observations.push_back({ZVFilterPaletteImahgeView::ImageChangedNotification, made, [this, filter] {
                                      operationPerformed(m_declarations[filter].names.imageChanged);
                                      sliderAction(filter);
                                  }});
    }
    // A rope row: its caption and knob; a moved rope runs the slider action.
    const auto addRope = [&](const QString& caption, const QString& name) {
        layout.addCaption(caption, row, -2.0);
        auto* made = new ZVRopeControl(view);
        made->setObjectName(declaration.prefix + name);
        // Called by hand because the control is made in code and no nib loading does it.
        made->awakeFromNib();
        layout.place(made, {layout.x1(), row - 4.0, 14.0, 14.0}, false);
        row += kCenterRowHeight;
        // The rope itself is the observed object, so another palette's ropes do not run this
        // filter's action.
        m_observations.push_back({ZVRopeControl::VectorChangedNotification, made, [this, filter] {
                                      operationPerformed(m_declarations[filter].names.centerChanged);
                                      sliderAction(filter);
                                  }});
        return made;
    };
    // The last point lowest, like the sliders.
    palette.points.resize(declaration.points.size());
    // Placed from the last to the first but stored under the declared index, so the order in the
    // inputs does not depend on the layout.
    for (std::size_t k = declaration.points.size(); k-- > 0;) {
        const RopePoint& point = declaration.points[k];
        palette.points[k] = addRope(point.caption + QLatin1Char(':'), QLatin1Char('_') + point.name);
    }
    if (declaration.hasCenter)
        palette.centerView = addRope(centerCaption, QStringLiteral("_centerView"));

    // A subclass's own rows come after the declared ones, starting at the height reached so far,
    // and before the width is settled.
    if (declaration.ownPalette)
        addOwnRows(filter, palette, layout, row);

    // The buttons' strip: a separator, Reset on the left, Cancel and OK on
    // the right, never overlapping, however narrow the rows above.
    layout.updateMaxWidthWithFrame({0.0, 0.0, kButtonStripWidth - ZVFilterPaletteLayout::kRightMargin, 1.0});
    // Read after every row and the button strip have reported their widths, because the separator
    // and the right-hand buttons are positioned from it.
    const double width = layout.finalWidth();
    auto* line = new DashLine(view);
    layout.place(line, {10.0, 55.0, width - 20.0, 1.0}, false);
    const auto button = [&](const char* name, const QString& title, double x, std::function<void()> act) {
        auto* made = new UmbraButton(view);
        made->setObjectName(declaration.prefix + QLatin1String(name));
        made->setTitle(title);
        made->setAction([act = std::move(act)](QWidget*) { act(); });
        layout.place(made, {x, 18.0, 76.0, 22.0}, false);
        return made;
    };
    if (declaration.hasResetAndSteps)
        palette.resetButton =
            button("_resetButton", ZVLocalizedString("Reset"), 12.0, [this, filter] { resetAction(filter); });
    // Cancel covers width - 176 to width - 100 and OK starts at width - 92, leaving 8 between them
    // and 16 to the right of OK.
    palette.cancelButton = button("_cancelButton", ZVLocalizedString("Cancel"), width - 176.0,
                                  [this, filter] { cancelAction(filter); });
    palette.okButton = button("_okButton", ZVLocalizedString("OK"), width - 92.0, [this, filter] { okAction(filter); });
    palette.panel->setCancelButtonOutlet(palette.cancelButton);

    // By now row has passed the topmost row, so only the margin is added. The layout is finished
    // with this height before the panel takes its frame.
    const double height = row + ZVFilterPaletteLayout::kTopMargin;
    layout.finish(height);
    palette.panel->setFrame(platform::Rect(0, 0, width, height), false);
}

// Check box and colour well rows: their changes run the slider action.

void ZVEffectFilterManager::buildCheckBoxAndColorRows(std::size_t filter, ZVFilterPaletteLayout& layout, double& row)
{
    const Declaration& declaration = m_declarations[filter];
    Palette& palette = m_palettes[filter];
    QWidget* view = palette.panel->contentView();
    palette.checkBoxes.resize(declaration.checkBoxes.size());
    // Counts down for the same reason as the sliders: the last box lowest, the index as declared.
    for (std::size_t k = declaration.checkBoxes.size(); k-- > 0;) {
        const CheckBox& box = declaration.checkBoxes[k];
        auto* made = new ZVBlackButton(view);
        made->setObjectName(declaration.prefix + QLatin1Char('_') + box.name);
        made->setButtonType(ZVSwitchButton);
        made->setBezelStyle(2);
        made->setTitle(box.title);
        made->setAction([this, filter](QWidget*) { sliderAction(filter); });
        made->awakeFromNib();
        // Measured in the button's own font, so a longer title widens the box instead of being
        // cut.
        const double width = QFontMetricsF(made->font()).horizontalAdvance(box.title) + 20.0;
        layout.place(made, {layout.x1(), row - 4.0, width, 18.0});
        palette.checkBoxes[k] = made;
        row += kCheckBoxRowHeight;
    }
    palette.colorWells.resize(declaration.colorWells.size());
    for (std::size_t k = declaration.colorWells.size(); k-- > 0;) {
        const ColorWell& well = declaration.colorWells[k];
        ZVPlatformColorWell* made = nullptr;
        QSize size;
        // The two kinds share a base class and one list but differ in size and in how they report
        // a change.
        if (well.kind == ColorWellKind::Smart) {
            made = new ZVSmartColorWellView(view);
            size = {ZVSmartColorWellView::kWidth, ZVSmartColorWellView::kHeight};
        } else {
            made = new ZVFilterColorWell(view);
            size = {ZVFilterColorWell::kWidth, ZVFilterColorWell::kHeight};
        }
        made->setObjectName(declaration.prefix + QLatin1Char('_') + well.name);
        // A smart well reports through its action, the other kind through a notification that also
        // logs colorChanged. Both end in the slider action.
        if (well.kind == ColorWellKind::Smart)
            made->setAction([this, filter](QWidget*) { sliderAction(filter); });
        else
            m_observations.push_back({ZVFilterColorWell::ColorChangedNotification, made, [this, filter] {
                                          operationPerformed(m_declarations[filter].names.colorChanged);
                                          sliderAction(filter);
                                      }});
        layout.addCaption(well.caption + QLatin1Char(':'), row);
        layout.place(made, {layout.x1(), row - 4.0, double(size.width()), double(size.height())});
        palette.colorWells[k] = made;
        row += kColorWellRowHeight;
    }
}

// Shared by opening and Reset, which call it with m_puttingValues set and run the slider action
// afterwards.
void ZVEffectFilterManager::putDefaultStates(std::size_t filter)
{
    const std::vector<CheckBox>& boxes = m_declarations[filter].checkBoxes;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        m_palettes[filter].checkBoxes[k]->setState(boxes[k].defaultState ? ZVOnState : ZVOffState);
}

void ZVEffectFilterManager::putOpeningColors(std::size_t filter)
{
    const std::vector<ColorWell>& wells = m_declarations[filter].colorWells;
    for (std::size_t k = 0; k < wells.size(); ++k) {
        // A well declared without a valid colour keeps the one it currently shows, also on Reset.
        if (wells[k].openingColor.isValid())
            m_palettes[filter].colorWells[k]->setColor(wells[k].openingColor);
    }
}

// Opening.

void ZVEffectFilterManager::showPalleteForFilter(const QString& filterID)
{
    // Whatever the identifier: one that opens nothing leaves them registered.
    if (m_observesOnlyWhileOpen) {
        // loadNib must come first: it fills the list of observations that the next line registers.
        loadNib();
        _addNotifications();
    }
    ZVFilterManager::showPalleteForFilter(filterID);
    // Starts each opening ready to preview, whatever state the flag was left in.
    m_threadDone = true;
    openingWillDispatch(filterID);
    // openPalette blocks in the modal run, so with an application running the hook below is
    // reached after the palette has closed. An unknown identifier skips straight to that hook.
    if (const std::optional<std::size_t> found = declarationIndexOf(filterID))
        openPalette(*found);
    openingDidEnd(filterID);
}

// Puts the opening values in place silently, marks the palette as open, shows the first preview or
// just the value fields, then blocks in the modal run until the palette closes.
void ZVEffectFilterManager::openPalette(std::size_t filter)
{
    loadNib();
    const Declaration& declaration = m_declarations[filter];
    Palette& palette = m_palettes[filter];

    // Decides what the first slider action compares with. The declared list is used if it has one
    // entry for each parameter; otherwise zeros are, so a palette whose converted values are all 0
    // counts as unchanged.
    if (!declaration.keepsLastDone) {
        std::vector<float>& lastDone = m_lastDone[filter];
        if (declaration.openingLastDone.size() == lastDone.size())
            lastDone = declaration.openingLastDone;
        else
            std::fill(lastDone.begin(), lastDone.end(), 0.0f);
    }
    if (!declaration.keepsLastCenter)
        m_lastCenter[filter].reset();
    m_lastInputs[filter].clear();
    // From here to the reset below, notifications from the controls are ignored, so half-set
    // values are not previewed.
    m_puttingValues = true;
    for (std::size_t k = 0; k < declaration.parameters.size(); ++k)
        palette.sliders[k]->setDoubleValue(declaration.parameters[k].defaultValue);
    putOpeningImages(filter);
    putDefaultStates(filter);
    putOpeningColors(filter);
    if (palette.centerView) {
        // The rope gets its layer before its vector is read, because the stored centre is a point
        // of that layer.
        palette.centerView->setLayer(layerForEditing());
        if (declaration.centerStartsAsLastDone)
            m_lastCenter[filter] = palette.centerView->vector();
    }
    if (!palette.points.empty()) {
        for (ZVRopeControl* point : palette.points)
            point->setLayer(layerForEditing());
        // The ropes have their layer by now, which an override needs when it places them relative
        // to the layer.
        placePoints(filter);
        if (declaration.pointsStartAsLastDone)
            m_lastInputs[filter] = currentInputs(filter);
    }
    // The last chance for a subclass to prepare data the first preview will use, since the slider
    // action follows below.
    didSetOpeningValues(filter);
    m_puttingValues = false;

    // Set before the first preview, because the follow-up queued by that preview runs only for the
    // open filter.
    m_openFilter = filter;
    // A new number for each opening, so follow-ups queued in an earlier opening of the same
    // palette no longer match.
    const unsigned session = ++m_session;
    if (declaration.ownPalette)
        openOwnPalette(filter);
    else
        declaration.openingRunsSliderAction ? sliderAction(filter) : updateValueFields(filter);

    ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application there is no modal run; the palette then counts as open until OK or
    // Cancel is called.
    if (!application || !palette.panel)
        return;
    // Returns when the run is ended, as endModalRun does. OK and Cancel have then already cleared
    // m_openFilter, so the test below passes them by.
    application->runModalForWindow(palette.panel);
    // A run ended otherwise than by OK or Cancel (the window closed) is a Cancel.
    if (m_openFilter == filter && m_session == session)
        cancelAction(filter);
    if (QWidget* window = application->lastActiveDocumentWindow())
        window->activateWindow();
}

// The slider action and the preview.

std::vector<float> ZVEffectFilterManager::convertedValues(std::size_t filter) const
{
    const Declaration& declaration = m_declarations[filter];
    std::vector<float> values;
    values.reserve(declaration.parameters.size());
    for (std::size_t k = 0; k < declaration.parameters.size(); ++k)
        values.push_back(declaration.parameters[k].convert(m_palettes[filter].sliders[k]->floatValue()));
    return values;
}

// The order is a contract with chainWithValues, which reads by position: images, check boxes,
// colours, points, then the subclass's own inputs. Adding a kind means changing both.
QVariantList ZVEffectFilterManager::currentInputs(std::size_t filter) const
{
    QVariantList inputs;
    for (const ZVFilterPaletteImahgeView* well : m_palettes[filter].imageWells)
        inputs << well->TIFFRepresentation();
    for (const ZVPlatformButton* box : m_palettes[filter].checkBoxes)
        inputs << (box->state() == ZVOnState ? 1 : 0);
    for (const ZVPlatformColorWell* well : m_palettes[filter].colorWells)
        inputs << well->color();
    for (const ZVRopeControl* point : m_palettes[filter].points)
        inputs << QPointF(point->vector().X(), point->vector().Y());
    return inputs + memberInputs(filter);
}

void ZVEffectFilterManager::putOpeningImages(std::size_t filter)
{
    const std::vector<ImageWell>& wells = m_declarations[filter].imageWells;
    for (std::size_t k = 0; k < wells.size(); ++k)
        m_palettes[filter].imageWells[k]->setImage(UmbraImages::imageNamed(wells[k].openingImage));
}

std::optional<ci::Vector> ZVEffectFilterManager::currentCenter(std::size_t filter) const
{
    const ZVRopeControl* center = m_palettes[filter].centerView;
    // An absent rope gives nullopt, which sliderAction takes as no centre to compare and
    // chainWithValues as no centre to set.
    return center ? std::optional<ci::Vector>(center->vector()) : std::nullopt;
}

void ZVEffectFilterManager::updateValueFields(std::size_t filter)
{
    const Declaration& declaration = m_declarations[filter];
    // A palette without sliders has no fields to write.
    if (!declaration.names.updateValueFields.isEmpty())
        operationPerformed(declaration.names.updateValueFields);
    for (std::size_t k = 0; k < declaration.parameters.size(); ++k) {
        const Parameter& parameter = declaration.parameters[k];
        const float value = m_palettes[filter].sliders[k]->floatValue();
        // Without a format the value is truncated toward zero, so 12.9 shows as 12 and -0.5 as 0.
        m_palettes[filter].valueFields[k]->setStringValue(parameter.format ? parameter.format(value)
                                                                           : QString::number(int(value)));
    }
}

bool ZVEffectFilterManager::wellsHoldImages(std::size_t filter, const QVariantList& inputs) const
{
    for (std::size_t k = 0; k < m_palettes[filter].imageWells.size(); ++k) {
        // Images come first in the inputs, so the well's index is also its place in the list.
        // Empty data stands for an empty well.
        if (inputs[qsizetype(k)].toByteArray().isEmpty())
            return false;
    }
    return true;
}

// The one entry for control changes, follow-ups, steps and Reset. It may be called at any time: it
// refreshes the fields, then leaves unless a preview is possible and something has changed.
void ZVEffectFilterManager::sliderAction(std::size_t filter)
{
    operationPerformed(m_declarations[filter].names.sliderAction);
    // Comes before the early returns, so the numbers follow the slider even when no new preview
    // starts.
    updateValueFields(filter);
    const std::vector<float> values = convertedValues(filter);
    // A change arriving during a preview is not lost: the follow-up queued by that preview reads
    // the controls again.
    if (!m_threadDone)
        return;
    const QVariantList inputs = currentInputs(filter);
    // A well without an image has nothing to show.
    if (!wellsHoldImages(filter, inputs))
        return;
    const std::optional<ci::Vector> center = currentCenter(filter);
    // Both sides hold the same kinds of values, converted and in the same order. A palette without
    // a rope skips the centre test. Equality here is what stops the loop of follow-ups.
    if (values == m_lastDone[filter] && (!center || center == m_lastCenter[filter]) && inputs == m_lastInputs[filter])
        return;
    // Raised against re-entry while the preview runs; previewStep sets it back when it is done.
    m_threadDone = false;
    previewStep(filter, values, center, inputs);
}

// Builds a fresh filter chain from plain values, for previews and commits alike. It reads no
// controls itself; the callers pass in what they have read.
ZVFilterOperation::FilterChain ZVEffectFilterManager::chainWithValues(std::size_t filter,
                                                                      const std::vector<float>& values,
                                                                      const std::optional<ci::Vector>& center,
                                                                      const QVariantList& inputs, float levelOfDetail,
                                                                      const QString& crop, bool commit)
{
    const Declaration& declaration = m_declarations[filter];
    ZVFilterOperation::FilterChain chain;
    for (const QString& name : declaration.filters) {
        auto made = ci::Filter::filterWithName(name);
        ZV_ASSERT(made, "An effect palette's filter is registered.");
        // One missing filter gives an empty chain, so the indices used below never refer to a
        // partly built one.
        if (!made)
            return {};
        // Defaults go in first, so a key that no control sets still has a value and later settings
        // are not overwritten.
        made->setDefaults();
        chain.push_back(std::move(made));
    }
    for (std::size_t k = 0; k < declaration.parameters.size(); ++k) {
        const Parameter& parameter = declaration.parameters[k];
        // A parameter without a key has a slider but is not passed on here; configureChain
        // receives its value and can use it.
        if (parameter.inputKey.isEmpty())
            continue;
        // Lengths in pixels have to shrink with the picture: a radius of 100 at a level of 0.5
        // becomes 50. Other values, such as angles, are passed unchanged. A commit uses level 1.
        const float value = parameter.scalesWithLevelOfDetail ? values[k] * levelOfDetail : values[k];
        chain.at(std::size_t(parameter.filterIndex))->setValue(double(value), parameter.inputKey);
    }
    // A point of the layer, which a preview at a level of detail sees scaled.
    const auto scaled = [levelOfDetail](const ci::Vector& point) {
        // At full size the point is returned as it is, without going through a multiplication.
        return levelOfDetail == 1.0f ? point : ci::Vector(point.X() * levelOfDetail, point.Y() * levelOfDetail);
    };
    if (center && !declaration.centerKey.isEmpty())
        chain.at(std::size_t(declaration.centerFilterIndex))->setValue(scaled(*center), declaration.centerKey);
    for (std::size_t k = 0; k < declaration.imageWells.size(); ++k) {
        const ImageWell& well = declaration.imageWells[k];
        // A list shorter than the declaration gives empty data instead of a read past its end; the
        // loops below guard in the same way.
        const QByteArray data = k < std::size_t(inputs.size()) ? inputs[qsizetype(k)].toByteArray() : QByteArray();
        // A well without an image leaves the key null: the chain makes no image.
        chain.at(std::size_t(well.filterIndex))
            ->setValue(ZVFilterPaletteImahgeView::engineImageFromData(data), well.inputKey);
    }
    // The boxes' states and the wells' colours follow the images in the inputs.
    qsizetype input = qsizetype(declaration.imageWells.size());
    // The cursor moves on for each box and then each well, whether or not a value was used, so
    // that later entries stay aligned.
    for (const CheckBox& box : declaration.checkBoxes) {
        const int state = input < inputs.size() ? inputs[input].toInt() : 0;
        chain.at(std::size_t(box.filterIndex))->setValue(double(state), box.inputKey);
        ++input;
    }
    for (const ColorWell& well : declaration.colorWells) {
        const QColor color = input < inputs.size() ? inputs[input].value<QColor>() : QColor();
        // A colour that cannot be converted leaves the filter's default from setDefaults in place.
        if (const std::optional<ci::Color> made = CIColorFromNSColor(color))
            chain.at(std::size_t(well.filterIndex))->setValue(*made, well.inputKey);
        ++input;
    }
    std::vector<ci::Vector> points;
    for (std::size_t k = 0; k < declaration.points.size(); ++k) {
        const RopePoint& point = declaration.points[k];
        const qsizetype at = input + qsizetype(k);
        const QPointF place = at < inputs.size() ? inputs[at].toPointF() : QPointF();
        // Kept in layer coordinates for configureChain; scaling is applied only to what goes
        // straight to the filter.
        points.emplace_back(place.x(), place.y());
        if (!point.inputKey.isEmpty())
            chain.at(std::size_t(point.filterIndex))->setValue(scaled(points.back()), point.inputKey);
    }
    // Runs after the declared keys, so a subclass can override them, and before the crop, so
    // front() and back() are still declared filters. The centre, points and values handed over are
    // not scaled.
    configureChain(filter, chain, {values, center, points}, commit);
    if (!crop.isEmpty()) {
        // Added last so that it cuts the finished result. An empty string means no crop filter at
        // all.
        auto cut = ci::Filter::filterWithName(QStringLiteral("CICrop"));
        cut->setDefaults();
        cut->setValue(ci::Vector::fromString(crop), QStringLiteral("inputRectangle"));
        chain.push_back(std::move(cut));
    }
    return chain;
}

// Runs one preview to its end and records what it was made from. The arguments are those
// sliderAction compared, so a control moved meanwhile still shows up as a difference.
void ZVEffectFilterManager::previewStep(std::size_t filter, const std::vector<float>& values,
                                        const std::optional<ci::Vector>& center, const QVariantList& inputs)
{
    const Declaration& declaration = m_declarations[filter];
    operationPerformed(declaration.names.previewStep);
    // The result is not needed: even when no preview could be made, the values below are recorded,
    // so the follow-up finds nothing new and does not try again endlessly.
    runPreview(
        filter,
        [&](ZVFilterOperation& operation) {
            return chainWithValues(filter, values, center, inputs, operation.lodLevel(), declaration.previewCrop,
                                   false);
        },
        previewsAtLevelOfDetail(filter, values));
    m_lastDone[filter] = values;
    if (center)
        m_lastCenter[filter] = *center;
    m_lastInputs[filter] = inputs;
    m_threadDone = true;
    // Queued and not called directly, so waiting slider events can be handled before the controls
    // are read again.
    queueFollowUp(filter, [this, filter] { endOfPreview(filter); });
}

bool ZVEffectFilterManager::previewsAtLevelOfDetail(std::size_t filter, const std::vector<float>& values) const
{
    const Declaration& declaration = m_declarations[filter];
    if (!declaration.levelOfDetail || !declaration.detailBlurSigma)
        return declaration.levelOfDetail;
    // A reduced preview is used if the blur is still at least one pixel wide there. At a level of
    // 0.5 a sigma of 4 gives 2 and qualifies, while a sigma of 1 gives 0.5 and is previewed at
    // full size.
    return declaration.detailBlurSigma(values) * ZVFilterOperation::levelOfDetailOf(document()) >= 1.0;
}

// Applies the chain to a copy of the layer made for previews. Returns false if there is no layer,
// no copy of the right type or no document.
bool ZVEffectFilterManager::runPreview(std::size_t filter, const ChainMaker& makeChain, bool levelOfDetail)
{
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    std::shared_ptr<IMBitmapLayer> preview =
        layer ? std::dynamic_pointer_cast<IMBitmapLayer>(layer->copyForPreviewOperation()) : nullptr;
    if (!preview || !document())
        return false;
    ZVFilterOperation operation(document(), preview, delegateHandle(), getLayerMask(), levelOfDetail);
    // The operation is prepared before the chain is made, because the chain maker asks it for its
    // level of detail.
    prepareOperation(filter, operation, false);
    const ZVFilterOperation::FilterChain chain = makeChain(operation);
    chainWillRun(filter, chain, false);
    operation.applyCoreImageFilters(chain, true, m_declarations[filter].ignoreAdjustmentArea);
    preview->setHasFilterPreview(true);
    // Kept so that Cancel can later clear the preview mark on this layer; OK simply lets it go.
    m_lastOperationLayer = preview;
    redrawWithoutThreads();
    return true;
}

// Runs the function later from the event loop. m_queue is the receiver, so Qt drops calls still
// pending when it is destroyed together with the manager.
void ZVEffectFilterManager::queueFollowUp(std::size_t filter, std::function<void()> followUp)
{
    // Captured now and compared when the call arrives, which tells this opening from a later one
    // of the same palette.
    const unsigned session = m_session;
    QMetaObject::invokeMethod(
        &m_queue,
        [this, filter, session, followUp = std::move(followUp)] {
            // A palette closed since (or opened anew) has nothing to catch up with.
            if (m_openFilter == filter && m_session == session)
                followUp();
        },
        Qt::QueuedConnection);
}

void ZVEffectFilterManager::endOfPreview(std::size_t filter)
{
    operationPerformed(m_declarations[filter].names.endOfPreview);
    if (m_declarations[filter].endOfPreviewSetsProgress)
        setProgressValue(100);
    // Catches up with changes made since the preview's values were read. If there are none, it
    // returns at the comparison and nothing more is queued.
    sliderAction(filter);
}

// The step buttons and Reset.

std::optional<double> ZVEffectFilterManager::steppedValue(AdjustForm form, double value, bool plus, double minimum,
                                                          double maximum, double step)
{
    // Guarded tests only the value before the step: 9.5 with a maximum of 10 and a step of 1 gives
    // 10.5. The other forms cut the result to the range, giving 10.
    switch (form) {
    case AdjustForm::Guarded:
        if (plus && value < maximum)
            return value + step;
        if (!plus && value > minimum)
            return value - step;
        return std::nullopt;
    case AdjustForm::Clamped:
    case AdjustForm::Tagged:
    case AdjustForm::OddEvenTag: {
        const double stepped = std::clamp(plus ? value + step : value - step, minimum, maximum);
        // At the end of the range nothing would change, so no value is returned and the caller
        // leaves the slider alone.
        if (stepped == value)
            return std::nullopt;
        return stepped;
    }
    }
    return std::nullopt;
}

// Works out the row and direction from the form and tag, computes the new value and, if it
// differs, sets the slider and runs the slider action.
void ZVEffectFilterManager::adjustButtonAction(std::size_t filter, std::size_t parameter, int tag)
{
    const Declaration& declaration = m_declarations[filter];
    const bool ownName = parameter < declaration.parameters.size()
                         && !declaration.parameters[parameter].adjustAction.isEmpty();
    operationPerformed(ownName ? declaration.parameters[parameter].adjustAction : declaration.names.adjustAction);
    if (!declaration.hasResetAndSteps)
        return;
    bool plus = tag != 0;
    // In this form the parity decides: tags 1 and 3 increase, 0 and 2 decrease.
    if (parameter < declaration.parameters.size() && declaration.parameters[parameter].form == AdjustForm::OddEvenTag)
        plus = tag % 2 != 0;
    if (parameter < declaration.parameters.size() && declaration.parameters[parameter].form == AdjustForm::Tagged) {
        // The tag overrides the row passed in: 21 gives number 2, so index 1, and the remainder 1
        // means increase. Numbers outside the declared rows are ignored.
        const int number = tag / 10;
        if (number < 1 || std::size_t(number) > declaration.parameters.size())
            return;
        parameter = std::size_t(number - 1);
        plus = tag % 10 != 0;
    }
    if (parameter >= declaration.parameters.size())
        return;
    const Parameter& p = declaration.parameters[parameter];
    UmbraSlider* slider = m_palettes[filter].sliders[parameter];
    // Truncation drops the fraction before stepping, so 3.7 with a step of 1 goes up to 4 and not
    // to 4.7.
    const double value = p.stepsFromWholeNumber ? std::trunc(slider->doubleValue()) : slider->doubleValue();
    // The slider's own range, which a member may set at opening.
    std::optional<double> stepped;
    if (!p.roundsAfterStep) {
        stepped = steppedValue(p.form, value, plus, slider->minValue(), slider->maxValue(), p.step);
    } else {
        // The step is added first and the sum rounded: 2.4 plus 1 becomes 3. Clamping comes last,
        // so a limit that is not whole still holds.
        const double rounded =
            std::clamp(std::round(plus ? value + p.step : value - p.step), slider->minValue(), slider->maxValue());
        if (rounded != value)
            stepped = rounded;
    }
    if (!stepped)
        return;
    slider->setDoubleValue(*stepped);
    // Setting the value in code is not relied on to run the slider's action, so it is called here.
    sliderAction(filter);
}

// Restores the declared defaults through the same helpers as opening, then previews once if the
// result differs from the last preview.
void ZVEffectFilterManager::resetAction(std::size_t filter)
{
    const Declaration& declaration = m_declarations[filter];
    operationPerformed(declaration.names.resetAction);
    if (!declaration.hasResetAndSteps)
        return;
    // Keeps the wells and ropes from starting a preview for each value while only some have been
    // reset.
    m_puttingValues = true;
    for (std::size_t k = 0; k < declaration.parameters.size(); ++k)
        m_palettes[filter].sliders[k]->setDoubleValue(declaration.parameters[k].defaultValue);
    putOpeningImages(filter);
    putDefaultStates(filter);
    putOpeningColors(filter);
    if (ZVRopeControl* center = m_palettes[filter].centerView)
        center->resetCenter();
    // Resetting points also rewrites the last-done inputs. Either their new places count as shown,
    // or the list is cleared, which makes the next comparison differ and forces a preview.
    if (!declaration.points.empty()) {
        placePoints(filter);
        if (declaration.pointsStartAsLastDone)
            m_lastInputs[filter] = currentInputs(filter);
        else
            m_lastInputs[filter].clear();
    }
    // A subclass adjusts its own values here, still silently and before the one slider action
    // below.
    didSetResetValues(filter);
    m_puttingValues = false;
    sliderAction(filter);
}

// The default puts each rope at its centre position; several points then coincide unless a
// subclass overrides this.
void ZVEffectFilterManager::placePoints(std::size_t filter)
{
    for (ZVRopeControl* point : m_palettes[filter].points)
        point->resetCenter();
}

// Releases the ropes' hold on the layer. It can be repeated, and finishCommit relies on that.
void ZVEffectFilterManager::detachRopes(std::size_t filter)
{
    if (ZVRopeControl* center = m_palettes[filter].centerView)
        center->setLayer(nullptr);
    for (ZVRopeControl* point : m_palettes[filter].points)
        point->setLayer(nullptr);
}

// OK and Cancel.

void ZVEffectFilterManager::endModalRun(std::size_t filter)
{
    // Cleared first, so that openPalette does not take the ended run for a Cancel and pending
    // follow-ups find no open palette.
    m_openFilter.reset();
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    if (UmbraPanel* panel = m_palettes[filter].panel)
        panel->orderOut();
}

void ZVEffectFilterManager::okAction(std::size_t filter)
{
    // Ignores an OK for a palette that is not open, such as a second click after it has closed.
    if (m_openFilter != filter)
        return;
    const Declaration& declaration = m_declarations[filter];
    if (m_observesOnlyWhileOpen)
        _removeNotifications();
    operationPerformed(declaration.names.okAction);
    endModalRun(filter);
    // The controls are read after the panel is ordered out but before finishCommit detaches the
    // ropes, whose vectors are still needed here. The chain is built at full size, with the crop
    // for OK.
    runCommit(filter, [&](ZVFilterOperation&) {
        return chainWithValues(filter, convertedValues(filter), currentCenter(filter), currentInputs(filter), 1.0f,
                               declaration.okCrop, true);
    });
    // The hook runs when the chain has been applied, so a subclass can drop what configureChain
    // used.
    didCommit(filter);
    finishCommit(filter);
}

// The counterpart of runPreview: it works on the layer itself, without asking for a level of
// detail. Returns false when there is no layer or document, and okAction still finishes and tidies
// up.
bool ZVEffectFilterManager::runCommit(std::size_t filter, const ChainMaker& makeChain)
{
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    if (!layer || !document())
        return false;
    ZVFilterOperation operation(document(), layer, delegateHandle(), getLayerMask());
    prepareOperation(filter, operation, true);
    const ZVFilterOperation::FilterChain chain = makeChain(operation);
    if (m_declarations[filter].okArmsLastFilter) {
        // Tells the delegate which manager's filter is in action before the chain is applied.
        // Without a delegate the commit goes ahead all the same.
        if (ZVApplicationDelegate* delegate = applicationDelegate()) {
            delegate->setFilterInAction(true);
            delegate->setFiltermanagerClass(m_className);
        }
    }
    chainWillRun(filter, chain, true);
    operation.applyCoreImageFilters(chain, false, m_declarations[filter].ignoreAdjustmentArea);
    // The layer now holds the real result and must no longer be treated as showing a preview.
    layer->setHasFilterPreview(false);
    return true;
}

void ZVEffectFilterManager::finishCommit(std::size_t filter)
{
    // Some palettes take the ropes off before the window hears of the change; for the rest the
    // second call below does it afterwards.
    if (m_declarations[filter].detachesCenterBeforeRedraw)
        detachRopes(filter);
    imageChanged();
    detachRopes(filter);
    // The operation took the layer mask, so it is released only after the commit has run.
    releaseLayerMask();
    m_lastOperationLayer.reset();
    m_lastInputs[filter].clear();
}

void ZVEffectFilterManager::cancelAction(std::size_t filter)
{
    // Also covers openPalette's own call after a run that ended without a button.
    if (m_openFilter != filter)
        return;
    operationPerformed(m_declarations[filter].names.cancelAction);
    standardCancel();
}

// Undoes an open palette and any preview left behind. Each part is tested separately, so it also
// works when no palette is open.
void ZVEffectFilterManager::standardCancel()
{
    // A copy, because endModalRun clears m_openFilter while the index is still in use.
    if (const std::optional<std::size_t> open = m_openFilter) {
        willCancel(*open);
        detachRopes(*open);
        m_lastInputs[*open].clear();
        endModalRun(*open);
    }
    if (m_lastOperationLayer) {
        // The mark is removed before imageChanged below, so that the window updates without the
        // preview.
        m_lastOperationLayer->setHasFilterPreview(false);
        m_lastOperationLayer.reset();
    }
    releaseLayerMask();
    imageChanged();
    if (m_observesOnlyWhileOpen)
        _removeNotifications();
}

// The document window.

void ZVEffectFilterManager::reachedProgress(std::int32_t percent) { setProgressValue(int(double(percent) * 0.7 + 10.0)); }

void ZVEffectFilterManager::redrawWithoutThreads() const
{
    // Does nothing when the main window is missing or of another type. The call is made without
    // threads, so runPreview continues after it returns.
    if (auto* window = dynamic_cast<ZVDrawWindowController*>(mainWindowController()))
        window->redrawWithThreads(false);
}

void ZVEffectFilterManager::setProgressValue(int value) const
{
    // As with redrawing, a window of another type has no progress bar to set and is skipped.
    if (auto* window = dynamic_cast<ZVDrawWindowController*>(mainWindowController()))
        window->setProgressBarValue(value);
}

void ZVEffectFilterManager::imageChanged() const
{
    // Passes this manager as the sender. Both OK and Cancel end here, so the window learns of a
    // commit and of a withdrawn preview in the same way.
    if (ZVDocumentWindowController* window = mainWindowController())
        window->imageChanged(this);
}
