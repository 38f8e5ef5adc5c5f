#pragma once

// One GET over https, driven by libcurl's multi interface on the Qt event
// loop of the main thread: the sockets are watched by socket notifiers and
// libcurl's own deadlines by a timer, so nothing blocks. The peer's
// certificate and host name are always verified, against the system's
// authorities or the file the setting "ZVHTTPCAFile" names; only https is
// spoken, also after a redirect. Each request has a time limit and a limit on
// the size of the answer. The completion runs on the main thread, once,
// unless the request was cancelled or deleted first.
//
//   auto* request = platform::HTTPRequest::get(url, 15000, [](const platform::HTTPRequest::Response& r) {
//       if (r.error.isNull()) use(r.body);
//   }, owner);

#include "platform/Error.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

namespace platform {

inline const QString HTTPErrorDomain = QStringLiteral("ZVHTTPErrorDomain");

enum HTTPErrorCode : int {
    // libcurl's own codes stand for transfer failures (time-out, TLS, refused).
    HTTPUnsupportedAddressError = -1,
    // The server answered with a status outside 200 to 299 (the status is in the details).
    HTTPStatusError = -2,
    HTTPAnswerTooLargeError = -3,
};

class HTTPRequest : public QObject {
    Q_OBJECT

public:
    static inline const QString CAFileKey = QStringLiteral("ZVHTTPCAFile");
    static inline const QString StatusKey = QStringLiteral("ZVHTTPStatus");
    static constexpr qint64 DefaultMaximumAnswerSize = 8 * 1024 * 1024;

    struct Response {
        int status = 0;
        QByteArray body;
        Error error;
    };
    using Completion = std::function<void(const Response&)>;

    // Starts the request; the parent owns it and it deletes itself after its
    // completion. An address that is not https fails on the next turn of the
    // event loop, like any other failure.
    static HTTPRequest* get(const QUrl& url, int timeLimitMilliseconds, Completion completion,
                            QObject* parent = nullptr, qint64 maximumAnswerSize = DefaultMaximumAnswerSize);
    ~HTTPRequest() override;

    // No completion is called afterwards.
    void cancel();
    const QUrl& url() const { return m_url; }

private:
    class Driver;
    friend class Driver;

    HTTPRequest(const QUrl& url, Completion completion, qint64 maximumAnswerSize, QObject* parent);
    void finish(Response response);
    static size_t writeBody(char* data, size_t size, size_t count, void* request);

    QUrl m_url;
    Completion m_completion;
    qint64 m_maximumAnswerSize = 0;
    QByteArray m_body;
    bool m_tooLarge = false;
    void* m_easy = nullptr;
};

} // namespace platform
