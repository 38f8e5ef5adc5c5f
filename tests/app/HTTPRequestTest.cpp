// The https request: the certificate is checked, the answer's size is
// bounded, a cancelled request calls nothing. Against the loopback server.
#include "platform/HTTPRequest.h"

#include "AppTestSupport.h"
#include "support/LoopbackHTTPSServer.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>

namespace HTTPRequestTest {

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

namespace {

using Arguments = platform::HTTPRequest::Arguments;

TEST(HTTPRequest, GetSendsNamedArgumentsStrictlyEncoded)
{
    zvtest::LoopbackHTTPSServer server;
    server.setHandler([](const zvtest::LoopbackHTTPSServer::Request&) { return zvtest::LoopbackHTTPSServer::Answer{200, "ok"}; });
    std::optional<platform::HTTPRequest::Response> answer;
    const Arguments arguments{{QStringLiteral("tags"), QStringLiteral("\"a b\" c+d")},
                              {QStringLiteral("tags"), QString()},
                              {QStringLiteral("name"), QStringLiteral("é&=~")}};
    platform::HTTPRequest::get(QUrl(server.url(QStringLiteral("/call"))), arguments, 5000,
                               [&answer](const platform::HTTPRequest::Response& response) { answer = response; });
    ASSERT_TRUE(zvtest::waitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->error.isNull());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, QByteArray("GET"));
    EXPECT_EQ(server.requests()[0].target, QByteArray("/call?tags=%22a%20b%22%20c%2Bd&tags=&name=%C3%A9%26%3D~"));
}

TEST(HTTPRequest, MultipartPostCarriesFieldsAndFileWithProgressToTheTotal)
{
    zvtest::LoopbackHTTPSServer server;
    server.setHandler([](const zvtest::LoopbackHTTPSServer::Request&) { return zvtest::LoopbackHTTPSServer::Answer{200, "stored"}; });
    QByteArray file(1500 * 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char(i * 7 % 251);
    std::optional<platform::HTTPRequest::Response> answer;
    QList<std::pair<qint64, qint64>> progress;
    bool progressAfterAnswer = false;
    platform::HTTPRequest::postMultipart(
        QUrl(server.url(QStringLiteral("/upload"))), {{QStringLiteral("title"), QStringLiteral("Mon été")}, {QStringLiteral("empty"), QString()}},
        {QStringLiteral("photo"), QStringLiteral("Picture 1.jpg"), QStringLiteral("image/jpeg"), file}, 10000,
        [&answer](const platform::HTTPRequest::Response& response) { answer = response; },
        [&](qint64 sent, qint64 total) {
            progressAfterAnswer |= answer.has_value();
            progress.append({sent, total});
        });
    ASSERT_TRUE(zvtest::waitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->error.isNull()) << answer->error.localizedDescription().toStdString();
    EXPECT_EQ(answer->body, QByteArray("stored"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    const auto parts = zvtest::LoopbackHTTPSServer::multipartParts(request);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, QByteArray("title"));
    EXPECT_EQ(parts[0].data, QStringLiteral("Mon été").toUtf8());
    EXPECT_TRUE(parts[0].fileName.isEmpty());
    EXPECT_EQ(parts[1].name, QByteArray("empty"));
    EXPECT_TRUE(parts[1].data.isEmpty());
    EXPECT_EQ(parts[2].name, QByteArray("photo"));
    EXPECT_EQ(parts[2].fileName, QByteArray("Picture 1.jpg"));
    EXPECT_EQ(parts[2].contentType, QByteArray("image/jpeg"));
    EXPECT_TRUE(parts[2].data == file);

    ASSERT_FALSE(progress.isEmpty());
    EXPECT_FALSE(progressAfterAnswer);
    EXPECT_EQ(progress.last().first, request.body.size());
    EXPECT_EQ(progress.last().second, request.body.size());
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
}

TEST(HTTPRequest, ACancelledUploadStopsAndReportsNothing)
{
    zvtest::LoopbackHTTPSServer server;
    // The server never answers; the upload is cancelled once bytes flow.
    server.setHandler([](const zvtest::LoopbackHTTPSServer::Request&) { return zvtest::LoopbackHTTPSServer::Answer{200, "", true}; });
    bool completed = false;
    int reports = 0;
    int reportsAfterCancel = 0;
    bool cancelled = false;
    platform::HTTPRequest* request = platform::HTTPRequest::postMultipart(
        QUrl(server.url(QStringLiteral("/upload"))), {},
        {QStringLiteral("photo"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), QByteArray(3 * 1000 * 1000, 'x')},
        10000, [&](const platform::HTTPRequest::Response&) { completed = true; },
        [&](qint64, qint64) {
            ++reports;
            if (cancelled)
                ++reportsAfterCancel;
        });
    QPointer<platform::HTTPRequest> watched(request);
    ASSERT_TRUE(zvtest::waitFor([&] { return reports > 0; }, 10000));
    request->cancel();
    cancelled = true;
    EXPECT_TRUE(zvtest::waitFor([&] { return watched.isNull(); }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(reportsAfterCancel, 0);
}

TEST(HTTPRequest, AnUntrustedCertificateFailsAnUpload)
{
    zvtest::LoopbackHTTPSServer server;
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(platform::HTTPRequest::CAFileKey);
    std::optional<platform::HTTPRequest::Response> answer;
    platform::HTTPRequest::postMultipart(
        QUrl(server.url(QStringLiteral("/upload"))), {},
        {QStringLiteral("photo"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), QByteArray("data")}, 5000,
        [&answer](const platform::HTTPRequest::Response& response) { answer = response; });
    ASSERT_TRUE(zvtest::waitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(answer->error.isNull());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace

}  // namespace HTTPRequestTest
