#include "app/ZVSingleInstance.h"

#include "platform/Log.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace {

constexpr char kOpened = '1';
constexpr char kNotOpened = '0';
const char* const kRequestBufferProperty = "zvRequest";
const QByteArray kStartupIdPrefix = QByteArrayLiteral("startup-id:");

// The request without its startup-id line.
QByteArray pathLines(const QByteArray& request)
{
    if (!request.startsWith(kStartupIdPrefix))
        return request;
    const qsizetype end = request.indexOf('\n');
    return end < 0 ? QByteArray() : request.mid(end + 1);
}

} // namespace

ZVSingleInstance::ZVSingleInstance(QString socketName) : m_socketName(std::move(socketName)) {}

ZVSingleInstance::~ZVSingleInstance() = default;

QString ZVSingleInstance::defaultSocketName()
{
    const QString named = qEnvironmentVariable(SocketNameVariable);
    if (!named.isEmpty())
        return named;
    return QStringLiteral("zanvora-%1").arg(::getuid());
}

QByteArray ZVSingleInstance::requestForPaths(const QStringList& paths, const QByteArray& startupId)
{
    QByteArray request;
    if (!startupId.isEmpty() && !startupId.contains('\n'))
        request += kStartupIdPrefix + startupId + '\n';
    for (const QString& path : paths) {
        // A line feed inside a name cannot be carried; such a file is not sent.
        if (path.isEmpty() || path.contains(QLatin1Char('\n')))
            continue;
        request += path.toUtf8() + '\n';
    }
    return request + '\n';
}

QByteArray ZVSingleInstance::startupIdFromRequest(const QByteArray& request)
{
    if (!request.startsWith(kStartupIdPrefix))
        return {};
    const qsizetype end = request.indexOf('\n');
    return end < 0 ? QByteArray() : request.mid(kStartupIdPrefix.size(), end - kStartupIdPrefix.size());
}

std::optional<QStringList> ZVSingleInstance::pathsFromRequest(const QByteArray& whole)
{
    // A startup-id line not ended yet is an incomplete request too.
    if (whole.startsWith(kStartupIdPrefix) && !whole.contains('\n'))
        return std::nullopt;
    const QByteArray request = pathLines(whole);
    const qsizetype end = request.startsWith('\n') ? 0 : request.indexOf("\n\n");
    if (end < 0)
        return std::nullopt;
    QStringList paths;
    if (end == 0)
        return paths;
    for (const QByteArray& line : request.left(end).split('\n'))
        paths.append(QString::fromUtf8(line));
    return paths;
}

std::optional<bool> ZVSingleInstance::handOver(const QStringList& paths, int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(2000))
        return std::nullopt;

    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    socket.write(requestForPaths(absolute, m_startupId));
    if (!socket.waitForBytesWritten(5000))
        return false;
    // The editor may show an alert for a file before it answers.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(timeoutMilliseconds))
            return false;
    }
    char answer = kNotOpened;
    socket.getChar(&answer);
    return answer == kOpened;
}

bool ZVSingleInstance::listen(OpenFilesHandler handler)
{
    m_handler = std::move(handler);
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        // A socket file of an editor that is gone: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(m_socketName);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(m_socketName);
        if (!m_server->listen(m_socketName)) {
            ZV_LOG(QStringLiteral("No other editor can hand files over: ") + m_server->errorString());
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
    return true;
}

void ZVSingleInstance::readRequest(QLocalSocket* socket)
{
    QByteArray request = socket->property(kRequestBufferProperty).toByteArray() + socket->readAll();
    if (request.size() > MaximumRequestSize) {
        socket->write(QByteArray(1, kNotOpened));
        socket->disconnectFromServer();
        return;
    }
    const std::optional<QStringList> paths = pathsFromRequest(request);
    if (!paths) {
        socket->setProperty(kRequestBufferProperty, request);
        return;
    }
    socket->setProperty(kRequestBufferProperty, QByteArray());
    QPointer<QLocalSocket> answerTo(socket);
    // Opening may run an alert; the socket may be gone when it returns.
    const std::optional<bool> opened = m_handler ? m_handler(*paths) : std::nullopt;
    // The person asked for the editor: it comes forward, whatever opened.
    if (m_activateHandler)
        m_activateHandler(startupIdFromRequest(request));
    if (!answerTo)
        return;
    answerTo->write(QByteArray(1, opened.value_or(false) ? kOpened : kNotOpened));
    answerTo->flush();
    answerTo->disconnectFromServer();
}
