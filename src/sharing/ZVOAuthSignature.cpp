/*
 * Signs a request's arguments for OAuth 1.0a. signedArguments() adds the protocol arguments, has
 * signatureBaseString() turn them and the address into one text, and signature() keys an HMAC-SHA1
 * over it; the result is appended last, because a signature cannot cover itself. Nothing is kept
 * between calls, but the clock and a random nonce go in, so equal input gives a different
 * signature each time.
 */
#include "sharing/ZVOAuthSignature.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace ZVOAuth {

QByteArray percentEncode(const QString& text) { return text.toUtf8().toPercentEncoding(); }

QByteArray signatureBaseString(const QByteArray& httpMethod, const QUrl& url, const Arguments& arguments)
{
    QList<std::pair<QByteArray, QByteArray>> encoded;
    for (const auto& [name, value] : arguments)
        encoded.append({percentEncode(name), percentEncode(value)});
    // Names and values of the query exactly as the server decodes them.
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        encoded.append({percentEncode(name), percentEncode(value)});
    // Sorted after encoding, since the order has to be that of the encoded bytes: by name, then by
    // value, as in a=1, a=2, b=0. Duplicates stay.
    std::sort(encoded.begin(), encoded.end());

    QByteArray normalised;
    for (const auto& [name, value] : encoded) {
        if (!normalised.isEmpty())
            normalised += '&';
        normalised += name + '=' + value;
    }
    QUrl base = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    base.setScheme(base.scheme().toLower());
    base.setHost(base.host().toLower());
    // Only the scheme's own default port is dropped: https on 443 loses it, https on 8443 keeps
    // it.
    if ((base.scheme() == QLatin1String("https") && base.port() == 443)
        || (base.scheme() == QLatin1String("http") && base.port() == 80))
        base.setPort(-1);
    if (base.path().isEmpty())
        base.setPath(QStringLiteral("/"));
    // The joined arguments are encoded a second time, so their = and & become %3D and %26, and a
    // space, %20 after the first pass, ends up as %2520.
    return httpMethod.toUpper() + '&' + percentEncode(QString::fromUtf8(base.toEncoded())) + '&'
        + normalised.toPercentEncoding();
}

QString signature(const QByteArray& baseString, const QString& consumerSecret, const QString& tokenSecret)
{
    // The & stays when the token secret is empty: the key is then the consumer secret followed by
    // &.
    const QByteArray key = percentEncode(consumerSecret) + '&' + percentEncode(tokenSecret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(baseString.constData()), static_cast<size_t>(baseString.size()),
         digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toBase64());
}

Arguments signedArguments(const QByteArray& httpMethod, const QUrl& url, Arguments arguments,
                          const QString& consumerKey, const QString& consumerSecret, const QString& token,
                          const QString& tokenSecret)
{
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    arguments.append({QStringLiteral("oauth_consumer_key"), consumerKey});
    arguments.append({QStringLiteral("oauth_nonce"), QString::fromLatin1(nonce.toHex())});
    arguments.append({QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")});
    arguments.append({QStringLiteral("oauth_timestamp"), QString::number(QDateTime::currentSecsSinceEpoch())});
    arguments.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    if (!token.isEmpty())
        arguments.append({QStringLiteral("oauth_token"), token});
    const QString signatureText = signature(signatureBaseString(httpMethod, url, arguments), consumerSecret, tokenSecret);
    arguments.append({QStringLiteral("oauth_signature"), signatureText});
    return arguments;
}

} // namespace ZVOAuth
