/*
 * Checks the rounding transformer and the application object's smaller services: version and
 * processor questions, shared flags, the tracking of document windows, quitting during a modal run
 * and the support folder. The tests share one application instance, so what one leaves behind is
 * visible to the next; the editing and picker flags are therefore switched off again. Tests about
 * the active window wait for the window system before they look at the result.
 */
#include "AppTestApplication.h"
#include "AppTestWindows.h"
#include "app/RoundFloatValueTransformer.h"
#include "app/ZVApplication.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdlib>

namespace ZVApplicationTest {

namespace {

// Dereferences without a check, so the application has to exist before the first test runs.
ZVApplication& app() { return *ZVApplication::sharedApplication(); }

TEST(RoundFloatValueTransformer, RoundsHalvesAwayFromZero)
{
    const auto transformer = platform::ValueTransformer::valueTransformerForName(QStringLiteral("RoundFloatValueTransformer"));
    ASSERT_TRUE(transformer);
    EXPECT_FALSE(transformer->allowsReverseTransformation());
    // Halves move away from zero, so -2.5 gives -3. An invalid variant counts as 0, the text "4.6"
    // is read as a number and gives 5, and 1e12 is held at the largest 32-bit value, 2147483647.
    const std::pair<QVariant, qint32> cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.4, 0}, {7, 7}, {QVariant(), 0}, {QStringLiteral("4.6"), 5},
        {1e12, std::numeric_limits<qint32>::max()},
    };
    for (const auto& [value, expected] : cases) {
        const QVariant result = transformer->transformedValue(value);
        // The result has to be an int in type as well as in value, even for the invalid variant.
        EXPECT_EQ(result.typeId(), QMetaType::Int);
        EXPECT_EQ(result.toInt(), expected) << value.toString().toStdString();
    }
}

TEST(ZVApplication, SystemVersionQuestions)
{
    EXPECT_TRUE(ZVApplication::isLeopard());
    EXPECT_TRUE(ZVApplication::isLionOrLater());
    // The limit is inclusive: 824.9 falls short and 825.0 itself passes.
    EXPECT_FALSE(ZVApplication::isLeopardForVersion(824.9));
    EXPECT_TRUE(ZVApplication::isLeopardForVersion(825.0));
    EXPECT_FALSE(ZVApplication::isLionOrLaterForVersion(1038.5));
    EXPECT_TRUE(ZVApplication::isLionOrLaterForVersion(1138));
}

TEST(ZVApplication, ProcessorCountFallsBackToOne)
{
    // An unknown count and a count of zero both become 1, so a caller may divide work by the
    // result.
    EXPECT_EQ(ZVApplication::numberOfCPUsFromHostCount(std::nullopt), 1);
    EXPECT_EQ(ZVApplication::numberOfCPUsFromHostCount(0), 1);
    EXPECT_EQ(ZVApplication::numberOfCPUsFromHostCount(12), 12);
    EXPECT_GE(app().numberOfCPUs(), 1);
}

TEST(ZVApplication, SmallSharedState)
{
    app().UPDATE_setIsUpdatePanelPending(false);
    EXPECT_TRUE(app().UPDATE_isUpdatePanelPending());
    app().TT_setIsEditing(true);
    EXPECT_TRUE(app().TT_isEditing());
    app().TT_setIsEditing(false);
    app()._setUseMouseDownAsPicker(true);
    EXPECT_TRUE(app()._useMousedownAsPicker());
    app()._setUseMouseDownAsPicker(false);
    EXPECT_FALSE(app().hasSheet());
    EXPECT_FALSE(app().didApplicationPerformWindowRestoration());
}

TEST(ZVApplication, LastActiveDocumentWindowIgnoresPalettesAndForgetsOnClose)
{
    ZVDocumentWindow document;
    document.resize(200, 100);
    document.show();
    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
    EXPECT_EQ(app().lastActiveDocumentWindow(), &document);

    QWidget palette;
    palette.resize(100, 100);
    palette.show();
    palette.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&palette));
    // The plain widget is now the active window, but it is no document window, so the remembered
    // one stays.
    EXPECT_EQ(app().lastActiveDocumentWindow(), &document);

    ZVDocumentWindow other;
    other.show();
    document.close();
    // Closing the remembered window clears the entry. The other open document window is not chosen
    // in its place.
    EXPECT_EQ(app().lastActiveDocumentWindow(), nullptr);
}

TEST(ZVApplication, LastDocumentKeyWindowRestoresOnce)
{
    app().restoreLastDocumentKeyWindow(); // nothing stored: nothing happens
    EXPECT_EQ(app().lastDocumentKeyWindow(), nullptr);

    ZVDocumentWindow document;
    document.show();
    app().setLastDocumentKeyWindow(&document);
    app().setLastDocumentKeyWindow(&document);
    EXPECT_EQ(app().lastDocumentKeyWindow(), &document);
    // Restoring empties the entry at once, while the activation it asks for arrives later and is
    // waited for below.
    app().restoreLastDocumentKeyWindow();
    EXPECT_EQ(app().lastDocumentKeyWindow(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&document));
}

TEST(ZVApplication, QuittingWaitsForAModalRun)
{
    // The counter is static and runs on across tests, so the checks compare against its value at
    // the start.
    const int before = zvtest::TestApplication::standardTerminations;
    {
        // Stands for a modal run as long as it is in scope, and terminate inside it must not reach
        // the standard termination.
        platform::RunLoop::ModalScope modal;
        app().terminate();
        EXPECT_EQ(zvtest::TestApplication::standardTerminations, before);
    }
    app().terminate();
    // Exactly one more: the call made during the modal run does not add a second termination.
    EXPECT_EQ(zvtest::TestApplication::standardTerminations, before + 1);
}

TEST(ZVApplication, ApplicationSupportFolder)
{
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const QString dataHome = QDir::tempPath() + QStringLiteral("/named-data-home");
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    EXPECT_EQ(ZVApplication::zanvoraApplicationSupportFolder(), dataHome + QStringLiteral("/Zanvora"));
    EXPECT_FALSE(QFileInfo::exists(dataHome + QStringLiteral("/Zanvora"))); // named: not created

    // Without the variable the path falls back to the home folder, and here, unlike above, the
    // folder is also created.
    qunsetenv("XDG_DATA_HOME");
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/Zanvora");
    EXPECT_EQ(ZVApplication::zanvoraApplicationSupportFolder(), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    qputenv("XDG_DATA_HOME", savedDataHome);
}

} // namespace

}  // namespace ZVApplicationTest
