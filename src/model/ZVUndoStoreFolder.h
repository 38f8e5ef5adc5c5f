#pragma once

// The undo store's place on disk: one private folder per session in the
// user's temporary folder, named "Zanvora_<process ID>_<random>", holding one
// file per stored block; and the clean-up, at quit, of the folders that
// crashed sessions left behind.
//
//   platform::Error error;
//   const ZVUndoStoreFolder folder = ZVUndoStoreFolder::create(QDir::tempPath(), &error);
//   QString path;
//   const int fd = folder.createBlockFile(&path, &error); // -1 on failure

#include "platform/Error.h"

#include <QString>

#include <cstdint>
#include <optional>

// Errors of the undo store: its folder, writing and reading its blocks.
inline const QString ZVUndoStoreErrorDomain = QStringLiteral("ZVUndoStoreErrorDomain");
enum ZVUndoStoreErrorCode {
    ZVUndoStoreFolderUnavailableError = 1, // the session folder could not be made
    ZVUndoStoreWriteFailedError = 2,       // a block could not be written whole
    ZVUndoStoreReadFailedError = 3,        // a stored block could not be read back whole
    ZVUndoStoreBlockMissingError = 4,      // no block holds the store ID
};

class ZVUndoStoreFolder {
public:
    static inline const QString kFolderPrefix = QStringLiteral("Zanvora_");

    // A new folder, mode 0700, made with mkdtemp so nobody else can have
    // made or entered it first. One without a path, with the error, when it
    // cannot be made: its block files then cannot be made either.
    static ZVUndoStoreFolder create(const QString& temporaryFolder, platform::Error* error);

    const QString& path() const { return m_path; }

    // A new block file, created exclusively (mode 0600) under a fresh name of
    // the form "ZV__<time>_<random>", open for writing. -1, with the error,
    // when no file could be made (the folder is gone, the disk is full...).
    int createBlockFile(QString* path, platform::Error* error) const;

    // Deletes the folder with everything in it; links inside are removed, never
    // followed. Errors are ignored: this runs at quit.
    void remove() const;

    // Deletes every folder of the temporary folder whose name starts with the
    // prefix, that belongs to this user, is a real directory (not a link), and
    // whose process ID (the digits after the prefix) is not 0 and names no
    // running process, or a process whose name lacks "zanvora" (the ID was
    // reused). This process's own folders are left to remove().
    static void removeLeftoverSessionFolders(const QString& temporaryFolder);

    // The free bytes that an unprivileged user can still write on the file
    // system holding the path; nothing when it cannot be asked.
    static std::optional<std::uint64_t> freeSpaceAtPath(const QString& path);

    // The name of the kind of file system holding the path ("ext4", "tmpfs"...),
    // or its magic number in hexadecimal when the kind is not known here.
    static QString fileSystemNameAtPath(const QString& path);

    // The process ID a session folder's name carries: every "Zanvora_" taken
    // out, then the leading decimal digits; 0 when there are none.
    static std::uint64_t processIDFromFolderName(const QString& name);

private:
    explicit ZVUndoStoreFolder(QString path, platform::Error creationError = {})
        : m_path(std::move(path)), m_creationError(std::move(creationError)) {}

    QString m_path;
    // Why there is no path.
    platform::Error m_creationError;
};
