#pragma once

// One editor per user: a second `zanvora FILE...` hands its files to the
// running editor over a local socket and exits with the answer. The socket
// is private to the user; its name is "zanvora-<uid>" unless the
// environment variable ZANVORA_INSTANCE_SOCKET names another (tests do).
//
// The request is the UTF-8 absolute paths, one a line, ended by an empty
// line; the answer is one byte: '1' when every file opened, '0' otherwise.
//
//   ZVSingleInstance instance;
//   if (const std::optional<bool> opened = instance.handOver(files))
//       return *opened ? 0 : 1;               // another editor took them
//   instance.listen([&](const QStringList& paths) { return delegate.applicationOpenFiles(paths); });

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

    explicit ZVSingleInstance(QString socketName = defaultSocketName());
    ~ZVSingleInstance() override;

    static QString defaultSocketName();
    const QString& socketName() const { return m_socketName; }

    // When an editor answers on the socket: sends it the files and returns
    // its answer (false when it closed without one). None when no editor
    // runs, so this process is the editor.
    std::optional<bool> handOver(const QStringList& paths, int timeoutMilliseconds = 120000);

    // The answer to a request: whether every file opened; none when the
    // request could not be taken (answered as not opened).
    using OpenFilesHandler = std::function<std::optional<bool>(const QStringList& paths)>;
    // Takes the socket over (a stale one of an editor that is gone is
    // removed first); false when it cannot.
    bool listen(OpenFilesHandler handler);

    // Request parsing, for the server and for tests: the paths of a
    // complete request, none while it is incomplete.
    static std::optional<QStringList> pathsFromRequest(const QByteArray& request);
    static QByteArray requestForPaths(const QStringList& paths);

private:
    void readRequest(QLocalSocket* socket);

    QString m_socketName;
    QLocalServer* m_server = nullptr;
    OpenFilesHandler m_handler;
};
