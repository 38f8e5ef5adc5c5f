#pragma once

// One call to Flickr at a time, for one context: a method by GET with named
// arguments, or an image upload with a file name, a MIME type and named
// arguments. The delegate hears, on the main thread and never from inside
// the call that started it, of the answer's tree, of a failure, and of the
// upload's progress. Errors and their texts name the method and the HTTP
// status or Flickr's code and message, never a token, a secret or an
// argument.
//
// The login methods of Flickr's retired frob scheme are spoken over OAuth:
// "flickr.auth.getFrob" fetches a request token (the answer's "frob"),
// "flickr.auth.getToken" trades the browser's verifier for the access token
// and answers {"auth": {"token", "perms", "user" with "nsid" and
// "username"}}, as "flickr.auth.checkToken" does for a stored token.

#include "platform/Error.h"
#include "platform/HTTPRequest.h"
#include "sharing/ZVFlickrResponse.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <memory>

class ZVFlickrAPIContext;
class ZVFlickrAPIRequest;

inline const QString ZVFlickrAPIErrorDomain = QStringLiteral("ZVFlickrAPIErrorDomain");
// Flickr's own message of a stat="fail" answer.
inline const QString ZVFlickrAPIErrorMessageKey = QStringLiteral("ZVFlickrAPIErrorMessage");

// Codes above zero are Flickr's own.
enum ZVFlickrAPIErrorCode : int {
    // No answer, or an HTTP status outside 200 to 299 (in ZVHTTPStatus).
    ZVFlickrAPITransferError = -1,
    ZVFlickrAPIBadAnswerError = -2,
    // The login was refused, ended, or the browser did not come back in time.
    ZVFlickrAPITokenRefusedError = -3,
    ZVFlickrAPINoCredentialsError = -4,
};

class ZVFlickrAPIRequestDelegate {
public:
    virtual ~ZVFlickrAPIRequestDelegate() = default;
    virtual void flickrAPIRequestDidCompleteWithResponse(ZVFlickrAPIRequest* request,
                                                         const ZVFlickrResponse& response) = 0;
    virtual void flickrAPIRequestDidFailWithError(ZVFlickrAPIRequest* request, const platform::Error& error) = 0;
    virtual void flickrAPIRequestImageUploadSentBytes(ZVFlickrAPIRequest* request, quint64 sentBytes,
                                                      quint64 totalBytes)
    {
    }
};

class ZVFlickrAPIRequest : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultTimeLimitMilliseconds = 60 * 1000;
    static constexpr int DefaultUploadTimeLimitMilliseconds = 30 * 60 * 1000;

    explicit ZVFlickrAPIRequest(std::shared_ptr<ZVFlickrAPIContext> context, QObject* parent = nullptr);
    ~ZVFlickrAPIRequest() override;

    const std::shared_ptr<ZVFlickrAPIContext>& context() const { return m_context; }
    // Not owned; must outlive the request or be cleared first.
    void setDelegate(ZVFlickrAPIRequestDelegate* delegate) { m_delegate = delegate; }
    // The caller's own number for the step it waits for.
    qint64 requestStatus() const { return m_requestStatus; }
    void setRequestStatus(qint64 status) { m_requestStatus = status; }

    bool isRunning() const { return m_running; }
    // False, and nothing happens, while another call runs.
    bool callAPIMethod(const QString& method, const QVariantMap& arguments);
    bool uploadImage(const QByteArray& imageData, const QString& suggestedFileName, const QString& mimeType,
                     const QVariantMap& arguments);
    // Stops the call silently; a login waiting for the browser ends, and a
    // "flickr.auth.getToken" waiting for it fails as a refused token does.
    void cancel();

    // For tests: the time limit of each transfer, uploads too.
    void setTimeLimit(int milliseconds) { m_timeLimit = m_uploadTimeLimit = milliseconds; }

private:
    using Arguments = platform::HTTPRequest::Arguments;
    using AnswerHandler = std::function<void(const ZVFlickrResponse&)>;

    bool begin(const QString& method);
    bool failedWithoutCredentials();
    platform::HTTPRequest::Completion answerCompletion(const QString& method, AnswerHandler handler);
    void callREST(const QString& method, const Arguments& arguments, const QString& authToken, AnswerHandler handler);
    void requestLoginToken();
    void awaitVerifier(const QString& frob);
    void requestAccessToken();
    void checkToken(const QString& method, const QString& authToken);
    void stopWaiting();

    // Reports end the call first, so the delegate may start the next one.
    void complete(const ZVFlickrResponse& response);
    void fail(const platform::Error& error);
    void failLater(const platform::Error& error);

    static Arguments callArguments(const QVariantMap& arguments);
    platform::Error transferError(const platform::HTTPRequest::Response& response) const;
    platform::Error refusedError(const QString& reason) const;

    std::shared_ptr<ZVFlickrAPIContext> m_context;
    ZVFlickrAPIRequestDelegate* m_delegate = nullptr;
    qint64 m_requestStatus = 0;
    bool m_running = false;
    // Counts calls and cancels: a report posted for an earlier one is dropped.
    quint64 m_call = 0;
    QString m_method;
    QPointer<platform::HTTPRequest> m_transfer;
    QTimer m_verifierWait;
    QMetaObject::Connection m_verifiedConnection;
    int m_timeLimit = DefaultTimeLimitMilliseconds;
    int m_uploadTimeLimit = DefaultUploadTimeLimitMilliseconds;
};
