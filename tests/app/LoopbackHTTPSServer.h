#pragma once

// An https server on 127.0.0.1 for the update tests, with a throw-away
// certificate for that address which the client trusts through the CA-file
// setting. Each path answers with a status and a body, or holds its answer
// until release(). Requests are read up to a bound; nothing else is served.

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
    int requestCount(const QString& path) const { return m_requests.count(path); }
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
                if (buffer->size() > 16 * 1024) {
                    socket->abort();
                    return;
                }
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
                buffer->clear();
                m_requests.append(path);
                reply(socket, path, false);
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
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QTemporaryDir m_folder;
    QString m_caFile;
    QHash<QString, Answer> m_answers;
    QStringList m_requests;
    QList<std::pair<QPointer<QTcpSocket>, QString>> m_held;
    bool m_released = false;
};

} // namespace zvtest
