/*
 * Checks a colour picker page that turns typed text into a hex code and works beside a
 * QColorDialog. The text tests call its static functions directly, and the interface tests ask it
 * for its pane, labels and help view. The editing tests close the loop of a colour panel: typing
 * makes the picker change the dialog's colour, and the dialog's change signal calls setColor on
 * the picker again. That echo must leave the typed text alone, while a colour chosen in the dialog
 * must replace it.
 */
#include "plugins/chromacode/ZVChromacode.h"

#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTranslator>

#include <gtest/gtest.h>

namespace ZVChromacodeTest {

// The colour dialog asks the desktop portal over D-Bus whether it may pick
// screen colours; libdbus keeps that connection's buffer for the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its plain name, so it needs C linkage, default
    // visibility and protection from being dropped as unused. Leaks whose stack passes through the
    // named library are then left out of the report.
    return "leak:libdbus-1.so\n";
}

namespace {

// The panel's part: every change of the dialog's colour reaches the picker.
struct PanelWithPicker {
    PanelWithPicker()
    {
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.setOption(QColorDialog::NoButtons);
        QObject::connect(&dialog, &QColorDialog::currentColorChanged, &dialog,
            [this](const QColor& color) { picker.setColor(color); });
        pane = picker.provideNewView(true);
        // The dialog sends no signal for the colour it already has, so the field is given its
        // first value by hand.
        picker.setColor(dialog.currentColor());
    }
    // The destructor body runs before the members are destroyed, so the pane goes while the picker
    // and the dialog still exist.
    ~PanelWithPicker() { delete pane; }

    QColorDialog dialog;
    // Declared after the dialog because it is built with the dialog's address, and therefore
    // destroyed before it.
    ZVChromacode picker{&dialog};
    QWidget* pane = nullptr;
};

// Types into the field as a person would, one key at a time.
void typeText(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // Removes the selected old text first, which is an edit of its own. Each following key is
    // another edit, so the picker also sees the unfinished texts.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

class TestCatalogue : public QTranslator {
public:
    // No catalogue file is loaded here, so the base class would call itself empty, and Qt
    // announces a language change only for a translator that is not.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        const QString english = QString::fromUtf8(source);
        if (english == QLatin1String("Select the desired color."))
            return QStringLiteral("Choisissez la couleur.");
        if (english == QLatin1String("Web Colors"))
            return QStringLiteral("Couleurs web");
        // A null string means that there is no translation, and Qt falls back to the source text.
        return {};
    }
};

class PaneWithoutView : public ZVChromacode {
public:
    using ZVChromacode::ZVChromacode;

protected:
    // Stands for a pane that fails to load, so that provideNewView takes its error path.
    bool loadPane() override { return false; }
};

} // namespace

TEST(ZVChromacodeText, CodesForTypedTexts)
{
    // Keywords match whole texts in any case. Otherwise the hex digits are collected: one or two
    // are repeated to six, three are doubled, four or five give black, and from seven on the first
    // six count. So " red", with its space, is no keyword; its digits e and d give #ededed. "bad"
    // doubles to #bbaadd, and "zzz" and the empty text, with no digits, give black.
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"Red", "#ff0000"}, {"RED", "#ff0000"}, {"red", "#ff0000"}, {" red", "#ededed"},
        {"#abc", "#aabbcc"}, {"abc", "#aabbcc"}, {"ab", "#ababab"}, {"a", "#aaaaaa"},
        {"#12345", "#000000"}, {"#1234", "#000000"}, {"#1234567", "#123456"}, {"bad", "#bbaadd"},
        {"zzz", "#000000"}, {"", "#000000"}, {"grey", "#808080"}, {"gray", "#808080"},
        {"aliceblue", "#f0f8ff"}, {"yellowgreen", "#9acd32"}, {"  x 7f", "#7f7f7f"},
    };
    for (const auto& entry : cases) {
        QColor color;
        EXPECT_EQ(ZVChromacode::codeForText(QString::fromUtf8(entry.text), false, &color), entry.code)
            << entry.text;
        // The colour handed back through the pointer has to agree with the returned code.
        EXPECT_EQ(color.name(), entry.code) << entry.text;
    }
    // The uppercase flag applies to keywords too, and the colour pointer may be left out.
    EXPECT_EQ(ZVChromacode::codeForText(QStringLiteral("red"), true), "#FF0000");
}

TEST(ZVChromacodeText, KeywordTableHoldsTheCssKeywords)
{
    const auto& table = ZVChromacode::keywordTable();
    EXPECT_EQ(table.size(), 147);
    EXPECT_EQ(table.value(QStringLiteral("aliceblue")), "#F0F8FF");
    EXPECT_EQ(table.value(QStringLiteral("yellowgreen")), "#9ACD32");
    // Qt's own SVG colour names are the same list, with "transparent" beside it.
    QStringList qtNames = QColor::colorNames();
    qtNames.removeAll(QStringLiteral("transparent"));
    // With equal sizes, finding each Qt name in the table below proves that the two lists are the
    // same.
    EXPECT_EQ(qtNames.size(), table.size());
    for (const QString& name : qtNames) {
        ASSERT_TRUE(table.contains(name)) << name.toStdString();
        // Keys are lowercase and values uppercase, while QColor::name gives lowercase digits,
        // hence the conversion.
        EXPECT_EQ(table.value(name), QColor::fromString(name).name().toUpper()) << name.toStdString();
    }
}

TEST(ZVChromacodeText, CodesForColours)
{
    EXPECT_EQ(ZVChromacode::codeForColor(QColor(255, 0, 0), false), "#ff0000");
    EXPECT_EQ(ZVChromacode::codeForColor(QColor(255, 0, 0), true), "#FF0000");
    EXPECT_EQ(ZVChromacode::codeForColor(QColor::fromHsv(120, 255, 255), false), "#00ff00");
    EXPECT_EQ(ZVChromacode::codeForColor(QColor::fromCmyk(0, 255, 255, 0), false), "#ff0000");
    // Components are rounded to the nearest byte: 0.5 * 255 = 127.5 gives 80 and 0.498 * 255 =
    // 126.99 gives 7f.
    EXPECT_EQ(ZVChromacode::codeForColor(QColor::fromRgbF(0.5f, 0.498f, 0.0f), false), "#807f00");
    // 0.002 * 255 = 0.51 rounds up to 01, while 0.001 * 255 = 0.255 falls to 00.
    EXPECT_EQ(ZVChromacode::codeForColor(QColor::fromRgbF(0.002f, 0.001f, 1.0f), false), "#0100ff");
    // An invalid colour gives black instead of an empty code.
    EXPECT_EQ(ZVChromacode::codeForColor(QColor(), false), "#000000");
    EXPECT_EQ(ZVChromacode::codeForColor(QColor(), true), "#000000");
}

TEST(ZVChromacodeInterface, AnswersThePanel)
{
    QColorDialog dialog;
    ZVChromacode picker(&dialog);
    EXPECT_TRUE(picker.supportsMode(65535));
    // Includes both neighbours of the supported value, so a range check or a bit test in place of
    // equality would be noticed.
    for (int mode : {0, 1, 6, 65534, 65536, -1})
        EXPECT_FALSE(picker.supportsMode(mode)) << mode;
    EXPECT_EQ(picker.currentMode(), 65535);
    EXPECT_EQ(picker.minContentSize(), QSize(120, 210));
    EXPECT_EQ(picker.buttonToolTip(), "Web Colors");
    EXPECT_FALSE(picker.provideNewButtonImage().isNull());
    EXPECT_FALSE(picker.uppercasesHex());

    QWidget* pane = picker.provideNewView(true);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), "ChromacodePane");
    // Later requests return the pane made by the first one, whatever the flag says.
    EXPECT_EQ(picker.provideNewView(false), pane);
    EXPECT_EQ(picker.provideNewView(true), pane);
    EXPECT_EQ(picker.copyButton()->text(), "Copy to Clipboard");
}

TEST(ZVChromacodeInterface, PaneThatCouldNotBeMadeIsReported)
{
    QColorDialog dialog;
    PaneWithoutView picker(&dialog);
    QString logged;
    // A message handler is a plain function pointer, so the lambda can capture nothing and reaches
    // the local string through this static pointer.
    static QString* sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        sink->append(message);
    });
    EXPECT_EQ(picker.provideNewView(true), nullptr);
    // Put back before `logged` goes out of scope, since the handler writes to it.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged.contains("colorPickerView is nil!")) << logged.toStdString();
}

TEST(ZVChromacodeInterface, HelpTextIsTranslatedAndFollowsNoLink)
{
    TestCatalogue catalogue;
    // Installed before the pane is made, because the help text is translated while it is being
    // built. Taking the catalogue away again leaves the finished text as it is.
    QCoreApplication::installTranslator(&catalogue);
    QColorDialog dialog;
    ZVChromacode picker(&dialog);
    picker.provideNewView(true);
    EXPECT_EQ(picker.buttonToolTip(), "Couleurs web");
    QCoreApplication::removeTranslator(&catalogue);

    ChromacodeWebView* help = picker.helpView();
    ASSERT_NE(help, nullptr);
    const QString text = help->toPlainText();
    EXPECT_TRUE(text.contains("Choisissez la couleur.")) << text.toStdString();
    EXPECT_FALSE(text.contains("Select the desired color.", Qt::CaseInsensitive));
    // Sentences the catalogue lacks stay in English.
    EXPECT_TRUE(text.contains("Copy to Clipboard"));
    // With both switched off, QTextBrowser still reports a clicked link but does not go to it.
    EXPECT_TRUE(help->openLinks() == false && help->openExternalLinks() == false);

    // Its own resources load; nothing outside them does.
    EXPECT_TRUE(help->loadResource(QTextDocument::ImageResource, QUrl("icon.png")).isValid());
    EXPECT_FALSE(help->loadResource(QTextDocument::HtmlResource, QUrl("file:///etc/passwd")).isValid());
    EXPECT_FALSE(help->loadResource(QTextDocument::HtmlResource, QUrl("https://example.com/")).isValid());
    EXPECT_FALSE(help->loadResource(QTextDocument::HtmlResource, QUrl("../other/page.html")).isValid());

    const QUrl before = help->source();
    QSignalSpy sources(help, &QTextBrowser::sourceChanged);
    QSignalSpy anchors(help, &QTextBrowser::anchorClicked);
    help->setHtml(R"(<a href="https://example.com/">linklinklink</a>)");
    QWidget* pane = picker.provideNewView(false);
    // The pane has to be laid out and on screen before the position of the link can be asked for
    // and clicked.
    pane->resize(240, 300);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    QTextCursor onLink(help->document());
    // Position 3 lies well inside the twelve letters of the link. cursorRect answers in viewport
    // coordinates, which is why the clicks go to the viewport.
    onLink.setPosition(3);
    const QPoint at = help->cursorRect(onLink).center();
    QTest::mousePress(help->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(help->viewport(), Qt::LeftButton, {}, at);
    // The click did reach the link, so the unchanged source below is not merely the result of a
    // miss.
    EXPECT_EQ(anchors.count(), 1);
    EXPECT_EQ(sources.count(), 0);
    EXPECT_EQ(help->source(), before);
}

TEST(ZVChromacodeEditing, TypingSetsThePanelsColourAndKeepsTheText)
{
    PanelWithPicker panel;
    QLineEdit* field = panel.picker.codeField();
    ASSERT_NE(field, nullptr);
    QSignalSpy changes(&panel.dialog, &QColorDialog::currentColorChanged);

    typeText(field, QStringLiteral("Red"));
    EXPECT_EQ(field->text(), "Red");
    EXPECT_EQ(panel.dialog.currentColor(), QColor(255, 0, 0));
    EXPECT_EQ(panel.picker.currentColor(), QColor(255, 0, 0));
    // "R" is no digit (black), "Re" gives #eeeeee, "Red" is the keyword.
    ASSERT_GE(changes.count(), 2);
    // Counted from the end, because the number of earlier signals can vary: clearing the field and
    // typing "R" both give black, and an unchanged colour is not signalled again.
    EXPECT_EQ(changes.at(changes.count() - 2).at(0).value<QColor>(), QColor(0xee, 0xee, 0xee));

    // Return replaces the typed text with the code of its colour; until then the field keeps what
    // was typed.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "#ff0000");

    panel.picker.setUppercasesHex(true);
    typeText(field, QStringLiteral("red"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "#FF0000");
}

// In the colour panel the dialog and the page share one window: a typed
// colour that the dialog finds among its wells must not take the field's focus.
TEST(ZVChromacodeEditing, TypingKeepsTheFocusWhenTheDialogSelectsOneOfItsWells)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Allocated on the heap because the layout makes it a child of the window, which then deletes
    // it.
    auto* dialog = new QColorDialog;
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setOption(QColorDialog::NoButtons);
    // Drops the dialog's own window type, so that it becomes an ordinary child sharing the
    // window's focus chain.
    dialog->setWindowFlags(Qt::Widget);
    layout->addWidget(dialog);
    ZVChromacode picker(dialog);
    QWidget* pane = picker.provideNewView(true);
    layout->addWidget(pane);
    QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog,
                     [&picker](const QColor& color) { picker.setColor(color); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLineEdit* field = picker.codeField();
    // "t" is no colour yet: black, the dialog's first well.
    typeText(field, QStringLiteral("tea"));
    // focusWidget names the child that holds the focus within this window, so the check does not
    // depend on the window being active. "tea" passes through black for "t" and ends at #eaeaea,
    // and the dialog follows both.
    EXPECT_EQ(window.focusWidget(), field);
    EXPECT_EQ(field->text(), "tea");
}

TEST(ZVChromacodeEditing, ColourFromTheDialogReplacesTheFieldBeingEdited)
{
    PanelWithPicker panel;
    QLineEdit* field = panel.picker.codeField();
    typeText(field, QStringLiteral("ab"));
    EXPECT_EQ(field->text(), "ab");
    // Comes back through the same signal as the echo of a typed colour, but did not start in the
    // field, so the unfinished "ab" gives way to the full code.
    panel.dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(field->text(), "#123456");
    panel.dialog.setCurrentColor(QColor::fromHsv(240, 255, 255));
    EXPECT_EQ(field->text(), "#0000ff");
}

TEST(ZVChromacodeEditing, CopiesTheSelectedPartAsTextAndTheWholeColour)
{
    PanelWithPicker panel;
    QLineEdit* field = panel.picker.codeField();
    panel.dialog.setCurrentColor(QColor(0x9a, 0xcd, 0x32));
    ASSERT_EQ(field->text(), "#9acd32");

    // Two characters from index 1 of "#9acd32", which is "9a" without the number sign.
    field->setSelection(1, 2);
    QTest::mouseClick(panel.picker.copyButton(), Qt::LeftButton);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "9a");
    // The selection limits only the text; the colour on the clipboard is still the complete one.
    EXPECT_EQ(data->colorData().value<QColor>(), QColor(0x9a, 0xcd, 0x32));
    const QStringList formats = data->formats();
    ASSERT_GE(formats.size(), 2);
    // Text is listed ahead of the colour, so a program that takes the first format it knows gets
    // the text.
    EXPECT_LT(formats.indexOf("text/plain"), formats.indexOf("application/x-color"));
    EXPECT_GE(formats.indexOf("text/plain"), 0);

    // With nothing selected, the whole code is copied.
    field->deselect();
    panel.picker.copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#9acd32");
}

}  // namespace ZVChromacodeTest
