/*
 * Exercises window-attached sheets and error presentation on the shared application object. A
 * fixture shows one document window, and the tests begin and end sheets on it, watching the result
 * arrive through the end callback, the canvas rulers or the document registered for a save panel.
 * The application outlives the tests, so the fixture resets the palette state before each one and
 * detaches the rulers after it. An alert that runs modally blocks its caller, so the test queues
 * its click on a zero timer before it presents the error.
 */
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "app/ZVApplicationAlertWindow.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraSheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

namespace ZVApplicationSheetTest {

using zvtest::app;
using zvtest::waitFor;

namespace {

class SheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        // The sheet test computes its expected positions from these numbers, so a change here has
        // to be carried over there.
        window.setGeometry(300, 200, 600, 400);
        window.show();
    }
    void TearDown() override
    {
        // A test's rulers are a local of its body and are already destroyed when this runs, so the
        // application must drop its pointer before the next test begins a sheet.
        app().setCanvasRulers(nullptr);
        ZVPalettesController::releaseSharedPalettesController();
    }

    ZVDocumentWindow window;
};

// Records the window passed to each call. The pointers are compared by address and not followed.
struct CountingRulers : ZVApplication::CanvasRulers {
    void disable(QWidget* mainWindow) override { disabled.append(mainWindow); }
    void updateHighlight(QWidget* mainWindow) override { updated.append(mainWindow); }
    QList<QWidget*> disabled;
    QList<QWidget*> updated;
};

struct CountingDocument : ZVApplication::SavePanelCloseCallback {
    void savePanelWasClosed(QWidget* savePanel, int closeResult) override { closes.append({savePanel, closeResult}); }
    QList<std::pair<QWidget*, int>> closes;
};

TEST_F(SheetTest, ASheetSitsAtTheTopOfItsWindowAndEndsOnce)
{
    UmbraSheet sheet(platform::Rect(0, 0, 300, 120));
    // Starts half transparent so that the later check for 1.0 proves beginSheet made the sheet
    // opaque.
    sheet.setWindowOpacity(0.5);
    QList<int> endings;
    app().beginSheet(&sheet, &window, [&](QWidget* ended, int code) {
        EXPECT_EQ(ended, &sheet);
        endings.append(code);
    });
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.parentWidget(), &window);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    // Centred across the window and level with its top: a 300 wide sheet on a 600 wide window at x
    // 300 lands at 300 + 150 = 450, with y 200.
    EXPECT_EQ(sheet.frameGeometry().topLeft(), QPoint(300 + (600 - 300) / 2, window.geometry().top()));
    EXPECT_DOUBLE_EQ(ZVPalettesController::alphaValue(&sheet), 1.0);
    EXPECT_EQ(app().attachedSheet(&window), &sheet);
    EXPECT_EQ(app().app_sheetWindow(), &sheet);
    EXPECT_TRUE(app().isSheet(&sheet));
    EXPECT_FALSE(app().isSheet(&window));

    // The sheet follows its window with the same offset of 150, so it should reach (250, 150). The
    // move may take some turns of the event loop, hence the wait.
    window.move(100, 150);
    ASSERT_TRUE(waitFor([&] { return sheet.frameGeometry().topLeft() == QPoint(100 + 150, 150); }));

    app().endSheet(&sheet, 7);
    // Ending a sheet that is no longer up must not reach the callback, so code 8 leaves no trace
    // in the list.
    app().endSheet(&sheet, 8);
    EXPECT_EQ(endings, QList<int>{7});
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.parentWidget(), nullptr); // back with its owner
    EXPECT_EQ(sheet.windowModality(), Qt::NonModal);
    EXPECT_EQ(app().attachedSheet(&window), nullptr);

    // An ended sheet can be begun again with a new callback. Ending it without a code reports
    // ModalResponseStop.
    app().beginSheet(&sheet, &window, [&](QWidget*, int code) { endings.append(code); });
    app().endSheet(&sheet);
    EXPECT_EQ(endings, (QList<int>{7, ZVApplication::ModalResponseStop}));
}

TEST_F(SheetTest, TheRulersStopFollowingThePointerWhileASheetIsUp)
{
    window.activateWindow();
    // activateWindow is a request to the window system, so the test waits until the window really
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CountingRulers rulers;
    app().setCanvasRulers(&rulers);
    UmbraSheet sheet(platform::Rect(0, 0, 200, 80));

    app().beginSheet(&sheet, &window);
    EXPECT_EQ(rulers.disabled, QList<QWidget*>{&window});
    app().endSheet(&sheet, ZVApplication::ModalResponseOK);
    // The rulers are handed the window that carried the sheet, not the sheet itself.
    EXPECT_EQ(rulers.updated, QList<QWidget*>{&window});

    app().beginSheet(&sheet, &window);
    app().endSheet(&sheet); // the end without a code passes straight on
    EXPECT_EQ(rulers.updated.size(), 1);
}

TEST_F(SheetTest, ASavePanelCallsItsDocumentOnce)
{
    auto document = std::make_shared<CountingDocument>();
    UmbraSheet savePanel(platform::Rect(0, 0, 300, 200));
    UmbraSheet otherPanel(platform::Rect(0, 0, 300, 200));
    app().addCloseCallbackDocument(document, &savePanel);

    // The registration belongs to one panel, so ending a different sheet on the same window must
    // leave the document uncalled.
    app().beginSheet(&otherPanel, &window);
    app().endSheet(&otherPanel, ZVApplication::ModalResponseOK);
    EXPECT_TRUE(document->closes.isEmpty());

    app().beginSheet(&savePanel, &window);
    app().endSheet(&savePanel, ZVApplication::ModalResponseOK);
    ASSERT_EQ(document->closes.size(), 1);
    EXPECT_EQ(document->closes.front(), std::make_pair(static_cast<QWidget*>(&savePanel), 1));

    // The first close used up the registration. Showing the same panel again, even with another
    // result, adds no second call.
    app().beginSheet(&savePanel, &window);
    app().endSheet(&savePanel, ZVApplication::ModalResponseCancel);
    EXPECT_EQ(document->closes.size(), 1);
    EXPECT_EQ(document.use_count(), 1); // the registration let go of it

    // A panel that goes away takes its registration with it.
    auto shortLived = std::make_unique<UmbraSheet>(platform::Rect(0, 0, 100, 100));
    app().addCloseCallbackDocument(document, shortLived.get());
    shortLived.reset();
    EXPECT_EQ(document.use_count(), 1);
}

TEST_F(SheetTest, ErrorsArePresentedAndTheDelegateIsAlwaysCalledBack)
{
    ZVApplicationAlertWindow& alert = ZVApplicationAlertWindow::sharedAlertWindow();
    const platform::Error pdfError(ZVApplication::PDFErrorDomain, 10301);

    // The PDF save error: the application-modal alert with its own text.
    QString title;
    QString message;
    // Reads the texts before the click, because the click ends the alert.
    const auto readAndDismiss = [&] {
        title = alert.title();
        message = alert.message();
        QTest::mouseClick(alert.button(), Qt::LeftButton);
    };
    // Has to be queued before presentError, which does not return until the alert is dismissed.
    // The timer fires inside the alert's own event loop.
    QTimer::singleShot(0, readAndDismiss);
    EXPECT_TRUE(app().presentError(pdfError));
    EXPECT_EQ(title, QStringLiteral("Could not save"));
    EXPECT_EQ(message, QStringLiteral("An unknown error occured while trying to save PDF."));

    QList<bool> callbacks;
    QTimer::singleShot(0, readAndDismiss);
    // This error stays application-modal even with a window given, so the callback has already run
    // when the call returns.
    app().presentError(pdfError, &window, [&](bool recovered) { callbacks.append(recovered); });
    EXPECT_EQ(callbacks, QList<bool>{false});
    EXPECT_EQ(app().modalSessionCount(), 0);

    // Any other error: the standard alert, as a sheet on the window.
    const platform::Error other = platform::Error::withDescription(ZVApplication::PDFErrorDomain, 10300,
                                                                   QStringLiteral("The file is locked."));
    // Returns with the sheet still up. The callback count stays at 1 until OK is clicked, then
    // becomes 2.
    app().presentError(other, &window, [&](bool recovered) { callbacks.append(recovered); });
    auto* sheet = qobject_cast<QMessageBox*>(app().attachedSheet(&window));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("The file is locked."));
    EXPECT_EQ(callbacks.size(), 1);
    sheet->button(QMessageBox::Ok)->click();
    EXPECT_EQ(callbacks, (QList<bool>{false, false}));
    EXPECT_EQ(app().attachedSheet(&window), nullptr);

    // And without a window, run modally.
    QString shownText;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(app().modalWindow())) {
            shownText = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    // Both kinds of error are shown and dismissed, but the PDF error reports true from this
    // overload and any other error, such as this one, false.
    EXPECT_FALSE(app().presentError(other));
    EXPECT_EQ(shownText, QStringLiteral("The file is locked."));
    EXPECT_EQ(app().modalSessionCount(), 0);
}

} // namespace

}  // namespace ZVApplicationSheetTest
