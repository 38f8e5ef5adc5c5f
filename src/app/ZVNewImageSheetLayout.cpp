/*
 * Builds the widgets of the New Image window and its two sheets at fixed positions and hands them
 * back as structs of plain pointers. The small helpers make one kind of control each, and the
 * three functions at the end place them row by row in a content view. Qt parents delete the
 * controls, so the pointers in a struct are good only while its window lives. Kit buttons, fields
 * and pop-ups get their frame first and are then woken with awakeFromNib. No action is connected
 * here, so a control does nothing for the controller until the caller wires it.
 */
#include "app/ZVNewImageSheetLayout.h"

#include "app/ZVImagePreset.h"
#include "app/ZVImagePresetsActionButton.h"
#include "app/ZVImagePresetsManagerTableView.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPulsatingButton.h"
#include "platform/LocalizedString.h"

#include <QLabel>
#include <QMenu>

namespace {

// Captions end at 14 + 72 = 86, which leaves a gap of 4 before the controls at 90. Text is
// right-aligned, so a longer translation grows to the left and is cut at 72 wide.
constexpr int kLabelX = 14;
constexpr int kLabelWidth = 72;
constexpr int kControlX = 90;

// The parent owns the caption, which is why the callers below can drop the returned pointer.
QLabel* label(const QString& text, QWidget* parent, int y)
{
    return makeSheetLabel(text, parent, QRect(kLabelX, y, kLabelWidth, 19));
}

UmbraTextField* numberField(QWidget* parent, int y)
{
    return makeSheetNumberField(parent, QRect(kControlX, y, 100, 19));
}


// An item's tag is the base plus the unit code, so a reader of the tag gets the code back by
// subtracting ZVNewImageSizeUnitTagBase. The pop-up is 20 high against 19 for a field, and callers
// pass a y one less than the field's: 71 beside the width field at 72.
UmbraPopUpButton* sizeUnitPopUp(QWidget* parent, int y, int ownTag)
{
    return makeSheetPopUp(parent, QRect(198, y, 118, 20),
                 {{"pixels", ZVNewImageSizeUnitTagBase + ZVImagePreset::Pixels},
                  {"inches", ZVNewImageSizeUnitTagBase + ZVImagePreset::Inches},
                  {"cm", ZVNewImageSizeUnitTagBase + ZVImagePreset::Centimeters}},
                 ownTag);
}

// Cancel answers the Escape key, as OK answers Return.
UmbraButton* cancelButton(QWidget* parent, const QRect& frame)
{
    auto* button = new UmbraButton(parent);
    button->setGeometry(frame);
    button->setTitle(ZVLocalizedString("Cancel"));
    button->awakeFromNib();
    button->setKeyEquivalent(QStringLiteral("\x1b"));
    return button;
}

// A sheet of the New Image window, awake, and its content view.
UmbraSheet* newImageWindowSheet(QWidget* newImageWindow, const platform::Rect& frame, const QString& name)
{
    // The sheet is made as a child of the New Image window, so the caller gets a pointer it must
    // not delete, and must not use once that window is gone.
    auto* sheet = new UmbraSheet(frame, 0, newImageWindow);
    sheet->setObjectName(name);
    sheet->awakeFromNib();
    return sheet;
}

} // namespace

UmbraTextField* makeSheetNumberField(QWidget* parent, const QRect& frame)
{
    auto* field = new UmbraTextField(parent);
    field->setGeometry(frame);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->awakeFromNib();
    return field;
}

QLabel* makeSheetLabel(const QString& text, QWidget* parent, const QRect& frame)
{
    auto* caption = new QLabel(text, parent);
    caption->setFont(UmbraStyle::systemFontOfSize(11));
    // A style sheet colour takes its alpha from 0 to 255 here: 204 / 255 = 0.8.
    caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setGeometry(frame);
    return caption;
}

// Titles are keys for the translation lookup, while tags stay the same in every language, so code
// that reacts to a choice should go by the tag and not by the title. An empty list is allowed and
// gives a pop-up without items.
UmbraPopUpButton* makeSheetPopUp(QWidget* parent, const QRect& frame,
                                 std::initializer_list<std::pair<const char*, int>> items, int ownTag)
{
    auto* button = new UmbraPopUpButton(parent);
    button->setGeometry(frame);
    for (const auto& [title, tag] : items) {
        ZVMenuItem item;
        item.title = platform::localizedString(title);
        item.tag = tag;
        button->addItem(item);
    }
    // The items go in before this call and the button's own tag after it; a tag set earlier would
    // be lost.
    button->awakeFromNib();
    // The dark cell keeps the menu and the action, not the tag.
    button->setTag(ownTag);
    return button;
}

// The struct's unique_ptr is the one owner of the panel. Moving the struct leaves the other
// pointers valid, because the panel itself stays where it is on the heap; resetting the window
// leaves them all dangling.
ZVNewImageWindowOutlets makeNewImageWindow()
{
    ZVNewImageWindowOutlets outlets;
    outlets.window = std::make_unique<UmbraPanel>(platform::Rect(0, 0, 332, 204));
    outlets.window->setTitle(ZVLocalizedString("New Image"));
    outlets.window->setObjectName(QStringLiteral("NewImage"));
    QWidget* view = outlets.window->contentView();

    label(ZVLocalizedString("Preset:"), view, 36);
    // It starts without items, since the presets are known only at run time.
    outlets.presetsPopUp = makeSheetPopUp(view, QRect(kControlX, 36, 190, 20), {});
    outlets.actionButton = new ZVImagePresetsActionButton(view);
    outlets.actionButton->setGeometry(288, 36, 28, 20);
    outlets.actionButton->setImage(UmbraImages::imageNamed(QStringLiteral("ActionGear")));
    outlets.actionButton->awakeFromNib();
    outlets.actionMenu = new QMenu(outlets.window.get());
    // The number stored as data identifies the command, so the order or wording of the items can
    // change without touching the handler, as long as 0, 1 and 2 keep their meaning. The separator
    // carries no data.
    outlets.actionMenu->addAction(ZVLocalizedString("Save Current Size as Preset..."))->setData(0);
    outlets.actionMenu->addAction(ZVLocalizedString("Manage Presets..."))->setData(1);
    outlets.actionMenu->addSeparator();
    outlets.actionMenu->addAction(ZVLocalizedString("Help"))->setData(2);
    outlets.actionButton->setActionMenu(outlets.actionMenu);

    label(ZVLocalizedString("Width:"), view, 72);
    outlets.widthField = numberField(view, 72);
    outlets.widthPopUp = sizeUnitPopUp(view, 71, ZVNewImageWidthPopUpTag);
    label(ZVLocalizedString("Height:"), view, 100);
    outlets.heightField = numberField(view, 100);
    outlets.heightPopUp = sizeUnitPopUp(view, 99, ZVNewImageHeightPopUpTag);
    label(ZVLocalizedString("Resolution:"), view, 128);
    outlets.resolutionField = numberField(view, 128);
    // No own tag is passed, so it is 0, the same as the height pop-up's. The own tag therefore
    // tells width from height but does not single out this pop-up.
    outlets.resolutionPopUp = makeSheetPopUp(view, QRect(198, 127, 118, 20),
                                    {{"pixels/inch", ZVNewImageResolutionUnitTagBase + ZVImagePreset::PixelsPerInch},
                                     {"pixels/cm", ZVNewImageResolutionUnitTagBase + ZVImagePreset::PixelsPerCentimeter}});

    outlets.cancelButton = cancelButton(view, QRect(140, 168, 84, 20));
    outlets.okButton = new ZVPulsatingButton(view);
    // The right edge is 232 + 84 = 316, in line with the unit pop-ups (198 + 118) and the gear
    // button (288 + 28). A change to one of these widths has to be carried through to the others.
    outlets.okButton->setGeometry(232, 168, 84, 20);
    outlets.okButton->awakeFromNib();
    outlets.window->setCancelButtonOutlet(outlets.cancelButton);
    return outlets;
}

// Needs the New Image window to exist already, as the sheet is made as its child.
ZVNewPresetSheetOutlets makeNewPresetSheet(QWidget* newImageWindow)
{
    ZVNewPresetSheetOutlets outlets;
    outlets.window = newImageWindowSheet(newImageWindow, platform::Rect(0, 0, 332, 112), QStringLiteral("NewPreset"));
    QWidget* view = outlets.window->contentView();

    label(ZVLocalizedString("Name:"), view, 16);
    outlets.nameField = new UmbraTextField(view);
    outlets.nameField->setGeometry(kControlX, 16, 226, 19);
    outlets.nameField->awakeFromNib();
    label(ZVLocalizedString("Group:"), view, 44);
    // The tags here are the bare group codes, with no base added as there is for the unit pop-ups,
    // so they can be read straight as a preset's group.
    outlets.groupPopUp = makeSheetPopUp(view, QRect(kControlX, 43, 140, 20),
                               {{"Screen", ZVImagePreset::ScreenGroup},
                                {"Web", ZVImagePreset::WebGroup},
                                {"Photo", ZVImagePreset::PhotoGroup},
                                {"Print", ZVImagePreset::PrintGroup},
                                {"Other", ZVImagePreset::OtherGroup}});

    outlets.cancelButton = cancelButton(view, QRect(140, 80, 84, 20));
    outlets.okButton = new ZVPulsatingButton(view);
    outlets.okButton->setGeometry(232, 80, 84, 20);
    outlets.okButton->awakeFromNib();
    outlets.window->setCancelButtonOutlet(outlets.cancelButton);
    return outlets;
}

ZVPresetsManagerSheetOutlets makePresetsManagerSheet(QWidget* newImageWindow)
{
    ZVPresetsManagerSheetOutlets outlets;
    outlets.window = newImageWindowSheet(newImageWindow, platform::Rect(0, 0, 492, 300),
                                         QStringLiteral("PresetsManager"));
    QWidget* view = outlets.window->contentView();

    outlets.table = new ZVImagePresetsManagerTableView(view);
    outlets.table->setObjectName(QStringLiteral("PresetsManagerTable"));
    outlets.table->setGeometry(14, 14, 464, 234);
    // The widths add up to 446, which leaves 18 of the table's 464 for the scroller. Widening one
    // column means narrowing another or the table overflows sideways.
    static constexpr int widths[] = {100, 46, 58, 46, 58, 58, 80}; // and the vertical scroller
    for (int column = 0; column < int(std::size(widths)); ++column)
        outlets.table->setColumnWidth(column, widths[column]);

    // The titles are symbols, so they are shown as given and skip the translation lookup.
    const auto squareButton = [view](const char* title, int x) {
        auto* button = new UmbraButton(view);
        button->setGeometry(x, 262, 24, 20);
        button->setTitle(QString::fromLatin1(title));
        button->awakeFromNib();
        return button;
    };
    outlets.addButton = squareButton("+", 14);
    outlets.removeButton = squareButton("-", 42);
    outlets.cancelButton = cancelButton(view, QRect(302, 262, 84, 20));
    outlets.okButton = new ZVPulsatingButton(view);
    outlets.okButton->setGeometry(394, 262, 84, 20);
    outlets.okButton->awakeFromNib();
    outlets.window->setCancelButtonOutlet(outlets.cancelButton);
    return outlets;
}
