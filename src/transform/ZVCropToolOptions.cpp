// The crop tool's options (the constrain pop-up, the custom ratio fields,
// the crop mode, Crop and Cancel) and the geometry of its drag.

#include "transform/ZVCropTool.h"

#include "controls/UmbraPopUpButton.h"
#include "model/IMBaseLayer.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVToolsController.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Builds the crop tool's option controls, keeps them in step with the user defaults and the
// pending crop, and turns a drag into two corners. A constrain pick or an edit of the ratio fields
// goes to the defaults at once, and rebuildConstrainMenu selects the stored pick again after each
// rebuild. cropCorners takes its ratio from the selected menu item or the two fields, through
// shouldConstrain and constrainSize, and not from the defaults. The controls are QPointers, null
// until makeOptionsView has run and again once the page is destroyed, so the other methods test
// them; without a pop-up the drag is free of any ratio.
platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Single precision, halves away from zero.
double roundedInFloat(double value) { return double(std::round(float(value))); }

// "%d x %d (%@)" with the lowest ratio of the size.
QString ratioTitle(platform::Size size, const QString& word)
{
    // Only the title shows the reduced ratio: a 1920 x 1080 screen reads "16 x 9 (Display)", while
    // its menu item carries the full size. The casts drop any fraction from the text.
    const platform::Size ratio = ZVCropTool::lowestAspectFromSize(size);
    return QStringLiteral("%1 x %2 (%3)").arg(qint64(ratio.width)).arg(qint64(ratio.height)).arg(word);
}

// The size travels in representedObject as a string, which constrainSize parses back once the item
// is selected. None and Custom carry no size.
ZVMenuItem item(const QString& title, int tag, std::optional<platform::Size> size = std::nullopt)
{
    ZVMenuItem made;
    made.title = title;
    made.tag = tag;
    if (size)
        made.representedObject = stringFromSize(*size);
    return made;
}

} // namespace

// The view.

QWidget* ZVCropTool::makeOptionsView()
{
    // The page is returned without a parent, and m_optionsView only tracks it.
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    m_optionsView = page;
    auto* layout = new QVBoxLayout(page);
    m_cropModeTabView = new QStackedWidget(page);
    layout->addWidget(m_cropModeTabView);

    auto* constrain = new QWidget;
    constrain->setObjectName(QStringLiteral("constrain"));
    auto* constrainRow = new QHBoxLayout(constrain);
    m_constrainPopUp = new UmbraPopUpButton(constrain);
    m_constrainPopUp->awakeFromNib();
    m_constrainPopUp->setAction([this](QWidget*) { constrainMenuAction(); });
    constrainRow->addWidget(m_constrainPopUp);
    m_constrainWField = new QLineEdit(constrain);
    m_constrainFieldsSeparator = new QLabel(QStringLiteral("x"), constrain);
    m_constrainHField = new QLineEdit(constrain);
    for (QLineEdit* field : {m_constrainWField.data(), m_constrainHField.data()}) {
        field->setMaximumWidth(48);
        // The page is the context object here and for the two buttons below, so the connections
        // end with it and no lambda runs for a destroyed page.
        QObject::connect(field, &QLineEdit::editingFinished, page, [this] { constrainFieldChanged(); });
    }
    constrainRow->addWidget(m_constrainWField);
    constrainRow->addWidget(m_constrainFieldsSeparator);
    constrainRow->addWidget(m_constrainHField);
    constrainRow->addStretch();
    m_cropModeTabView->addWidget(constrain);

    auto* mode = new QWidget;
    mode->setObjectName(QStringLiteral("mode"));
    auto* modeColumn = new QVBoxLayout(mode);
    auto* modeRow = new QHBoxLayout;
    modeColumn->addLayout(modeRow);
    m_cropTypeMatrix = new QButtonGroup(mode);
    // The index of each title becomes its button id, and cropType returns that id as the crop
    // mode. Hide must therefore stay 0 and Delete 1.
    const char* titles[] = {"Hide", "Delete"};
    for (int tag = 0; tag < 2; ++tag) {
        auto* cell = new QRadioButton(ZVLocalizedString(titles[tag]), mode);
        m_cropTypeMatrix->addButton(cell, tag);
        modeRow->addWidget(cell);
    }
    // The mode may have been set before the page existed, when setCropType could only store it, so
    // the stored value picks the first checked cell.
    if (QAbstractButton* cell = m_cropTypeMatrix->button(m_cropType ? 1 : 0))
        cell->setChecked(true);
    modeRow->addStretch();
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->addStretch();
    modeColumn->addLayout(buttonsRow);
    m_cancelCropButton = new QPushButton(ZVLocalizedString("Cancel"), mode);
    m_cropButton = new QPushButton(ZVLocalizedString("Crop"), mode);
    QObject::connect(m_cropButton, &QPushButton::clicked, page, [this] { doCrop(); });
    QObject::connect(m_cancelCropButton, &QPushButton::clicked, page, [this] { cancelCrop(); });
    buttonsRow->addWidget(m_cancelCropButton);
    buttonsRow->addWidget(m_cropButton);
    // The order of the pages matters: cropStateChanged selects index 0 for the constrain page and
    // index 1 for this one.
    m_cropModeTabView->addWidget(mode);

    rebuildConstrainMenu();
    cropStateChanged();
    return page;
}

QWidget* ZVCropTool::constrainFieldsSeparator() const { return m_constrainFieldsSeparator; }

std::int8_t ZVCropTool::cropType() const
{
    // A click changes the group but not m_cropType, so the checked cell comes first. checkedId is
    // -1 when no cell is checked, and then the stored value answers.
    if (m_cropTypeMatrix && m_cropTypeMatrix->checkedId() >= 0)
        return std::int8_t(m_cropTypeMatrix->checkedId());
    return m_cropType;
}

// Any value other than 0 checks Delete, so after setCropType(5) with the page present cropType
// returns 1.
void ZVCropTool::setCropType(std::int8_t type)
{
    m_cropType = type;
    if (QAbstractButton* cell = m_cropTypeMatrix ? m_cropTypeMatrix->button(type ? 1 : 0) : nullptr)
        cell->setChecked(true);
}

void ZVCropTool::loadSettingsFromPreferences()
{
    // A stored 0 is a real choice (Hide), so the test is for a valid value, not a non-zero one.
    // With nothing stored the present mode stays.
    const QVariant mode = defaults().objectForKey(cropModeKey);
    if (mode.isValid())
        setCropType(std::int8_t(mode.toInt()));
    // The ratio texts have no member of their own and are restored only while the fields exist.
    // setText does not emit editingFinished, so loading does not write them back.
    if (m_constrainWField && defaults().hasValueForKey(constrainWValueKey))
        m_constrainWField->setText(defaults().stringForKey(constrainWValueKey));
    if (m_constrainHField && defaults().hasValueForKey(constrainHValueKey))
        m_constrainHField->setText(defaults().stringForKey(constrainHValueKey));
}

// Only the mode is saved here, since constrainMenuAction and constrainFieldChanged store the other
// options as they change.
void ZVCropTool::saveSettingsToPreferences() { defaults().setObject(int(cropType()), cropModeKey); }

void ZVCropTool::cropStateChanged()
{
    ZVView* view = currentMainView();
    const bool pending = view && cropOperationOfView(*view);
    if (m_cancelCropButton)
        m_cancelCropButton->setEnabled(pending);
    if (m_cropButton) {
        m_cropButton->setEnabled(pending);
        // Return is bound to Crop only while a crop is pending; the empty key sequence removes the
        // shortcut again.
        m_cropButton->setShortcut(pending ? QKeySequence(Qt::Key_Return) : QKeySequence());
    }
    if (m_cropModeTabView)
        m_cropModeTabView->setCurrentIndex(pending ? 1 : 0);
    rebuildConstrainMenu();
}

// The constrain pop-up.

void ZVCropTool::rebuildConstrainMenu()
{
    if (!m_constrainPopUp)
        return;
    // No ConstrainTag is 0, so a 0 from the defaults stands for None. A None picked in the menu is
    // stored as -1 and comes back unchanged.
    const qint64 stored = defaults().integerForKey(constrainTypeKey);
    const int tag = stored == 0 ? NoneTag : int(stored);
    m_constrainPopUp->removeAllItems();
    m_constrainPopUp->addItem(item(ZVLocalizedString("None"), NoneTag));
    m_constrainPopUp->addItem(ZVMenuItem::separatorItem());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const platform::Size display{double(screen->geometry().width()), std::trunc(double(screen->geometry().height()))};
        m_constrainPopUp->addItem(item(ratioTitle(display, ZVLocalizedString("Display")), DisplayTag, display));
    }
    // The item holds the canvas size as it is now, so the menu has to be rebuilt when the view or
    // its size changes.
    if (const ZVView* view = currentMainView()) {
        const platform::Size image{view->baseSize().width, std::trunc(view->baseSize().height)};
        m_constrainPopUp->addItem(item(ratioTitle(image, ZVLocalizedString("Image")), ImageTag, image));
    }
    m_constrainPopUp->addItem(item(QStringLiteral("16 x 9 (%1)").arg(ZVLocalizedString("HD")), HDTag, platform::Size{16, 9}));
    m_constrainPopUp->addItem(
        item(QStringLiteral("20 x 30 (%1)").arg(ZVLocalizedString("Poster")), PosterTag, platform::Size{20, 30}));
    m_constrainPopUp->addItem(item(ZVLocalizedString("Square"), SquareTag, platform::Size{1, 1}));
    m_constrainPopUp->addItem(ZVMenuItem::separatorItem());
    m_constrainPopUp->addItem(item(ZVLocalizedString("Custom..."), CustomTag));
    // An absent item (Image without a document) shows None; the stored choice stays.
    if (!m_constrainPopUp->selectItemWithTag(tag))
        m_constrainPopUp->selectItemWithTag(NoneTag);
    // The selected tag is used, not the stored one, because the selection may have fallen back to
    // None.
    showFieldsForTag(selectedConstrainTag());
}

int ZVCropTool::selectedConstrainTag() const
{
    const ZVMenuItem* selected = m_constrainPopUp ? m_constrainPopUp->popUpCell()->selectedItem() : nullptr;
    return selected ? selected->tag : NoneTag;
}

void ZVCropTool::showFieldsForTag(int tag)
{
    for (QWidget* control : {static_cast<QWidget*>(m_constrainWField.data()), static_cast<QWidget*>(m_constrainHField.data()),
                             static_cast<QWidget*>(m_constrainFieldsSeparator.data())})
        if (control)
            control->setVisible(tag == CustomTag);
}

void ZVCropTool::constrainMenuAction()
{
    const int tag = selectedConstrainTag();
    showFieldsForTag(tag);
    defaults().setInteger(tag, constrainTypeKey);
}

void ZVCropTool::constrainFieldChanged()
{
    if (m_constrainWField)
        defaults().setObject(m_constrainWField->text(), constrainWValueKey);
    if (m_constrainHField)
        defaults().setObject(m_constrainHField->text(), constrainHValueKey);
}

bool ZVCropTool::shouldConstrain() const
{
    const int tag = selectedConstrainTag();
    if (tag == NoneTag)
        return false;
    // A custom side that is not a positive number is no constraint.
    if (tag == CustomTag) {
        const platform::Size size = constrainSize();
        return size.width > 0 && size.height > 0;
    }
    return true;
}

// A custom side is the field's text as an integer, and toInt gives 0 for text such as "2.5" or
// "abc"; shouldConstrain then turns the constraint off, which keeps cropCorners from dividing by
// zero. Sides from menu items are raised to at least 1 for the same division.
platform::Size ZVCropTool::constrainSize() const
{
    const int tag = selectedConstrainTag();
    if (tag == CustomTag)
        return {double(m_constrainWField ? m_constrainWField->text().toInt() : 0),
                double(m_constrainHField ? m_constrainHField->text().toInt() : 0)};
    const ZVMenuItem* selected = m_constrainPopUp ? m_constrainPopUp->popUpCell()->selectedItem() : nullptr;
    const platform::Size size = selected ? sizeFromString(selected->representedObject.toString()) : platform::Size{};
    return {std::max(1.0, size.width), std::max(1.0, size.height)};
}

// Tries whole divisors downwards from the shorter side, so the first that divides both sides is
// the greatest: 1920 x 1080 stops at 120 and gives 16 x 9. If none fits, as with a fractional side
// or one below 1, the size comes back unreduced.
platform::Size ZVCropTool::lowestAspectFromSize(platform::Size size)
{
    const double w = size.width, h = size.height;
    for (double d = std::trunc(std::min(w, h)); d >= 1; --d) {
        const float a = float(w / d), b = float(h / d);
        if (a == std::trunc(a) && b == std::trunc(b))
            return a < 1 || b < 1 ? size : platform::Size{a, b};
    }
    return size;
}

// Geometry.

platform::Rect ZVCropTool::_rectBetweenPoint(platform::Point a, platform::Point b)
{
    // The points may come in either order. Origin and size are rounded separately: x from 10.4 to
    // 20.6 gives origin 10 and width 10, so the far edge is 20, not 21.
    return {roundedInFloat(std::min(a.x, b.x)), roundedInFloat(std::min(a.y, b.y)), roundedInFloat(std::abs(b.x - a.x)),
            roundedInFloat(std::abs(b.y - a.y))};
}

platform::Rect ZVCropTool::fitRect(const platform::Rect& rect, float aspect)
{
    const float w = float(rect.size.width), h = float(rect.size.height);
    const float m = std::max(w, h);
    // Nothing to fit into: 0 / 0 would be no size at all.
    if (!(m > 0) || !(aspect > 0))
        return {rect.origin, {0, 0}};
    // The trial size is aspect * m by m, and s shrinks it until both sides fit. For 160 x 160 at
    // 16:9, s is the smaller of 0.5625 and 1, which gives 160 x 90.
    const float s = std::min(w / (aspect * m), h / m);
    return {rect.origin, {double(aspect * m * s), double(m * s)}};
}

// Turns negative sides positive over the same area: x 10 with width -4 becomes x 6 with width 4.
platform::Rect ZVCropTool::fixedRect(const platform::Rect& rect)
{
    platform::Rect r = rect;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

// The canvas sides must not be negative, as std::clamp needs its lower bound to be no greater than
// its upper one.
platform::Point ZVCropTool::constrainPoint(platform::Point point, platform::Size canvas)
{
    return {std::clamp(point.x, 0.0, canvas.width), std::clamp(point.y, 0.0, canvas.height)};
}

platform::Rect ZVCropTool::constrainRect(const platform::Rect& rect, platform::Size canvas)
{
    return platform::intersectionRect(rect, {{0, 0}, canvas});
}

ZVCropTool::Corners ZVCropTool::cropCorners(platform::Size canvas) const
{
    const double W = canvas.width, H = canvas.height;
    const platform::Point S = m_startPoint, C = m_currentPoint;
    const platform::Point Sc = constrainPoint(S, canvas), Cc = constrainPoint(C, canvas);
    // The corner on the start's side first, then the pointer's, by where
    // the pointer lies from the start.
    const auto cornersOf = [&](const platform::Rect& r) {
        Corners c;
        c.start.x = Cc.x > Sc.x ? r.origin.x : r.origin.x + r.size.width;
        c.pointer.x = Cc.x > Sc.x ? r.origin.x + r.size.width : r.origin.x;
        c.start.y = Cc.y > Sc.y ? r.origin.y : r.origin.y + r.size.height;
        c.pointer.y = Cc.y > Sc.y ? r.origin.y + r.size.height : r.origin.y;
        return c;
    };

    // A ratio from the menu outranks the proportions modifier, which is read only in this branch;
    // the centre modifier counts in both.
    if (!shouldConstrain()) {
        platform::Rect r = _rectBetweenPoint(S, C);
        if (m_constrainProportions && m_constrainFromCenter) {
            // d is the reach from the centre to each side. The checks below shorten it to the
            // nearest edge, so the square stays centred: with S.x 95, W 100 and a reach of 20, d
            // becomes 4 and the square spans 91 to 100.
            double d = std::min(std::trunc(std::abs(S.y - Cc.y)), std::trunc(std::abs(S.x - Cc.x)));
            if (S.x - d < 0)
                d = std::trunc(S.x);
            if (S.y - d < 0)
                d = std::trunc(S.y);
            if (S.x + d >= W - 1)
                d = std::trunc(W - S.x - 1);
            if (S.y + d >= H - 1)
                d = std::trunc(H - S.y - 1);
            r = {S.x - d, S.y - d, 2 * d + 1, 2 * d + 1};
        } else if (m_constrainProportions) {
            // The shorter side wins, and the origin moves so that the square still touches the
            // start. From (50, 50) to (20, 40) the side is 10 and the origin (40, 40).
            const double side = std::min(r.size.width, r.size.height);
            r.size = {side, side};
            if (Cc.x < S.x)
                r.origin.x = S.x - side;
            if (Cc.y < S.y)
                r.origin.y = S.y - side;
        } else if (m_constrainFromCenter) {
            r = {Cc.x, Cc.y, double(2 * float(Sc.x - Cc.x)), double(2 * float(Sc.y - Cc.y))};
        }
        Corners c = cornersOf(r);
        // The rectangle was built from the unclamped points, so its corners can lie outside the
        // canvas until here.
        c.start = constrainPoint(c.start, canvas);
        c.pointer = constrainPoint(c.pointer, canvas);
        return c;
    }

    const platform::Size cs = constrainSize();
    const float a = float(cs.width) / float(cs.height);
    if (!m_constrainFromCenter) {
        // Both points are already clamped and the fit only shrinks, so the result stays inside the
        // canvas. At ratio 1, a drag from (110, 60) to (10, 10) fits 50 x 50 and puts the
        // pointer's corner at (60, 10).
        const platform::Rect r = fitRect(_rectBetweenPoint(Sc, Cc), a);
        Corners c;
        c.start = Sc;
        c.pointer.x = Sc.x <= Cc.x ? Sc.x + r.size.width : Sc.x - r.size.width;
        c.pointer.y = Sc.y <= Cc.y ? Sc.y + r.size.height : Sc.y - r.size.height;
        return c;
    }
    const double dx = std::trunc(std::abs(S.x - Cc.x)), dy = std::trunc(std::abs(S.y - Cc.y));
    // The start is the centre, so the distances are doubled before the fit. fitRect keeps the
    // origin and shrinks the size, hence the recentring afterwards.
    platform::Rect r = fitRect({S.x - dx, S.y - dy, 2 * dx, 2 * dy}, a);
    const auto recentre = [&] {
        r.origin = {S.x - r.size.width / 2, S.y - r.size.height / 2};
        r = fixedRect(r);
    };
    recentre();
    // Each correction keeps the centre and the ratio; the side cut at the
    // edge stays as cut, the other is rounded.
    if (r.origin.x < 0) {
        const float e = float(r.origin.x);
        // e is the negative overshoot, taken off both sides of the centre, hence 2 * e. With S
        // (20, 50), ratio 2 and a 120 x 60 rectangle, x starts at -40; the size becomes 40 x 20
        // and x 0. The later edges are tested on this reduced rectangle.
        r.size = {r.size.width + 2 * e, std::round(float(r.size.height) + 2 * e / a)};
        recentre();
    }
    if (r.origin.y < 0) {
        const float e = float(r.origin.y);
        r.size = {std::round(float(r.size.width) + 2 * e * a), r.size.height + 2 * e};
        recentre();
    }
    if (platform::maxX(r) >= W) {
        const float e = float(W - platform::maxX(r));
        r.size = {r.size.width + 2 * e, std::round(float(r.size.height) + 2 * e / a)};
        recentre();
    }
    if (platform::maxY(r) >= H) {
        // Past the far edges the overshoot is the canvas side minus the maximum, again zero or
        // negative: a top at 110 on a canvas 100 high gives -10, so the height loses 20 and the
        // width 20 times the ratio.
        const float e = float(H - platform::maxY(r));
        r.size = {std::round(float(r.size.width) + 2 * e * a), r.size.height + 2 * e};
        recentre();
    }
    return cornersOf(r);
}
