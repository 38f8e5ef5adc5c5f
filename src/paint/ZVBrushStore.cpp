/*
 * Reads and writes brush collections as SQLite files with one table of brushes and one of their
 * attributes. Existing files, whether read or rewritten, first go through openDatabase, which
 * restricts the connection, and checkCollection, which tests identity, length, pages and tables.
 * Both writers share rewrite, which puts all rows in within one transaction. A new collection is
 * built in a temporary file and renamed into place, so the target name never shows a half-written
 * one. Failures leave through StoreError, which fills in the caller's error.
 */
#include "paint/ZVBrushStore.h"

#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// What hasTable looks for. Columns beyond those listed do not matter, but each listed one must be
// present.
struct TableShape {
    const char* name;
    std::vector<const char*> columns;
};

const TableShape holderTable = {"ZVBrushHolder", {"id", "num", "thumbnailData", "sizeForThumbnail", "attributesHolder"}};
const TableShape attributesTable = {"ZVBrushAttributesHolder", {"id", "attributes"}};

const char* const schema =
    "CREATE TABLE ZVBrushAttributesHolder (id INTEGER PRIMARY KEY, attributes BLOB);"
    "CREATE TABLE ZVBrushHolder (id INTEGER PRIMARY KEY, num INTEGER, thumbnailData BLOB, sizeForThumbnail REAL,"
    " attributesHolder INTEGER REFERENCES ZVBrushAttributesHolder(id));";

// Rows longer than this are refused by SQLite itself while reading.
constexpr int largestRowBytes = int(ZVBrushAttributesHolder::maximumAttributesBytes + 1024 * 1024);

// The deleters let every early return release its handle. Statements are declared after their
// database, so they are finalized before it closes.
struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Holds the path and error code of one operation, so that each failure only has to give its
// reason. The code also chooses between the "written" and the "read" sentence.
class StoreError {
public:
    StoreError(const QString& path, ZVBrushCollectionErrorCode code) : m_path(path), m_code(code) {}

    // Always false, so callers can answer it.
    bool fail(const QString& reason, platform::Error* error) const
    {
        const QString name = QFileInfo(m_path).fileName();
        const QString description = m_code == ZVBrushCollectionWriteError
                                        ? ZVLocalizedString("The brush collection \u201c%1\u201d could not be written: %2.")
                                        : ZVLocalizedString("The brush collection \u201c%1\u201d could not be read: %2.");
        // Both values go into one arg call: a "%2" inside a file name is then left as it is
        // instead of being replaced by the reason.
        if (error)
            *error = platform::Error(ZVBrushCollectionErrorDomain, m_code,
                                     {{platform::Error::LocalizedDescriptionKey, description.arg(name, reason)},
                                      {platform::Error::LocalizedFailureReasonKey, reason},
                                      {platform::Error::FilePathKey, m_path}});
        return false;
    }
    bool failSQLite(sqlite3* database, const QString& doing, platform::Error* error) const
    {
        return fail(QStringLiteral("%1 (%2)").arg(doing, QString::fromUtf8(sqlite3_errmsg(database))), error);
    }

private:
    QString m_path;
    ZVBrushCollectionErrorCode m_code;
};

// Opens the file and limits what its content can make SQLite do. The flags lack SQLITE_OPEN_CREATE
// at every call, so a missing file is not made.
Database openDatabase(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // SQLite usually gives a handle even when opening fails, and it must still be closed. Null
    // here therefore means there was no handle at all; other open failures show up at the first
    // statement.
    Database database(raw);
    if (!database)
        return database;
    // Set before any statement reads the schema. With triggers and views off, ones stored in the
    // file cannot run when rewrite deletes and inserts rows.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, largestRowBytes);
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
    // Cell sizes are checked as pages are loaded, and without memory mapping a failed read comes
    // back as an SQLite error code.
    sqlite3_exec(raw, "PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0;", nullptr, nullptr, nullptr);
    return database;
}

// Null when the SQL does not compile, for instance because a table or column it names is missing.
Statement prepare(sqlite3* database, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(raw);
}

// The single value of a one-row query, as text; empty on failure.
std::optional<QString> scalar(sqlite3* database, const char* sql)
{
    Statement statement = prepare(database, sql);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    // The text belongs to the statement, so it is copied before the statement is finalized on
    // return. An SQL NULL gives an empty string, which callers can tell from the nullopt of a
    // failed query.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    return QString::fromUtf8(text ? text : "");
}

// Answers whether the file has the table with all its columns. When a query cannot be prepared,
// the reason is left untouched and the caller's default stands.
bool hasTable(sqlite3* database, const TableShape& shape, QString* reason)
{
    Statement kind = prepare(database, "SELECT type FROM sqlite_schema WHERE name = ?1");
    if (!kind)
        return false;
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy; the name is a string literal
    // and outlives the statement.
    sqlite3_bind_text(kind.get(), 1, shape.name, -1, SQLITE_STATIC);
    // The type is compared too, because a view can carry the same name and also has columns.
    if (sqlite3_step(kind.get()) != SQLITE_ROW
        || qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0)), "table") != 0) {
        *reason = ZVLocalizedString("it has no table %1").arg(QLatin1String(shape.name));
        return false;
    }
    Statement columns = prepare(database, "SELECT name FROM pragma_table_info(?1)");
    if (!columns)
        return false;
    sqlite3_bind_text(columns.get(), 1, shape.name, -1, SQLITE_STATIC);
    QStringList present;
    while (sqlite3_step(columns.get()) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0)));
    for (const char* column : shape.columns)
        if (!present.contains(QLatin1String(column))) {
            *reason = ZVLocalizedString("its table %1 has no column %2").arg(QLatin1String(shape.name),
                                                                         QLatin1String(column));
            return false;
        }
    return true;
}

// The file is SQLite, undamaged, carries our id and holds both tables.
bool checkCollection(sqlite3* database, const StoreError& failure, platform::Error* error)
{
    // The first statement to read the file, so a file that is not SQLite fails here.
    const std::optional<QString> id = scalar(database, "PRAGMA application_id");
    if (!id)
        return failure.failSQLite(database, ZVLocalizedString("it is not a database"), error);
    if (id->toLongLong() != ZVBrushStore::applicationID)
        return failure.fail(ZVLocalizedString("it is not a brush collection of this program"), error);
    // A file cut short may still pass the page checks: its length must match.
    const std::optional<QString> pageSize = scalar(database, "PRAGMA page_size");
    // With pages of 4096 bytes and a count of 5, the file must be exactly 20480 bytes long; a
    // longer file is refused as well.
    const std::optional<QString> pageCount = scalar(database, "PRAGMA page_count");
    const qint64 length = QFileInfo(QString::fromUtf8(sqlite3_db_filename(database, "main"))).size();
    if (!pageSize || !pageCount || pageSize->toLongLong() * pageCount->toLongLong() != length)
        return failure.fail(ZVLocalizedString("it is cut short"), error);
    // quick_check answers with the single row "ok" or with rows naming problems; scalar takes the
    // first, which goes into the message.
    const std::optional<QString> check = scalar(database, "PRAGMA quick_check");
    if (!check)
        return failure.failSQLite(database, ZVLocalizedString("it cannot be checked"), error);
    if (*check != QLatin1String("ok"))
        return failure.fail(ZVLocalizedString("it is damaged (%1)").arg(*check), error);
    // Stands when hasTable fails without a reason of its own.
    QString reason = ZVLocalizedString("its tables cannot be read");
    if (!hasTable(database, holderTable, &reason) || !hasTable(database, attributesTable, &reason))
        return failure.fail(reason, error);
    return true;
}

QByteArray blobColumn(sqlite3_stmt* statement, int column)
{
    // The type is tested first, because sqlite3_column_blob would turn numbers and text into
    // bytes. Other types and NULL give an empty array.
    if (sqlite3_column_type(statement, column) != SQLITE_BLOB)
        return {};
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // QByteArray copies the bytes, which SQLite may free at the next step. A blob of length zero
    // comes back as a null pointer.
    return bytes ? QByteArray(static_cast<const char*>(bytes), size) : QByteArray();
}

// Keeps whole numbers and fractions apart; text, blobs and NULL give an invalid QVariant, which
// insertBrushes writes as NULL.
QVariant numberColumn(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    default: return {};
    }
}

// Builds a brush from the columns of the query in brushesFromFile, in its order: num, thumbnail,
// size, attributes. Bad content in one brush does not stop the rest of the collection from
// loading.
ZVBrushHolder::Pointer holderFromRow(sqlite3_stmt* row, const QString& path)
{
    auto holder = ZVBrushHolder::create();
    holder->setNum(sqlite3_column_int64(row, 0));
    holder->setThumbnailData(blobColumn(row, 1));
    holder->setSizeForThumbnail(numberColumn(row, 2));
    const QByteArray attributes = blobColumn(row, 3);
    QString reason = QStringLiteral("no attributes");
    // Decoding here only proves that the bytes can be read; the bytes themselves are handed to the
    // holder. Empty bytes count as unreadable whatever the decoder answers, which covers a brush
    // whose attributes row is missing.
    if (std::optional<QVariantMap> savedForm = ZVBrushAttributesHolder::decodeAttributes(attributes, &reason);
        savedForm && !attributes.isEmpty()) {
        holder->attributesHolder().setAttributes(attributes);
    } else {
        ZV_LOG(QStringLiteral("Brush collection %1: a brush whose attributes are unreadable (%2) gets the empty saved form")
                   .arg(path, reason));
        holder->attributesHolder().setSavedForm({});
    }
    return holder;
}

bool execute(sqlite3* database, const char* sql) { return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Inside an open transaction.
bool insertBrushes(sqlite3* database, const ZVBrushList& brushes)
{
    Statement attributes = prepare(database, "INSERT INTO ZVBrushAttributesHolder (attributes) VALUES (?1)");
    Statement holders = prepare(database, "INSERT INTO ZVBrushHolder (num, thumbnailData, sizeForThumbnail,"
                                          " attributesHolder) VALUES (?1, ?2, ?3, ?4)");
    if (!attributes || !holders)
        return false;
    for (const ZVBrushHolder::Pointer& brush : brushes) {
        const QByteArray& saved = brush->attributesHolder().attributes();
        // A statement that has been stepped must be reset before it takes new values. A reset
        // keeps the old bindings, so every parameter is bound again for each brush.
        sqlite3_reset(attributes.get());
        sqlite3_bind_blob64(attributes.get(), 1, saved.constData(), sqlite3_uint64(saved.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(attributes.get()) != SQLITE_DONE)
            return false;
        // The id column is the table's rowid. It is fetched before the next insert replaces it,
        // and ties the brush to its attributes.
        const sqlite3_int64 attributesID = sqlite3_last_insert_rowid(database);

        sqlite3_reset(holders.get());
        sqlite3_bind_int64(holders.get(), 1, brush->num());
        const QByteArray& thumbnail = brush->thumbnailData();
        // NULL is bound explicitly; otherwise a brush without a thumbnail would get the one of the
        // brush before it.
        if (thumbnail.isEmpty())
            sqlite3_bind_null(holders.get(), 2);
        else
            sqlite3_bind_blob64(holders.get(), 2, thumbnail.constData(), sqlite3_uint64(thumbnail.size()),
                                SQLITE_TRANSIENT);
        const QVariant& size = brush->sizeForThumbnail();
        // Stored as a floating-point number, so a size read as the integer 12 is written as 12.0.
        if (size.isValid())
            sqlite3_bind_double(holders.get(), 3, size.toDouble());
        else
            sqlite3_bind_null(holders.get(), 3);
        sqlite3_bind_int64(holders.get(), 4, attributesID);
        if (sqlite3_step(holders.get()) != SQLITE_DONE)
            return false;
    }
    return true;
}

// Replaces the tables' rows in one transaction.
bool rewrite(sqlite3* database, const ZVBrushList& brushes, bool createSchema)
{
    // IMMEDIATE takes the write lock at once, so a file another connection is writing to is
    // refused before any row is deleted.
    if (!execute(database, "BEGIN IMMEDIATE"))
        return false;
    bool written = true;
    if (createSchema) {
        const QByteArray marks = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                                     .arg(ZVBrushStore::applicationID)
                                     .arg(ZVBrushStore::schemaVersion)
                                     .toUtf8();
        written = execute(database, marks.constData()) && execute(database, schema);
    } else {
        // Holders go first, since their rows refer to the attributes rows.
        written = execute(database, "DELETE FROM ZVBrushHolder; DELETE FROM ZVBrushAttributesHolder;");
    }
    written = written && insertBrushes(database, brushes);
    if (written && execute(database, "COMMIT"))
        return true;
    // Reached when any step or the commit fails; the file keeps the rows it had before.
    execute(database, "ROLLBACK");
    return false;
}

} // namespace

std::optional<ZVBrushList> ZVBrushStore::brushesFromFile(const QString& path, platform::Error* error)
{
    const StoreError failure(path, ZVBrushCollectionUnreadableError);
    // Tested apart from opening, so that a missing file gets its own error code.
    if (!QFileInfo(path).isFile()) {
        StoreError(path, ZVBrushCollectionMissingError).fail(ZVLocalizedString("there is no such file"), error);
        return std::nullopt;
    }
    Database database = openDatabase(path, SQLITE_OPEN_READONLY);
    if (!database) {
        failure.fail(ZVLocalizedString("it cannot be opened"), error);
        return std::nullopt;
    }
    if (!checkCollection(database.get(), failure, error))
        return std::nullopt;
    // The left join keeps brushes whose attributes row is missing; their attributes arrive as
    // NULL. Brushes with the same num are ordered by id, so their order is the same at each
    // reading.
    Statement rows = prepare(database.get(),
                             "SELECT h.num, h.thumbnailData, h.sizeForThumbnail, a.attributes FROM ZVBrushHolder h"
                             " LEFT JOIN ZVBrushAttributesHolder a ON a.id = h.attributesHolder ORDER BY h.num, h.id");
    if (!rows) {
        failure.failSQLite(database.get(), ZVLocalizedString("its brushes cannot be read"), error);
        return std::nullopt;
    }
    ZVBrushList brushes;
    int step;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW)
        brushes.push_back(holderFromRow(rows.get(), path));
    // The loop also ends on an error. Only SQLITE_DONE means all rows were read, and a partial
    // list is dropped. An empty collection gives an empty list, not nullopt.
    if (step != SQLITE_DONE) {
        failure.failSQLite(database.get(), ZVLocalizedString("its brushes cannot be read"), error);
        return std::nullopt;
    }
    return brushes;
}

// Replaces the brushes of an existing collection in place. The same checks as for reading come
// first, so a file that is not a collection is left unchanged.
bool ZVBrushStore::writeBrushes(const QString& path, const ZVBrushList& brushes, platform::Error* error)
{
    const StoreError failure(path, ZVBrushCollectionWriteError);
    if (!QFileInfo(path).isFile())
        return failure.fail(ZVLocalizedString("there is no such file"), error);
    Database database = openDatabase(path, SQLITE_OPEN_READWRITE);
    if (!database)
        return failure.fail(ZVLocalizedString("it cannot be opened"), error);
    if (!checkCollection(database.get(), failure, error))
        return false;
    if (!rewrite(database.get(), brushes, false))
        return failure.failSQLite(database.get(), ZVLocalizedString("the brushes cannot be stored"), error);
    return true;
}

bool ZVBrushStore::writeNewCollection(const QString& path, const ZVBrushList& brushes, platform::Error* error)
{
    const StoreError failure(path, ZVBrushCollectionWriteError);
    const QFileInfo target(path);
    // Made in the target's own folder, because a rename cannot move a file to another file system.
    QTemporaryFile temporary(target.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        return failure.fail(ZVLocalizedString("no file can be made in its folder"), error);
    // Closing keeps the empty file and its name. SQLite takes an empty file as a new database, so
    // rewrite is asked to create the schema and checkCollection is not called.
    temporary.close();
    {
        // The block closes the database before the file is renamed.
        Database database = openDatabase(temporary.fileName(), SQLITE_OPEN_READWRITE);
        if (!database)
            return failure.fail(ZVLocalizedString("it cannot be opened"), error);
        if (!rewrite(database.get(), brushes, true))
            return failure.failSQLite(database.get(), ZVLocalizedString("the brushes cannot be stored"), error);
    }
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return failure.fail(ZVLocalizedString("it cannot be put in its place"), error);
    // Only now, since until the rename has worked each return must delete the temporary file.
    // Afterwards its old name is no longer this object's to remove.
    temporary.setAutoRemove(false);
    return true;
}
