#pragma once

// One editor per desktop session: a second `zanvora FILE...` hands its files
// to the running editor over a local socket and exits with the answer. The
// socket lives in the user's runtime folder ($XDG_RUNTIME_DIR, or else a
// folder "zanvora-<uid>" of the user's own in the temporary folder), and its
// name holds the display and the settings folder, unless the environment
// variable ZANVORA_INSTANCE_SOCKET names another (tests do). A socket or
// folder that is not the user's alone is never used: the editor runs alone.
//
// Launches at the same moment take turns through a lock file beside the
// socket: the first becomes the editor and holds the lock until it serves
// the socket, the others then hand their files to it.
//
// The request is each absolute path as its length in UTF-8 bytes (decimal)
// and a line feed, then its UTF-8 bytes, so any name the file system allows
// is carried; an empty line ends it. The answer is one byte: '1' when every
// file opened, '0' otherwise. A first line "startup-id:<id>" comes before
// the names when the second editor was launched with a startup-notification
// id (DESKTOP_STARTUP_ID): the running editor opens the files, then brings
// its window forward with the id.
//
//   ZVSingleInstance instance;
//   if (const std::optional<bool> opened = instance.handOver(files))
//       return *opened ? 0 : 1;               // another editor took them
//   instance.listen([&](const QStringList& paths) { return delegate.applicationOpenFiles(paths); });

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class ZVSingleInstance : public QObject {
    Q_OBJECT

public:
    static inline const char* const SocketNameVariable = "ZANVORA_INSTANCE_SOCKET";
    // A request longer than this is refused.
    static constexpr qint64 MaximumRequestSize = 1 << 20;
    // How long a launch waits for another one that is becoming the editor.
    static constexpr int LaunchLockTimeoutMilliseconds = 30000;

    explicit ZVSingleInstance(QString socketName = defaultSocketName());
    ~ZVSingleInstance() override;

    // An absolute path.
    static QString defaultSocketName();
    const QString& socketName() const { return m_socketName; }

    // The startup-notification id handOver sends along; read it before the
    // application object exists, which takes it out of the environment.
    void setStartupId(const QByteArray& startupId) { m_startupId = startupId; }

    // When an editor answers on the socket: sends it the files and returns
    // its answer (false when it closed without one). None when no editor
    // runs, so this process is the editor: it then holds the launch lock
    // until listen.
    std::optional<bool> handOver(const QStringList& paths, int timeoutMilliseconds = 120000);

    // The answer to a request: whether every file opened; none when the
    // request could not be taken (answered as not opened).
    using OpenFilesHandler = std::function<std::optional<bool>(const QStringList& paths)>;
    // Takes the socket over (a stale one of an editor that is gone is
    // removed first) and gives the launch lock back; false when it cannot,
    // another editor answering there included.
    bool listen(OpenFilesHandler handler);
    // Called after every request's files were opened, with the request's
    // startup-notification id (empty when none came).
    using ActivateHandler = std::function<void(const QByteArray& startupId)>;
    void setActivateHandler(ActivateHandler handler) { m_activateHandler = std::move(handler); }

    // Requests, for the server and for tests.
    struct Request {
        enum class State { Incomplete, Complete, Malformed };
        State state = State::Incomplete;
        QStringList paths;
        QByteArray startupId;
    };
    static Request parseRequest(const QByteArray& request);
    static QByteArray requestForPaths(const QStringList& paths, const QByteArray& startupId = {});

private:
    std::optional<bool> sendRequest(QLocalSocket& socket, const QStringList& paths, int timeoutMilliseconds);
    void takeLaunchLock();
    void releaseLaunchLock();
    void readRequest(QLocalSocket* socket);
    // Whether the socket and its folder are this user's alone (logged once when not).
    bool socketIsPrivate();

    QString m_socketName;
    QLocalServer* m_server = nullptr;
    OpenFilesHandler m_handler;
    ActivateHandler m_activateHandler;
    QByteArray m_startupId;
    int m_launchLock = -1;
    bool m_refusalLogged = false;
};
