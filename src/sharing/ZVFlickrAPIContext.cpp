/*
 * Signs Flickr requests, builds the service's addresses and holds the state of one browser login
 * at a time. A login runs in order: beginLogin opens a listener and returns its callback address,
 * setLoginRequestToken stores the token obtained for it, loginURL makes the page to open, and
 * loginVerified announces the verifier. endLogin clears all of that but leaves the auth token
 * alone. Addresses are read from the settings at each call, while the key and secret are fixed
 * when the context is made.
 */
#include "sharing/ZVFlickrAPIContext.h"

#include "platform/UserDefaults.h"
#include "sharing/ZVFlickrCallbackListener.h"
#include "sharing/ZVOAuthSignature.h"

#include <QUrlQuery>

namespace {

QUrl settingOrDefault(const QString& key, const char* fallback)
{
    const QString value = platform::UserDefaults::standardUserDefaults().stringForKey(key);
    return QUrl(value.isEmpty() ? QString::fromLatin1(fallback) : value);
}

// Splits at the first colon, so "abc:def" gives "abc" and "def". Text without a colon is taken as
// a token with an empty secret, and empty text gives two empty parts. It reverses joinedToken as
// long as the token itself has no colon.
std::pair<QString, QString> splitToken(const QString& authToken)
{
    const qsizetype colon = authToken.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {authToken, QString()};
    return {authToken.left(colon), authToken.mid(colon + 1)};
}

} // namespace

ZVFlickrAPIContext::ZVFlickrAPIContext(QString apiKey, QString sharedSecret)
    : m_apiKey(std::move(apiKey)), m_sharedSecret(std::move(sharedSecret))
{
}

ZVFlickrAPIContext::~ZVFlickrAPIContext() = default;

std::shared_ptr<ZVFlickrAPIContext> ZVFlickrAPIContext::contextFromSettings()
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Spaces around a pasted key or secret would become part of the signature, so they are trimmed
    // here. The constructor takes its arguments as they are.
    return std::make_shared<ZVFlickrAPIContext>(defaults.stringForKey(APIKeyKey).trimmed(),
                                                defaults.stringForKey(SharedSecretKey).trimmed());
}

QUrl ZVFlickrAPIContext::restEndpoint()
{
    return settingOrDefault(RESTEndpointKey, "https://www.flickr.com/services/rest/");
}

QUrl ZVFlickrAPIContext::uploadEndpoint()
{
    return settingOrDefault(UploadEndpointKey, "https://up.flickr.com/services/upload/");
}

QUrl ZVFlickrAPIContext::oauthEndpoint(const QString& step)
{
    QUrl folder = settingOrDefault(OAuthEndpointKey, "https://www.flickr.com/services/oauth/");
    // Resolving a relative name replaces whatever follows the last slash: without this step
    // ".../services/oauth" and "authorize" would give ".../services/authorize".
    if (!folder.path().endsWith(QLatin1Char('/')))
        folder.setPath(folder.path() + QLatin1Char('/'));
    return folder.resolved(QUrl(step));
}

QUrl ZVFlickrAPIContext::webSite() { return settingOrDefault(WebSiteKey, "https://www.flickr.com"); }

QUrl ZVFlickrAPIContext::loginURL(const QString& frob, const QString& permission) const
{
    if (frob.isEmpty())
        return {};
    QUrl url = oauthEndpoint(QStringLiteral("authorize"));
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, so the values go in already percent-encoded.
    query.addQueryItem(QStringLiteral("oauth_token"), QString::fromLatin1(ZVOAuth::percentEncode(frob)));
    query.addQueryItem(QStringLiteral("perms"), QString::fromLatin1(ZVOAuth::percentEncode(permission)));
    url.setQuery(query);
    return url;
}

platform::HTTPRequest::Arguments ZVFlickrAPIContext::signedArguments(const QByteArray& httpMethod, const QUrl& url,
                                                                     const platform::HTTPRequest::Arguments& arguments,
                                                                     const QString& authToken) const
{
    const auto [token, tokenSecret] = splitToken(authToken);
    return ZVOAuth::signedArguments(httpMethod, url, arguments, m_apiKey, m_sharedSecret, token, tokenSecret);
}

QString ZVFlickrAPIContext::joinedToken(const QString& token, const QString& tokenSecret)
{
    return token + QLatin1Char(':') + tokenSecret;
}

QUrl ZVFlickrAPIContext::beginLogin()
{
    // A new login drops the previous one, including its tokens. The request token must therefore
    // be set after this call, not before it.
    endLogin();
    m_listener = std::make_unique<ZVFlickrCallbackListener>();
    // An empty address tells the caller that no listener could be opened, and no login is left
    // waiting.
    if (!m_listener->listen()) {
        m_listener.reset();
        return {};
    }
    connect(m_listener.get(), &ZVFlickrCallbackListener::verifierArrived, this, [this](const QString& verifier) {
        // The verifier is stored before the signal goes out, so a receiver can read
        // loginVerifier() at once.
        m_verifier = verifier;
        Q_EMIT loginVerified();
    });
    return m_listener->callbackURL();
}

void ZVFlickrAPIContext::setLoginRequestToken(const QString& token, const QString& tokenSecret)
{
    m_requestToken = token;
    m_requestTokenSecret = tokenSecret;
    // The token arrives after the listener is already open, so it is handed on here. Without a
    // listener the token and secret are still kept for the getters.
    if (m_listener)
        m_listener->setExpectedToken(token);
}

void ZVFlickrAPIContext::endLogin()
{
    if (m_listener) {
        // Disconnecting before closing keeps a late verifier from reaching this context once the
        // login is over.
        m_listener->disconnect(this);
        m_listener->close();
        // The listener may be the sender of the signal running now.
        m_listener.release()->deleteLater();
    }
    // The getters return references to these strings, so a caller that still needs a value must
    // copy it before ending the login.
    m_requestToken.clear();
    m_requestTokenSecret.clear();
    m_verifier.clear();
}
