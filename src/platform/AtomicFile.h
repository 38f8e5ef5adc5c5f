#pragma once

// Writing a file so that the previous version survives any failure: the bytes
// go to a temporary file in the target's own folder, which is synced and then
// renamed over the target; the folder is synced last so the rename itself is
// durable. A symbolic link is written through to the file it names, and the
// new file keeps the old one's permission bits.
//
// A scratch file that a later step reads and writes durably elsewhere may
// skip both syncs: it is still never seen half written.
//
// Codecs that want a path or a descriptor write to temporaryPath() or
// fileDescriptor(); commit() makes the result the target. Destroying an
// uncommitted AtomicFile removes the temporary file.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>

namespace platform {

class AtomicFile {
public:
    // The steps a test can make fail, to show that a failure at each of them
    // leaves the target as it was.
    enum class Step { Create, Write, Sync, Rename };

    static inline const QString ErrorDomain = QStringLiteral("ZVSaveErrorDomain");

    enum class Durability { synced, unsynced };

    explicit AtomicFile(const QString& targetPath, Durability durability = Durability::synced);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (mode 0600 until commit gives it the final
    // bits). False with an error naming the reason when the folder is not
    // writable or missing, or when the target exists and may not be written
    // (EACCES: a file without write permission is never replaced).
    bool open(Error* error = nullptr);

    bool write(const char* data, qint64 size, Error* error = nullptr);
    bool write(const QByteArray& data, Error* error = nullptr) { return write(data.constData(), data.size(), error); }

    // Syncs, sets the permission bits (the old target's, else 0666 less the
    // umask), renames over the target and syncs the folder; an unsynced file
    // skips the two syncs.
    bool commit(Error* error = nullptr);
    // Removes the temporary file; the target is untouched.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    int fileDescriptor() const { return m_fd; }
    // A stdio stream over the descriptor for codecs that write through FILE*;
    // it is flushed and closed by commit() or discard().
    FILE* stdioFile();
    QString temporaryPath() const { return m_temporaryPath; }
    // The file that is replaced: the target with its folder resolved as the
    // system does and symbolic links followed.
    QString resolvedTargetPath() const { return m_resolvedTarget; }

    // Writes the whole of data to path through a temporary file.
    static bool writeData(const QByteArray& data, const QString& path, Error* error = nullptr);

    // Tests: called before each step; answering false makes that step fail
    // as if the system had refused it (with ENOSPC). Empty restores normal
    // behaviour.
    static void setFailureInjectionForTesting(std::function<bool(Step)> shouldProceed);

private:
    bool fail(Error* error, int errnoValue, const QString& reason);
    bool closeStream();

    QString m_targetPath;
    QString m_resolvedTarget;
    QString m_temporaryPath;
    int m_fd = -1;
    FILE* m_stream = nullptr;
    Durability m_durability;
};

// Renames a file that cannot be read to "<path>.unreadable-<time>" beside
// it, so a fresh file never writes over what the person made. False when it
// could not be moved.
bool keepUnreadableFileAside(const QString& path);

} // namespace platform
