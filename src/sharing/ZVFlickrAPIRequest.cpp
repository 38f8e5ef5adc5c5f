/*
 * Drives a Flickr call from the caller's method name to a report through the delegate. A call
 * claims the object in begin, is signed by the shared context, goes out as the transfer held in
 * m_transfer, and returns through completions that lead to complete or fail, which free the object
 * again. Login takes two calls: the first stores a request token in the context, the second waits
 * for the browser's verifier, trades it for an access token and has that checked. Failures found
 * before sending are posted by failLater, and m_call tells a posted report whether its call is
 * still current.
 */
#include "sharing/ZVFlickrAPIRequest.h"

#include "sharing/ZVFlickrAPIContext.h"

namespace {

const QString GetFrobMethod = QStringLiteral("flickr.auth.getFrob");
const QString GetTokenMethod = QStringLiteral("flickr.auth.getToken");
const QString CheckTokenMethod = QStringLiteral("flickr.auth.checkToken");
const QString OAuthCheckTokenMethod = QStringLiteral("flickr.auth.oauth.checkToken");
// Not sent to Flickr: it stands in for a method name in m_method and in error texts, since an
// upload has an endpoint of its own.
const QString UploadMethod = QStringLiteral("upload");

// The OAuth endpoints answer in form encoding.
QHash<QString, QString> formFields(const QByteArray& body)
{
    // A name that comes twice keeps its last value, as insert replaces the earlier one.
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.trimmed().split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // Skips pieces without a name or without an equals sign, among them the one empty piece
        // that an empty body splits into. Only the first equals sign divides, so "a=b=c" gives "a"
        // the value "b=c".
        if (equals <= 0)
            continue;
        // The plus signs must become spaces before the percent codes are decoded, or an encoded
        // plus would be lost: "a+b%2Bc" becomes "a b+c".
        const auto decode = [](QByteArray text) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        fields.insert(decode(pair.left(equals)), decode(pair.mid(equals + 1)));
    }
    return fields;
}

// Builds an element in the shape the XML reader gives one with text alone, so the delegate reads
// made-up and parsed answers with the same paths.
QVariantMap element(const QString& text) { return {{ZVFlickrResponse::TextKey, text}}; }

} // namespace

ZVFlickrAPIRequest::ZVFlickrAPIRequest(std::shared_ptr<ZVFlickrAPIContext> context, QObject* parent)
    : QObject(parent), m_context(std::move(context))
{
    m_verifierWait.setSingleShot(true);
    // The timer fires from the event loop, outside the call that started the wait, so fail may
    // report directly here. The verifier connection goes first, so that a late browser cannot
    // resume a call that has already failed.
    connect(&m_verifierWait, &QTimer::timeout, this, [this] {
        stopWaiting();
        m_context->endLogin();
        fail(refusedError(QStringLiteral("the browser did not come back in time")));
    });
}

ZVFlickrAPIRequest::~ZVFlickrAPIRequest()
{
    // Ends the wait and the transfer without a report to the delegate.
    stopWaiting();
    if (m_transfer)
        m_transfer->cancel();
}

// True means that the call was taken, not that it succeeded: missing credentials also return true
// and reach the delegate later as an error. Three login methods are translated to OAuth steps;
// other names go to the REST endpoint as they are.
bool ZVFlickrAPIRequest::callAPIMethod(const QString& method, const QVariantMap& arguments)
{
    if (!begin(method))
        return false;
    if (failedWithoutCredentials())
        return true;
    if (method == GetFrobMethod) {
        requestLoginToken();
    } else if (method == GetTokenMethod) {
        // A missing "frob" gives an empty text here, which awaitVerifier takes as the login now
        // pending.
        awaitVerifier(arguments.value(QStringLiteral("frob")).toString());
    } else if (method == CheckTokenMethod || method == OAuthCheckTokenMethod) {
        // Without an "auth_token" argument the context's stored token is checked. Both check names
        // end in the OAuth method, so error texts from this point name that one.
        const QString token = arguments.value(QStringLiteral("auth_token"), m_context->authToken()).toString();
        checkToken(OAuthCheckTokenMethod, token);
    } else {
        callREST(method, callArguments(arguments), m_context->authToken(),
                 [this](const ZVFlickrResponse& response) { complete(response); });
    }
    return true;
}

bool ZVFlickrAPIRequest::uploadImage(const QByteArray& imageData, const QString& suggestedFileName,
                                     const QString& mimeType, const QVariantMap& arguments)
{
    if (!begin(UploadMethod))
        return false;
    if (failedWithoutCredentials())
        return true;
    // The photo itself is not signed; every other field is.
    const QUrl url = ZVFlickrAPIContext::uploadEndpoint();
    const Arguments fields =
        m_context->signedArguments("POST", url, callArguments(arguments), m_context->authToken());
    // The number is captured by value, so progress from a transfer whose call was cancelled or
    // replaced no longer matches m_call and is not passed on.
    const quint64 call = m_call;
    m_transfer = platform::HTTPRequest::postMultipart(
        url, fields, {QStringLiteral("photo"), suggestedFileName, mimeType, imageData}, m_uploadTimeLimit,
        answerCompletion(UploadMethod, [this](const ZVFlickrResponse& response) { complete(response); }),
        [this, call](qint64 sent, qint64 total) {
            if (m_delegate && call == m_call)
                m_delegate->flickrAPIRequestImageUploadSentBytes(this, quint64(sent), quint64(total));
        },
        this);
    return true;
}

void ZVFlickrAPIRequest::cancel()
{
    // Outdates reports already posted and progress still to come. With call 5 running, this makes
    // the number 6, and a failure posted under 5 is dropped when its turn comes.
    ++m_call;
    // Has to be read before stopWaiting stops the timer, which is the only mark of a call that
    // waits for the browser.
    const bool waitedForVerifier = m_verifierWait.isActive();
    stopWaiting();
    if (m_transfer)
        m_transfer->cancel();
    m_transfer = nullptr;
    m_context->endLogin();
    // The object is free at once. If the caller starts another call before the posted login
    // failure is delivered, begin raises m_call again and that failure is dropped.
    m_running = false;
    // Posted, so that the caller finishes cancelling before it hears of it.
    if (waitedForVerifier)
        failLater(refusedError(QStringLiteral("the login was cancelled")));
}

// Returns true when it has taken over the call by posting the failure. The object still counts as
// running until that report is delivered, so no other call can slip in between unless cancel is
// called.
bool ZVFlickrAPIRequest::failedWithoutCredentials()
{
    if (m_context->hasCredentials())
        return false;
    failLater(platform::Error::withDescription(ZVFlickrAPIErrorDomain, ZVFlickrAPINoCredentialsError,
                                               QStringLiteral("%1: no Flickr API key and shared secret are set.")
                                                   .arg(m_method)));
    return true;
}

// A Flickr answer in XML: read, then handed on, or its failure reported.
platform::HTTPRequest::Completion ZVFlickrAPIRequest::answerCompletion(const QString& method, AnswerHandler handler)
{
    return [this, method, handler = std::move(handler)](const platform::HTTPRequest::Response& response) {
        // Cleared before the handler runs, because the handler or the delegate may start the next
        // transfer and store it here; clearing afterwards would lose that one.
        m_transfer = nullptr;
        if (!response.error.isNull())
            return fail(transferError(response));
        platform::Error error;
        const ZVFlickrResponse answer = ZVFlickrResponse::fromRESTAnswer(response.body, method, error);
        if (!error.isNull())
            return fail(error);
        handler(answer);
    };
}

// The gate for both public calls: it refuses while one runs, otherwise marks the object busy and
// gives the call a new number. The number stays the same through the several transfers of one
// login step.
bool ZVFlickrAPIRequest::begin(const QString& method)
{
    if (m_running)
        return false;
    m_running = true;
    ++m_call;
    m_method = method;
    return true;
}

void ZVFlickrAPIRequest::callREST(const QString& method, const Arguments& arguments, const QString& authToken,
                                  AnswerHandler handler)
{
    const QUrl url = ZVFlickrAPIContext::restEndpoint();
    Arguments withMethod = arguments;
    // Added before signing, so that the signature covers the method name too.
    withMethod.prepend({QStringLiteral("method"), method});
    // A follow-up step renames the call: when the token check after "flickr.auth.getToken" fails,
    // the error names the check.
    m_method = method;
    m_transfer = platform::HTTPRequest::get(
        url, m_context->signedArguments("GET", url, withMethod, authToken), m_timeLimit,
        answerCompletion(method, std::move(handler)), this);
}

// The request token is the frob; the browser brings its verifier to the listener.
void ZVFlickrAPIRequest::requestLoginToken()
{
    const QUrl callback = m_context->beginLogin();
    // This is still inside callAPIMethod, so the failure must be posted rather than reported
    // directly.
    if (callback.isEmpty())
        return failLater(platform::Error::withDescription(
            ZVFlickrAPIErrorDomain, ZVFlickrAPITransferError,
            QStringLiteral("%1: no local port could be opened for the browser's return.").arg(m_method)));
    const QUrl url = ZVFlickrAPIContext::oauthEndpoint(QStringLiteral("request_token"));
    // The callback goes along as a signed argument. No token exists yet, hence the empty one
    // passed for signing.
    const Arguments arguments{{QStringLiteral("oauth_callback"), callback.toString()}};
    m_transfer = platform::HTTPRequest::get(
        url, m_context->signedArguments("GET", url, arguments, QString()), m_timeLimit,
        [this](const platform::HTTPRequest::Response& response) {
            m_transfer = nullptr;
            if (!response.error.isNull()) {
                // On failure the login is ended before the report, so a delegate that starts a new
                // login from its error handler does not have it ended by this one.
                m_context->endLogin();
                return fail(transferError(response));
            }
            const QHash<QString, QString> fields = formFields(response.body);
            const QString token = fields.value(QStringLiteral("oauth_token"));
            const QString secret = fields.value(QStringLiteral("oauth_token_secret"));
            // Both halves of the token and the confirmation of the callback are required; without
            // them the login cannot go on.
            if (token.isEmpty() || secret.isEmpty()
                || fields.value(QStringLiteral("oauth_callback_confirmed")) != QLatin1String("true")) {
                m_context->endLogin();
                return fail(platform::Error::withDescription(
                    ZVFlickrAPIErrorDomain, ZVFlickrAPIBadAnswerError,
                    QStringLiteral("%1: the answer holds no request token.").arg(m_method)));
            }
            // The login stays open after this answer: the context keeps token and secret for the
            // later "flickr.auth.getToken" call.
            m_context->setLoginRequestToken(token, secret);
            complete(ZVFlickrResponse({{QStringLiteral("frob"), element(token)}}));
        },
        this);
}

// Goes on at once if the verifier is already there, otherwise waits for the context's signal or
// the timer, whichever comes first. A frob that differs from the pending request token is refused,
// so a caller cannot finish a login other than its own.
void ZVFlickrAPIRequest::awaitVerifier(const QString& frob)
{
    if (m_context->loginRequestToken().isEmpty() || (!frob.isEmpty() && frob != m_context->loginRequestToken()))
        return failLater(refusedError(QStringLiteral("no login waits for this frob")));
    if (!m_context->loginVerifier().isEmpty())
        return requestAccessToken();
    m_verifiedConnection = connect(m_context.get(), &ZVFlickrAPIContext::loginVerified, this, [this] {
        // Stops the timer and drops the connection, so neither can act on this call a second time.
        stopWaiting();
        requestAccessToken();
    });
    m_verifierWait.start(m_context->verifierWaitMilliseconds());
}

void ZVFlickrAPIRequest::requestAccessToken()
{
    const QUrl url = ZVFlickrAPIContext::oauthEndpoint(QStringLiteral("access_token"));
    const Arguments arguments{{QStringLiteral("oauth_verifier"), m_context->loginVerifier()}};
    const QString requestToken =
        ZVFlickrAPIContext::joinedToken(m_context->loginRequestToken(), m_context->loginRequestTokenSecret());
    // A verifier serves once, whatever the answer.
    const Arguments signedArguments = m_context->signedArguments("GET", url, arguments, requestToken);
    // Only after signing, which needs the verifier and the request token read from the context
    // above.
    m_context->endLogin();
    m_transfer = platform::HTTPRequest::get(
        url, signedArguments, m_timeLimit,
        [this](const platform::HTTPRequest::Response& response) {
            m_transfer = nullptr;
            if (!response.error.isNull()) {
                // Statuses 400 to 499 mean that Flickr turned the login down, so 401 is reported
                // as a refused token. A 503 or a lost connection says nothing about the token and
                // stays a transfer error.
                if (response.error.code() == platform::HTTPStatusError && response.status >= 400
                    && response.status < 500)
                    return fail(refusedError(QStringLiteral("HTTP status %1").arg(response.status)));
                return fail(transferError(response));
            }
            const QHash<QString, QString> fields = formFields(response.body);
            const QString token = fields.value(QStringLiteral("oauth_token"));
            const QString secret = fields.value(QStringLiteral("oauth_token_secret"));
            if (token.isEmpty() || secret.isEmpty())
                return fail(refusedError(QStringLiteral("the answer holds no access token")));
            // The new token is not reported until Flickr has confirmed it; the same check supplies
            // the permission and the account.
            checkToken(OAuthCheckTokenMethod, ZVFlickrAPIContext::joinedToken(token, secret));
        },
        this);
}

// Answered as the frob scheme's token check was: the token, its permission and its account.
void ZVFlickrAPIRequest::checkToken(const QString& method, const QString& authToken)
{
    callREST(method, {}, authToken, [this, authToken](const ZVFlickrResponse& response) {
        QVariantMap auth = response.value(QStringLiteral("oauth")).toMap();
        if (auth.isEmpty())
            return fail(platform::Error::withDescription(
                ZVFlickrAPIErrorDomain, ZVFlickrAPIBadAnswerError,
                QStringLiteral("%1: the answer holds no token information.").arg(m_method)));
        // The answer's "oauth" element is handed on as "auth" with the checked token added, so
        // "auth.token" gives the text to store.
        auth.insert(QStringLiteral("token"), element(authToken));
        complete(ZVFlickrResponse({{QStringLiteral("auth"), auth}}));
    });
}

void ZVFlickrAPIRequest::stopWaiting()
{
    m_verifierWait.stop();
    disconnect(m_verifiedConnection);
}

void ZVFlickrAPIRequest::complete(const ZVFlickrResponse& response)
{
    m_running = false;
    if (m_delegate)
        m_delegate->flickrAPIRequestDidCompleteWithResponse(this, response);
}

void ZVFlickrAPIRequest::fail(const platform::Error& error)
{
    // Cleared before the delegate is told; otherwise a call started from inside the report would
    // be refused by begin.
    m_running = false;
    if (m_delegate)
        m_delegate->flickrAPIRequestDidFailWithError(this, error);
}

// Posts the failure to the event loop, so the delegate does not hear of it before the starting
// call has returned. The report carries the current call number and is dropped if a cancel or a
// new call has changed it.
void ZVFlickrAPIRequest::failLater(const platform::Error& error)
{
    const quint64 call = m_call;
    QMetaObject::invokeMethod(
        this,
        [this, call, error] {
            if (call == m_call)
                fail(error);
        },
        Qt::QueuedConnection);
}

// The context's key and token stand for "api_key" and "auth_token".
ZVFlickrAPIRequest::Arguments ZVFlickrAPIRequest::callArguments(const QVariantMap& arguments)
{
    Arguments list;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        // Leaving these two out keeps a caller's own values from being sent beside those the
        // context signs with.
        if (it.key() != QLatin1String("api_key") && it.key() != QLatin1String("auth_token"))
            list.append({it.key(), it.value().toString()});
    }
    return list;
}

platform::Error ZVFlickrAPIRequest::transferError(const platform::HTTPRequest::Response& response) const
{
    QVariantMap userInfo{{platform::Error::LocalizedDescriptionKey,
                          QStringLiteral("%1: %2").arg(m_method, response.error.localizedDescription())}};
    // The status is added only when there was an HTTP answer, so its absence tells a failed
    // connection from a refused request.
    if (response.status > 0)
        userInfo.insert(platform::HTTPRequest::StatusKey, response.status);
    return platform::Error(ZVFlickrAPIErrorDomain, ZVFlickrAPITransferError, userInfo);
}

platform::Error ZVFlickrAPIRequest::refusedError(const QString& reason) const
{
    return platform::Error::withDescription(ZVFlickrAPIErrorDomain, ZVFlickrAPITokenRefusedError,
                                            QStringLiteral("%1: the token was refused (%2).").arg(m_method, reason));
}
