/*
 * Receives the browser's return from Flickr's authorisation page over a local socket. Accepted
 * connections gather their bytes until the headers are complete, and the request is then matched
 * against the expected token. A match is answered, stops the listener and passes the verifier on
 * by signal; a mismatch drops that connection and leaves the listener waiting. The expected token
 * must be set after listen, once Flickr has issued it for the callback address.
 */
#include "sharing/ZVFlickrCallbackListener.h"

#include "platform/LocalizedString.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

const QString CallbackPath = QStringLiteral("/flickr-callback");
// A browser's request line and headers fit many times over.
constexpr qsizetype MaximumRequestSize = 16 * 1024;
// Counted from the moment a connection is accepted; arriving data does not extend it.
constexpr int IdleConnectionMilliseconds = 10000;

} // namespace

ZVFlickrCallbackListener::ZVFlickrCallbackListener(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &ZVFlickrCallbackListener::accept);
}

ZVFlickrCallbackListener::~ZVFlickrCallbackListener() { close(); }

bool ZVFlickrCallbackListener::listen()
{
    // Calling it again keeps the port already in use. Port 0 lets the system pick a free one.
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, 0);
}

// Useful only while listening, since the port is 0 otherwise. The numeric host matches the IPv4
// loopback address that listen binds.
QUrl ZVFlickrCallbackListener::callbackURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(CallbackPath);
    return url;
}

void ZVFlickrCallbackListener::close()
{
    m_server.close();
    // Closing the server leaves accepted sockets open; without a token, a request they finish
    // later is refused.
    m_expectedToken.clear();
}

void ZVFlickrCallbackListener::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { read(socket); });
        // A connection that never says anything is not kept.
        QTimer::singleShot(IdleConnectionMilliseconds, socket, [socket] { socket->abort(); });
    }
}

void ZVFlickrCallbackListener::read(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so the bytes so far are kept as a property on the
    // socket and joined with the new ones.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > MaximumRequestSize) {
        socket->abort();
        return;
    }
    socket->setProperty("request", request);
    // The blank line ends the headers; until it is there, the next readyRead carries on.
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    bool good = false;
    QString verifier;
    if (requestLine.size() == 3 && requestLine[0] == "GET" && !m_expectedToken.isEmpty()) {
        const QUrl target = QUrl::fromEncoded(requestLine[1]);
        const QUrlQuery query(target);
        verifier = query.queryItemValue(QStringLiteral("oauth_verifier"), QUrl::FullyDecoded);
        // Path, token and a verifier must all be right. A browser's extra request, such as one for
        // an icon, fails here and does not use up the wait.
        good = target.path() == CallbackPath && !verifier.isEmpty()
            && query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded) == m_expectedToken;
    }
    if (!good) {
        socket->abort();
        return;
    }
    const QByteArray page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zanvora</title>"
                                           "</head><body><p>%1</p></body></html>")
                                .arg(ZVLocalizedString("Zanvora may now send pictures to Flickr. You can close "
                                                       "this window and return to Zanvora.")
                                         .toHtmlEscaped())
                                .toUtf8();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\nContent-Length: "
                  + QByteArray::number(page.size()) + "\r\n\r\n" + page);
    // The page must reach the browser even when the listener goes at once.
    socket->setParent(nullptr);
    // Further bytes no longer reach read, while the socket's own deleteLater connection stays.
    // disconnectFromHost then sends what is still unwritten before it closes.
    socket->disconnect(this);
    socket->disconnectFromHost();
    // Stopped before the signal, so a receiver finds the listener free to listen again.
    close();
    Q_EMIT verifierArrived(verifier);
}
