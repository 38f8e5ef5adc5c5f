// The Flickr client against the test Flickr: the OAuth login by the browser,
// method calls, uploads and every kind of failure, each reported once, with
// nothing secret in what the process logs.
#include "sharing/ZVFlickrAPIRequest.h"

#include "FlickrTestSupport.h"
#include "sharing/ZVFlickrAPIContext.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUrlQuery>

namespace ZVFlickrAPIRequestTest {

namespace {

using zvtest::MockFlickrServer;

// Gives each test its own server, browser, delegate and context, with one request that works on
// that context. Results come in through the event loop, so a test starts a call, waits for the
// delegate's running count of reports to reach the next number, and then looks at what the
// delegate and the server recorded.
class ZVFlickrAPIRequestTest : public testing::Test {
protected:
    ZVFlickrAPIRequestTest()
    {
        request.setDelegate(&delegate);
    }
    // These checks close every test of the fixture, even one that an ASSERT ended early. The
    // destructor's body runs before the members are destroyed, so the server's count and the
    // captured log can still be read.
    ~ZVFlickrAPIRequestTest() override
    {
        EXPECT_EQ(flickr.badSignatures, 0);
        EXPECT_EQ(zvtest::leakedSecret(log.text()), QString()) << "in the log:\n" << log.text().toStdString();
    }

    // Runs the event loop until the count is reached. The count is a total since the delegate was
    // made, not the number of new reports: after logIn() has used two, the first call of a test
    // waits for 3.
    bool waitForReports(int count, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return delegate.reports() >= count; }, timeout);
    }
    // Logs in as the person would: request token, browser, token.
    void logIn()
    {
        ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {{QStringLiteral("api_key"), zvtest::FlickrTestKey}}));
        ASSERT_TRUE(waitForReports(1));
        ASSERT_EQ(delegate.responses.size(), 1);
        // returnTo() gives back the page the browser received; an empty one means that nobody
        // accepted the visit.
        ASSERT_FALSE(browser.returnTo(flickr.approvedCallback()).isEmpty());
        ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"),
                                          {{QStringLiteral("frob"), delegate.responses[0].text(QStringLiteral("frob"))}}));
        ASSERT_TRUE(waitForReports(2));
        ASSERT_EQ(delegate.responses.size(), 2);
        // The request shares this context, so its later calls use the token without being set up
        // again. Two reports and two responses stay in the delegate, which is why tests that log
        // in first go on counting from 3.
        context->setAuthToken(delegate.responses[1].text(QStringLiteral("auth.token")));
    }

    // Members are built in this order and destroyed in reverse. The log capture therefore
    // surrounds the life of all the others, and the request, declared last, goes first, while its
    // delegate and context still exist.
    zvtest::StandardErrorCapture log;
    MockFlickrServer flickr;
    zvtest::ReturningBrowser browser;
    zvtest::RecordingDelegate delegate;
    std::shared_ptr<ZVFlickrAPIContext> context =
        std::make_shared<ZVFlickrAPIContext>(zvtest::FlickrTestKey, zvtest::FlickrTestSecret);
    ZVFlickrAPIRequest request{context};
};

// Checks the answer shared by getToken and checkToken. Names are dotted paths from the top
// element: text() reads the element at the end of the path, while in attribute() the last part
// names an attribute, so "auth.user.nsid" is nsid on the user element inside auth.
void expectAuthTree(const ZVFlickrResponse& response)
{
    EXPECT_EQ(response.text(QStringLiteral("auth.token")), zvtest::FlickrAuthToken);
    EXPECT_EQ(response.text(QStringLiteral("auth.perms")), QStringLiteral("write"));
    EXPECT_EQ(response.attribute(QStringLiteral("auth.user.nsid")), QStringLiteral("12345@N00"));
    EXPECT_EQ(response.attribute(QStringLiteral("auth.user.username")), QStringLiteral("tester"));
}

TEST_F(ZVFlickrAPIRequestTest, LogsInThroughTheBrowserAndChecksTheToken)
{
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {{QStringLiteral("api_key"), zvtest::FlickrTestKey}}));
    // The second call is turned down by its return value alone. It produces no report and leaves
    // the first one running, so the next report still belongs to getFrob.
    EXPECT_FALSE(request.callAPIMethod(QStringLiteral("flickr.test.echo"), {})) << "one call at a time";
    EXPECT_EQ(delegate.reports(), 0) << "never reported from inside the call";
    ASSERT_TRUE(waitForReports(1));
    ASSERT_EQ(delegate.responses.size(), 1);
    const QString frob = delegate.responses[0].text(QStringLiteral("frob"));
    // The frob that callers see is the OAuth request token under the older name, so it can be used
    // directly as oauth_token in the login address.
    EXPECT_EQ(frob, zvtest::FlickrRequestToken);
    EXPECT_EQ(flickr.callback.scheme(), QStringLiteral("http"));
    EXPECT_EQ(flickr.callback.host(), QStringLiteral("127.0.0.1"));

    // The authorisation page, asking for the permission; the fresh login is the same page.
    const QUrl login = context->loginURL(frob, QStringLiteral("write"));
    EXPECT_EQ(login.toString(QUrl::RemoveQuery), flickr.server().url(QStringLiteral("/services/oauth/authorize")));
    const QUrlQuery query(login);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_token")), frob);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("perms")), QStringLiteral("write"));
    EXPECT_EQ(context->freshLoginURL(frob, QStringLiteral("write")), login);

    // Only the request token the listener waits for is let in, and only once.
    EXPECT_TRUE(browser.returnTo(flickr.approvedCallback(QStringLiteral("another-token"))).isEmpty());
    // The right token without an oauth_verifier is not enough. Neither this visit nor the one with
    // a foreign token uses up the login, since the complete callback below is still accepted.
    QUrl withoutVerifier = flickr.callback;
    withoutVerifier.setQuery(QStringLiteral("oauth_token=") + frob);
    EXPECT_TRUE(browser.returnTo(withoutVerifier).isEmpty());
    const QByteArray page = browser.returnTo(flickr.approvedCallback());
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.toStdString();
    EXPECT_TRUE(page.contains("<html>"));
    // The same callback that has just succeeded now gets no answer.
    EXPECT_TRUE(browser.returnTo(flickr.approvedCallback()).isEmpty()) << "the listener stopped";

    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"),
                                      {{QStringLiteral("api_key"), zvtest::FlickrTestKey}, {QStringLiteral("frob"), frob}}));
    ASSERT_TRUE(waitForReports(2));
    ASSERT_EQ(delegate.responses.size(), 2) << delegate.errors.value(0).localizedDescription().toStdString();
    expectAuthTree(delegate.responses[1]);
    // Two calls of the older API make three requests to the server: getFrob sends request_token,
    // and getToken sends access_token followed by checkToken, which completes the tree with the
    // user and the permission.
    EXPECT_EQ(flickr.steps, (QStringList{"request_token", "access_token", "flickr.auth.oauth.checkToken"}));
    // The verifier reached the client only through the browser's visit, so finding it here shows
    // that the listener handed it on to the exchange.
    EXPECT_EQ(flickr.arguments.value(QStringLiteral("access_token")).value(QStringLiteral("oauth_verifier")),
              zvtest::FlickrVerifier);

    // A stored token is checked the same way, and answered in the same tree.
    context->setAuthToken(delegate.responses[1].text(QStringLiteral("auth.token")));
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.checkToken"),
                                      {{QStringLiteral("api_key"), zvtest::FlickrTestKey},
                                       {QStringLiteral("auth_token"), context->authToken()}}));
    ASSERT_TRUE(waitForReports(3));
    ASSERT_EQ(delegate.responses.size(), 3);
    expectAuthTree(delegate.responses[2]);
    // Both values were given to the call above, yet the server lists no arguments for the method:
    // the client takes them out before sending.
    EXPECT_TRUE(flickr.arguments.value(QStringLiteral("flickr.auth.oauth.checkToken")).isEmpty())
        << "neither the key nor the token travel as arguments";
}

TEST_F(ZVFlickrAPIRequestTest, ATokenRequestBeforeTheBrowserCameBackWaitsForIt)
{
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {}));
    ASSERT_TRUE(waitForReports(1));
    // The call is accepted although no verifier has arrived yet; it stays open until the browser
    // returns.
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), zvtest::FlickrRequestToken}}));
    // Until the browser comes back nothing goes to the server.
    QCoreApplication::processEvents();
    // The pending events have just been processed, so a premature report or request would have had
    // its chance to show up here.
    EXPECT_EQ(delegate.reports(), 1);
    EXPECT_EQ(flickr.steps, QStringList{"request_token"});
    EXPECT_TRUE(request.isRunning());
    ASSERT_FALSE(browser.returnTo(flickr.approvedCallback()).isEmpty());
    // The browser's return alone sets the waiting call going again; the test does not repeat it.
    ASSERT_TRUE(waitForReports(2));
    ASSERT_EQ(delegate.responses.size(), 2);
    expectAuthTree(delegate.responses[1]);
}

TEST_F(ZVFlickrAPIRequestTest, AWaitingTokenRequestFailsAsRefusedWhenCancelledOrTimedOut)
{
    // Cancelled: at once, and the login ends with it.
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {}));
    ASSERT_TRUE(waitForReports(1));
    // Kept from before the cancel, so that the very address which would have completed this login
    // can be tried once it has ended.
    const QUrl callback = flickr.approvedCallback();
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), zvtest::FlickrRequestToken}}));
    request.cancel();
    EXPECT_EQ(delegate.reports(), 1) << "reported after cancel returned";
    EXPECT_FALSE(request.isRunning());
    // Cancelling a waiting token request still produces one error, delivered later through the
    // event loop. A cancelled upload, by contrast, reports nothing.
    ASSERT_TRUE(waitForReports(2, 2000));
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].domain(), ZVFlickrAPIErrorDomain);
    EXPECT_EQ(delegate.errors[0].code(), ZVFlickrAPITokenRefusedError);
    EXPECT_TRUE(delegate.errors[0].localizedDescription().startsWith(QStringLiteral("flickr.auth.getToken: ")));
    EXPECT_TRUE(browser.returnTo(callback).isEmpty()) << "no listener after the login ended";

    // Timed out: the same failure.
    context->setVerifierWaitMilliseconds(50);
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {}));
    ASSERT_TRUE(waitForReports(3));
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), zvtest::FlickrRequestToken}}));
    ASSERT_TRUE(waitForReports(4));
    ASSERT_EQ(delegate.errors.size(), 2);
    EXPECT_EQ(delegate.errors[1].code(), ZVFlickrAPITokenRefusedError);

    // A frob of no waiting login, and a verifier the server refuses, fail the same way.
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), QStringLiteral("old")}}));
    ASSERT_TRUE(waitForReports(5));
    EXPECT_EQ(delegate.errors.value(2).code(), ZVFlickrAPITokenRefusedError);
    // Back to the normal wait, so that the next failure comes from the server's 401 and not from
    // the 50 ms running out before the browser returns.
    context->setVerifierWaitMilliseconds(ZVFlickrAPIContext::DefaultVerifierWaitMilliseconds);
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {}));
    ASSERT_TRUE(waitForReports(6));
    flickr.failNext(QStringLiteral("access_token"), {401, "oauth_problem=token_rejected"});
    ASSERT_FALSE(browser.returnTo(flickr.approvedCallback()).isEmpty());
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getToken"), {}));
    ASSERT_TRUE(waitForReports(7));
    ASSERT_EQ(delegate.errors.size(), 4);
    EXPECT_EQ(delegate.errors[3].code(), ZVFlickrAPITokenRefusedError);
    // Of the seven reports, numbers 1, 3 and 6 are the request tokens and 2, 4, 5 and 7 the
    // refusals, which makes three responses and four errors.
    EXPECT_EQ(delegate.responses.size(), 3) << "only the three request tokens";
}

TEST_F(ZVFlickrAPIRequestTest, NamedArgumentsArriveSignedWithTheToken)
{
    logIn();
    flickr.answerMethod(QStringLiteral("flickr.photosets.create"),
                        R"(<photoset id="1234" url="https://flickr.test/photos/tester/sets/1234/" />)");
    // The title holds characters that break a form when not escaped: a bare "&" would end the
    // value, "+" would be read as a space and "%" would start an escape. The signature covers the
    // same text, so a difference in encoding would also show up in badSignatures.
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.photosets.create"),
                                      {{QStringLiteral("api_key"), zvtest::FlickrTestKey},
                                       {QStringLiteral("title"), QStringLiteral("Été & co + 100%")},
                                       {QStringLiteral("description"), QString()},
                                       {QStringLiteral("primary_photo_id"), QStringLiteral("42")}}));
    ASSERT_TRUE(waitForReports(3));
    ASSERT_EQ(delegate.responses.size(), 3);
    EXPECT_EQ(delegate.responses[2].attribute(QStringLiteral("photoset.id")), QStringLiteral("1234"));
    const QMap<QString, QString> expected{{QStringLiteral("title"), QStringLiteral("Été & co + 100%")},
                                          {QStringLiteral("description"), QString()},
                                          {QStringLiteral("primary_photo_id"), QStringLiteral("42")}};
    // The key passed to the call is missing from the expected map, because it does not travel as a
    // method argument. The empty description has to arrive as an entry of its own and not be
    // dropped; QString compares null and empty as equal.
    EXPECT_EQ(flickr.arguments.value(QStringLiteral("flickr.photosets.create")), expected);
}

TEST_F(ZVFlickrAPIRequestTest, UploadsTheImageWithItsNameTypeAndArgumentsAndReportsProgress)
{
    logIn();
    QByteArray image(600 * 1000, Qt::Uninitialized);
    // The pattern repeats every 253 bytes, which does not divide the usual block sizes. Losing a
    // block of 4096 bytes would shift the values by 4096 % 253 = 48, so missing or swapped blocks
    // cannot go unnoticed.
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i % 253);
    ASSERT_TRUE(request.uploadImage(image, QStringLiteral("Été.jpg"), QStringLiteral("image/jpeg"),
                                    {{QStringLiteral("is_public"), QStringLiteral("0")},
                                     {QStringLiteral("tags"), QStringLiteral("\"one\" \"two words\" ")}}));
    ASSERT_TRUE(waitForReports(3));
    ASSERT_EQ(delegate.responses.size(), 3);
    EXPECT_EQ(delegate.responses[2].text(QStringLiteral("photoid")), QStringLiteral("4242"));

    // The part is looked up by name, so the test does not depend on the order of the parts in the
    // body.
    const auto photo = std::find_if(flickr.uploadedParts.cbegin(), flickr.uploadedParts.cend(),
                                    [](const auto& part) { return part.name == "photo"; });
    ASSERT_NE(photo, flickr.uploadedParts.cend());
    EXPECT_EQ(photo->fileName, QStringLiteral("Été.jpg").toUtf8());
    EXPECT_EQ(photo->contentType, QByteArray("image/jpeg"));
    // Compared inside EXPECT_TRUE, so a mismatch does not print 600,000 bytes twice.
    EXPECT_TRUE(photo->data == image);
    // The space at the end of the tags must survive as well; the values arrive exactly as given.
    EXPECT_EQ(flickr.arguments.value(QStringLiteral("upload")),
              (QMap<QString, QString>{{QStringLiteral("is_public"), QStringLiteral("0")},
                                      {QStringLiteral("tags"), QStringLiteral("\"one\" \"two words\" ")}}));

    ASSERT_FALSE(delegate.progress.isEmpty());
    const quint64 total = delegate.progress.last().second;
    // Progress is counted over the whole request body, which holds the other fields and the part
    // headers besides the image, so the total is larger than the image itself.
    EXPECT_GT(total, quint64(image.size()));
    // The last progress report has to reach the total, or a progress bar would stop short of its
    // end.
    EXPECT_EQ(delegate.progress.last().first, total);
}

TEST_F(ZVFlickrAPIRequestTest, ACancelledUploadReportsNothingMore)
{
    logIn();
    // Since the server holds back its answer, the upload cannot finish by itself before it is
    // cancelled.
    flickr.failNext(QStringLiteral("upload"), {200, "", true}); // never answered
    ASSERT_TRUE(request.uploadImage(QByteArray(3 * 1000 * 1000, 'x'), QStringLiteral("big.jpg"),
                                    QStringLiteral("image/jpeg"), {}));
    delegate.onProgress = [this] {
        delegate.onProgress = nullptr;
        request.cancel();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.progress.isEmpty(); }, 10000));
    // The cancel came from within a progress report, and the request must be idle afterwards,
    // ready for a new call.
    EXPECT_FALSE(request.isRunning());
    const qsizetype reported = delegate.progress.size();
    // The next call still works, and nothing of the cancelled one comes.
    flickr.answerMethod(QStringLiteral("flickr.test.echo"), "<echo>1</echo>");
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.test.echo"), {}));
    // The third report has to be the echo's, after the two of the login. Waiting for it also keeps
    // the event loop running, which gives anything left over from the upload time to appear before
    // the checks below.
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(delegate.responses.size(), 3);
    EXPECT_TRUE(delegate.errors.isEmpty());
    // Compared with the count taken right after the cancel: no progress of the old upload may have
    // come in during the next call.
    EXPECT_EQ(delegate.progress.size(), reported);
}

TEST_F(ZVFlickrAPIRequestTest, EachKindOfFailureIsReportedOnceNamingTheMethodAndTheCause)
{
    logIn();
    flickr.answerMethod(QStringLiteral("flickr.test.echo"), "<echo>1</echo>");
    // One second, well below the ten that waitForReports() allows, so the unanswered case ends by
    // the request's own limit and not by the test's.
    request.setTimeLimit(1000);
    // With refused set, the cue is not used, as the request never gets to the test server. A null
    // detail means that the wording of the cause is not checked, only the method's name in front
    // of it.
    const struct {
        const char* name;
        MockFlickrServer::Answer cue;
        bool refused;
        int code;
        const char* detail;
    } cases[] = {
        {"stat fail", {200, R"(<rsp stat="fail"><err code="1" msg="Photo not found" /></rsp>)"}, false, 1,
         "Flickr error 1: Photo not found"},
        {"HTTP 500", {500, "oops"}, false, ZVFlickrAPITransferError, "500"},
        {"malformed XML", {200, "<rsp stat=\"ok\"><photo"}, false, ZVFlickrAPIBadAnswerError, nullptr},
        {"time-out", {200, "", true}, false, ZVFlickrAPITransferError, nullptr},
        {"refused connection", {}, true, ZVFlickrAPITransferError, nullptr},
    };
    // Each case adds two reports, one for the failure and one for the echo after it. Starting from
    // the login's 2, the first case waits for 3 and 4 and the fifth for 11 and 12.
    int reports = delegate.reports();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString method = QStringLiteral("flickr.photos.getInfo");
        // The address in the settings is changed while the request and its context stay as they
        // are, so it has to be looked up anew when a call is made.
        if (c.refused)
            platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("https://127.0.0.1:1/services/rest/"),
                                                                     ZVFlickrAPIContext::RESTEndpointKey);
        else
            flickr.failNext(method, c.cue);
        ASSERT_TRUE(request.callAPIMethod(method, {{QStringLiteral("photo_id"), QStringLiteral("4242")}}));
        ASSERT_TRUE(waitForReports(++reports));
        ASSERT_EQ(delegate.errors.size(), 1);
        // Taking the error out empties the list, so each round can expect exactly one; the
        // delegate's count of reports is not lowered by this.
        const platform::Error error = delegate.errors.takeFirst();
        EXPECT_EQ(error.domain(), ZVFlickrAPIErrorDomain);
        // For an answer with stat="fail" the code is the one Flickr sent, here 1; the other cases
        // carry the client's own codes.
        EXPECT_EQ(error.code(), c.code);
        EXPECT_TRUE(error.localizedDescription().startsWith(method + QStringLiteral(": ")))
            << error.localizedDescription().toStdString();
        if (c.detail)
            EXPECT_TRUE(error.localizedDescription().contains(QString::fromUtf8(c.detail)))
                << error.localizedDescription().toStdString();
        // The echo below goes to the same REST address, so the test server's has to be put back
        // first.
        if (c.refused)
            platform::UserDefaults::standardUserDefaults().setObject(flickr.server().url(QStringLiteral("/services/rest/")),
                                                                     ZVFlickrAPIContext::RESTEndpointKey);
        // A later call is answered, and nothing more of the failed one comes.
        ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.test.echo"), {}));
        // Had the failure been reported twice, the extra error would be caught by the check for an
        // empty list that follows.
        ASSERT_TRUE(waitForReports(++reports));
        EXPECT_TRUE(delegate.errors.isEmpty());
        EXPECT_EQ(delegate.responses.last().text(QStringLiteral("echo")), QStringLiteral("1"));
    }
}

TEST(ZVFlickrAPIRequest, WithoutAKeyEveryCallFailsWithoutContactingAnyone)
{
    zvtest::RecordingDelegate delegate;
    ZVFlickrAPIRequest request(std::make_shared<ZVFlickrAPIContext>(QString(), QString()));
    request.setDelegate(&delegate);
    // Missing credentials do not make the call itself return false. It is accepted, and the
    // failure reaches the delegate from the event loop like any other, so callers need only one
    // path for errors.
    ASSERT_TRUE(request.callAPIMethod(QStringLiteral("flickr.auth.getFrob"), {}));
    EXPECT_EQ(delegate.reports(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.reports() == 1; }, 2000));
    EXPECT_EQ(delegate.errors.value(0).code(), ZVFlickrAPINoCredentialsError);
    EXPECT_FALSE(request.isRunning());
}

TEST(ZVFlickrAPIContext, KeyAndAddressesComeFromTheSettingsWithFlickrsAsDefaults)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The defaults are checked before anything is stored, as these functions read the settings
    // each time they are called.
    EXPECT_FALSE(ZVFlickrAPIContext::contextFromSettings()->hasCredentials());
    EXPECT_EQ(ZVFlickrAPIContext::restEndpoint(), QUrl(QStringLiteral("https://www.flickr.com/services/rest/")));
    EXPECT_EQ(ZVFlickrAPIContext::uploadEndpoint(), QUrl(QStringLiteral("https://up.flickr.com/services/upload/")));
    EXPECT_EQ(ZVFlickrAPIContext::oauthEndpoint(QStringLiteral("authorize")),
              QUrl(QStringLiteral("https://www.flickr.com/services/oauth/authorize")));
    EXPECT_EQ(ZVFlickrAPIContext::webSite(), QUrl(QStringLiteral("https://www.flickr.com")));
    defaults.setObject(zvtest::FlickrTestKey, ZVFlickrAPIContext::APIKeyKey);
    defaults.setObject(zvtest::FlickrTestSecret, ZVFlickrAPIContext::SharedSecretKey);
    // The base has a path but no slash at its end. The step's name must be appended to it, giving
    // "/folder/access_token"; resolving it as a relative address would replace "folder" instead.
    defaults.setObject(QStringLiteral("https://oauth.test/folder"), ZVFlickrAPIContext::OAuthEndpointKey);
    const auto context = ZVFlickrAPIContext::contextFromSettings();
    EXPECT_TRUE(context->hasCredentials());
    EXPECT_EQ(context->apiKey(), zvtest::FlickrTestKey);
    EXPECT_EQ(ZVFlickrAPIContext::oauthEndpoint(QStringLiteral("access_token")),
              QUrl(QStringLiteral("https://oauth.test/folder/access_token")));
    // The settings are shared by the whole process, so values left here would reach tests that run
    // later and expect the defaults.
    for (const QString& key : {ZVFlickrAPIContext::APIKeyKey, ZVFlickrAPIContext::SharedSecretKey,
                               ZVFlickrAPIContext::OAuthEndpointKey})
        defaults.removeObjectForKey(key);
}

} // namespace

}  // namespace ZVFlickrAPIRequestTest
