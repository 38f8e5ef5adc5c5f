/*
 * Loads colour picker plug-ins from a temporary folder into the colour panel, then checks the
 * tabs, the log lines and the exchange of colours between the dialog and the code page. The folder
 * holds one fit plug-in among several unfit files, and a capture object takes over Qt's message
 * handler while it lives so that the reasons for skipping can be searched. The colour dialog has
 * the first tab and a loaded picker comes after it.
 */
#include "app/ZVColorPanelWindow.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace ZVColorPanelWindowTest {

namespace {

// Global because Qt's message handler is a plain function pointer and its lambda can capture
// nothing. Two captures must therefore not overlap.
QStringList* g_log = nullptr;

struct LogCapture {
    LogCapture()
    {
        // Set before the handler is installed, since a message may arrive at once and the handler
        // does not test for null. The destructor undoes the two steps in the opposite order.
        g_log = &lines;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            g_log->append(message);
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        g_log = nullptr;
    }
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

bool copyInto(const QString& from, const QDir& folder, const QString& name)
{
    return QFile::copy(from, folder.filePath(name));
}

// A folder with the code page and one picker of every unfit kind.
struct PickersFolder {
    // The steps use EXPECT_TRUE because the ASSERT macros return from the function, which a
    // constructor does not allow.
    PickersFolder()
    {
        const QDir dir(folder.path());
        const QDir unfit(QStringLiteral(ZV_TEST_UNFIT_COLORPICKERS_DIR));
        EXPECT_TRUE(copyInto(QStringLiteral(ZV_CHROMACODE_PLUGIN), dir, QStringLiteral("Chromacode.so")));
        EXPECT_TRUE(copyInto(unfit.filePath("TestColorPicker-other-version.so"), dir, "OtherVersion.so"));
        EXPECT_TRUE(copyInto(unfit.filePath("TestColorPicker-no-mode.so"), dir, "NoMode.so"));
        QFile broken(dir.filePath("Broken.so"));
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // \x7f escape. The bytes begin like an ELF file and then break off.
        broken.write("\x7f" "ELF not really a library");
        broken.close();
        // A link to a target that does not exist: the folder lists the name, but it cannot be
        // opened.
        EXPECT_TRUE(QFile::link(dir.filePath("Absent.so.target"), dir.filePath("Missing.so")));
    }
    QTemporaryDir folder;
};

} // namespace

TEST(ZVColorPanelWindowTest, LoadsFitPickersAndSkipsTheRestWithALogLine)
{
    // Declared before the window, so the folder and its libraries are removed after the window is
    // gone.
    PickersFolder pickers;

    ZVColorPanelWindow window;
    LogCapture log;
    window.loadPickers(pickers.folder.path());
    const QString all = log.lines.join('\n');

    EXPECT_EQ(window.pickerCount(), 1u) << all.toStdString();
    // Two tabs are the dialog plus the one fit picker. The assertion stops the test before
    // widget(1) could be null.
    ASSERT_EQ(window.tabs()->count(), 2);
    EXPECT_EQ(window.tabs()->widget(0), window.colorDialog());
    EXPECT_EQ(window.tabs()->tabToolTip(1), "Web Colors");
    EXPECT_FALSE(window.tabs()->tabIcon(1).isNull());
    EXPECT_EQ(window.tabs()->widget(1)->objectName(), "ChromacodePane");
    EXPECT_GE(window.tabs()->widget(1)->minimumWidth(), 120);
    EXPECT_GE(window.tabs()->widget(1)->minimumHeight(), 210);

    for (const char* name : {"Broken.so", "Missing.so", "OtherVersion.so", "NoMode.so"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(name))) << name << "\n" << all.toStdString();
    EXPECT_TRUE(all.contains("version 2 not 1")) << all.toStdString();
    EXPECT_TRUE(all.contains("supports no mode 65535")) << all.toStdString();
    // A picker that loads leaves no line in the log, so its name must not appear.
    EXPECT_FALSE(all.contains("Chromacode.so")) << all.toStdString();
}

TEST(ZVColorPanelWindowTest, LibraryWithoutTheEntryIsSkipped)
{
    QTemporaryDir folder;
    // The test-support shared libraries of Qt lack the picker's entry.
    const QString qtCore = QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt6Test.so.6");
    // The path follows the Debian layout for x86-64, and the test stops here on a system that
    // keeps the library elsewhere.
    ASSERT_TRUE(QFile::exists(qtCore));
    ASSERT_TRUE(QFile::copy(qtCore, QDir(folder.path()).filePath("NoEntry.so")));
    ZVColorPanelWindow window;
    LogCapture log;
    window.loadPickers(folder.path());
    EXPECT_EQ(window.pickerCount(), 0u);
    EXPECT_EQ(window.tabs()->count(), 1);
    const QString all = log.lines.join('\n');
    EXPECT_TRUE(all.contains("NoEntry.so") && all.contains("lacks zv_colorpicker_abi_version")) << all.toStdString();
}

TEST(ZVColorPanelWindowTest, DialogAndCodePageStayInStep)
{
    PickersFolder pickers;
    ZVColorPanelWindow window;
    {
        // Swallows the expected lines about the unfit pickers. The block ends the capture before
        // the rest of the test.
        LogCapture quiet;
        window.loadPickers(pickers.folder.path());
    }
    ASSERT_EQ(window.tabs()->count(), 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* field = window.tabs()->widget(1)->findChild<QLineEdit*>("colorHex");
    ASSERT_TRUE(field);

    window.colorDialog()->setCurrentColor(QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(field->text(), "#336699");

    window.tabs()->setCurrentIndex(1);
    field->setFocus();
    field->selectAll();
    // The keys arrive one by one, and the dialog takes the colour without Return. The field keeps
    // the typed name, so the dialog's change is not written back over it; Return then turns it
    // into #4682b4.
    QTest::keyClicks(field, "steelblue");
    EXPECT_EQ(window.colorDialog()->currentColor(), QColor(0x46, 0x82, 0xb4));
    EXPECT_EQ(field->text(), "steelblue");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "#4682b4");
}

}  // namespace ZVColorPanelWindowTest
