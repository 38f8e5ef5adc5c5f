/*
 * Runs the read-back benchmark inside the test process on a 64 by 48 window and checks its
 * selection rule, row sizes, keys and sequence of passes. The fixture replaces the window's exit
 * function with one that notes the status, and the tests let the event loop run until enough
 * passes are done or a status is there. The static rules are first checked against fixed numbers;
 * the resize test then uses the same rules to predict the buffer size of the single passes.
 */
#include "app/ZVReadBackBenchmark.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <optional>

namespace ZVReadBackBenchmarkTest {

namespace {

// The benchmark in this process, on a small window, its output in a
// temporary file and its end noted instead of ending the process.
class ReadBackBenchmarkTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_out = std::tmpfile();
        ASSERT_TRUE(m_out);
        m_window = std::make_unique<ZVReadBackBenchmark>(QStringLiteral("test_app"), m_out);
        // Set before a test shows the window, so an end reached while the test waits is noted as a
        // status.
        m_window->exit = [this](int status) { m_exitStatus = status; };
        m_window->resize(64, 48);
    }
    void TearDown() override
    {
        // The window was given m_out, so it goes before the file is closed.
        m_window.reset();
        std::fclose(m_out);
    }

    // Also succeeds when the run has ended with fewer passes, even with status zero: the optional
    // is tested for holding a value, not for the value itself.
    bool waitForPasses(std::size_t count)
    {
        return QTest::qWaitFor([&] { return m_window->bufferSizes().size() >= count || m_exitStatus; }, 20000);
    }

    std::FILE* m_out = nullptr;
    std::unique_ptr<ZVReadBackBenchmark> m_window;
    std::optional<int> m_exitStatus;
};

TEST_F(ReadBackBenchmarkTest, TheSelectionRuleTriesElevenSevenFifteenAndFifteenCombinations)
{
    int counts[ZVReadBackBenchmark::FormatCount] = {};
    for (int format = 0; format < ZVReadBackBenchmark::FormatCount; ++format) {
        // The bool counts as 0 or 1. The four sums add up to 48, the number of measured passes the
        // resize test expects.
        for (int type = 0; type < ZVReadBackBenchmark::TypeCount; ++type)
            counts[format] += ZVReadBackBenchmark::combinationIsTried(format, type);
    }
    EXPECT_EQ(counts[0], 11);
    EXPECT_EQ(counts[1], 7);
    EXPECT_EQ(counts[2], 15);
    EXPECT_EQ(counts[3], 15);
    // 3_3_2 packs three components but is read as RGB only, never as BGR.
    EXPECT_FALSE(ZVReadBackBenchmark::combinationIsTried(1, 7));
    EXPECT_TRUE(ZVReadBackBenchmark::combinationIsTried(0, 7));
}

TEST_F(ReadBackBenchmarkTest, RowsArePaddedToFourBytes)
{
    struct Case {
        int format, type, width;
        std::size_t expected;
    };
    const Case cases[] = {
        {0, 0, 5, 16},   // RGB bytes: 15 → 16
        {2, 0, 5, 20},   // RGBA bytes
        {0, 7, 5, 8},    // one byte a pixel: 5 → 8
        {0, 9, 3, 8},    // two bytes a pixel: 6 → 8
        {2, 6, 3, 48},   // four floats a pixel
        {3, 16, 7, 28},  // one packed word a pixel
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVReadBackBenchmark::bytesPerRow(c.format, c.type, c.width), c.expected) << c.format << " " << c.type;
}

TEST_F(ReadBackBenchmarkTest, EscapeAndQEndTheRunWithStatusZeroOtherKeysRedisplay)
{
    m_window->show();
    ASSERT_TRUE(waitForPasses(1));
    for (const auto& [key, text] : {std::pair{int(Qt::Key_Escape), QStringLiteral("\x1b")},
                                    std::pair{int(Qt::Key_Q), QStringLiteral("q")}}) {
        // Clears the status left by the key of the previous round; otherwise the check that A does
        // not end the run would fail.
        m_exitStatus.reset();
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(m_window.get(), &other);
        EXPECT_FALSE(m_exitStatus.has_value());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_window.get(), &press);
        EXPECT_EQ(m_exitStatus, std::optional<int>(0));
    }
}

TEST_F(ReadBackBenchmarkTest, AResizeChangesTheBufferOfTheFollowingPassesOnlyAndUntriedRecordsStayUnmeasured)
{
    m_window->show();
    ASSERT_TRUE(waitForPasses(4));
    const std::size_t before = m_window->bufferSizes().size();
    m_window->resize(32, 16);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_exitStatus.has_value(); }, 60000));
    EXPECT_EQ(*m_exitStatus, 0);

    const auto& sizes = m_window->bufferSizes();
    ASSERT_EQ(sizes.size(), std::size_t(ZVReadBackBenchmark::WarmUpPasses + 48));
    const double ratio = m_window->devicePixelRatio();
    // Rounds to the nearest device pixel: at a ratio of 1.5 the window of 64 by 48 reads as 96 by
    // 72.
    const int bigWidth = int(64 * ratio + 0.5), bigHeight = int(48 * ratio + 0.5);
    std::vector<std::pair<int, int>> order; // (format, type) of each pass, warm-ups first
    order.assign(ZVReadBackBenchmark::WarmUpPasses, {0, 0});
    // Rebuilds the sequence of the passes: formats outside, types inside, untried pairs left out.
    for (int format = 0; format < ZVReadBackBenchmark::FormatCount; ++format) {
        for (int type = 0; type < ZVReadBackBenchmark::TypeCount; ++type) {
            if (ZVReadBackBenchmark::combinationIsTried(format, type))
                order.emplace_back(format, type);
        }
    }
    // The passes before the resize read the big window, the last ones the small one.
    for (std::size_t pass = 0; pass < before; ++pass) {
        const auto [format, type] = order[pass];
        EXPECT_EQ(sizes[pass], ZVReadBackBenchmark::bytesPerRow(format, type, bigWidth) * bigHeight) << pass;
    }
    const int smallWidth = int(32 * ratio + 0.5), smallHeight = int(16 * ratio + 0.5);
    // The two passes after the resize are left unchecked, as they may read either size: with 4
    // passes done, checking resumes at index 6.
    for (std::size_t pass = before + 2; pass < sizes.size(); ++pass) {
        const auto [format, type] = order[pass];
        EXPECT_EQ(sizes[pass], ZVReadBackBenchmark::bytesPerRow(format, type, smallWidth) * smallHeight) << pass;
    }

    int measured = 0;
    for (const auto& record : m_window->records()) {
        const bool tried = ZVReadBackBenchmark::combinationIsTried(record.format, record.type);
        // A negative rate marks a pair that was not measured.
        EXPECT_EQ(record.dataRate >= 0, tried) << record.format << " " << record.type;
        measured += tried;
    }
    EXPECT_EQ(measured, 48);
}

} // namespace

}  // namespace ZVReadBackBenchmarkTest
