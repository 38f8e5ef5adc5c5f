// The number field beside a slider: every keystroke drives the slider, links
// set in code win over the connected ones, and the hidden-text mode.
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVPreciseNumberField.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>

namespace ZVPreciseNumberFieldTest {

namespace {

// A field linked to a slider that runs from 0 to 100. The slider's action logs its sender and the
// slider's value at that moment, so the two lists show how often it fired, in what order, and with
// the value after clamping. The window is the parent of both controls and deletes them.
class LinkedField : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 60);
        slider = new UmbraSlider(&window);
        slider->setMinValue(0);
        slider->setMaxValue(100);
        slider->awakeFromNib();
        slider->setAction([this](QWidget* sender) {
            senders.append(sender);
            values.append(slider->doubleValue());
        });
        field = new ZVPreciseNumberField(&window);
        field->setGeometry(150, 10, 35, 14);
        field->awakeFromNib();
        field->setSlider(slider);
        window.show();
        field->setFocus();
    }

    QWidget window;
    UmbraSlider* slider = nullptr;
    ZVPreciseNumberField* field = nullptr;
    QList<QWidget*> senders;
    QList<double> values;
};

// The slider is set from the whole text after each key: "1" gives 1, "12" gives 12, "12." still
// reads as 12, and "12.5" gives 12.5. The action fires even when the value has not changed, hence
// the second 12. The sender is the slider, not the field.
TEST_F(LinkedField, EveryKeystrokeDrivesTheSliderAndFiresItsAction)
{
    QTest::keyClicks(field, QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 12.5);
    EXPECT_EQ(values, (QList<double>{1, 12, 12, 12.5}));
    EXPECT_EQ(senders, (QList<QWidget*>(4, slider)));

    // The slider's own range applies; text that is no number sets 0.
    values.clear();
    // Selecting everything makes the next key replace the old text, so one "x" leaves no number at
    // all and fires once with 0.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(values, QList<double>{0});
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("500"));
    // Typing "500" passes through 5 and 50, so just the last entry is compared: 500 is held to the
    // slider's maximum of 100.
    EXPECT_EQ(values.back(), 100.0);
}

// Clearing the list after the 7 is typed separates the action of the keystroke from the one sent
// by Return, which repeats the unchanged value.
TEST_F(LinkedField, EndOfEditingSendsTheSliderActionOnceMore)
{
    QTest::keyClicks(field, QStringLiteral("7"));
    values.clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(values, QList<double>{7});
}

// The fixture gives the field the focus, so it is cleared first; otherwise the check could not
// tell whether the click had taken it. Starting an edit from code must also leave the text empty
// and the slider's action unfired.
TEST_F(LinkedField, ClicksOpenNoEditor)
{
    field->clearFocus();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(field->hasFocus());
    field->startEditingWithString(QStringLiteral("7"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(values.isEmpty());
    EXPECT_FALSE(field->makeRopeWindowKey());
}

// A link has two sources, the outlet and the setter used in code, and the getter prefers the
// second. The links are resolved one by one: the increase button gets no link in code, so it still
// answers with the outlet while its neighbours have changed.
TEST(ZVPreciseNumberFieldTest, LinksSetInCodeWinOverConnectedOnes)
{
    ZVPreciseNumberField field;
    UmbraSlider connected;
    UmbraSlider inCode;
    ZVPlatformButton left, right, leftInCode;
    QWidget next, nextInCode;

    field.setSliderOutlet(&connected);
    field.setDecreaseButtonOutlet(&left);
    field.setIncreaseButtonOutlet(&right);
    field.setNextFieldOutlet(&next);
    EXPECT_EQ(field.adjustSlider(), &connected);
    EXPECT_EQ(field.decreaseButton(), &left);
    EXPECT_EQ(field.increaseButton(), &right);
    EXPECT_EQ(field.nextField(), &next);

    field.setSlider(&inCode);
    field.setDecreaseButton(&leftInCode);
    field.setNextField(&nextInCode);
    EXPECT_EQ(field.adjustSlider(), &inCode);
    EXPECT_EQ(field.decreaseButton(), &leftInCode);
    EXPECT_EQ(field.increaseButton(), &right);
    EXPECT_EQ(field.nextField(), &nextInCode);

    // Null takes the link set in code away rather than storing "no slider", so the outlet shows
    // through again.
    field.setSlider(nullptr);
    EXPECT_EQ(field.adjustSlider(), &connected);
}

// With no slider linked, a keystroke has nothing to drive, but the text must still be taken
// without touching a null slider.
TEST(ZVPreciseNumberFieldTest, UnlinkedFieldSetsAndFiresNothing)
{
    QWidget window;
    auto* field = new ZVPreciseNumberField(&window);
    window.show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("3"));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
}

// While set strings are ignored, a new value empties the visible text and is held apart from it,
// so text() and stringValue() differ. The first value, "100", must vanish from view and not
// linger.
TEST(ZVPreciseNumberFieldTest, HiddenTextModeKeepsTheValueAside)
{
    ZVPreciseNumberField field;
    field.setStringValue(QStringLiteral("100"));
    field.setIgnoreSetString(true);
    field.setStringValue(QStringLiteral("3"));
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(field.stringValue(), QStringLiteral("3"));
    // Setting the same value again must neither drop it nor bring the text back.
    field.setStringValue(QStringLiteral("3"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("3"));
    field.setStringValue(QString());
    // A null string comes back as null, not merely as an empty string.
    EXPECT_TRUE(field.stringValue().isNull());

    field.setIgnoreSetString(false);
    field.setStringValue(QStringLiteral("9"));
    EXPECT_EQ(field.text(), QStringLiteral("9"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("9"));
}

// Reading skips leading spaces, takes an optional sign, digits and one decimal point, and stops at
// the first character that does not fit: "1e3" gives 1 because exponents are not read. Text
// without a leading number gives 0, and so does a digit outside ASCII. The expected values are
// exact in binary, so plain equality is enough.
TEST(ZVPreciseNumberFieldTest, ReadsALeadingDecimalNumber)
{
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {{"12.5", 12.5f}, {"  -3.25px", -3.25f}, {"+7", 7}, {".5", 0.5f}, {"5.", 5},
        {"-", 0}, {"abc", 0}, {"", 0}, {"1e3", 1}, {"--2", 0}, {"٣", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZVPreciseNumberField::floatValueOfString(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Return has three effects here: the panel learns that the editor has closed, the field leaves the
// hidden-text mode it was put in, and the slider's action fires once.
TEST(ZVPreciseNumberFieldTest, EndingAnEditInAPanelThatClosesWithoutAnimationTellsThePanel)
{
    UmbraPanel panel(platform::Rect(100, 100, 200, 80), UmbraTitledWindowMask);
    auto* slider = new UmbraSlider(panel.contentView());
    int actions = 0;
    slider->setAction([&](QWidget*) { ++actions; });
    auto* field = new ZVPreciseNumberField(panel.contentView());
    field->setSlider(slider);
    field->setIgnoreSetString(true);
    panel.setEndPreciseNumberWithoutAnimation(true);
    panel.show();
    QTest::keyClicks(field, QStringLiteral("4"));
    // Whatever the keystroke fired is dropped, so the count of 1 below belongs to the end of the
    // edit alone.
    actions = 0;
    QTest::keyClick(field, Qt::Key_Return); // the end of the edit
    EXPECT_TRUE(panel.preciseEditorClosed());
    EXPECT_FALSE(field->ignoresSetString());
    EXPECT_EQ(actions, 1);
}

} // namespace

}  // namespace ZVPreciseNumberFieldTest
