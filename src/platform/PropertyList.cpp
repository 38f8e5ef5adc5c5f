/*
 * Converts between property lists, binary or XML, and QVariant trees, with libplist doing the
 * parsing and the formatting. Reading first bounds the input's nesting, sharing and decoded size
 * on the raw bytes, then lets libplist build its node tree, and last copies that tree into
 * QVariants. Writing goes the other way: NodeWriter turns a value into nodes or names the place it
 * had to refuse, and libplist encodes the result. The file functions wrap the data functions and
 * put the file's name and path into the error. Failures inside travel as a Failure or a reason
 * text and become an Error at the public functions.
 */
#include "platform/PropertyList.h"

#include "platform/LocalizedString.h"

#include <plist/plist.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace platform {
namespace {

// libplist takes 32-bit lengths.
constexpr std::uint64_t MaximumInputSize = std::numeric_limits<std::uint32_t>::max();
// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr qint64 ReferenceDateUnixSeconds = 978307200;

// The array also holds a terminating NUL, so its length is kept apart: comparisons and copies must
// take eight bytes, not nine.
const char BinarySignature[] = "bplist00";
constexpr std::size_t BinarySignatureSize = 8;
constexpr std::size_t BinaryTrailerSize = 32;

// Lets a unique_ptr own a whole node tree: plist_free releases a node with its children, so a tree
// has one owner at its root, and a child must not get an owner of its own once it has been
// attached.
struct PlistDeleter {
    void operator()(void* node) const
    {
        if (node)
            plist_free(node);
    }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

// QCoreApplication sets the process locale from the environment, and libplist
// parses reals with the C library: under a comma-decimal locale every XML real
// would read as its integer part. The C locale is set for this thread only.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Created on first use and kept for the life of the process, so later scopes cost only the
        // uselocale calls. If it cannot be created, m_previous stays null, and the thread's locale
        // is neither changed nor restored.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

// What an inner check found, before the public functions add the description and turn it into an
// Error. The code starts as "corrupt", so a check that finds the data unsupported has to say so.
struct Failure {
    int code = PropertyListReadCorruptError;
    QString reason;
};

// Does nothing when the caller passed no Error. It is called on failures only, so an Error passed
// to a successful call keeps its old content.
void report(Error* error, int code, const QString& description, const QString& reason = {})
{
    if (!error)
        return;
    QVariantMap info{{Error::LocalizedDescriptionKey, description}};
    if (!reason.isEmpty())
        info.insert(Error::LocalizedFailureReasonKey, reason);
    *error = Error(PropertyListErrorDomain, code, info);
}

// Each step shifts the earlier bytes up by eight bits: the bytes 01 02 give 1, then 256 + 2 = 258.
// The count must not exceed 8, or the first bytes would be shifted out of the result.
std::uint64_t readBigEndian(const unsigned char* bytes, unsigned count)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// ---------------------------------------------------------------------------
// Checks made before libplist sees the data. Its parsers and its tree
// release recurse once per nesting level, so a crafted file of a few hundred
// kilobytes would exhaust the stack; its binary parser also expands shared
// objects once per reference, so a small file can describe billions of nodes.

// The object table of a binary property list, checked for bounds.
class BinaryObjectTable {
public:
    // Reads the trailer in the last 32 bytes and checks that the whole offset table lies between
    // the signature and the trailer. The other methods index the data without repeating these
    // checks, so they may be used only after this one returned no failure. The table keeps a
    // pointer to the data, which must outlive it.
    std::optional<Failure> open(const unsigned char* data, std::uint64_t size)
    {
        m_data = data;
        if (size < BinarySignatureSize + 1 + BinaryTrailerSize)
            return Failure{PropertyListReadCorruptError, ZVLocalizedString("The binary property list is too short.")};
        const unsigned char* trailer = data + size - BinaryTrailerSize;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        m_rootObject = readBigEndian(trailer + 16, 8);
        m_offsetTable = readBigEndian(trailer + 24, 8);
        const std::uint64_t tableEnd = size - BinaryTrailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
            return corrupt();
        if (m_objectCount == 0 || m_rootObject >= m_objectCount)
            return corrupt();
        // Dividing the room by the entry size keeps a huge object count from overflowing a
        // product. With 100 bytes before the trailer, a table at 90 and 2-byte offsets, (100 - 90)
        // / 2 allows at most five objects.
        if (m_offsetTable < BinarySignatureSize || m_offsetTable > tableEnd
            || m_objectCount > (tableEnd - m_offsetTable) / m_offsetSize)
            return corrupt();
        return std::nullopt;
    }

    std::uint64_t objectCount() const { return m_objectCount; }
    std::uint64_t rootObject() const { return m_rootObject; }

    struct Object {
        bool isContainer = false;
        bool isDictionary = false;        // its first half of references are the keys
        bool holdsZeroUnit = false;       // text with a NUL character in it
        std::uint64_t firstReference = 0; // byte offset of the reference list
        std::uint64_t referenceCount = 0; // keys and values both, for a dictionary
        std::uint64_t decodedBytes = 0;   // what the text or data takes once decoded
    };

    // Where the object starts; empty when outside the object area.
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const
    {
        if (index >= m_objectCount)
            return std::nullopt;
        const std::uint64_t offset = readBigEndian(m_data + m_offsetTable + index * m_offsetSize, m_offsetSize);
        // Objects lie between the signature and the offset table. An offset that points into
        // either of those, or past them, is refused here, so callers can read the marker byte
        // without another check.
        if (offset < BinarySignatureSize || offset >= m_offsetTable)
            return std::nullopt;
        return offset;
    }
    // The first byte past the object area.
    std::uint64_t objectsEnd() const { return m_offsetTable; }

    // Decodes an object's marker byte and count without following its references. Kinds without a
    // count, such as numbers and dates, come back as a default Object: no container, no references
    // and no decoded bytes. On damage the result is empty and the failure is filled in.
    std::optional<Object> object(std::uint64_t index, Failure* failure) const
    {
        const auto start = objectOffset(index);
        if (!start) {
            *failure = *corrupt();
            return std::nullopt;
        }
        const std::uint64_t offset = *start;
        const unsigned marker = m_data[offset];
        const unsigned kind = marker >> 4;
        Object result;
        // Data, ASCII, UTF-16, UTF-8 text and UIDs carry a count; containers their references.
        const bool isCounted = (kind >= 0x4 && kind <= 0x8) || kind == 0xA || kind == 0xC || kind == 0xD;
        if (!isCounted)
            return result;
        // A low nibble of 15 says that the count follows as an integer object. For the bytes 5F 11
        // 01 00 the kind is 5, the nibble of 11 gives 1 << 1 = 2 count bytes, the count is 0x0100
        // = 256, and the text starts four bytes after the marker.
        std::uint64_t count = marker & 0xF;
        std::uint64_t position = offset + 1;
        if (kind == 0x8) {
            count += 1; // a UID holds one byte more than its nibble says
        } else if (count == 0xF) {
            if (position >= m_offsetTable || (m_data[position] >> 4) != 0x1) {
                *failure = *corrupt();
                return std::nullopt;
            }
            const unsigned countBytes = 1u << (m_data[position] & 0xF);
            // The limit of 8 is what readBigEndian can hold. The nibble could ask for up to 32768
            // bytes.
            if (countBytes > 8 || position + 1 + countBytes > m_offsetTable) {
                *failure = *corrupt();
                return std::nullopt;
            }
            count = readBigEndian(m_data + position + 1, countBytes);
            position += 1 + countBytes;
        }
        const std::uint64_t available = m_offsetTable - position;
        if (kind < 0xA) {
            // Stored bytes a unit, and the most a unit takes once decoded to UTF-8.
            const std::uint64_t storedPerUnit = kind == 0x6 ? 2 : 1;
            // A UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four, but
            // for two units. Ten units are therefore counted as 31 bytes, the last one for the
            // terminator.
            const std::uint64_t decodedPerUnit = kind == 0x6 ? 3 : 1;
            // The count comes from the file and may be close to 2^64, so it is compared with a
            // quotient. Once it has passed, the multiplications that follow cannot overflow, and
            // the scan for zero units stays inside the data.
            if (count > available / storedPerUnit) {
                *failure = *corrupt();
                return std::nullopt;
            }
            result.decodedBytes = count * decodedPerUnit + 1;
            result.holdsZeroUnit = (kind == 0x5 || kind == 0x6) && holdsZeroUnit(position, count, storedPerUnit);
            return result;
        }
        result.isContainer = true;
        result.isDictionary = kind == 0xD;
        // A dictionary's count is in pairs: the marker D2 means four references, first the two
        // keys, then the two values in the same order.
        const std::uint64_t perEntry = kind == 0xD ? 2 : 1;
        if (count > available / m_referenceSize / perEntry) {
            *failure = *corrupt();
            return std::nullopt;
        }
        result.firstReference = position;
        result.referenceCount = count * perEntry;
        return result;
    }

    // The object must come from object(), which checked that the whole reference list lies in the
    // data, and n must be below its referenceCount. Only the target read from the file is still
    // unchecked here, so an index past the last object gives an empty answer.
    std::optional<std::uint64_t> reference(const Object& object, std::uint64_t n) const
    {
        const unsigned char* at = m_data + object.firstReference + n * m_referenceSize;
        const std::uint64_t target = readBigEndian(at, m_referenceSize);
        if (target >= m_objectCount)
            return std::nullopt;
        return target;
    }

    // Whether any of the count units of text from the offset is zero.
    bool holdsZeroUnit(std::uint64_t offset, std::uint64_t count, std::uint64_t bytesPerUnit) const
    {
        for (std::uint64_t unit = 0; unit < count; ++unit) {
            const unsigned char* at = m_data + offset + unit * bytesPerUnit;
            // A UTF-16 unit is zero only when both its bytes are: the letter A is stored as 00 41
            // and must not match.
            if (at[0] == 0 && (bytesPerUnit == 1 || at[1] == 0))
                return true;
        }
        return false;
    }

    // Returns an optional so that functions with that result can return it directly; the others
    // dereference it, as it always holds a value.
    static std::optional<Failure> corrupt()
    {
        return Failure{PropertyListReadCorruptError, ZVLocalizedString("The binary property list is damaged.")};
    }

private:
    const unsigned char* m_data = nullptr;
    unsigned m_offsetSize = 0;
    unsigned m_referenceSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_rootObject = 0;
    std::uint64_t m_offsetTable = 0;
};

std::optional<Failure> tooDeep()
{
    return Failure{PropertyListReadUnsupportedError,
                   ZVLocalizedString("The property list is nested more than %1 levels deep.")
                       .arg(PropertyList::MaximumNestingDepth)};
}

// libplist copies the text or data of a shared object for every reference,
// and the reading copies it again: the bytes are counted per reference, before
// either copy, against a share of the input that leaves room for sharing
// within reason and for UTF-16 text growing as UTF-8, and against a cap.
constexpr std::uint64_t DecodedBytesBase = std::uint64_t(64) << 20;
constexpr std::uint64_t DecodedBytesPerInputByte = 4;
constexpr std::uint64_t MaximumDecodedBytes = std::uint64_t(1) << 30;

std::uint64_t decodedBytesBudget(std::uint64_t inputSize)
{
    // A 1 MB input may decode to 64 + 4 = 68 MB. From 240 MB of input on, the cap of 1024 MB
    // decides.
    return std::min(MaximumDecodedBytes, DecodedBytesBase + DecodedBytesPerInputByte * inputSize);
}

std::optional<Failure> tooManyBytes(std::uint64_t budget)
{
    // The budget equals the cap only for large inputs, where the sheer amount is named as the
    // reason. Below that, many references to the same objects are the likelier cause, and the
    // message says so.
    if (budget == MaximumDecodedBytes)
        return Failure{PropertyListReadUnsupportedError,
                       ZVLocalizedString("The binary property list holds more than %1 MB of text and data.")
                           .arg(MaximumDecodedBytes >> 20)};
    return Failure{PropertyListReadUnsupportedError,
                   ZVLocalizedString("The binary property list refers to the same text or data too many times.")};
}

// Walks the object graph from the root without recursion: refuses cycles,
// nesting past the maximum and a tree that would expand far beyond the size
// of the file (objects shared by many references).
std::optional<Failure> checkBinaryStructure(const unsigned char* data, std::uint64_t size)
{
    BinaryObjectTable table;
    if (auto failure = table.open(data, size))
        return failure;

    enum : unsigned char { Unvisited, InProgress, Done };
    // Every object takes at least one byte in the offset table, so the object count is below the
    // file size and these four arrays need at most 21 bytes for each byte of input.
    std::vector<unsigned char> state(table.objectCount(), Unvisited);
    std::vector<std::uint32_t> depthOf(table.objectCount(), 0); // containers on the deepest path below
    std::vector<std::uint64_t> nodesOf(table.objectCount(), 0); // nodes once expanded
    std::vector<std::uint64_t> bytesOf(table.objectCount(), 0); // text and data once expanded
    // Sharing is allowed up to this many nodes. Take arrays of ten references, each level pointing
    // ten times at the next, down to one integer: they expand to 11, 111, 1111 and 11111 nodes. In
    // a file of about 100 bytes the fifth level is refused at its sixth reference, with 66667
    // nodes against a limit of about 65700.
    const std::uint64_t maximumNodes = 65536 + 2 * size;
    const std::uint64_t maximumBytes = decodedBytesBudget(size);

    // One container being walked, with the totals of the children folded in so far. The totals
    // start with the container itself: one level deep, one node, no text.
    struct Frame {
        std::uint64_t index;
        BinaryObjectTable::Object object;
        std::uint64_t next = 0;
        std::uint32_t depth = 1;
        std::uint64_t nodes = 1;
        std::uint64_t bytes = 0;
    };
    std::vector<Frame> path;
    Failure failure;

    // Adds a finished child to the frame on top of the path.
    auto fold = [&](std::uint64_t child) -> std::optional<Failure> {
        Frame& parent = path.back();
        // The path holds the containers from the root down to the parent, and depthOf those from
        // the child downwards, 0 for a plain value. The test is needed for shared containers too:
        // one first met near the root can be referred to again from a much deeper place, where its
        // known depth no longer fits.
        if (path.size() + depthOf[child] > std::size_t(PropertyList::MaximumNestingDepth))
            return tooDeep();
        parent.depth = std::max<std::uint32_t>(parent.depth, depthOf[child] + 1);
        parent.nodes += nodesOf[child];
        // Compared after each addition. Both summands are then at most the maximum, so the 64-bit
        // sum cannot wrap round and slip under the limit; the byte total below works the same way.
        if (parent.nodes > maximumNodes)
            return Failure{PropertyListReadUnsupportedError,
                           ZVLocalizedString("The binary property list refers to the same objects too many times.")};
        parent.bytes += bytesOf[child];
        if (parent.bytes > maximumBytes)
            return tooManyBytes(maximumBytes);
        return std::nullopt;
    };

    const auto root = table.object(table.rootObject(), &failure);
    if (!root)
        return failure;
    // A single value has no references to follow, so only its decoded size needs a check.
    if (!root->isContainer)
        return root->decodedBytes > maximumBytes ? tooManyBytes(maximumBytes) : std::nullopt;
    state[table.rootObject()] = InProgress;
    path.push_back({table.rootObject(), *root});

    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.object.referenceCount) {
            // Copied because top refers to an element of path, which pop_back destroys; the index
            // is still needed for the fold into the parent.
            const Frame finished = top;
            state[finished.index] = Done;
            depthOf[finished.index] = finished.depth;
            nodesOf[finished.index] = finished.nodes;
            bytesOf[finished.index] = finished.bytes;
            path.pop_back();
            if (!path.empty()) {
                if (auto problem = fold(finished.index))
                    return problem;
            }
            continue;
        }
        // Must be worked out before next moves on in the following line. With four references,
        // numbers 0 and 1 are keys, 2 and 3 are values.
        const bool isKey = top.object.isDictionary && top.next < top.object.referenceCount / 2;
        const auto child = table.reference(top.object, top.next++);
        if (!child)
            return BinaryObjectTable::corrupt();
        // libplist reads a key with a NUL in it by aborting the process.
        if (isKey) {
            const auto key = table.object(*child, &failure);
            if (!key)
                return failure;
            if (key->holdsZeroUnit)
                return Failure{PropertyListReadUnsupportedError,
                               ZVLocalizedString("The binary property list holds a key with a NUL character.")};
        }
        // In progress means that the object is on the current path, so the reference leads back to
        // one of its own ancestors. An object that is done is merely shared, which is allowed.
        if (state[*child] == InProgress)
            return Failure{PropertyListReadCorruptError,
                           ZVLocalizedString("The binary property list contains itself.")};
        // Each object is opened on its first visit only; later references reuse the stored totals.
        // The walk therefore takes time in proportion to the references in the file, not to the
        // size of the expanded tree.
        if (state[*child] == Unvisited) {
            const auto object = table.object(*child, &failure);
            if (!object)
                return failure;
            if (object->isContainer) {
                if (path.size() >= std::size_t(PropertyList::MaximumNestingDepth))
                    return tooDeep();
                state[*child] = InProgress;
                // Adding a frame may move the others in memory, so top must not be used after this
                // line. The child is folded into its parent later, when its own frame is finished.
                path.push_back({*child, *object});
                continue;
            }
            state[*child] = Done;
            nodesOf[*child] = 1;
            bytesOf[*child] = object->decodedBytes;
        }
        if (auto problem = fold(*child))
            return problem;
    }
    return std::nullopt;
}

// An upper bound of the container nesting libplist's XML parser can reach on
// this text. Containers opened inside anything the two of us might read
// differently (comments, quoted attributes, processing instructions) count as
// opened for good; closings count only in plain markup. Once a tag reads
// differently with and without quotes, the rest of the text counts openings
// only.
std::size_t xmlNestingBound(const char* text, std::size_t size)
{
    const char* const end = text + size;
    auto startsWith = [&](const char* p, const char* literal) {
        const std::size_t length = std::strlen(literal);
        return std::size_t(end - p) >= length && std::memcmp(p, literal, length) == 0;
    };
    auto isNameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == ':' || c == '.';
    };
    // Looks at the start of the name only, so <arrays> counts as well. That can raise the bound
    // but not lower it.
    auto opensIn = [&](const char* from, const char* to) {
        std::size_t count = 0;
        for (const char* p = from; p < to; ++p) {
            if (*p == '<' && (startsWith(p, "<array") || startsWith(p, "<dict")))
                ++count;
        }
        return count;
    };
    auto find = [&](const char* from, const char* literal) {
        const std::size_t length = std::strlen(literal);
        for (const char* p = from; p + length <= end; ++p) {
            if (std::memcmp(p, literal, length) == 0)
                return p;
        }
        return end;
    };
    // The position after `terminator`, looked for with double-quoted spans
    // skipped, or the end.
    auto findOutsideQuotes = [&](const char* from, const char* terminator) {
        const std::size_t length = std::strlen(terminator);
        for (const char* p = from; p + length <= end; ++p) {
            if (*p == '"') {
                // Jumps to the closing quote, and the loop then goes on behind it. Without a
                // closing quote the terminator cannot be found, and the answer is the end.
                p = static_cast<const char*>(std::memchr(p + 1, '"', end - p - 1));
                if (!p)
                    return end;
                continue;
            }
            if (std::memcmp(p, terminator, length) == 0)
                return p + length;
        }
        return end;
    };
    // Separates the two outcomes of find: a terminator that was found is stepped over, while a
    // missing one gives the end itself, past which no pointer may go.
    auto afterPlain = [&](const char* from, const char* terminator) {
        const char* p = find(from, terminator);
        return p == end ? end : p + std::strlen(terminator);
    };

    std::size_t depth = 0;
    std::size_t bound = 0;
    const char* p = text;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!p)
            break;
        const char* regionEnd;
        bool regionIsPlain = true;
        int change = 0;
        if (startsWith(p, "<!--")) {
            regionEnd = afterPlain(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[")) {
            regionEnd = afterPlain(p + 9, "]]>");
        } else {
            const char* terminator = startsWith(p, "<?") ? "?>" : ">";
            const char* plainEnd = afterPlain(p + 1, terminator);
            regionEnd = findOutsideQuotes(p + 1, terminator);
            // Plain means that both ways of looking for the terminator agree and found one. In <a
            // b=">"> they differ, as the simple search stops inside the quotes. A declaration with
            // a bracket, such as a DOCTYPE with an internal subset, can contain further tags and
            // is never plain.
            regionIsPlain = plainEnd == regionEnd && regionEnd != end
                && !(startsWith(p, "<!") && std::memchr(p, '[', regionEnd - p));
            // The longer reading is taken, so that containers between the two possible ends are
            // counted as openings by opensIn below.
            regionEnd = std::max(plainEnd, regionEnd);
            const bool closing = startsWith(p, "</");
            const char* name = p + (closing ? 2 : 1);
            // The character after the name must end it, or <dictionary> would pass for a container
            // and, worse, </dictionary> would take a level away.
            const bool container = (startsWith(name, "array") && (name + 5 == end || !isNameCharacter(name[5])))
                || (startsWith(name, "dict") && (name + 4 == end || !isNameCharacter(name[4])));
            // Only plain tags get the benefit of being self-closing: in doubtful markup a slash
            // before the end is ignored and the container counts as opened.
            if (container && closing)
                change = -1;
            else if (container && !(regionIsPlain && regionEnd[-2] == '/'))
                change = 1;
        }
        // The test for zero matters because the depth is unsigned: a stray closing tag at the
        // start would otherwise wrap it to a huge number.
        if (change < 0 && regionIsPlain && depth > 0)
            --depth;
        if (change > 0)
            ++depth;
        // Starts one character past the tag's own opening bracket, since the tag itself was
        // counted through change.
        depth += opensIn(p + 1, regionEnd);
        bound = std::max(bound, depth);
        // From here on the position of later tags is uncertain, so the walk stops and each
        // remaining opening is added as if none were closed.
        if (!regionIsPlain) {
            bound = std::max(bound, depth + opensIn(regionEnd, end));
            break;
        }
        p = regionEnd;
    }
    return bound;
}

// ---------------------------------------------------------------------------
// Dates go through libplist's own double (seconds since the reference date):
// its integer date interface holds only 32-bit seconds and loses the sign of
// dates within a second before the reference date. A one-object binary
// property list carries the double exactly both ways.

QByteArray oneDateBinaryList(double seconds)
{
    QByteArray bytes(BinarySignature, BinarySignatureSize);
    std::uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    bytes.append(char(0x33));
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char((bits >> shift) & 0xFF));
    bytes.append(char(BinarySignatureSize)); // the offset table: one object at offset 8
    const qsizetype tableOffset = bytes.size() - 1;
    QByteArray trailer(BinaryTrailerSize, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = 1; // one object; the root is object 0
    trailer[31] = char(tableOffset);
    bytes.append(trailer);
    return bytes;
}

// Gives the caller a date node to own, or null when libplist did not produce one from the bytes.
// The type test keeps a node of another kind from being stored as a date unnoticed.
plist_t newDateNode(double seconds)
{
    const QByteArray bytes = oneDateBinaryList(seconds);
    plist_t node = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &node);
    if (node && plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        node = nullptr;
    }
    return node;
}

// Encodes the node as a binary list of its own and reads the eight bytes of the double back out of
// it, the reverse of oneDateBinaryList. The object's offset is looked up rather than assumed to be
// 8.
std::optional<double> dateNodeSeconds(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::unique_ptr<char, void (*)(char*)> ownedBytes(bytes, plist_to_bin_free);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    BinaryObjectTable table;
    if (table.open(data, length))
        return std::nullopt;
    const auto offset = table.objectOffset(table.rootObject());
    // The marker and the double take nine bytes together and must end before the offset table.
    if (!offset || *offset + 9 > table.objectsEnd() || data[*offset] != 0x33)
        return std::nullopt;
    const std::uint64_t bits = readBigEndian(data + *offset + 1, 8);
    double seconds;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
}

// ---------------------------------------------------------------------------
// libplist nodes to QVariants.

std::optional<QVariant> variantFromNode(plist_t node, int depth, Failure* failure)
{
    auto unsupported = [&](const QString& reason) {
        *failure = {PropertyListReadUnsupportedError, reason};
        return std::nullopt;
    };
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // Stored as 64 bits; values past the signed range come back negative.
        uint64_t value = 0;
        // NodeWriter makes the same cast the other way: -5 becomes 2^64 - 5 there, and the same 64
        // bits are -5 again here.
        plist_get_uint_val(node, &value);
        return QVariant(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, text ? qsizetype(length) : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, bytes ? qsizetype(length) : 0));
    }
    case PLIST_DATE: {
        const auto seconds = dateNodeSeconds(node);
        // QDateTime holds about ±2.9e14 years; keep well inside.
        if (!seconds || !std::isfinite(*seconds) || std::fabs(*seconds) > 1e15)
            return unsupported(ZVLocalizedString("The property list holds a date that cannot be read."));
        // The limit of 1e15 seconds also keeps the product at 1e18, inside the 64-bit range of
        // about 9.2e18. Half a second after the reference date gives 500 + 978307200000
        // milliseconds since the Unix epoch.
        const qint64 msecs = qint64(std::llround(*seconds * 1000.0)) + ReferenceDateUnixSeconds * 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    case PLIST_ARRAY: {
        // Uses the same limit as the checks on the raw input: values in the deepest allowed
        // container have a depth equal to the maximum and are read, while another container there
        // is refused.
        if (depth >= PropertyList::MaximumNestingDepth) {
            *failure = *tooDeep();
            return std::nullopt;
        }
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        // The iterator is allocated by libplist and belongs to the caller. The owner frees it on
        // the early return for a failed item as well. The items themselves belong to the array and
        // must not be freed.
        std::unique_ptr<void, void (*)(void*)> ownedIterator(iterator, std::free);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            if (!item)
                break;
            auto value = variantFromNode(item, depth + 1, failure);
            if (!value)
                return std::nullopt;
            list.append(std::move(*value));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        if (depth >= PropertyList::MaximumNestingDepth) {
            *failure = *tooDeep();
            return std::nullopt;
        }
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::unique_ptr<void, void (*)(void*)> ownedIterator(iterator, std::free);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // Unlike the item, the key is a copy made for the caller, one in each round. Owning it
            // before the test for the end covers all ways out of the loop body.
            std::unique_ptr<char, void (*)(void*)> ownedKey(key, std::free);
            if (!item)
                break;
            auto value = variantFromNode(item, depth + 1, failure);
            if (!value)
                return std::nullopt;
            // A key that occurs again replaces the earlier value. QVariantMap sorts by key, so the
            // order of the entries in the file is not kept.
            map.insert(QString::fromUtf8(key ? key : ""), std::move(*value));
        }
        return QVariant(map);
    }
    case PLIST_UID:
        return unsupported(ZVLocalizedString("The property list holds an object reference, which is not read."));
    case PLIST_NONE:
    default:
        return unsupported(ZVLocalizedString("The property list holds a value of an unknown kind."));
    }
}

// ---------------------------------------------------------------------------
// QVariants to libplist nodes.

// Builds the node tree of a value; on failure names where the value went wrong.
class NodeWriter {
public:
    explicit NodeWriter(PropertyListFormat format) : m_format(format) {}

    plist_t node(const QVariant& value);
    const QString& reason() const { return m_reason; }

private:
    plist_t refuse(const QString& why)
    {
        const QString where = m_path.isEmpty() ? ZVLocalizedString("the top level")
                                               : QStringLiteral("\u201c%1\u201d").arg(m_path.join(QLatin1Char('/')));
        // Both texts go in with a single call, so a dictionary key that happens to contain "%2" is
        // shown as it is and not taken for a placeholder.
        m_reason = ZVLocalizedString("The value at %1 %2.").arg(where, why);
        return nullptr;
    }
    plist_t refuseTooDeep()
    {
        return refuse(ZVLocalizedString("is nested more than %1 levels deep").arg(PropertyList::MaximumNestingDepth));
    }
    // libplist counts the output in 32 bits; stay well clear, XML's Base64 included.
    bool addPayload(std::uint64_t bytes)
    {
        // The extra 16 stand for the markup or markers around an item. The text "hello" counts 16
        // on entering node and 5 * 6 + 16 = 46 for its content, 62 in all. The total may reach
        // 2147483647.
        m_payload += bytes + 16;
        return m_payload <= MaximumInputSize / 2;
    }
    plist_t dateNode(const QDateTime& date);

    PropertyListFormat m_format;
    QStringList m_path; // the keys and indexes of the containers above the value
    QString m_reason;
    std::uint64_t m_payload = 0;
};

// Returns a node that the caller owns, or null with the reason set. Containers call it for their
// elements, with the element's index or key added to m_path for the time of the call. The length
// of m_path is therefore also the current depth.
plist_t NodeWriter::node(const QVariant& value)
{
    if (!addPayload(0))
        return refuse(ZVLocalizedString("makes the property list too large"));

    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        // Signed and smaller unsigned types all fit a qint64, so one conversion serves them.
        // Negative numbers are passed on as the same 64 bits.
        return plist_new_uint(std::uint64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // A value above 9223372036854775807 would come back negative from variantFromNode, so it
        // is refused instead of being changed silently.
        if (value.toULongLong() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return refuse(ZVLocalizedString("is an integer too large to store"));
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        // plist_new_string takes a C string and would stop at the null character, losing the rest
        // of the text without an error.
        if (text.contains(QChar(0)))
            return refuse(ZVLocalizedString("is a text with a null character"));
        const QByteArray utf8 = text.toUtf8();
        // The longest escape, &quot;, has six characters for one byte.
        if (!addPayload(std::uint64_t(utf8.size()) * 6)) // the worst XML escaping
            return refuse(ZVLocalizedString("makes the property list too large"));
        return plist_new_string(utf8.constData());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (!addPayload(std::uint64_t(bytes.size()) * 2))
            return refuse(ZVLocalizedString("makes the property list too large"));
        return plist_new_data(bytes.constData(), std::uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        if (m_path.size() >= PropertyList::MaximumNestingDepth)
            return refuseTooDeep();
        const QVariantList list = value.toList();
        // Owned until it is complete, so the early return below frees the container with the
        // elements already attached. After the append, the element belongs to the array.
        PlistPointer array(plist_new_array());
        for (qsizetype i = 0; i < list.size(); ++i) {
            m_path.append(QString::number(i));
            plist_t item = node(list.at(i));
            if (!item)
                return nullptr;
            m_path.removeLast();
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case QMetaType::QVariantMap: {
        if (m_path.size() >= PropertyList::MaximumNestingDepth)
            return refuseTooDeep();
        const QVariantMap map = value.toMap();
        PlistPointer dict(plist_new_dict());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Tested before the key joins the path, so the message names the dictionary that holds
            // the key. Cut off at the null character, the key could also collide with another one.
            if (it.key().contains(QChar(0)))
                return refuse(ZVLocalizedString("has a key with a null character"));
            m_path.append(it.key());
            plist_t item = node(it.value());
            if (!item)
                return nullptr;
            m_path.removeLast();
            const QByteArray key = it.key().toUtf8();
            if (!addPayload(std::uint64_t(key.size()) * 6)) {
                // The item is not attached to the dictionary yet and has no other owner, so it has
                // to be freed by hand on this way out.
                plist_free(item);
                return refuse(ZVLocalizedString("makes the property list too large"));
            }
            plist_dict_set_item(dict.get(), key.constData(), item);
        }
        return dict.release();
    }
    default:
        // An invalid QVariant has no type name to put into the other message.
        if (!value.isValid())
            return refuse(ZVLocalizedString("is empty"));
        return refuse(ZVLocalizedString("is of the kind %1, which a property list cannot store")
                          .arg(QString::fromLatin1(value.metaType().name())));
    }
}

plist_t NodeWriter::dateNode(const QDateTime& date)
{
    if (!date.isValid())
        return refuse(ZVLocalizedString("is an invalid date"));
    qint64 msecs = date.toMSecsSinceEpoch() - ReferenceDateUnixSeconds * 1000;
    // For -500 ms, half a second before the reference date, (500 + 999) / 1000 is 1, which gives
    // -1000; plain division would give 0, a later moment. Whole seconds stay as they are: -1000
    // gives 1999 / 1000 = 1 and -1000 again.
    if (m_format == PropertyListFormat::XML) // the format keeps whole seconds; round down, not toward zero
        msecs = (msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000)) * 1000;
    plist_t result = newDateNode(double(msecs) / 1000.0);
    if (!result)
        return refuse(ZVLocalizedString("is a date that cannot be stored"));
    return result;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

void reportFile(Error* error, int code, const QString& description, const QString& reason, const QString& path)
{
    if (!error)
        return;
    // report replaces the whole Error, so the path can be added only afterwards, to a copy of its
    // details.
    report(error, code, description, reason);
    QVariantMap info = error->userInfo();
    info.insert(Error::FilePathKey, path);
    *error = Error(error->domain(), error->code(), info);
}

} // namespace

// The order matters: the structure checks have to pass before libplist sees the bytes, because its
// recursion cannot be stopped from outside. An empty result is a failure; a valid property list
// always gives a value.
std::optional<QVariant> PropertyList::fromData(const QByteArray& data, Error* error)
{
    const QString description =
        ZVLocalizedString("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    if (data.isEmpty()) {
        report(error, PropertyListReadCorruptError, description, ZVLocalizedString("The property list is empty."));
        return std::nullopt;
    }
    // Also what makes the casts to 32 bits below exact.
    if (std::uint64_t(data.size()) > MaximumInputSize) {
        report(error, PropertyListReadUnsupportedError, description,
               ZVLocalizedString("The property list is larger than 4 GB."));
        return std::nullopt;
    }

    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const auto size = std::uint64_t(data.size());
    // Data without this signature is treated as XML, so any other format ends as text that is not
    // well-formed XML.
    const bool binary = data.startsWith(QByteArrayView(BinarySignature, BinarySignatureSize));
    if (binary) {
        if (auto failure = checkBinaryStructure(bytes, size)) {
            report(error, failure->code, description, failure->reason);
            return std::nullopt;
        }
    } else if (xmlNestingBound(data.constData(), std::size_t(size)) > std::size_t(MaximumNestingDepth)) {
        report(error, PropertyListReadUnsupportedError, description, tooDeep()->reason);
        return std::nullopt;
    }

    plist_t root = nullptr;
    {
        // The block ends the C locale right after parsing, so the messages and conversions that
        // follow run under the thread's usual one.
        CLocaleScope locale;
        if (binary)
            plist_from_bin(data.constData(), uint32_t(size), &root);
        else
            plist_from_xml(data.constData(), uint32_t(size), &root);
    }
    PlistPointer owner(root);
    // The parsers report failure by leaving the root null, which is why it starts out as null.
    if (!root) {
        report(error, PropertyListReadCorruptError, description,
               binary ? ZVLocalizedString("The binary property list is damaged.")
                      : ZVLocalizedString("The text is not a well-formed XML property list."));
        return std::nullopt;
    }
    Failure failure;
    auto value = variantFromNode(root, 0, &failure);
    if (!value)
        report(error, failure.code, description, failure.reason);
    return value;
}

// An empty array means failure, and writeFile relies on that. The tree is built completely before
// any encoding starts, so a value that cannot be stored gives no partial output.
QByteArray PropertyList::toData(const QVariant& value, PropertyListFormat format, Error* error)
{
    NodeWriter writer(format);
    PlistPointer root(writer.node(value));
    if (!root) {
        report(error, PropertyListWriteInvalidError,
               ZVLocalizedString(
                   "The data couldn\u2019t be written because it holds a value a property list cannot store."),
               writer.reason());
        return {};
    }

    char* bytes = nullptr;
    uint32_t length = 0;
    QByteArray result;
    if (format == PropertyListFormat::XML) {
        CLocaleScope locale;
        plist_to_xml(root.get(), &bytes, &length);
        if (bytes) {
            // Copied, because the buffer belongs to libplist and goes back through the free
            // function that matches its encoder.
            result = QByteArray(bytes, qsizetype(length));
            plist_to_xml_free(bytes);
        }
    } else {
        plist_to_bin(root.get(), &bytes, &length);
        if (bytes) {
            result = QByteArray(bytes, qsizetype(length));
            plist_to_bin_free(bytes);
        }
    }
    if (result.isEmpty())
        report(error, PropertyListWriteInvalidError, ZVLocalizedString("The data couldn\u2019t be written."));
    return result;
}

std::optional<QVariant> PropertyList::readFile(const QString& path, Error* error)
{
    const QString description =
        ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be opened.").arg(fileName(path));
    QFile file(path);
    // A folder is recognised first so that it gets a reason of its own in the error instead of the
    // system's text.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        reportFile(error, PropertyListFileReadError, description,
                   QFileInfo(path).isDir() ? ZVLocalizedString("It is a folder.") : file.errorString(), path);
        return std::nullopt;
    }
    // Checked before reading, so that an oversized file is not loaded into memory first. fromData
    // tests the length again on the bytes actually read.
    if (std::uint64_t(file.size()) > MaximumInputSize) {
        reportFile(error, PropertyListReadUnsupportedError, description,
                   ZVLocalizedString("The property list is larger than 4 GB."), path);
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    // readAll returns what it got even when reading broke off. Without this test a read error
    // would be reported as a damaged property list.
    if (file.error() != QFileDevice::NoError) {
        reportFile(error, PropertyListFileReadError, description, file.errorString(), path);
        return std::nullopt;
    }
    // fromData knows nothing about the file, so its error is caught here and only its code and
    // reason are passed on, under a description that names the file.
    Error readError;
    auto value = fromData(data, &readError);
    if (!value) {
        const QString formatDescription = ZVLocalizedString(
            "The file \u201c%1\u201d couldn\u2019t be opened because it isn\u2019t in the correct format.");
        reportFile(error, readError.code(), formatDescription.arg(fileName(path)), readError.localizedFailureReason(),
                   path);
    }
    return value;
}

bool PropertyList::writeFile(const QVariant& value, const QString& path, PropertyListFormat format, Error* error)
{
    Error encodeError;
    // Encoded before the file is opened, so a value that cannot be stored leaves the disk
    // untouched.
    const QByteArray data = toData(value, format, &encodeError);
    const QString description =
        ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.").arg(fileName(path));
    if (data.isEmpty()) {
        reportFile(error, encodeError.code(), description, encodeError.localizedFailureReason(), path);
        return false;
    }
    // QSaveFile writes beside the target and renames over it on commit, so a
    // failed write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportFile(error, PropertyListFileWriteError, description, file.errorString(), path);
        return false;
    }
    // A short write must not reach commit, or the incomplete file would replace the old one. When
    // commit is not called, the destructor of QSaveFile discards the temporary file.
    if (file.write(data) != data.size() || !file.commit()) {
        reportFile(error, PropertyListFileWriteError, description, file.errorString(), path);
        return false;
    }
    return true;
}

} // namespace platform
