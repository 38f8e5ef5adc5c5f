/*
 * Checks a notification center that hands posts to callbacks chosen by name and sender. Callers
 * register with addObserver, keep the token it returns, and give that token to removeObserver.
 * Delivery happens on the posting thread before postNotification returns, which the tests rely on
 * when they read results straight after a post. The later tests change the observer list, or post
 * again, from inside a callback and from several threads.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace NotificationCenterTest {

using platform::Notification;
using platform::NotificationCenter;

namespace {

// Only the addresses of these two serve, as sender identities; the values are not read.
int senderA = 1;
int senderB = 2;

} // namespace

TEST(NotificationCenter, DefaultCenterIsOneObjectAndTokensAreNeverZero)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    NotificationCenter center;
    // Two identical registrations stay separate and get different tokens, even with an empty
    // callback. As 0 is never handed out, it can mean that there is no observer.
    const auto first = center.addObserver(QStringLiteral("A"), nullptr, {});
    const auto second = center.addObserver(QStringLiteral("A"), nullptr, {});
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Neither 0 nor a token that was not handed out matches an observer, and removing them must
    // simply do nothing.
    center.removeObserver(0);
    center.removeObserver(second + 100);
    center.postNotification(QStringLiteral("A")); // empty callbacks are skipped
}

TEST(NotificationCenter, ObserversMatchByNameAndSenderInRegistrationOrder)
{
    NotificationCenter center;
    std::vector<QString> calls;
    // Builds a callback that notes its label. The label is captured by value because the callback
    // outlives this call, the list by reference so that all of them write to one place.
    const auto record = [&calls](const QString& who) {
        return [&calls, who](const Notification&) { calls.push_back(who); };
    };
    center.addObserver(QStringLiteral("Changed"), nullptr, record(QStringLiteral("name")));
    // A null name matches any name, just as a null sender matches any sender, so this observer
    // hears everything.
    center.addObserver(QString(), nullptr, record(QStringLiteral("all")));
    center.addObserver(QStringLiteral("Changed"), &senderA, record(QStringLiteral("name+A")));
    center.addObserver(QString(), &senderB, record(QStringLiteral("any name from B")));

    // Order follows registration, not how closely an observer matches: Changed from senderA
    // reaches name, all and name+A, in that order. A post without a sender reaches only observers
    // that did not ask for one.
    const struct {
        QString name;
        const void* sender;
        std::vector<QString> expected;
    } cases[] = {
        {QStringLiteral("Changed"), nullptr, {QStringLiteral("name"), QStringLiteral("all")}},
        {QStringLiteral("Changed"), &senderA, {QStringLiteral("name"), QStringLiteral("all"), QStringLiteral("name+A")}},
        {QStringLiteral("Changed"), &senderB, {QStringLiteral("name"), QStringLiteral("all"), QStringLiteral("any name from B")}},
        {QStringLiteral("Other"), &senderA, {QStringLiteral("all")}},
        {QStringLiteral("Other"), &senderB, {QStringLiteral("all"), QStringLiteral("any name from B")}},
    };
    for (const auto& c : cases) {
        calls.clear();
        center.postNotification(c.name, c.sender);
        EXPECT_EQ(calls, c.expected) << c.name.toStdString();
    }
}

TEST(NotificationCenter, DeliversNameObjectAndUserInfo)
{
    NotificationCenter center;
    Notification received;
    center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification& n) { received = n; });
    center.postNotification(QStringLiteral("N"), &senderA, {{QStringLiteral("key"), 7}});
    EXPECT_EQ(received.name, QStringLiteral("N"));
    EXPECT_EQ(received.object, &senderA);
    EXPECT_EQ(received.userInfo.value(QStringLiteral("key")).toInt(), 7);
}

TEST(NotificationCenter, RemovalInsideACallbackStopsLaterCalls)
{
    NotificationCenter center;
    std::vector<int> calls;
    NotificationCenter::Token self = 0;
    NotificationCenter::Token later = 0;
    // The tokens are captured by reference because they are assigned only after addObserver
    // returns. By the time of the post both hold their final values.
    self = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
        calls.push_back(1);
        center.removeObserver(self);
        center.removeObserver(later);
    });
    center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { calls.push_back(2); });
    later = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { calls.push_back(3); });

    center.postNotification(QStringLiteral("N"));
    // The third observer was registered when the post began but was removed before its turn. So it
    // is not enough to fix the list at the start; each observer must still be registered when its
    // call comes.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST(NotificationCenter, ObserverAddedInsideACallbackWaitsForTheNextPost)
{
    NotificationCenter center;
    int added = 0;
    int nested = 0;
    // Every post of N adds one more observer. The one added by the first post runs in the second,
    // while the one added by the second still waits, which makes the count 1 and not 2 at the end.
    center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
        center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++added; });
    });
    // Posting from a callback must not deadlock.
    center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
        center.postNotification(QStringLiteral("Nested"));
    });
    center.addObserver(QStringLiteral("Nested"), nullptr, [&](const Notification&) { ++nested; });

    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(added, 0);
    // The inner post was delivered in full before the outer one returned.
    EXPECT_EQ(nested, 1);
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(added, 1);
}

TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo)
{
    NotificationCenter center;
    std::atomic<int> steady = 0;
    // This observer stays registered throughout, so no post may miss it while the workers add and
    // remove others around it. The counter is atomic because callbacks run on the posting threads
    // at the same time.
    center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++steady; });
    constexpr int threads = 4;
    constexpr int posts = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < posts; ++i) {
                const auto token = center.addObserver(QStringLiteral("N"), nullptr, [](const Notification&) {});
                center.postNotification(QStringLiteral("N"));
                center.removeObserver(token);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    // 4 threads with 2000 posts each make exactly 8000 calls; a lost or doubled delivery would
    // show here.
    EXPECT_EQ(steady.load(), threads * posts);
}

}  // namespace NotificationCenterTest
