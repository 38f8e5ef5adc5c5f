#pragma once

// OAuth 1.0a request signing with HMAC-SHA1: the percent-encoding, the
// signature base string and the signature, as the protocol defines them.

#include "platform/HTTPRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ZVOAuth {

using Arguments = platform::HTTPRequest::Arguments;

// UTF-8, every byte but letters, digits and "-._~" as %XX with upper-case hex.
QByteArray percentEncode(const QString& text);

// METHOD&base-address&arguments, the arguments encoded and sorted by name,
// then by value. The address's own query counts as arguments; its fragment,
// user info and default port do not.
QByteArray signatureBaseString(const QByteArray& httpMethod, const QUrl& url, const Arguments& arguments);

// Base64 of HMAC-SHA1 over the base string, keyed by both secrets.
QString signature(const QByteArray& baseString, const QString& consumerSecret, const QString& tokenSecret);

// The protocol arguments (consumer key, nonce, timestamp, method, version,
// the token when there is one) added to the arguments, then the signature.
Arguments signedArguments(const QByteArray& httpMethod, const QUrl& url, Arguments arguments,
                          const QString& consumerKey, const QString& consumerSecret, const QString& token,
                          const QString& tokenSecret);

} // namespace ZVOAuth
