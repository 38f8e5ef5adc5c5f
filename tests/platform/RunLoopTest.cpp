/*
 * Exercises actions scheduled for the end of an event-loop turn: their order, what becomes of an
 * action scheduled by another, cancelling, and how a modal run holds some of them back. The tests
 * schedule callbacks that append numbers to a shared vector, let a turn end and compare the
 * vector. A turn ends either in a real QEventLoop bounded by a timer or through a direct testing
 * pass. Pending actions are reached through static calls and so can outlive a test, which is why
 * the fixture drains them afterwards.
 */
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace RunLoopTest {

using platform::RunLoop;
using platform::RunLoopModes;

namespace {

class RunLoopTest : public testing::Test {
protected:
    // Nothing scheduled by one test may run in the next.
    void TearDown() override
    {
        // One pass leaves behind whatever its own actions schedule, so four passes drain a chain
        // of up to four.
        for (int pass = 0; pass < 4; ++pass)
            RunLoop::runPendingActionsForTesting();
    }

    // Turns a real event loop until the timer quits it.
    static void spinEventLoop()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::vector<int> ran;
    // The callback holds the fixture's address, so it has to run or be dropped before the fixture
    // is destroyed.
    std::function<void()> record(int value)
    {
        return [this, value] { ran.push_back(value); };
    }
};

} // namespace

TEST_F(RunLoopTest, ActionsRunOnceWhenTheLoopWaitsLowestOrderFirst)
{
    RunLoop::performAtEndOfTurn(350000, record(4));
    RunLoop::performAtEndOfTurn(100, record(1));
    RunLoop::performAtEndOfTurn(200, record(2));
    RunLoop::performAtEndOfTurn(200, record(3)); // a tie keeps scheduling order
    RunLoop::performAtEndOfTurn(-5, record(0));
    EXPECT_TRUE(ran.empty());

    spinEventLoop();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    spinEventLoop();
    EXPECT_EQ(ran.size(), 5u);
}

TEST_F(RunLoopTest, ActionScheduledByAnActionRunsAtTheNextTurn)
{
    RunLoop::performAtEndOfTurn(10, [this] {
        ran.push_back(1);
        // Lower order than anything due, yet it must wait for the next pass.
        RunLoop::performAtEndOfTurn(0, record(3));
    });
    RunLoop::performAtEndOfTurn(20, record(2));

    // The pass takes what was due when it began: 1, then 2. The order-0 action added meanwhile is
    // left for the second pass.
    RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    // In a real loop each new action gets its own turn, without waiting for
    // some unrelated event to wake the loop; the timer only bounds the test.
    QEventLoop loop;
    int steps = 0;
    // The function captures itself by reference, so it must outlive the loop that runs it. Calls
    // one to four schedule another turn and the fifth quits.
    std::function<void()> step = [&] {
        if (++steps < 5)
            RunLoop::performAtEndOfTurn(0, step);
        else
            loop.quit();
    };
    RunLoop::performAtEndOfTurn(0, step);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(steps, 5);
}

TEST_F(RunLoopTest, CancelledActionsNeverRun)
{
    const auto cancelledEarly = RunLoop::performAtEndOfTurn(1, record(1));
    // Captured by reference because the token exists only once the order-3 action is scheduled,
    // after the action that cancels it.
    RunLoop::Token cancelledByEarlierAction = 0;
    RunLoop::performAtEndOfTurn(2, [this, &cancelledByEarlierAction] {
        ran.push_back(2);
        RunLoop::cancel(cancelledByEarlierAction);
    });
    cancelledByEarlierAction = RunLoop::performAtEndOfTurn(3, record(3));
    const auto ranAlready = RunLoop::performAtEndOfTurn(4, record(4));
    EXPECT_NE(cancelledEarly, 0u);
    EXPECT_NE(cancelledEarly, ranAlready);
    RunLoop::cancel(cancelledEarly);

    spinEventLoop();
    EXPECT_EQ(ran, (std::vector<int>{2, 4}));
    RunLoop::cancel(ranAlready); // harmless after it ran
    RunLoop::cancel(0);
}

TEST_F(RunLoopTest, DefaultActionsWaitForTheModalRunToEnd)
{
    EXPECT_FALSE(RunLoop::isInModalRun());
    bool modalSeenInside = false;
    std::vector<int> ranInsideModalRun;
    QEventLoop outer;
    // The zero timer puts the body inside a turn of the outer loop, so both actions would be due
    // when that turn ends.
    QTimer::singleShot(0, [&] {
        RunLoop::performAtEndOfTurn(1, record(1));
        RunLoop::performAtEndOfTurn(2, record(2), RunLoopModes::IncludingModal);
        {
            RunLoop::ModalScope modal;
            {
                // Leaving the nested scope must not end the modal run that the outer scope still
                // holds.
                RunLoop::ModalScope nested;
                modalSeenInside = RunLoop::isInModalRun();
            }
            EXPECT_TRUE(RunLoop::isInModalRun());
            QEventLoop modalLoop;
            QTimer::singleShot(20, &modalLoop, &QEventLoop::quit);
            modalLoop.exec();
            // Copied while the modal scope is alive, to show that action 1 was still held back.
            ranInsideModalRun = ran;
        }
        QTimer::singleShot(20, &outer, &QEventLoop::quit);
    });
    outer.exec();

    EXPECT_TRUE(modalSeenInside);
    EXPECT_FALSE(RunLoop::isInModalRun());
    EXPECT_EQ(ranInsideModalRun, std::vector<int>{2});
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

TEST_F(RunLoopTest, TestingPassHonoursTheModalRun)
{
    RunLoop::performAtEndOfTurn(1, record(1));
    RunLoop::performAtEndOfTurn(2, record(2), RunLoopModes::IncludingModal);
    {
        RunLoop::ModalScope modal;
        RunLoop::runPendingActionsForTesting();
        EXPECT_EQ(ran, std::vector<int>{2});
    }
    RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

}  // namespace RunLoopTest
