// The https request: the certificate is checked, the answer's size is
// bounded, a cancelled request calls nothing. Against the loopback server.
#include "platform/HTTPRequest.h"

#include "AppTestSupport.h"
#include "LoopbackHTTPSServer.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>

namespace {

std::optional<platform::HTTPRequest::Response> fetch(const QString& url, qint64 maximum = 1024)
{
    std::optional<platform::HTTPRequest::Response> answer;
    platform::HTTPRequest::get(
        QUrl(url), 5000, [&answer](const platform::HTTPRequest::Response& response) { answer = response; }, nullptr,
        maximum);
    EXPECT_TRUE(zvtest::waitFor([&] { return answer.has_value(); }, 10000));
    return answer;
}

TEST(HTTPRequest, AnswersOnlyATrustedPeerWithinTheSizeBound)
{
    zvtest::LoopbackHTTPSServer server;
    server.answer(QStringLiteral("/small"), {200, "hello"});
    server.answer(QStringLiteral("/large"), {200, QByteArray(4096, 'x')});

    const auto small = fetch(server.url(QStringLiteral("/small")));
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->error.isNull());
    EXPECT_EQ(small->status, 200);
    EXPECT_EQ(small->body, QByteArray("hello"));

    const auto large = fetch(server.url(QStringLiteral("/large")));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->error.code(), platform::HTTPAnswerTooLargeError);
    EXPECT_TRUE(large->body.isEmpty());

    // Without the test authority the same server is not trusted.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(platform::HTTPRequest::CAFileKey);
    const auto untrusted = fetch(server.url(QStringLiteral("/small")));
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->error.domain(), platform::HTTPErrorDomain);
    EXPECT_FALSE(untrusted->error.isNull());
    EXPECT_TRUE(untrusted->body.isEmpty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/small")), 1) << "no request was sent to the untrusted peer";
}

TEST(HTTPRequest, ACancelledRequestCallsNothing)
{
    zvtest::LoopbackHTTPSServer server;
    server.answer(QStringLiteral("/held"), {200, "late", true});
    bool called = false;
    platform::HTTPRequest* request = platform::HTTPRequest::get(
        QUrl(server.url(QStringLiteral("/held"))), 5000, [&called](const platform::HTTPRequest::Response&) {
            called = true;
        });
    EXPECT_TRUE(zvtest::waitFor([&] { return server.requestCount(QStringLiteral("/held")) == 1; }));
    request->cancel();
    server.release();
    QTest::qWait(100);
    EXPECT_FALSE(called);
}

} // namespace
