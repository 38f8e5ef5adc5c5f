/*
 * Lets the Flickr client run its whole conversation inside the test process. Building the server
 * points the client's three endpoint defaults at it. Each request then takes one path: its
 * arguments are gathered, the step is recorded, the signature is recomputed, a waiting cue is
 * served, and failing that the prepared answer goes out. The constants at the top are shared by
 * the server's answers, the tests' comparisons and the search for leaked secrets. The returning
 * browser needs the callback address that the server learns from a request_token call, so a login
 * must have come that far first.
 */
#pragma once

// A Flickr of the tests: an https server on 127.0.0.1 that checks every
// signature with the test key, speaks the OAuth steps, answers each REST
// method in Flickr's XML, fails on cue, and serves a bounded number of
// requests. Beside it the person's browser going back to the callback, and
// a delegate that records every report.

#include "platform/UserDefaults.h"
#include "sharing/ZVFlickrAPIContext.h"
#include "sharing/ZVFlickrAPIRequest.h"
#include "sharing/ZVOAuthSignature.h"
#include "support/LoopbackHTTPSServer.h"
#include "support/StandardErrorCapture.h"

#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace zvtest {

inline const QString FlickrTestKey = QStringLiteral("0123456789abcdef0123456789abcdef");
inline const QString FlickrTestSecret = QStringLiteral("fedcba9876543210");
inline const QString FlickrRequestToken = QStringLiteral("72157-requesttoken");
inline const QString FlickrRequestSecret = QStringLiteral("requestsecret1234");
inline const QString FlickrVerifier = QStringLiteral("verifier5678");
// This and FlickrAccessSecret must stay above FlickrAuthToken, which is joined from them during
// start-up in the order of definition.
inline const QString FlickrAccessToken = QStringLiteral("72157-accesstoken");
inline const QString FlickrAccessSecret = QStringLiteral("accesssecret9012");
// The auth token the client hands its caller.
inline const QString FlickrAuthToken = FlickrAccessToken + QLatin1Char(':') + FlickrAccessSecret;

// FlickrAuthToken needs no entry, since a text that holds it also holds the access token. A secret
// added above must be added here too, or leakedSecret() will not look for it.
inline QStringList flickrSecrets()
{
    return {FlickrTestKey, FlickrTestSecret, FlickrRequestToken, FlickrRequestSecret, FlickrVerifier,
            FlickrAccessToken, FlickrAccessSecret};
}

// The endpoint defaults belong to the whole process, so use one server at a time: a second one
// would redirect the first one's clients, and the destructor of either clears the keys for both.
class MockFlickrServer {
public:
    using Answer = LoopbackHTTPSServer::Answer;
    using Request = LoopbackHTTPSServer::Request;

    explicit MockFlickrServer(int requestLimit = 20)
    {
        m_server.setRequestLimit(requestLimit);
        // The handler keeps this, so the object has to stay where it was built.
        m_server.setHandler([this](const Request& request) { return answer(request); });
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // answer() tells the calls apart by the last folder of the path: "rest", "upload", or for
        // OAuth the name that follows the endpoint, as in /services/oauth/request_token.
        defaults.setObject(m_server.url(QStringLiteral("/services/rest/")), ZVFlickrAPIContext::RESTEndpointKey);
        defaults.setObject(m_server.url(QStringLiteral("/services/upload/")), ZVFlickrAPIContext::UploadEndpointKey);
        defaults.setObject(m_server.url(QStringLiteral("/services/oauth/")), ZVFlickrAPIContext::OAuthEndpointKey);
    }
    ~MockFlickrServer()
    {
        // The keys are removed, not put back to what they held before the server was built.
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        for (const QString& key : {ZVFlickrAPIContext::RESTEndpointKey, ZVFlickrAPIContext::UploadEndpointKey,
                                   ZVFlickrAPIContext::OAuthEndpointKey})
            defaults.removeObjectForKey(key);
    }

    // The rsp body a REST method answers with, "<rsp stat="ok">…</rsp>".
    void answerMethod(const QString& method, const QByteArray& content)
    {
        // The content goes in unescaped, so it must be well-formed XML. The answer serves each
        // later call of the method until another one replaces it.
        m_answers.insert(method, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">" + content + "</rsp>");
    }
    // The next call of the step (a method, "request_token", "access_token" or "upload") gets this instead.
    void failNext(const QString& step, Answer answer) { m_cues.insert(step, std::move(answer)); }

    // Steps in the order they came, and the arguments of each, the protocol's left out.
    QStringList steps;
    // A step called twice keeps the arguments of its latest call, while steps lists both calls.
    QHash<QString, QMap<QString, QString>> arguments;
    // Replaced by each request that is not a GET.
    QList<LoopbackHTTPSServer::Part> uploadedParts;
    // Also counts a missing signature and a wrong consumer key.
    int badSignatures = 0;
    // Empty until a request_token call succeeds; each later login overwrites it.
    QUrl callback;

    // Where the authorisation page sends the browser once the person approved.
    QUrl approvedCallback(const QString& token = FlickrRequestToken) const
    {
        QUrl url = callback;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("oauth_token"), token);
        query.addQueryItem(QStringLiteral("oauth_verifier"), FlickrVerifier);
        // Replaces any query the callback had.
        url.setQuery(query);
        return url;
    }
    LoopbackHTTPSServer& server() { return m_server; }

private:
    Answer answer(const Request& request)
    {
        ZVOAuth::Arguments all;
        // Empty parts are skipped so that the slash at the end of "/services/rest/" does not hide
        // "rest".
        const QStringList folders = request.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString step = folders.isEmpty() ? QString() : folders.last();
        if (request.method == "GET") {
            // The values are decoded here because OAuth encodes them itself when it builds the
            // text to sign.
            for (const auto& [name, value] : QUrlQuery(QUrl::fromEncoded(request.target)).queryItems(QUrl::FullyDecoded))
                all.append({name, value});
        } else {
            uploadedParts = LoopbackHTTPSServer::multipartParts(request);
            for (const auto& part : uploadedParts) {
                // The picture's bytes are not part of what is signed; the other fields of the form
                // are.
                if (part.name != "photo")
                    all.append({QString::fromUtf8(part.name), QString::fromUtf8(part.data)});
            }
        }
        QMap<QString, QString> plain;
        QString signature, token, consumerKey;
        ZVOAuth::Arguments signedPart;
        for (const auto& [name, value] : all) {
            if (name == QLatin1String("oauth_signature")) {
                signature = value;
                continue;
            }
            // The signature cannot cover itself, but the other protocol arguments are covered. An
            // oauth_nonce, for example, goes in here and matches no branch below, so the tests do
            // not see it in arguments.
            signedPart.append({name, value});
            if (name == QLatin1String("oauth_token"))
                token = value;
            else if (name == QLatin1String("oauth_consumer_key"))
                consumerKey = value;
            else if (!name.startsWith(QLatin1String("oauth_")) || name == QLatin1String("oauth_verifier")
                     || name == QLatin1String("oauth_callback"))
                plain.insert(name, value);
        }
        // A call with method=flickr.photos.getInfo and photo_id=4242 becomes the step
        // "flickr.photos.getInfo" with photo_id as its one argument.
        if (step == QLatin1String("rest"))
            step = plain.take(QStringLiteral("method"));
        // Recorded before the checks, so refused and cued calls show up as well.
        steps.append(step);
        arguments.insert(step, plain);

        // The token's secret is half of the signing key. A token unknown here is checked without a
        // secret, so a stale one signed that way passes and is turned down by the checkToken step
        // instead.
        const QString tokenSecret = token == FlickrRequestToken ? FlickrRequestSecret
            : token == FlickrAccessToken                        ? FlickrAccessSecret
                                                                : QString();
        // The address goes in without its query, whose arguments are already in signedPart.
        const QUrl address(m_server.url(request.path()));
        const QString expected = ZVOAuth::signature(ZVOAuth::signatureBaseString(request.method, address, signedPart),
                                                    FlickrTestSecret, tokenSecret);
        if (consumerKey != FlickrTestKey || signature.isEmpty() || signature != expected) {
            ++badSignatures;
            return {401, "oauth_problem=signature_invalid"};
        }
        // Taking the cue out makes it work once. A cued request_token returns before the callback
        // is stored, so the address of the previous login stays.
        if (m_cues.contains(step))
            return m_cues.take(step);

        if (step == QLatin1String("request_token")) {
            callback = QUrl(plain.value(QStringLiteral("oauth_callback")));
            return {200, "oauth_callback_confirmed=true&oauth_token=" + FlickrRequestToken.toUtf8()
                             + "&oauth_token_secret=" + FlickrRequestSecret.toUtf8()};
        }
        if (step == QLatin1String("access_token")) {
            // The verifier reaches the client only through the callback, so this shows that the
            // browser's return was read.
            if (token != FlickrRequestToken || plain.value(QStringLiteral("oauth_verifier")) != FlickrVerifier)
                return {401, "oauth_problem=token_rejected"};
            return {200, "fullname=Test%20Person&oauth_token=" + FlickrAccessToken.toUtf8() + "&oauth_token_secret="
                             + FlickrAccessSecret.toUtf8() + "&user_nsid=12345%40N00&username=tester"};
        }
        if (step == QLatin1String("flickr.auth.oauth.checkToken")) {
            // A REST failure travels with status 200; only the stat attribute tells it apart.
            if (token != FlickrAccessToken)
                return {200, R"(<rsp stat="fail"><err code="98" msg="Invalid token" /></rsp>)"};
            return {200, "<rsp stat=\"ok\"><oauth><token>" + FlickrAccessToken.toUtf8()
                             + "</token><perms>write</perms><user nsid=\"12345@N00\" username=\"tester\" "
                               "fullname=\"Test Person\" /></oauth></rsp>"};
        }
        if (step == QLatin1String("upload"))
            return {200, R"(<?xml version="1.0" encoding="utf-8" ?><rsp stat="ok"><photoid>4242</photoid></rsp>)"};
        // Looked up after the built-in steps, so answerMethod() cannot change checkToken or
        // upload; failNext() can.
        if (m_answers.contains(step))
            return {200, m_answers.value(step)};
        return {200, R"(<rsp stat="fail"><err code="112" msg="Method not found" /></rsp>)"};
    }

    LoopbackHTTPSServer m_server;
    QHash<QString, QByteArray> m_answers;
    // One cue for each step: a second failNext() before the call replaces the first.
    QHash<QString, Answer> m_cues;
};

// Goes back to a callback as the person's browser would after the
// authorisation page, over plain http to the loopback listener.
class ReturningBrowser {
public:
    // The answer's bytes; empty when the connection was closed unanswered or refused.
    QByteArray returnTo(const QUrl& callback)
    {
        QTcpSocket socket;
        QByteArray received;
        bool ended = false;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [&] { ended = true; });
        // A refused connection never reports disconnected, so without this the wait would run to
        // its limit.
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { ended = true; });
        socket.connectToHost(callback.host(), quint16(callback.port()));
        // Written before the connection stands; the socket holds the bytes until then.
        socket.write("GET " + callback.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: "
                     + callback.authority().toUtf8() + "\r\nAccept: text/html\r\n\r\n");
        // The wait keeps the event loop turning, which a listener in this same process needs to
        // accept and answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        return received;
    }
};

class RecordingDelegate : public ZVFlickrAPIRequestDelegate {
public:
    QList<ZVFlickrResponse> responses;
    QList<platform::Error> errors;
    QList<std::pair<quint64, quint64>> progress;
    // Called after each progress report.
    std::function<void()> onProgress;
    // Every answer and failure so far, also those taken out of the lists.
    int reports() const { return m_reports; }

    void flickrAPIRequestDidCompleteWithResponse(ZVFlickrAPIRequest*, const ZVFlickrResponse& response) override
    {
        responses.append(response);
        // Counted apart from the lists, so that a test may empty them and still see whether a
        // further report came.
        ++m_reports;
    }
    void flickrAPIRequestDidFailWithError(ZVFlickrAPIRequest*, const platform::Error& error) override
    {
        errors.append(error);
        ++m_reports;
    }
    void flickrAPIRequestImageUploadSentBytes(ZVFlickrAPIRequest*, quint64 sent, quint64 total) override
    {
        progress.append({sent, total});
        // Called after the append, so the hook finds its own report in the list.
        if (onProgress)
            onProgress();
    }

private:
    int m_reports = 0;
};

// The first of the test's secrets that appears in the text, or nothing.
inline QString leakedSecret(const QByteArray& text)
{
    // The secrets are made of letters, digits and hyphens, which percent-encoding leaves alone, so
    // a logged address is caught as well as plain text.
    for (const QString& secret : flickrSecrets()) {
        if (text.contains(secret.toUtf8()))
            return secret;
    }
    return {};
}

} // namespace zvtest
