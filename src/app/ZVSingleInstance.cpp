#include "app/ZVSingleInstance.h"

#include "app/ZVLaunch.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kOpened = '1';
constexpr char kNotOpened = '0';
const char* const kRequestBufferProperty = "zvRequest";
const QByteArray kStartupIdPrefix = QByteArrayLiteral("startup-id:");

// The user's private folder for the socket: the session's runtime folder,
// or else one of the user's own in the temporary folder.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/zanvora-%1").arg(::getuid()));
    // An existing one is checked before use, as any other folder is.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return own;
}

// Where the local socket of the name lives: never a bare name the socket
// classes would place in the shared temporary folder.
QString socketPath(const QString& socketName)
{
    if (QDir::isAbsolutePath(socketName))
        return QDir::cleanPath(socketName);
    return runtimeFolder() + QLatin1Char('/') + socketName;
}

// Why the socket's folder, or the socket, is not this user's alone; empty
// when both are. Another user could read every request there and answer it.
QString whyNotPrivate(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is no folder").arg(folder);
    if (status.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to user %2").arg(folder).arg(status.st_uid);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("%1 has mode %2, not 0700").arg(folder).arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to user %2").arg(path).arg(status.st_uid);
    return {};
}

// An editor answers on the socket now.
bool connectToEditor(QLocalSocket& socket, const QString& socketName)
{
    socket.connectToServer(socketName);
    return socket.waitForConnected(2000);
}

} // namespace

ZVSingleInstance::ZVSingleInstance(QString socketName) : m_socketName(socketPath(socketName)) {}

ZVSingleInstance::~ZVSingleInstance()
{
    releaseLaunchLock();
}

QString ZVSingleInstance::defaultSocketName()
{
    const QString named = qEnvironmentVariable(SocketNameVariable);
    if (!named.isEmpty())
        return socketPath(named);
    // One editor for each desktop session and settings folder.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    const QString settings = QFileInfo(platform::UserDefaults::standardUserDefaults().filePath()).absolutePath();
    const QByteArray session = display.toUtf8() + '\0' + QFile::encodeName(settings);
    const QByteArray digest = QCryptographicHash::hash(session, QCryptographicHash::Sha256).toHex().left(16);
    // The display stays readable in the name; the digest tells sessions apart.
    QString readable;
    for (const QChar c : display.right(24))
        readable += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : QLatin1Char('_');
    return socketPath(QStringLiteral("zanvora-%1-%2-%3").arg(::getuid()).arg(readable, QString::fromLatin1(digest)));
}

bool ZVSingleInstance::socketIsPrivate()
{
    const QString why = whyNotPrivate(m_socketName);
    if (!why.isEmpty() && !m_refusalLogged) {
        ZV_LOG(QStringLiteral("No hand-over between editors: ") + why + QStringLiteral("; this editor runs alone."));
        m_refusalLogged = true;
    }
    return why.isEmpty();
}

// Requests.

QByteArray ZVSingleInstance::requestForPaths(const QStringList& paths, const QByteArray& startupId)
{
    QByteArray request;
    if (!startupId.isEmpty() && !startupId.contains('\n'))
        request += kStartupIdPrefix + startupId + '\n';
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QByteArray bytes = path.toUtf8();
        request += QByteArray::number(bytes.size()) + '\n' + bytes;
    }
    return request + '\n';
}

ZVSingleInstance::Request ZVSingleInstance::parseRequest(const QByteArray& request)
{
    Request parsed;
    qsizetype at = 0;
    if (request.startsWith(kStartupIdPrefix)) {
        const qsizetype idEnd = request.indexOf('\n');
        if (idEnd < 0)
            return parsed;
        parsed.startupId = request.mid(kStartupIdPrefix.size(), idEnd - kStartupIdPrefix.size());
        at = idEnd + 1;
    }
    while (true) {
        const qsizetype lineEnd = request.indexOf('\n', at);
        if (lineEnd < 0) {
            // A length is a few digits; anything longer is no request of ours.
            const bool plausible = request.size() - at <= 20;
            parsed.state = plausible ? Request::State::Incomplete : Request::State::Malformed;
            return parsed;
        }
        if (lineEnd == at) {
            parsed.state = lineEnd + 1 == request.size() ? Request::State::Complete : Request::State::Malformed;
            return parsed;
        }
        bool isNumber = false;
        const qlonglong length = request.mid(at, lineEnd - at).toLongLong(&isNumber);
        const bool digitsOnly = std::all_of(request.begin() + at, request.begin() + lineEnd,
                                            [](char c) { return c >= '0' && c <= '9'; });
        if (!isNumber || !digitsOnly || length <= 0 || length > MaximumRequestSize) {
            parsed.state = Request::State::Malformed;
            return parsed;
        }
        const qsizetype nameStart = lineEnd + 1;
        if (request.size() - nameStart < length) {
            parsed.state = Request::State::Incomplete;
            return parsed;
        }
        parsed.paths.append(QString::fromUtf8(request.mid(nameStart, length)));
        at = nameStart + length;
    }
}

// The launching side.

std::optional<bool> ZVSingleInstance::handOver(const QStringList& paths, int timeoutMilliseconds)
{
    if (!socketIsPrivate())
        return std::nullopt;
    {
        QLocalSocket socket;
        if (connectToEditor(socket, m_socketName))
            return sendRequest(socket, paths, timeoutMilliseconds);
    }
    // Another launch may be becoming the editor: once it serves the socket,
    // or is gone, the lock is free.
    takeLaunchLock();
    QLocalSocket socket;
    if (!connectToEditor(socket, m_socketName))
        return std::nullopt;
    releaseLaunchLock();
    return sendRequest(socket, paths, timeoutMilliseconds);
}

std::optional<bool> ZVSingleInstance::sendRequest(QLocalSocket& socket, const QStringList& paths,
                                                  int timeoutMilliseconds)
{
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(launchedFilePath(path));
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

void ZVSingleInstance::takeLaunchLock()
{
    if (m_launchLock >= 0)
        return;
    const QByteArray path = QFile::encodeName(socketPath(m_socketName) + QStringLiteral(".lock"));
    const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        ZV_LOG(QStringLiteral("Launches cannot take turns: no lock file at ") + QFile::decodeName(path));
        return;
    }
    // The kernel frees the lock of a launch that ends, whatever way it ends.
    const QDeadlineTimer deadline(LaunchLockTimeoutMilliseconds);
    while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(lock);
            return;
        }
        if (deadline.hasExpired()) {
            ZV_LOG(QStringLiteral("Another launch held the lock too long; this one goes on alone."));
            ::close(lock);
            return;
        }
        QThread::msleep(10);
    }
    m_launchLock = lock;
}

void ZVSingleInstance::releaseLaunchLock()
{
    if (m_launchLock < 0)
        return;
    ::flock(m_launchLock, LOCK_UN);
    ::close(m_launchLock);
    m_launchLock = -1;
}

// The editor's side.

bool ZVSingleInstance::listen(OpenFilesHandler handler)
{
    m_handler = std::move(handler);
    if (!socketIsPrivate()) {
        releaseLaunchLock();
        return false;
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = m_server->listen(m_socketName);
    if (!listening) {
        // A socket file of an editor that is gone: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(m_socketName);
        if (!probe.waitForConnected(500)) {
            QLocalServer::removeServer(m_socketName);
            listening = m_server->listen(m_socketName);
            if (!listening)
                ZV_LOG(QStringLiteral("No other editor can hand files over: ") + m_server->errorString());
        }
    }
    releaseLaunchLock();
    if (!listening)
        return false;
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
    const QByteArray request = socket->property(kRequestBufferProperty).toByteArray() + socket->readAll();
    const Request parsed = parseRequest(request);
    if (parsed.state == Request::State::Malformed || request.size() > MaximumRequestSize) {
        socket->write(QByteArray(1, kNotOpened));
        socket->disconnectFromServer();
        return;
    }
    if (parsed.state == Request::State::Incomplete) {
        socket->setProperty(kRequestBufferProperty, request);
        return;
    }
    socket->setProperty(kRequestBufferProperty, QByteArray());
    QPointer<QLocalSocket> answerTo(socket);
    // Opening may run an alert; the socket may be gone when it returns.
    const std::optional<bool> opened = m_handler ? m_handler(parsed.paths) : std::nullopt;
    // The person asked for the editor: it comes forward, whatever opened.
    if (m_activateHandler)
        m_activateHandler(parsed.startupId);
    if (!answerTo)
        return;
    answerTo->write(QByteArray(1, opened.value_or(false) ? kOpened : kNotOpened));
    answerTo->flush();
    answerTo->disconnectFromServer();
}
