#pragma once

// A file or user error: a domain, a code and a dictionary of details, turned
// into a message for the person by whoever presents it.

#include <QString>
#include <QVariantMap>

namespace platform {

class Error {
public:
    // User-info keys, as the error presenters read them.
    static inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
    static inline const QString LocalizedFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
    static inline const QString LocalizedRecoverySuggestionKey = QStringLiteral("NSLocalizedRecoverySuggestion");
    static inline const QString FilePathKey = QStringLiteral("NSFilePath");
    static inline const QString UnderlyingErrorDescriptionKey = QStringLiteral("NSUnderlyingError");

    Error() = default;
    Error(QString domain, int code, QVariantMap userInfo = {})
        : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo)) {}

    // An error whose description is the given text.
    static Error withDescription(const QString& domain, int code, const QString& description)
    {
        return Error(domain, code, {{LocalizedDescriptionKey, description}});
    }

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    bool isNull() const { return m_domain.isEmpty(); }

    // The description in the user info, or a generic sentence naming the
    // domain and code.
    QString localizedDescription() const;
    QString localizedFailureReason() const { return m_userInfo.value(LocalizedFailureReasonKey).toString(); }
    QString localizedRecoverySuggestion() const { return m_userInfo.value(LocalizedRecoverySuggestionKey).toString(); }

    friend bool operator==(const Error& a, const Error& b)
    {
        return a.m_domain == b.m_domain && a.m_code == b.m_code && a.m_userInfo == b.m_userInfo;
    }

private:
    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
};

} // namespace platform
