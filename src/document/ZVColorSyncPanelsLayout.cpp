#include "document/ZVColorSyncPanelsLayout.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVPlatformMatrix.h"
#include "platform/LocalizedString.h"

#include <QLabel>

namespace {

UmbraPopUpButton* makePopUp(QWidget* parent, const QRect& frame)
{
    auto* button = new UmbraPopUpButton(parent);
    button->setGeometry(frame);
    button->awakeFromNib();
    return button;
}

} // namespace

UmbraButton* makeSheetButton(const char* title, QWidget* parent, int x, int y, int width)
{
    auto* button = new UmbraButton(parent);
    button->setGeometry(x, y, width, 20);
    button->setTitle(platform::localizedString(title));
    button->awakeFromNib();
    return button;
}

QLabel* makeSheetCaption(const char* text, QWidget* parent, int x, int y, int width)
{
    auto* caption = new QLabel(platform::localizedString(text), parent);
    caption->setFont(UmbraStyle::systemFontOfSize(11));
    caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    caption->setGeometry(x, y, width, 17);
    return caption;
}

ZVAssignProfileSheetOutlets makeAssignProfileSheet()
{
    ZVAssignProfileSheetOutlets outlets;
    outlets.window = new UmbraSheet(platform::Rect(0, 0, 420, 214));
    outlets.window->setObjectName(QStringLiteral("AssignProfile"));
    outlets.window->awakeFromNib();
    QWidget* view = outlets.window->contentView();

    makeSheetCaption("Assign Profile:", view, 16, 12, 200);
    outlets.matrix = new ZVPlatformMatrix(4, 1, QSizeF(380, 22),
                                          [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    outlets.matrix->move(20, 34);
    outlets.matrix->resize(outlets.matrix->sizeHint());
    const char* titles[] = {"Generic RGB", "sRGB (Web)", "Profile:", "Don't Color Manage This Document"};
    for (int row = 0; row < 4; ++row) {
        outlets.matrix->cellAtRow(row, 0)->setTitle(platform::localizedString(titles[row]));
        outlets.matrix->cellAtRow(row, 0)->setTag(row);
    }
    outlets.profilePopup = makePopUp(view, QRect(110, 78, 290, 20));
    outlets.convertPixelsButton = new UmbraButton(view);
    outlets.convertPixelsButton->setGeometry(20, 132, 380, 20);
    outlets.convertPixelsButton->setButtonType(ZVSwitchButton);
    outlets.convertPixelsButton->setBezelStyle(ZVRegularSquareBezelStyle);
    outlets.convertPixelsButton->setTitle(ZVLocalizedString("Convert the pixels to the new profile"));
    outlets.convertPixelsButton->awakeFromNib();

    outlets.helpButton = makeSheetButton("?", view, 16, 178, 24);
    outlets.cancelButton = makeSheetButton("Cancel", view, 228, 178, 84);
    outlets.cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    outlets.okButton = makeSheetButton("OK", view, 320, 178, 84);
    outlets.okButton->setKeyEquivalent(QStringLiteral("\r"));
    outlets.window->setCancelButtonOutlet(outlets.cancelButton);
    return outlets;
}

ZVMatchToProfileSheetOutlets makeMatchToProfileSheet()
{
    ZVMatchToProfileSheetOutlets outlets;
    outlets.window = new UmbraSheet(platform::Rect(0, 0, 420, 132));
    outlets.window->setObjectName(QStringLiteral("MatchToProfile"));
    outlets.window->awakeFromNib();
    QWidget* view = outlets.window->contentView();

    makeSheetCaption("Color model:", view, 16, 20, 90);
    outlets.colorModelPopup = makePopUp(view, QRect(110, 18, 120, 20));
    makeSheetCaption("Profile:", view, 16, 54, 90);
    outlets.profilePopup = makePopUp(view, QRect(110, 52, 290, 20));

    outlets.helpButton = makeSheetButton("?", view, 16, 96, 24);
    outlets.cancelButton = makeSheetButton("Cancel", view, 228, 96, 84);
    outlets.cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    outlets.okButton = makeSheetButton("OK", view, 320, 96, 84);
    outlets.okButton->setKeyEquivalent(QStringLiteral("\r"));
    outlets.window->setCancelButtonOutlet(outlets.cancelButton);
    return outlets;
}
