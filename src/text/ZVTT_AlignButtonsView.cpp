/*
 * Shows a strip of four alignment buttons with a highlight behind the selected one. The pictures
 * are drawn in code and registered by name once; the constructor and paintEvent then fetch them by
 * that name, so registration has to come first. A click stores the button's tag, repaints and
 * posts a notification with the view as sender. Setting the tag from code only repaints, so it
 * causes no notification.
 */
#include "text/ZVTT_AlignButtonsView.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVPlatformButton.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"

#include <QPainter>

namespace {

// Buttons stand 24 apart and are 23 wide, which leaves one point between neighbours for a
// hairline.
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 15;
constexpr int kButtonY = 3;
// The buttons' x, in tag order.
constexpr int kButtonX[] = {2, 26, 50, 74};

// Four short lines ranged as the alignment puts them: 0 left, 1 centre,
// 2 right, 3 justified.
void drawAlignmentGlyph(QPainter& p, const QSize& size, int tag, const QColor& ink)
{
    const double widths[] = {13, 9, 13, 7};
    const double full = 13;
    // The 13 point block is centred: in a 23 point button it starts at 5. The 9 point line then
    // starts at 5 ranged left, 7 centred and 9 ranged right.
    const double left = (size.width() - full) / 2;
    // Flat caps keep each line at its exact length; square caps would add half a point at both
    // ends.
    p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (int line = 0; line < 4; ++line) {
        const double width = tag == 3 ? full : widths[line];
        double x = left;
        if (tag == 1)
            x = left + (full - width) / 2;
        else if (tag == 2)
            x = left + full - width;
        // Lines fall at 3.5, 6.5, 9.5 and 12.5, so that a pen 1 wide covers one whole row at
        // normal scale.
        const double y = 3.5 + line * 3;
        p.drawLine(QPointF(x, y), QPointF(x + width, y));
    }
}

void drawFrame(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.25), 1.0));
    p.setBrush(UmbraStyle::calibratedWhite(0.1, 0.9));
    // The half point inset keeps the 1 point outline inside the image and on whole pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    // Hairlines between the buttons.
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.15), 1.0));
    // Starts at 1, as the first button has no neighbour on its left. The first hairline is at
    // 25.5, the middle of the gap between the first button's end at 25 and the second's start at
    // 26.
    for (int i = 1; i < 4; ++i) {
        const double x = kButtonX[i] - 0.5;
        p.drawLine(QPointF(x, kButtonY), QPointF(x, kButtonY + kButtonHeight));
    }
}

void drawSelector(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(UmbraStyle::calibratedWhite(1.0, 0.3));
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 3, 3);
}

} // namespace

void ZVTT_AlignButtonsView::registerImages()
{
    // The static's initializer runs once per process, so each new view can call this freely; the
    // value itself carries nothing.
    static const bool registered = [] {
        const QSize button(kButtonWidth, kButtonHeight);
        UmbraImages::registerImage(QStringLiteral("AlignTab"), {kWidth, kHeight}, drawFrame);
        UmbraImages::registerImage(QStringLiteral("AlignSelector"), button, drawSelector);
        const char* names[] = {"AlignLeft", "AlignCenter", "AlignRight", "AlignJustify"};
        // The tag is captured by value, so each drawer keeps its own number after the loop has
        // moved on.
        for (int tag = 0; tag < 4; ++tag)
            UmbraImages::registerImage(QString::fromLatin1(names[tag]), button, [tag](QPainter& p, const QSize& s) {
                drawAlignmentGlyph(p, s, tag, UmbraStyle::calibratedWhite(0.92, 1.0));
            });
        // The justified glyph again at 0.3 alpha instead of 1.0; setDisableJustifyButton swaps the
        // two by name.
        UmbraImages::registerImage(QStringLiteral("AlignJustifyDisabled"), button, [](QPainter& p, const QSize& s) {
            drawAlignmentGlyph(p, s, 3, UmbraStyle::calibratedWhite(0.92, 0.3));
        });
        return true;
    }();
    (void)registered;
}

ZVTT_AlignButtonsView::ZVTT_AlignButtonsView(QWidget* parent) : QWidget(parent)
{
    // Must precede the imageNamed calls below.
    registerImages();
    resize(kWidth, kHeight);
    // The order gives the tags, 0 to 3, and must match kButtonX and the glyph drawer. The image
    // name is also the button's object name.
    struct Button {
        const char* image;
        const char* toolTip;
    } const buttons[] = {
        {"AlignLeft", "Align left"},
        {"AlignCenter", "Center"},
        {"AlignRight", "Align right"},
        {"AlignJustify", "Justify"},
    };
    for (int tag = 0; tag < 4; ++tag) {
        auto* button = new ZVPlatformButton(this);
        button->setObjectName(QString::fromLatin1(buttons[tag].image));
        // No bezel or title, just the glyph; the selection is not kept in the buttons but drawn by
        // paintEvent from m_selectedTag.
        button->setBordered(false);
        button->setButtonType(ZVMomentaryPushInButton);
        button->setTitle(QString());
        button->setImage(UmbraImages::imageNamed(QString::fromLatin1(buttons[tag].image)));
        button->setTag(tag);
        button->setToolTip(ZVLocalizedString(buttons[tag].toolTip));
        button->setAction([this](QWidget* sender) { alignButtonAction(sender); });
        // Top-down: the buttons stand 3 points above the bottom.
        button->setGeometry(kButtonX[tag], kHeight - kButtonY - kButtonHeight, kButtonWidth, kButtonHeight);
    }
}

ZVPlatformButton* ZVTT_AlignButtonsView::button(int tag) const
{
    // Null for a tag that none of the buttons has, so callers must check.
    for (auto* child : findChildren<ZVPlatformButton*>(Qt::FindDirectChildrenOnly))
        if (child->tag() == tag)
            return child;
    return nullptr;
}

void ZVTT_AlignButtonsView::setSelectedTag(int tag)
{
    // Not checked against the buttons, since a tag outside 0 to 3 can stand for a mixed selection.
    m_selectedTag = tag;
    update();
}

void ZVTT_AlignButtonsView::alignButtonAction(QWidget* sender)
{
    const auto* button = qobject_cast<ZVPlatformButton*>(sender);
    if (!button)
        return;
    // Stored before posting, so observers find the new tag in place. A click on the button already
    // selected posts again.
    setSelectedTag(button->tag());
    platform::NotificationCenter::defaultCenter().postNotification(AlignmentChangedNotification, this);
}

void ZVTT_AlignButtonsView::setDisableJustifyButton(bool disabled)
{
    // Changes the button's picture and whether it responds; the selected tag stays, even when it
    // is 3.
    m_justifyDisabled = disabled;
    if (ZVPlatformButton* justify = button(3)) {
        justify->setImage(UmbraImages::imageNamed(disabled ? QStringLiteral("AlignJustifyDisabled")
                                                           : QStringLiteral("AlignJustify")));
        justify->setControlEnabled(!disabled);
    }
    update();
}

void ZVTT_AlignButtonsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Placed from the bottom edge; at the constructed height the offset is 0.
    painter.drawImage(QPointF(0, height() - kHeight), UmbraImages::imageNamed(QStringLiteral("AlignTab")));
    // The mixed tag puts the selector outside the view.
    const double x = m_selectedTag * 24 + 2;
    // Tag 2 gives x = 50, the third button's place. Child widgets paint after their parent, so the
    // glyph lies over the selector.
    painter.drawImage(QPointF(x, height() - kButtonY - kButtonHeight),
                      UmbraImages::imageNamed(QStringLiteral("AlignSelector")));
}
