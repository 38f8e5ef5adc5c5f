#pragma once

// One GET, or one multipart POST of a file, over https, driven by libcurl's
// multi interface on the Qt event loop of the main thread: the sockets are
// watched by socket notifiers and libcurl's own deadlines by a timer, so
// nothing blocks. The peer's
// certificate and host name are always verified, against the system's
// authorities or the file the setting "ZVHTTPCAFile" names; only https is
// spoken, also after a redirect. Each request has a time limit and a limit on
// the size of the answer. The completion runs on the main thread, once,
// unless the request was cancelled or deleted first; so do the reports of
// upload progress, all before the completion (a finished upload's last at
// the total).
//
//   auto* request = platform::HTTPRequest::get(url, 15000, [](const platform::HTTPRequest::Response& r) {
//       if (r.error.isNull()) use(r.body);
//   }, owner);

#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <utility>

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
    using Progress = std::function<void(qint64 sentBytes, qint64 totalBytes)>;
    // Named arguments in their order; a name may come more than once.
    using Arguments = QList<std::pair<QString, QString>>;
    struct FilePart {
        QString name;
        QString fileName;
        QString mimeType;
        QByteArray data;
    };

    // Starts the request; the parent owns it and it deletes itself after its
    // completion. An address that is not https fails on the next turn of the
    // event loop, like any other failure.
    static HTTPRequest* get(const QUrl& url, int timeLimitMilliseconds, Completion completion,
                            QObject* parent = nullptr, qint64 maximumAnswerSize = DefaultMaximumAnswerSize);
    // The arguments are added to the address's query, every character but the
    // unreserved ones percent-encoded.
    static HTTPRequest* get(const QUrl& url, const Arguments& arguments, int timeLimitMilliseconds,
                            Completion completion, QObject* parent = nullptr,
                            qint64 maximumAnswerSize = DefaultMaximumAnswerSize);
    // A multipart/form-data POST: the arguments as text fields, then the file.
    static HTTPRequest* postMultipart(const QUrl& url, const Arguments& arguments, const FilePart& file,
                                      int timeLimitMilliseconds, Completion completion, Progress progress = {},
                                      QObject* parent = nullptr, qint64 maximumAnswerSize = DefaultMaximumAnswerSize);
    // The query text get() sends for the arguments.
    static QByteArray encodedQuery(const Arguments& arguments);
    ~HTTPRequest() override;

    // Stops the transfer; no completion or progress is reported afterwards.
    void cancel();
    const QUrl& url() const { return m_url; }

private:
    class Driver;
    friend class Driver;

    HTTPRequest(const QUrl& url, Completion completion, qint64 maximumAnswerSize, QObject* parent);
    static HTTPRequest* start(const QUrl& url, const QByteArray& address, int timeLimitMilliseconds,
                              Completion completion, Progress progress, const Arguments* fields,
                              const FilePart* file, QObject* parent, qint64 maximumAnswerSize);
    void finish(Response response);
    void reportProgress();
    static size_t writeBody(char* data, size_t size, size_t count, void* request);
    static int transferProgressed(void* request, std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t uploadTotal,
                                  std::int64_t uploaded);

    QUrl m_url;
    Completion m_completion;
    qint64 m_maximumAnswerSize = 0;
    QByteArray m_body;
    bool m_tooLarge = false;
    void* m_easy = nullptr;
    void* m_mime = nullptr;
    void* m_headers = nullptr;
    bool m_transferring = false;
    Progress m_progress;
    qint64 m_sentBytes = 0;
    qint64 m_totalBytes = 0;
    qint64 m_reportedSentBytes = -1;
    bool m_progressPosted = false;
};

} // namespace platform
