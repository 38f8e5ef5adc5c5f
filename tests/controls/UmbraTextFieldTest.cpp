// The dark text fields, boxes and separator lines.
#include "controls/DashLine.h"
#include "controls/UmbraBox.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTextField.h"
#include "controls/UmbraTextFieldCell.h"
#include "controls/ZVBlackSecureTextField.h"
#include "controls/ZVBlackSecureTextFieldCell.h"
#include "controls/ZVBlackTextView.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVThickDashLine.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QIntValidator>
#include <QTest>

namespace UmbraTextFieldTest {

namespace {

// Settings made before awakeFromNib fall into two groups. Bezel, alignment, editability, text,
// validator and action have to survive the change of cell; font, text colour, background and focus
// ring are replaced by the dark look.
TEST(UmbraTextFieldTest, CellSwapKeepsSettingsButTakesTheDarkLook)
{
    QWidget window;
    auto* field = new UmbraTextField(&window);
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPixelSize(20);
    field->setFont(big);
    field->setAlignment(Qt::AlignRight);
    field->setEditable(false);
    field->setBezeled(true);
    // Owned by the field. The later check compares pointers, so the very same validator has to be
    // in place after the swap.
    auto* validator = new QIntValidator(field);
    field->setValidator(validator);
    int actions = 0;
    // Counts only when the sender is the field itself, so the final count also proves who sent the
    // action.
    field->setAction([&](QWidget* sender) { actions += sender == field; });
    field->setStringValue(QStringLiteral("42"));

    field->awakeFromNib();
    ASSERT_NE(field->cell(), nullptr);
    EXPECT_TRUE(field->cell()->isBezeled());
    EXPECT_EQ(field->cell()->alignment(), Qt::AlignRight);
    EXPECT_FALSE(field->cell()->isEditable());
    EXPECT_EQ(field->cell()->title(), QStringLiteral("42"));
    EXPECT_EQ(field->validator(), validator);
    EXPECT_EQ(field->alignment(), Qt::AlignRight);
    EXPECT_FALSE(field->isEditable());
    // The 20-pixel font set above gives way to 11 pixels.
    EXPECT_EQ(field->font().pixelSize(), 11);
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_FALSE(field->drawsBackground());
    EXPECT_EQ(field->focusRingType(), 1);
    EXPECT_FALSE(field->isOpaque());
    // Shows that the action set before the swap still fires afterwards.
    EXPECT_TRUE(field->sendAction());
    EXPECT_EQ(actions, 1);
}

TEST(UmbraTextFieldTest, AttributedValueCarriesTheShadowOverTheWholeText)
{
    UmbraTextField field;
    const ZVAttributedString empty = field.attributedStringValue();
    EXPECT_TRUE(empty.string.isEmpty());
    // Fatal on failure, because the shadow is dereferenced next. Even an empty text carries one.
    ASSERT_TRUE(empty.shadow.has_value());
    EXPECT_EQ(empty.shadow->color(), QColor(Qt::black));
    EXPECT_EQ(empty.shadow->blurRadius(), 2.0);
    EXPECT_EQ(empty.shadow->offset(), QPointF(0, 0));
    field.setStringValue(QStringLiteral("Radius"));
    EXPECT_EQ(field.attributedStringValue().string, QStringLiteral("Radius"));
    EXPECT_TRUE(field.attributedStringValue().shadow.has_value());
}

TEST(UmbraTextFieldTest, TrimmingWhileTypingKeepsTheCaretWithinTheText)
{
    using Range = UmbraTextField::Range;
    struct Case {
        const char* text;
        Range range;
        const char* replacement;
        const char* expected;
        int caret;
    };
    // One rule fits all the carets: location plus the replacement's length, but no more than the
    // trimmed text's length. For "abc" with {1, 2} replaced by two spaces, the text is "a" and two
    // spaces, trimmed to "a"; 1 + 2 = 3 is held to 1. With {10, 0} and "xyz", 13 is held to 6.
    const Case cases[] = {
        {"abc", {0, 0}, " ", "abc", 1},        // a space at the start: unchanged, caret one past
        {"abc", {3, 0}, "d", "abcd", 4},
        {"abc", {3, 0}, " ", "abc", 3},        // trailing space trimmed: caret held at the end
        {"abc", {10, 0}, "xyz", "abcxyz", 6},  // past the end: appended
        {"a c", {1, 1}, "", "ac", 1},
        {"abc", {1, 2}, "  ", "a", 1},         // location + length lands past the trimmed end
    };
    for (const Case& c : cases) {
        // A new field for each case, so no text or caret is carried over.
        UmbraTextField field;
        field.setTrimCharacterSet(UmbraTextField::whitespaceCharacterSet());
        field.setStringValue(QString::fromLatin1(c.text));
        // False tells the caller not to make the edit: the field has already put in the trimmed
        // text and set the caret itself.
        EXPECT_FALSE(field.textViewShouldChangeTextInRange(c.range, QString::fromLatin1(c.replacement))) << c.text;
        EXPECT_EQ(field.stringValue(), QString::fromLatin1(c.expected)) << c.text << " + '" << c.replacement << "'";
        EXPECT_EQ(field.cursorPosition(), c.caret) << c.text << " + '" << c.replacement << "'";
    }

    UmbraTextField plain;
    plain.setStringValue(QStringLiteral("abc"));
    // Without a trim set the answer is true and the text is untouched; the insertion is left to
    // the caller.
    EXPECT_TRUE(plain.textViewShouldChangeTextInRange({0, 0}, QStringLiteral(" ")));
    EXPECT_EQ(plain.stringValue(), QStringLiteral("abc"));
}

TEST(UmbraTextFieldTest, TypedCharactersAreTrimmedAsTheyComeIn)
{
    QWidget window;
    auto* field = new UmbraTextField(&window);
    // Any character of the string is trimmed, in whatever order they come, not just the pair as a
    // whole.
    field->setTrimCharacterSet(UmbraTextField::characterSetWithCharactersInString(QStringLiteral(" -")));
    field->awakeFromNib();
    window.show();
    field->setFocus();
    // Trimming runs on each key. The space and the dash are each gone as soon as they are typed,
    // so "a" lands at the start of an empty field.
    QTest::keyClicks(field, QStringLiteral(" -ab"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // The space at position 0 is trimmed away, yet the caret still moves one on, as in the first
    // case of the table above.
    EXPECT_EQ(field->cursorPosition(), 1);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("c "));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    // The "c" brings the caret to 3. The space after it would make 4, but it is trimmed and the
    // caret is held at the text's end.
    EXPECT_EQ(field->cursorPosition(), 3);

    // Without a trim set the field behaves as a platform field.
    auto* plain = new UmbraTextField(&window);
    plain->setFocus();
    QTest::keyClicks(plain, QStringLiteral(" a "));
    EXPECT_EQ(plain->text(), QStringLiteral(" a "));
}

TEST(UmbraTextFieldCellTest, BezelIsSlateWithALighterLineAndNoBezelIsTransparent)
{
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        UmbraTextFieldCell cell;
        cell.setBezeled(true);
        cell.drawWithFrame(painter, QRectF(0, 0, 20, 10), nullptr);
    }
    // Opposite corners carry the lighter line and the middle shows the slate fill.
    EXPECT_EQ(image.pixel(0, 0), qRgb(81, 95, 108));
    EXPECT_EQ(image.pixel(19, 9), qRgb(81, 95, 108));
    EXPECT_EQ(image.pixel(10, 5), qRgb(47, 64, 78));

    // Wiped first, so that a transparent middle can only mean that the second cell drew nothing
    // there.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Nothing is set on this cell: a cell has no bezel unless told to.
        UmbraTextFieldCell cell;
        cell.drawWithFrame(painter, QRectF(0, 0, 20, 10), nullptr);
    }
    EXPECT_EQ(qAlpha(image.pixel(10, 5)), 0);
}

TEST(UmbraTextFieldTest, FieldDrawsItsBezelAndShadowedWhiteText)
{
    UmbraTextField field;
    field.resize(80, 18);
    field.setStringValue(QStringLiteral("WWWW"));
    // No bezel is asked for anywhere in this test, yet the picture below has one: the field brings
    // it along, unlike a bare cell.
    field.awakeFromNib();
    field.show(); // the platform lays its text out once shown
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    const QImage bezeled = field.grab().toImage();
    EXPECT_EQ(bezeled.pixel(0, 0), qRgb(81, 95, 108));
    EXPECT_EQ(bezeled.pixel(70, 9), qRgb(47, 64, 78));

    field.setBezeled(false);
    const QImage bare = field.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // No bezel: transparent away from the text, white letters with a dark halo.
    EXPECT_EQ(qAlpha(bare.pixel(75, 1)), 0);
    bool sawWhite = false;
    bool sawShadow = false;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb p = bare.pixel(x, y);
            // Alpha is tested along with the colour. A fully transparent pixel reads as red 0, so
            // without the alpha test empty ground would count as shadow.
            sawWhite |= qRed(p) > 200 && qAlpha(p) > 200;
            sawShadow |= qAlpha(p) > 0 && qRed(p) < 40;
        }
    }
    EXPECT_TRUE(sawWhite);
    EXPECT_TRUE(sawShadow);
}

TEST(ZVBlackSecureTextFieldTest, HidesTextAndTrims)
{
    ZVBlackSecureTextField field;
    field.setTrimCharacterSet(UmbraTextField::whitespaceCharacterSet());
    field.awakeFromNib();
    // The swap has to give this field the secure kind of cell, not the one a plain dark field
    // gets.
    EXPECT_NE(dynamic_cast<ZVBlackSecureTextFieldCell*>(field.cell()), nullptr);
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    field.setStringValue(QStringLiteral("secret"));
    // The leading space is trimmed off again, so the text stays as it was. The value read back is
    // the real text, since the password mode changes only what is shown.
    field.textViewShouldChangeTextInRange({0, 0}, QStringLiteral(" "));
    EXPECT_EQ(field.stringValue(), QStringLiteral("secret"));
    EXPECT_EQ(field.font().pixelSize(), 11);
}

TEST(ZVBlackTextViewTest, DrawsThePanelBackgroundUnderWhiteText)
{
    ZVBlackTextView view;
    view.resize(100, 60);
    view.setPlainText(QStringLiteral("Notes"));
    // The view leaves its own background off; an opaque one would cover the panel picture.
    EXPECT_FALSE(view.drawsBackground());
    EXPECT_EQ(view.textColor(), QColor(Qt::white));
    const QImage drawn = view.viewport()->grab().toImage();
    const QImage background = UmbraPanel::contentBackgroundImage();
    ASSERT_FALSE(background.isNull());
    // Near the lower right corner, away from the short text at the top, and compared at the same
    // scale as the picture is drawn.
    EXPECT_EQ(drawn.pixel(95, 55), background.scaled(view.viewport()->size()).pixel(95, 55));
}

TEST(UmbraBoxTest, FramesRulesAtTopAndBottom)
{
    UmbraBox box;
    box.resize(40, 20);
    const QImage drawn = hudtest::render(&box);
    const QRgb grid = UmbraPanel::majorGridColor().rgba();
    EXPECT_EQ(drawn.pixel(0, 0), grid);
    EXPECT_EQ(drawn.pixel(39, 19), grid);
    EXPECT_EQ(qAlpha(drawn.pixel(20, 10)), 0);
    // Row 1 is already clear, so the top rule is a single pixel thick.
    EXPECT_EQ(qAlpha(drawn.pixel(20, 1)), 0);
}

// A container of the palettes' own kind, and a button subclass.
class PaletteBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// Adds nothing but a class of its own, which is enough for the dash line to refuse it presses.
class FancyButton : public ZVPlatformButton {
    Q_OBJECT
public:
    using ZVPlatformButton::ZVPlatformButton;
};

TEST(DashLineTest, TakesItsGeometryFromItsContainer)
{
    QWidget plain;
    plain.resize(300, 200);
    // Created before the line, so the line starts in front of it; the index check below can pass
    // only if awakeFromNib moves the line back.
    auto* sibling = new QWidget(&plain);
    auto* line = new DashLine(&plain);
    line->setGeometry(20, 50, 100, 10);
    line->awakeFromNib();
    // The x and width set above are dropped in favour of the container's full width. The y goes
    // from 50 to 59 and the height becomes 25.
    EXPECT_EQ(line->geometry(), QRect(0, 59, 300, 25));
    EXPECT_EQ(plain.children().indexOf(line), 0); // behind its siblings
    EXPECT_EQ(plain.children().indexOf(sibling), 1);

    UmbraSheetContentView sheet;
    sheet.resize(240, 100);
    auto* inSheet = new DashLine(&sheet);
    inSheet->setGeometry(30, 10, 100, 10);
    inSheet->awakeFromNib();
    // A sheet's content view counts like a plain widget: full width, no inset, and y again 9
    // further down.
    EXPECT_EQ(inSheet->geometry(), QRect(0, 19, 240, 25));

    PaletteBox other;
    other.resize(300, 200);
    auto* inset = new DashLine(&other);
    inset->setGeometry(20, 50, 100, 10);
    inset->awakeFromNib();
    // Any other class of container, here PaletteBox, gets an inset of 8 at each side: 300 − 16 =
    // 284.
    EXPECT_EQ(inset->geometry(), QRect(8, 59, 284, 25));
}

TEST(DashLineTest, DrawsAlongItsBottomAndPassesPressesOnlyToPlainButtons)
{
    QWidget panel;
    panel.resize(200, 100);
    auto* plainButton = new ZVPlatformButton(&panel);
    plainButton->setGeometry(10, 10, 60, 30);
    int plainClicks = 0;
    plainButton->setAction([&](QWidget*) { ++plainClicks; });
    auto* line = new DashLine(&panel);
    // Placed at the panel's origin, so a point in the line has the same coordinates in the panel.
    // It lies over the button, being created after it.
    line->setGeometry(0, 0, 200, 50);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    EXPECT_EQ(line->hitTest(QPoint(20, 20)), nullptr);
    EXPECT_EQ(panel.childAt(20, 20), plainButton); // ordinary clicks pass through the line
    // Sent straight to the line, bypassing the normal search for a target, to show that the line
    // hands the press on to the button beneath.
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(plainButton->isHighlighted());
    // The release goes to the button in its own coordinates: (20, 20) in the panel is (10, 10) in
    // a button placed at (10, 10). Press and release together make one click.
    QTest::mouseRelease(plainButton, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(plainClicks, 1);

    // A button subclass under the line gets nothing.
    auto* fancy = new FancyButton(&panel);
    fancy->setGeometry(100, 10, 60, 30);
    // A child added to a parent already on screen stays hidden until shown.
    fancy->show();
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(110, 20));
    EXPECT_FALSE(fancy->isHighlighted());

    const QImage drawn = hudtest::render(line);
    EXPECT_GT(qAlpha(drawn.pixel(100, 48)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(100, 40)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(199, 48)), 0); // one point short of the right end
}

TEST(ZVThickDashLineTest, StretchesTheLineOverItsBounds)
{
    ZVThickDashLine line;
    line.resize(50, 6);
    // Both ways of finding a target have to skip the line: its own hitTest and the attribute by
    // which Qt passes mouse events through.
    EXPECT_EQ(line.hitTest(QPoint(1, 1)), nullptr);
    EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage drawn = hudtest::render(&line);
    // The first and last of the six rows both carry ink, so the picture is stretched over the
    // whole height.
    EXPECT_GT(qAlpha(drawn.pixel(25, 0)), 0);
    EXPECT_GT(qAlpha(drawn.pixel(25, 5)), 0);
}

} // namespace

}  // namespace UmbraTextFieldTest

#include "UmbraTextFieldTest.moc"
