#pragma once

// What every Flickr call shares: the application's API key and shared secret,
// the account's auth token, the service's addresses, and the login that waits
// for the browser. Flickr authorises applications by OAuth 1.0a; the auth
// token the caller keeps is the access token and its secret in one text,
// "token:secret", so that storing the one stores both.
//
// The key, the secret and the addresses are settings; no key ships with the
// program. Each address defaults to Flickr's own.

#include "platform/HTTPRequest.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class ZVFlickrCallbackListener;

class ZVFlickrAPIContext : public QObject {
    Q_OBJECT

public:
    static inline const QString APIKeyKey = QStringLiteral("File_SendTo_Flickr_APIKey");
    static inline const QString SharedSecretKey = QStringLiteral("File_SendTo_Flickr_SharedSecret");
    static inline const QString RESTEndpointKey = QStringLiteral("File_SendTo_Flickr_RESTEndpoint");
    static inline const QString UploadEndpointKey = QStringLiteral("File_SendTo_Flickr_UploadEndpoint");
    // The folder of "request_token", "authorize" and "access_token".
    static inline const QString OAuthEndpointKey = QStringLiteral("File_SendTo_Flickr_OAuthEndpoint");
    static inline const QString WebSiteKey = QStringLiteral("File_SendTo_Flickr_WebSite");

    static constexpr int DefaultVerifierWaitMilliseconds = 10 * 60 * 1000;

    ZVFlickrAPIContext(QString apiKey, QString sharedSecret);
    ~ZVFlickrAPIContext() override;
    // A context with the key and secret of the settings.
    static std::shared_ptr<ZVFlickrAPIContext> contextFromSettings();

    const QString& apiKey() const { return m_apiKey; }
    bool hasCredentials() const { return !m_apiKey.isEmpty() && !m_sharedSecret.isEmpty(); }
    const QString& authToken() const { return m_authToken; }
    void setAuthToken(const QString& authToken) { m_authToken = authToken; }

    static QUrl restEndpoint();
    static QUrl uploadEndpoint();
    static QUrl oauthEndpoint(const QString& step);
    // Flickr's web site, for the pages of uploaded photos.
    static QUrl webSite();

    // The authorisation page for a request token (a frob answer) and a
    // permission. The fresh-login variant is the same page: the service
    // authorises whichever account the browser is logged in to.
    QUrl loginURL(const QString& frob, const QString& permission) const;
    QUrl freshLoginURL(const QString& frob, const QString& permission) const { return loginURL(frob, permission); }

    // The arguments with the protocol's, signed for the auth token given
    // ("token:secret"; empty signs for the application alone).
    platform::HTTPRequest::Arguments signedArguments(const QByteArray& httpMethod, const QUrl& url,
                                                     const platform::HTTPRequest::Arguments& arguments,
                                                     const QString& authToken) const;
    static QString joinedToken(const QString& token, const QString& tokenSecret);

    // The login that waits for the browser: started for a request token,
    // verified when the browser comes back, ended by an access token, a new
    // login or the end of the wait. The listener lives only meanwhile.
    QUrl beginLogin();
    void setLoginRequestToken(const QString& token, const QString& tokenSecret);
    const QString& loginRequestToken() const { return m_requestToken; }
    const QString& loginRequestTokenSecret() const { return m_requestTokenSecret; }
    const QString& loginVerifier() const { return m_verifier; }
    void endLogin();

    int verifierWaitMilliseconds() const { return m_verifierWaitMilliseconds; }
    // For tests: a shorter wait for the browser.
    void setVerifierWaitMilliseconds(int milliseconds) { m_verifierWaitMilliseconds = milliseconds; }

Q_SIGNALS:
    void loginVerified();

private:
    QString m_apiKey;
    QString m_sharedSecret;
    QString m_authToken;
    QString m_requestToken;
    QString m_requestTokenSecret;
    QString m_verifier;
    std::unique_ptr<ZVFlickrCallbackListener> m_listener;
    int m_verifierWaitMilliseconds = DefaultVerifierWaitMilliseconds;
};
