#pragma once

// An https server on 127.0.0.1 for the tests of the https clients, with a
// throw-away certificate for that address which the client trusts through the
// CA-file setting. Each path answers with a status and a body, or holds its
// answer until release(); a handler, when set, answers every request instead.
// Requests, with their bodies, are read up to a bound; nothing else is served,
// and after a set number of requests the server stops listening.

#include "platform/HTTPRequest.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace zvtest {

inline const char* const LoopbackCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBuDCCAV2gAwIBAgIUfF8UgizzVmThm2s7vCVQAzfxLpowCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyOTE4NTMwNloYDzIxMjYxMjA1
MTg1MzA2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATfTw7reWAYcw09Bt10dZuwSUwXHocYehVJeT/+NHr7Sn3RuQ/kvZdy
hqxcJ5MH/fJKxTHx/GwIKNzaj8ovQSgDo4GKMIGHMB0GA1UdDgQWBBRgYtn04LmW
qMZANr+yJFFZWvk2MDAfBgNVHSMEGDAWgBRgYtn04LmWqMZANr+yJFFZWvk2MDAP
BgNVHREECDAGhwR/AAABMA8GA1UdEwEB/wQFMAMBAf8wDgYDVR0PAQH/BAQDAgKE
MBMGA1UdJQQMMAoGCCsGAQUFBwMBMAoGCCqGSM49BAMCA0kAMEYCIQDUPTMRriPy
wnlTmELfNKHVJlzifYkSBx+IiO4mzYBP7gIhAPMy5SdhMLC+GgUtu7Z4iL2Y8YsJ
mV66qOcMHOtf/r0y
-----END CERTIFICATE-----
)";

inline const char* const LoopbackKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgua8ip1X4NecDumoQ
tUC5KWgK1CVtyq5MV7jzeG6SRZehRANCAATfTw7reWAYcw09Bt10dZuwSUwXHocY
ehVJeT/+NHr7Sn3RuQ/kvZdyhqxcJ5MH/fJKxTHx/GwIKNzaj8ovQSgD
-----END PRIVATE KEY-----
)";

class LoopbackHTTPSServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool held = false;
    };
    struct Request {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QString path() const { return QUrl::fromEncoded(target).path(); }
    };
    struct Part {
        QByteArray name;
        QByteArray fileName; // empty for a plain field
        QByteArray contentType;
        QByteArray data;
    };

    // The parts of a multipart/form-data body; empty when it is not one.
    static QList<Part> multipartParts(const Request& request)
    {
        const QByteArray type = request.headers.value("content-type");
        const qsizetype at = type.indexOf("boundary=");
        if (!type.startsWith("multipart/form-data") || at < 0)
            return {};
        const QByteArray delimiter = "--" + type.mid(at + 9);
        QList<Part> parts;
        qsizetype position = request.body.indexOf(delimiter);
        while (position >= 0) {
            const qsizetype start = position + delimiter.size();
            if (request.body.mid(start, 2) == "--")
                break;
            const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
            if (next < 0)
                return {};
            const QByteArray chunk = request.body.mid(start + 2, next - start - 2);
            const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return {};
            Part part;
            part.data = chunk.mid(headerEnd + 4);
            for (const QByteArray& line : chunk.left(headerEnd).split('\n')) {
                const QByteArray header = line.trimmed();
                const auto quoted = [&header](const QByteArray& key) {
                    const qsizetype from = header.indexOf(key + "=\"");
                    if (from < 0)
                        return QByteArray();
                    const qsizetype begin = from + key.size() + 2;
                    return header.mid(begin, header.indexOf('"', begin) - begin);
                };
                if (header.toLower().startsWith("content-disposition:")) {
                    part.name = quoted(" name");
                    part.fileName = quoted(" filename");
                } else if (header.toLower().startsWith("content-type:")) {
                    part.contentType = header.mid(13).trimmed();
                }
            }
            parts.append(part);
            position = next + 2;
        }
        return parts;
    }
    static constexpr qsizetype MaximumRequestSize = 4 * 1024 * 1024;

    LoopbackHTTPSServer()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(QByteArray(LoopbackCertificate)));
        configuration.setPrivateKey(QSslKey(QByteArray(LoopbackKey), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        EXPECT_TRUE(m_folder.isValid());
        m_caFile = m_folder.filePath(QStringLiteral("loopback.pem"));
        QFile file(m_caFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LoopbackCertificate);
        file.close();
        platform::UserDefaults::standardUserDefaults().setObject(m_caFile, platform::HTTPRequest::CAFileKey);
    }
    ~LoopbackHTTPSServer() override
    {
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(platform::HTTPRequest::CAFileKey);
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void answer(const QString& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    void setHandler(std::function<Answer(const Request&)> handler) { m_handler = std::move(handler); }
    // Stops listening once this many requests came.
    void setRequestLimit(int limit) { m_requestLimit = limit; }
    int requestCount(const QString& target) const { return m_requests.count(target); }
    const QList<Request>& requests() const { return m_received; }
    bool isListening() const { return m_server.isListening(); }
    // Sends the held answers, and answers at once from now on.
    void release()
    {
        m_released = true;
        for (auto& [socket, path] : std::exchange(m_held, {})) {
            if (socket)
                reply(socket, path, true);
        }
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QIODevice::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > MaximumRequestSize) {
                    socket->abort();
                    return;
                }
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
                request.method = requestLine.value(0);
                request.target = requestLine.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                               lines[i].mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                if (length < 0 || length > MaximumRequestSize) {
                    socket->abort();
                    return;
                }
                if (buffer->size() < end + 4 + length)
                    return;
                request.body = buffer->mid(end + 4, length);
                buffer->clear();
                const QString target = QString::fromLatin1(request.target);
                m_requests.append(target);
                m_received.append(request);
                if (m_requestLimit > 0 && m_received.size() >= m_requestLimit)
                    m_server.close();
                if (m_handler)
                    send(socket, m_handler(request));
                else
                    reply(socket, target, false);
            });
        }
    }

    void reply(QTcpSocket* socket, const QString& path, bool releasing)
    {
        const Answer answer = m_answers.value(path, Answer{404, "not here"});
        if (answer.held && !releasing && !m_released) {
            m_held.append({QPointer<QTcpSocket>(socket), path});
            return;
        }
        send(socket, answer, true);
    }

    // A held answer of the handler is never sent: the client's time limit ends it.
    void send(QTcpSocket* socket, const Answer& answer, bool releasing = false)
    {
        if (answer.held && !releasing)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QTemporaryDir m_folder;
    QString m_caFile;
    QHash<QString, Answer> m_answers;
    std::function<Answer(const Request&)> m_handler;
    int m_requestLimit = 0;
    QStringList m_requests;
    QList<Request> m_received;
    QList<std::pair<QPointer<QTcpSocket>, QString>> m_held;
    bool m_released = false;
};

} // namespace zvtest
