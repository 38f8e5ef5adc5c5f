/*
 * Runs https GETs and multipart POSTs on libcurl's multi interface, driven by the Qt event loop.
 * start() sets up an easy handle and hands it to the one Driver; socket notifiers and a timer tell
 * the Driver when libcurl has work, and act() collects the transfers that ended. Body bytes and
 * upload counts gather in the request during libcurl's callbacks, while the caller's progress and
 * completion functions run later, from queued calls. A request schedules its own deletion in
 * finish() or cancel().
 */
#include "platform/HTTPRequest.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <memory>

namespace platform {

// The one multi handle of the process, fed by the event loop.
class HTTPRequest::Driver {
public:
    static Driver& shared()
    {
        static Driver* driver = new Driver; // lives to the end: notifiers may still point at it
        return *driver;
    }

    // Nothing is sent in this call itself: libcurl asks for a timeout through timerChanged, and
    // the transfer starts when that timer fires in the event loop.
    void add(HTTPRequest* request)
    {
        curl_multi_add_handle(m_multi, static_cast<CURL*>(request->m_easy));
        request->m_transferring = true;
    }
    void remove(HTTPRequest* request)
    {
        // The flag lets one transfer be removed once only: act() removes a finished request, and a
        // later cancel() or the destructor then finds nothing to do.
        if (std::exchange(request->m_transferring, false))
            curl_multi_remove_handle(m_multi, static_cast<CURL*>(request->m_easy));
    }

private:
    // The notifiers of one socket, each made when libcurl first asks for that direction.
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    Driver()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Driver::socketChanged);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Driver::timerChanged);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        m_timer.setSingleShot(true);
        // CURL_SOCKET_TIMEOUT tells libcurl that time, not a socket, caused the call; retries,
        // time limits and new transfers advance this way.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }

    // libcurl calls this whenever the events it wants from a socket change, often from inside the
    // curl_multi_socket_action call in act(). It must therefore only adjust notifiers and never
    // call act() itself.
    static int socketChanged(CURL*, curl_socket_t socket, int what, void* driverPointer, void*)
    {
        auto* driver = static_cast<Driver*>(driverPointer);
        // Taking the entry out of the table matters because the system reuses socket numbers: the
        // next connection with this number must get new notifiers.
        if (what == CURL_POLL_REMOVE) {
            // The notifier may be the one whose signal is running now.
            if (auto watch = driver->m_watches.take(socket)) {
                for (std::unique_ptr<QSocketNotifier>* notifier : {&watch->read, &watch->write}) {
                    if (*notifier) {
                        (*notifier)->setEnabled(false); // libcurl closes the socket next
                        notifier->release()->deleteLater();
                    }
                }
            }
            return 0;
        }
        auto& watch = driver->m_watches[socket];
        if (!watch)
            watch = std::make_shared<Watch>();
        const auto ensure = [driver, socket](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type,
                                             int selectFlag) {
            if (!notifier) {
                notifier = std::make_unique<QSocketNotifier>(socket, type);
                QObject::connect(notifier.get(), &QSocketNotifier::activated,
                                 [driver, socket, selectFlag] { driver->act(socket, selectFlag); });
            }
        };
        const bool wantsRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantsWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (wantsRead)
            ensure(watch->read, QSocketNotifier::Read, CURL_CSELECT_IN);
        if (wantsWrite)
            ensure(watch->write, QSocketNotifier::Write, CURL_CSELECT_OUT);
        // A direction no longer wanted is switched off but kept for reuse. After CURL_POLL_INOUT
        // followed by CURL_POLL_IN, the write notifier stays disabled; left on, it would fire
        // without pause, since an idle socket is nearly always writable.
        if (watch->read)
            watch->read->setEnabled(wantsRead);
        if (watch->write)
            watch->write->setEnabled(wantsWrite);
        return 0;
    }

    static int timerChanged(CURLM*, long timeoutMilliseconds, void* driverPointer)
    {
        auto* driver = static_cast<Driver*>(driverPointer);
        // A negative value means that libcurl needs no timer. Zero still goes through the timer,
        // so act() runs on a later pass of the event loop and not inside libcurl's own call.
        if (timeoutMilliseconds < 0)
            driver->m_timer.stop();
        else
            driver->m_timer.start(static_cast<int>(timeoutMilliseconds));
        return 0;
    }

    // Lets libcurl work on one socket or timeout, then drains its whole message queue, since a
    // single call can end several transfers.
    void act(curl_socket_t socket, int selectFlags)
    {
        int running = 0;
        curl_multi_socket_action(m_multi, socket, selectFlags, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Both values are read out now, because the message is no longer valid once its handle
            // is removed from the multi handle below.
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            HTTPRequest* request = nullptr;
            // The pointer that start() stored with CURLOPT_PRIVATE leads from the handle back to
            // its request.
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
            if (!request) {
                curl_multi_remove_handle(m_multi, easy);
                continue;
            }
            remove(request);
            Response response;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = static_cast<int>(status);
            // Tested before the general failure, because an oversized answer shows up in two ways:
            // libcurl reports CURLE_FILESIZE_EXCEEDED itself, or writeBody cuts the transfer
            // short, which libcurl reports as a mere write error.
            if (request->m_tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                response.error = Error::withDescription(HTTPErrorDomain, HTTPAnswerTooLargeError,
                                                        QStringLiteral("The answer is too large."));
            } else if (result != CURLE_OK) {
                response.error = Error::withDescription(HTTPErrorDomain, result, QString::fromUtf8(curl_easy_strerror(result)));
            } else if (status < 200 || status > 299) {
                // The transfer itself worked, but the server refused. A 404 gives the code
                // HTTPStatusError with 404 under StatusKey, and the body received is not passed
                // on.
                response.error = Error(HTTPErrorDomain, HTTPStatusError,
                                       {{Error::LocalizedDescriptionKey, QStringLiteral("HTTP status %1").arg(status)},
                                        {StatusKey, static_cast<int>(status)}});
            } else {
                response.body = std::move(request->m_body);
            }
            // Handed on from the event loop, out of libcurl's call.
            QMetaObject::invokeMethod(
                request, [request, response = std::move(response)]() mutable { request->finish(std::move(response)); },
                Qt::QueuedConnection);
        }
    }

    CURLM* m_multi = nullptr;
    QTimer m_timer;
    QHash<curl_socket_t, std::shared_ptr<Watch>> m_watches;
};

HTTPRequest* HTTPRequest::get(const QUrl& url, int timeLimitMilliseconds, Completion completion, QObject* parent,
                              qint64 maximumAnswerSize)
{
    return start(url, url.toEncoded(), timeLimitMilliseconds, std::move(completion), {}, nullptr, nullptr, parent,
                 maximumAnswerSize);
}

HTTPRequest* HTTPRequest::get(const QUrl& url, const Arguments& arguments, int timeLimitMilliseconds,
                              Completion completion, QObject* parent, qint64 maximumAnswerSize)
{
    // Built by hand: QUrl would leave "+" as it is, which servers read as a space.
    QByteArray address = url.toEncoded();
    // A URL ending in "?x=1" with the argument y = 2 ends in "?x=1&y=2"; one without a query gets
    // "?y=2".
    if (!arguments.isEmpty())
        address += (url.hasQuery() ? '&' : '?') + encodedQuery(arguments);
    return start(url, address, timeLimitMilliseconds, std::move(completion), {}, nullptr, nullptr, parent,
                 maximumAnswerSize);
}

HTTPRequest* HTTPRequest::postMultipart(const QUrl& url, const Arguments& arguments, const FilePart& file,
                                        int timeLimitMilliseconds, Completion completion, Progress progress,
                                        QObject* parent, qint64 maximumAnswerSize)
{
    return start(url, url.toEncoded(), timeLimitMilliseconds, std::move(completion), std::move(progress), &arguments,
                 &file, parent, maximumAnswerSize);
}

// Keeps the order of the arguments and gives an empty result for none. The name "a b" with the
// value "1+1" becomes "a%20b=1%2B1".
QByteArray HTTPRequest::encodedQuery(const Arguments& arguments)
{
    QByteArray query;
    for (const auto& [name, value] : arguments) {
        if (!query.isEmpty())
            query += '&';
        query += name.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding();
    }
    return query;
}

// Returns a request in every case and reports the outcome later through the completion, refusals
// included. A null file makes a GET; fields is read only along with a file, so the two must be
// given together. Both are used up before the return and need not outlive the call.
HTTPRequest* HTTPRequest::start(const QUrl& url, const QByteArray& address, int timeLimitMilliseconds,
                                Completion completion, Progress progress, const Arguments* fields,
                                const FilePart* file, QObject* parent, qint64 maximumAnswerSize)
{
    auto* request = new HTTPRequest(url, std::move(completion), maximumAnswerSize, parent);
    request->m_progress = std::move(progress);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        Response refused;
        refused.error = Error::withDescription(HTTPErrorDomain, HTTPUnsupportedAddressError,
                                               QStringLiteral("Only https addresses are fetched."));
        // Queued like any other outcome, so the completion cannot run before the caller has the
        // returned pointer.
        QMetaObject::invokeMethod(
            request, [request, refused = std::move(refused)]() mutable { request->finish(std::move(refused)); },
            Qt::QueuedConnection);
        return request;
    }
    // Fetched before curl_easy_init, because making the Driver runs curl_global_init.
    Driver& driver = Driver::shared();
    CURL* easy = curl_easy_init();
    request->m_easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HTTPRequest::writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // At least 1, since libcurl takes 0 to mean no time limit. The limit covers the whole
    // transfer, redirects included.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1, timeLimitMilliseconds)));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // The scheme test above sees only the first address; this holds each redirect to https as
    // well.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl match the host name against the certificate, on top of the check
    // of its chain above.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zanvora");
    // When set, this default names the certificate file that libcurl uses in place of its built-in
    // choice.
    const QString caFile = UserDefaults::standardUserDefaults().stringForKey(CAFileKey);
    if (!caFile.isEmpty()) {
        const QByteArray path = caFile.toLocal8Bit();
        curl_easy_setopt(easy, CURLOPT_CAINFO, path.constData()); // libcurl copies option strings
    }
    // This lets libcurl stop early when the server announces a length over the limit; writeBody
    // counts the bytes that arrive, for answers that announce none. Zero or less means no limit in
    // both places.
    if (maximumAnswerSize > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximumAnswerSize));
    if (file) {
        curl_mime* mime = curl_mime_init(easy);
        request->m_mime = mime;
        // libcurl copies names and data into the parts.
        const auto addField = [mime](const QString& name, const QByteArray& data) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, name.toUtf8().constData());
            // The explicit size keeps data with zero bytes in it whole; without it libcurl would
            // stop at the first one.
            curl_mime_data(part, data.constData(), static_cast<size_t>(data.size()));
            return part;
        };
        for (const auto& [name, value] : *fields)
            addField(name, value.toUtf8());
        curl_mimepart* part = addField(file->name, file->data);
        curl_mime_filename(part, file->fileName.toUtf8().constData());
        curl_mime_type(part, file->mimeType.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        // No "Expect: 100-continue" round trip before the body.
        request->m_headers = curl_slist_append(nullptr, "Expect:");
        // Unlike option strings, the header list is not copied, so the request keeps it until its
        // handle is gone.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->m_headers);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HTTPRequest::transferProgressed);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request);
        // libcurl leaves progress calls off by default, and the function set above would not be
        // called without this.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }
    driver.add(request);
    return request;
}

HTTPRequest::HTTPRequest(const QUrl& url, Completion completion, qint64 maximumAnswerSize, QObject* parent)
    : QObject(parent), m_url(url), m_completion(std::move(completion)), m_maximumAnswerSize(maximumAnswerSize)
{
}

// The order counts: the handle leaves the multi handle, then is freed, and only then go the form
// and the header list it refers to. Both of those free functions accept null, as for a GET.
HTTPRequest::~HTTPRequest()
{
    if (m_easy) {
        Driver::shared().remove(this);
        curl_easy_cleanup(static_cast<CURL*>(m_easy));
    }
    curl_mime_free(static_cast<curl_mime*>(m_mime));
    curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

// Stops the transfer at once but leaves freeing the handle to the destructor. A finish() already
// queued finds no completion and calls nothing.
void HTTPRequest::cancel()
{
    m_completion = nullptr;
    m_progress = nullptr;
    if (m_easy)
        Driver::shared().remove(this);
    deleteLater();
}

void HTTPRequest::finish(Response response)
{
    // Taking the completion out first means it runs at most once, even if the callee cancels the
    // request.
    if (Completion completion = std::exchange(m_completion, nullptr)) {
        // A finished upload sent every byte, whether or not libcurl said so last.
        if (response.error.isNull() && m_progress && m_totalBytes > 0 && m_reportedSentBytes != m_totalBytes) {
            // With 1000 bytes in total and 900 last reported, the caller still gets 1000 of 1000
            // before the completion.
            m_sentBytes = m_totalBytes;
            m_progressPosted = true;
            reportProgress();
        }
        // A progress report still in the queue now finds no function, so none arrives after the
        // completion.
        m_progress = nullptr;
        // The query and user info are left out of the logged address, so arguments do not end up
        // in the log.
        if (!response.error.isNull())
            ZV_LOG(QStringLiteral("HTTP request for %1 failed: %2")
                       .arg(m_url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                            response.error.localizedDescription()));
        completion(response);
    }
    // Deferred, because this still runs inside a call on the request. Callers must drop their
    // pointer once the completion has run.
    deleteLater();
}

void HTTPRequest::reportProgress()
{
    // Cleared before the callee runs, so that transferProgressed can queue the next report.
    m_progressPosted = false;
    if (!m_progress || m_sentBytes == m_reportedSentBytes)
        return;
    m_reportedSentBytes = m_sentBytes;
    Progress progress = m_progress; // the callee may cancel
    progress(m_sentBytes, m_totalBytes);
}

// Called inside libcurl: noted here, reported from the event loop, one report
// for however many calls came meanwhile.
int HTTPRequest::transferProgressed(void* requestPointer, std::int64_t, std::int64_t, std::int64_t uploadTotal,
                                    std::int64_t uploaded)
{
    auto* request = static_cast<HTTPRequest*>(requestPointer);
    // The total is 0 while there is no upload size to tell. Returning 0 lets the transfer go on;
    // other values can make libcurl abort it.
    if (uploadTotal <= 0 || !request->m_progress)
        return 0;
    request->m_sentBytes = uploaded;
    request->m_totalBytes = uploadTotal;
    // If counts of 100, 200 and 300 come in before the event loop runs, one report is queued and
    // it delivers 300, the latest stored.
    if (uploaded != request->m_reportedSentBytes && !request->m_progressPosted) {
        request->m_progressPosted = true;
        QMetaObject::invokeMethod(request, [request] { request->reportProgress(); }, Qt::QueuedConnection);
    }
    return 0;
}

// Answers with too much data stop the transfer: a short count is an error to libcurl.
size_t HTTPRequest::writeBody(char* data, size_t size, size_t count, void* requestPointer)
{
    auto* request = static_cast<HTTPRequest*>(requestPointer);
    const size_t bytes = size * count;
    // With a limit of 10 and 8 bytes held, 2 more are accepted, but 3 more make 11 and the whole
    // piece is dropped. The flag tells act() why the write failed.
    if (request->m_maximumAnswerSize > 0 && request->m_body.size() + qint64(bytes) > request->m_maximumAnswerSize) {
        request->m_tooLarge = true;
        return 0;
    }
    request->m_body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

} // namespace platform
