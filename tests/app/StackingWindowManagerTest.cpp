// The real editor under a stacking window manager (openbox on an X server of
// its own), driven with real pointer and key events (xdotool): the menu bar
// stays on screen above a screen-sized document and survives the window
// manager's close; the palettes float above every document; a click on a
// palette leaves the keys with the document.
#include "app/ZVSingleInstance.h"
#include "support/X11Windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <functional>
#include <set>

namespace StackingWindowManagerTest {

namespace {

// Window titles exactly as clientNames() returns them. expectPalettesAboveDocuments() looks each
// one up by its full text, so a palette whose title changes counts as not found and fails there.
const QStringList kPaletteNames = {"Tools", "Tool Options", "Layers", "Swatches", "Brushes"};

// Polls every 50 ms and asks the condition before looking at the clock, so a condition that
// already holds returns at once and is tried at least once even with a limit of 0. Time spent
// inside the condition counts towards the limit.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 15000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The share of the pixels of `area` on screen that are near `colour`.
double shareOfColour(const QImage& screen, const QRect& area, QColor colour)
{
    // QImage::pixel() needs coordinates inside the picture, so a window that hangs over the edge
    // is judged by its visible part alone. An area wholly off screen gives 0 instead of a division
    // by zero.
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty())
        return 0;
    int near = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor shown(screen.pixel(x, y));
            // The three channel differences are summed, and the comparison adds 1 or 0. Against
            // (230, 20, 20), a pixel (220, 30, 35) differs by 10 + 10 + 15 = 35 and counts; (210,
            // 30, 30) differs by 40 and does not.
            near += qAbs(shown.red() - colour.red()) + qAbs(shown.green() - colour.green())
                        + qAbs(shown.blue() - colour.blue())
                    < 40;
        }
    }
    return double(near) / (inside.width() * inside.height());
}

// The share of the pixels that differ between two pictures of one size.
double shareChanged(const QImage& a, const QImage& b)
{
    // Pictures of different sizes count as wholly changed, so a palette that was resized between
    // two screenshots reads as different. Two null pictures have equal sizes, hence the second
    // test, which also keeps the division below from being by zero.
    if (a.size() != b.size() || a.isNull())
        return 1;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return double(changed) / (a.width() * a.height());
}

// Gives each test its own X server, folder, window manager and editor process. The helpers look at
// the screen through the xcb connection, while input goes in through xdotool, so nothing here
// reaches into the editor's objects.
class StackingWindowManagerTest : public testing::Test {
protected:
    // The order matters: the tools are looked for first, then the server starts, since its display
    // name goes into the environment that every later process gets. A skip here leaves out the
    // test body, but TearDown() still runs, with processes that may never have started.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(m_folder.isValid());
        if (!m_server.start(QStringLiteral("1920x1200x24")))
            GTEST_SKIP() << "no private X server (Xvfb) could start";
        m_environment = QProcessEnvironment::systemEnvironment();
        // The folders are made before any process starts, because the variables below point into
        // them and a TMPDIR that does not exist would make temporary files fail.
        for (const char* folder : {"config", "data", "tmp", "home"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(folder));
        m_environment.insert(QStringLiteral("ZANVORA_CONFIG_DIR"), m_folder.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
        // startEditor() probes this same path, and a second launch inherits it. That keeps both
        // with the editor of this test and away from one the developer has open.
        m_environment.insert(QString::fromLatin1(ZVSingleInstance::SocketNameVariable),
                             m_folder.filePath(QStringLiteral("instance.socket")));
        m_environment.insert(QStringLiteral("DISPLAY"), m_server.display());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // These three belong to the session the tests were started from: its Wayland display, its
        // X authority file and its startup notification. None of them fits the private server.
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_environment.remove(QStringLiteral("XAUTHORITY"));
        m_environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));

        // With HOME and XDG_CONFIG_HOME in the temporary folder, openbox does not read the
        // developer's own settings, which could change focus or stacking.
        m_windowManager.setProcessEnvironment(m_environment);
        m_windowManager.setStandardErrorFile(QProcess::nullDevice());
        m_windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_windowManager.waitForStarted());
        // waitForStarted() only tells that the process exists. Windows opened before openbox has
        // taken the screen would not be managed yet, so the announcement on the root window is
        // awaited too.
        ASSERT_TRUE(waitFor([&] { return windowManagerRuns(); }))
            << "openbox never took the screen";
    }

    void TearDown() override
    {
        // The editor goes first, so it never sees its window manager leave. kill() lets neither
        // process ask or save anything, and waiting for the end means both are gone before the
        // members, the folder among them, are destroyed.
        for (QProcess* process : {&m_editor, &m_windowManager}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    xcb_connection_t* x() const { return m_server.connection(); }

    // Whether a window manager has announced itself on the root window.
    bool windowManagerRuns() const
    {
        // The 1 asks for the atom only if it exists already, so the answer is XCB_ATOM_NONE until
        // some client has created it. sizeof counts the closing zero, which X does not want, hence
        // the - 1.
        static const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* check =
            xcb_intern_atom_reply(x(), xcb_intern_atom(x(), 1, sizeof(name) - 1, name), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x())).data;
        xcb_get_property_reply_t* property = check && check->atom != XCB_ATOM_NONE
            ? xcb_get_property_reply(x(), xcb_get_property(x(), 0, screen->root, check->atom, XCB_ATOM_WINDOW, 0, 1),
                                     nullptr)
            : nullptr;
        // One 32-bit unit was requested, so a property that holds a window id comes back as
        // exactly 4 bytes; an absent property has length 0.
        const bool runs = property && xcb_get_property_value_length(property) == 4;
        // xcb hands replies over to the caller, who frees them. Either may be null here, which
        // free() accepts.
        std::free(check);
        std::free(property);
        return runs;
    }

    // The file's name matters beyond the disk: the document window carries it as its title, and
    // client() finds the window by it. The suffix also picks the format that save() writes.
    QString image(const QString& name, QSize size, QColor colour) const
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(m_folder.filePath(name)));
        return m_folder.filePath(name);
    }

    void startEditor(const QStringList& files)
    {
        m_editor.setProcessEnvironment(m_environment);
        // The editor's error output appears in the test's own output, which helps when a wait
        // below runs out.
        m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_editor.start(QStringLiteral(ZANVORA_BINARY), QStringList{"-dontShowWelcomeScreen", "YES"} + files);
        ASSERT_TRUE(m_editor.waitForStarted());
        // An accepted connection shows that the editor is far enough along to take files from a
        // second launch. Each round uses a new socket, so a failed attempt leaves no state for the
        // next one.
        ASSERT_TRUE(waitFor([&] {
            QLocalSocket probe;
            probe.connectToServer(m_folder.filePath(QStringLiteral("instance.socket")));
            return probe.waitForConnected(100);
        }, 30000)) << "the editor never listened";
    }

    // A second launch hands the files to the running editor.
    void openInRunningEditor(const QString& file)
    {
        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.start(QStringLiteral(ZANVORA_BINARY), {QStringLiteral("-dontShowWelcomeScreen"), QStringLiteral("YES"), file});
        // The second process has to end by itself. If it became an editor of its own instead of
        // handing the file over, it would keep running and this wait would run out.
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    // Real events, through the X server, as a person's.
    void xdotool(const QStringList& arguments)
    {
        // Each call runs to its end, so events enter the X server in the order of the calls. The
        // editor may still be handling them when this returns, which is why tests poll for the
        // effect.
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForFinished(10000));
        ASSERT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString();
    }
    void clickAt(QPoint at)
    {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        xdotool({"click", "1"});
    }

    // The managed window with the name, 0 when there is none.
    quint32 client(const QString& name) const
    {
        // The list runs from the lowest window to the highest, so with two windows of one name the
        // lower is returned. 0 works as "none" because X never gives that id to a window.
        for (quint32 window : zvtest::x11ClientStacking(x())) {
            if (zvtest::x11WindowName(x(), window) == name)
                return window;
        }
        return 0;
    }
    QStringList clientNames() const
    {
        QStringList names;
        for (quint32 window : zvtest::x11ClientStacking(x()))
            names.append(zvtest::x11WindowName(x(), window));
        return names;
    }
    // The viewable windows of the editor that no window manager manages
    // (its open menus).
    std::set<quint32> openPopups() const
    {
        // Unmapped windows stay in the X tree, so the viewable test is needed to see a menu close.
        // The process id leaves out windows of other clients, and the managed list leaves out
        // documents, palettes and the bar.
        std::set<quint32> popups;
        const std::vector<quint32> managed = zvtest::x11ClientStacking(x());
        for (const zvtest::X11Window& window : zvtest::x11StackingOrder(x())) {
            if (window.viewable && window.pid == m_editor.processId()
                && std::find(managed.begin(), managed.end(), window.id) == managed.end())
                popups.insert(window.id);
        }
        return popups;
    }

    // Every palette shown is above every document in the window manager's stacking.
    void expectPalettesAboveDocuments(const QStringList& documents, const char* step) const
    {
        const QStringList stacking = clientNames();
        // indexOf() gives -1 for a name that is not listed. With the stacking photo.png, b.png,
        // Tools the highest document is 1 and Tools at 2 passes; a palette that is not there gets
        // -1 and fails, since the assertion below guarantees at least 0.
        qsizetype highestDocument = -1;
        for (const QString& document : documents)
            highestDocument = std::max(highestDocument, stacking.indexOf(document));
        ASSERT_GE(highestDocument, 0) << step;
        for (const QString& palette : kPaletteNames) {
            const qsizetype at = stacking.indexOf(palette);
            EXPECT_GT(at, highestDocument) << step << ": " << palette.toStdString() << " in "
                                           << stacking.join(" | ").toStdString();
        }
    }

    // Members are destroyed in reverse order, so both process objects go before the server they
    // draw on and the folder they write to. Keep the folder and the server first.
    QTemporaryDir m_folder;
    zvtest::PrivateXServer m_server;
    QProcessEnvironment m_environment;
    QProcess m_windowManager;
    QProcess m_editor;
};

TEST_F(StackingWindowManagerTest, TheMenuBarStaysAboveAScreenSizedDocumentAndSurvivesTheWindowManagersClose)
{
    const QColor red(230, 20, 20);
    // The picture is larger than the 1920 by 1200 screen in both directions, so the document
    // window wants all the room there is, the bar's included.
    startEditor({image(QStringLiteral("photo.png"), {2000, 1500}, red)});
    ASSERT_TRUE(waitFor([&] { return client(QStringLiteral("photo.png")) != 0; }, 30000)) << clientNames().join(' ').toStdString();
    // The id is kept, not just looked up by name later, so that the end of the test can tell the
    // same bar from one that was closed and made again.
    const quint32 bar = client(QStringLiteral("Zanvora"));
    ASSERT_NE(bar, 0u) << clientNames().join(' ').toStdString();
    const QRect barRect = zvtest::x11WindowRect(x(), bar);
    ASSERT_FALSE(barRect.isEmpty());
    EXPECT_EQ(barRect.top(), 0);
    EXPECT_EQ(barRect.width(), 1920);

    // The window manager may list the window before the editor has placed it.
    QRect document;
    // QRect::bottom() is the last row inside the rectangle: a bar 30 pixels high at the top ends
    // at 29, and a document that starts at 30 passes.
    EXPECT_TRUE(waitFor([&] {
        document = zvtest::x11WindowRect(x(), client(QStringLiteral("photo.png")));
        return document.top() >= barRect.bottom() && document.left() >= 0;
    })) << "the document fits below the bar: " << document.top() << " for " << barRect.bottom();
    // The bar's items are on screen, not the document's pixels.
    clickAt(document.center());
    QImage screen;
    // The 40 pixel inset leaves out the title bar and borders. The picture is assigned inside the
    // condition, so the bar is then judged on the very screenshot in which the document was seen.
    EXPECT_TRUE(waitFor([&] {
        screen = zvtest::x11Screenshot(x());
        return shareOfColour(screen, document.adjusted(40, 40, -40, -40), red) > 0.5;
    })) << "the document never showed";
    EXPECT_LT(shareOfColour(screen, barRect, red), 0.02);
    const QStringList stacking = clientNames();
    EXPECT_GT(stacking.indexOf(QStringLiteral("Zanvora")), stacking.indexOf(QStringLiteral("photo.png")));

    // A click on File opens its menu; Escape closes it and the document stays key.
    const QPoint file(barRect.left() + 82, barRect.center().y());
    clickAt(file);
    EXPECT_TRUE(waitFor([&] { return !openPopups().empty(); })) << "no menu opened";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return openPopups().empty(); }));
    EXPECT_EQ(zvtest::x11ActiveWindow(x()), client(QStringLiteral("photo.png")));

    // The window manager's close leaves the menus where they were.
    ASSERT_TRUE(zvtest::sendWindowManagerClose(bar));
    // A refused close produces nothing to poll for, so a fixed pause gives an unwanted reaction
    // time to show.
    QThread::msleep(500);
    ASSERT_EQ(m_editor.state(), QProcess::Running);
    EXPECT_EQ(client(QStringLiteral("Zanvora")), bar);
    clickAt(file);
    EXPECT_TRUE(waitFor([&] { return !openPopups().empty(); })) << "no menu opened after the close";
    xdotool({"key", "Escape"});
}

TEST_F(StackingWindowManagerTest, PalettesFloatAboveEveryDocumentAndAClickOnOneLeavesTheKeysWithTheDocument)
{
    const QColor red(230, 20, 20);
    startEditor({image(QStringLiteral("photo.png"), {2000, 1500}, red)});
    ASSERT_TRUE(waitFor([&] {
        const QStringList names = clientNames();
        return names.contains(QStringLiteral("photo.png")) && names.contains(QStringLiteral("Tools"));
    }, 30000)) << clientNames().join(' ').toStdString();
    expectPalettesAboveDocuments({"photo.png"}, "first document");

    openInRunningEditor(image(QStringLiteral("b.png"), {800, 600}, QColor(20, 20, 230)));
    ASSERT_TRUE(waitFor([&] { return client(QStringLiteral("b.png")) != 0; }));
    expectPalettesAboveDocuments({"photo.png", "b.png"}, "second document");
    clickAt(zvtest::x11WindowRect(x(), client(QStringLiteral("b.png"))).center());
    ASSERT_TRUE(waitFor([&] { return zvtest::x11ActiveWindow(x()) == client(QStringLiteral("b.png")); }));
    expectPalettesAboveDocuments({"photo.png", "b.png"}, "second canvas clicked");
    // A point near the bottom of the 1200 rows, where the large first document shows and the 800
    // by 600 second one is not in the way. Bringing the large document forward is the hardest case
    // for the palettes.
    clickAt(QPoint(700, 1150));
    ASSERT_TRUE(waitFor([&] { return zvtest::x11ActiveWindow(x()) == client(QStringLiteral("photo.png")); }));
    expectPalettesAboveDocuments({"photo.png", "b.png"}, "first canvas clicked");
    openInRunningEditor(image(QStringLiteral("c.png"), {700, 500}, QColor(20, 200, 20)));
    ASSERT_TRUE(waitFor([&] { return zvtest::x11ActiveWindow(x()) == client(QStringLiteral("c.png")); }));
    expectPalettesAboveDocuments({"photo.png", "b.png", "c.png"}, "third document");

    // The Tools palette reads back from the screen: dark, none of a document's colour.
    const QRect tools = zvtest::x11WindowRect(x(), client(QStringLiteral("Tools")));
    QImage screen = zvtest::x11Screenshot(x());
    for (const QColor colour : {red, QColor(20, 20, 230), QColor(20, 200, 20)})
        EXPECT_LT(shareOfColour(screen, tools, colour), 0.02) << colour.name().toStdString();

    // The move tool's options, and how they look for another tool.
    const quint32 front = client(QStringLiteral("c.png"));
    // The rectangle is read anew on each call, so a palette that moved is still the one compared.
    // The picture is cut from the whole screen and shows what a person would see there.
    const auto toolOptions = [&] {
        const QRect rect = zvtest::x11WindowRect(x(), client(QStringLiteral("Tool Options")));
        return zvtest::x11Screenshot(x()).copy(rect);
    };
    const QImage moveOptions = toolOptions();
    ASSERT_FALSE(moveOptions.isNull());

    const QRect swatches = zvtest::x11WindowRect(x(), client(QStringLiteral("Swatches")));
    const QRect layers = zvtest::x11WindowRect(x(), client(QStringLiteral("Layers")));
    // Offsets from each palette's corner, frame included: with Tools at (10, 60) the first click
    // lands on (34, 99). They follow the palettes' layout and have to change with it.
    const std::pair<const char*, QPoint> clicks[] = {
        {"a Tools cell", tools.topLeft() + QPoint(24, 39)},
        {"a swatch", swatches.topLeft() + QPoint(30, 43)},
        {"a Layers row", layers.topLeft() + QPoint(122, 74)},
    };
    for (const auto& [what, at] : clicks) {
        clickAt(at);
        // The document is active before the click too, so polling would succeed at once. The pause
        // lets a wrong change of the active window happen before it is checked.
        QThread::msleep(300);
        EXPECT_EQ(zvtest::x11ActiveWindow(x()), front) << what;
        // The keys prove where the input goes. On a palette of 12000 pixels, b has to change more
        // than 600 and v has to bring it back to fewer than 120 differences. v also restores the
        // starting picture for the next click.
        xdotool({"key", "b"});
        EXPECT_TRUE(waitFor([&] { return shareChanged(toolOptions(), moveOptions) > 0.05; }, 5000))
            << "b after " << what;
        xdotool({"key", "v"});
        EXPECT_TRUE(waitFor([&] { return shareChanged(toolOptions(), moveOptions) < 0.01; }, 5000))
            << "v after " << what;
        EXPECT_EQ(zvtest::x11ActiveWindow(x()), front) << what;
    }
}

} // namespace

}  // namespace StackingWindowManagerTest
