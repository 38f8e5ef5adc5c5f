#pragma once

// Brush collection files: SQLite databases marked with the program's
// application id, holding the tables ZVBrushHolder (id, num, thumbnailData,
// sizeForThumbnail, attributesHolder) and ZVBrushAttributesHolder (id,
// attributes). Each call opens the file, does one read or one transaction and
// closes it again, so no connection outlives a rename of the file.
//
// Every file is opened in SQLite's defensive mode with an untrusted schema,
// triggers and views off: nothing stored in a file runs. Reading opens it
// read-only and checks it whole before anything is taken from it.
//
//   platform::Error error;
//   if (auto brushes = ZVBrushStore::brushesFromFile(path, &error))
//       ...;                                                  // in "brushes" order
//   ZVBrushStore::writeBrushes(path, brushes, &error);       // one transaction
//   ZVBrushStore::writeNewCollection(target, copies, &error); // temporary file, then renamed

#include "paint/ZVBrushHolder.h"
#include "platform/Error.h"

#include <QString>

#include <optional>
#include <vector>

inline const QString ZVBrushCollectionErrorDomain = QStringLiteral("ZVBrushCollectionErrorDomain");

enum ZVBrushCollectionErrorCode : int {
    ZVBrushCollectionMissingError = 1,  // no file there
    ZVBrushCollectionUnreadableError,   // not SQLite, damaged, or not one of ours
    ZVBrushCollectionWriteError,
};

using ZVBrushList = std::vector<ZVBrushHolder::Pointer>;

class ZVBrushStore {
public:
    // "ZVBC".
    static constexpr qint32 applicationID = 0x5A564243;
    static constexpr int schemaVersion = 1;

    // Sorted by "num", then by id. A record whose attributes do not decode
    // gets the empty saved form (logged); a thumbnail that is not a small PNG
    // is ignored. Empty, with an error naming the file and the reason, for a
    // missing, foreign or damaged file.
    static std::optional<ZVBrushList> brushesFromFile(const QString& path, platform::Error* error = nullptr);

    // Rewrites the file's brushes, "num" as stored in each holder. The file
    // must exist and be one of ours; a failed write leaves its last good state.
    static bool writeBrushes(const QString& path, const ZVBrushList& brushes, platform::Error* error = nullptr);

    // A new file holding the brushes, written under a temporary name beside
    // the target and renamed over it.
    static bool writeNewCollection(const QString& path, const ZVBrushList& brushes, platform::Error* error = nullptr);
};
