// Seeded mutation fuzzing of the property-list readers: damaged XML and
// binary inputs must answer a value or an error, never crash, hang or leak.
// Built and run under AddressSanitizer and UndefinedBehaviorSanitizer only.
#include "platform/PropertyList.h"

#include "BinaryPropertyLists.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdint>
#include <random>
#include <vector>

namespace PropertyListFuzz {

using namespace platform;

namespace {

// Builds fifteen inputs: five values in both formats, two at the nesting limit, two with shared
// objects and one XML text written by hand. The mutation test picks from them by index with seeded
// draws, so adding or reordering entries changes every mutated input that follows.
std::vector<QByteArray> seeds()
{
    const QVariantMap rich{
        {"text", QStringLiteral("h\u00e9llo \U0001D11E <&>")},
        {"numbers", QVariantList{0, -1, qint64(1) << 40, 0.5, -1e300}},
        {"flags", QVariantList{true, false}},
        {"data", QByteArray("\x00\xff\x10", 3)},
        {"date", QDateTime::fromSecsSinceEpoch(1234567890, Qt::UTC)},
        {"nested", QVariantMap{{"a", QVariantList{QVariantMap{}, QVariantList{}}}, {"b", QString()}}},
    };
    QVariantList shared;
    for (int i = 0; i < 20; ++i)
        shared.append(QStringLiteral("same"));
    const QVariant values[] = {rich, QVariant(shared), QStringLiteral("alone"), qint64(7),
                               QVariantList{QVariantList{QVariantList{1}}}};

    std::vector<QByteArray> result;
    for (const QVariant& value : values) {
        result.push_back(PropertyList::toData(value, PropertyListFormat::XML));
        result.push_back(PropertyList::toData(value, PropertyListFormat::Binary));
    }
    // At the nesting limit, so that mutations probe its edge.
    const int nearLimit = PropertyList::MaximumNestingDepth;
    // The empty list counts as level one, so the loop adds limit - 1 levels; a limit of 3 would
    // give [[[]]]. Because deep is a QVariant and not a list, the braces wrap it in a new list.
    QVariant deep = QVariantList{};
    for (int i = 1; i < nearLimit; ++i)
        deep = QVariantList{deep};
    result.push_back(PropertyList::toData(deep, PropertyListFormat::Binary));
    result.push_back("<plist>" + QByteArray("<array>").repeated(nearLimit) + QByteArray("</array>").repeated(nearLimit)
                     + "</plist>");
    // Shared references, which libplist copies for each: within the budget,
    // and two levels of sharing far past it, small enough for every
    // truncation and byte change.
    using namespace propertylisttest;
    // References alternate 1, 2, 1, 2 and so on, sixteen to each of the two filled objects. Object
    // 0 is the array itself.
    std::vector<std::uint64_t> alternating;
    for (int i = 0; i < 32; ++i)
        alternating.push_back(1 + std::uint64_t(i % 2));
    result.push_back(binaryList({arrayObject(alternating, 1), filledObject(0x5, 1024), filledObject(0x4, 1024)}, 1));
    // Expands to 256 * 256 = 65,536 copies of 512 units, about 33.5 million units, from roughly
    // 1.5 kB of input.
    result.push_back(binaryList({arrayObject(std::vector<std::uint64_t>(256, 1), 1),
                                 arrayObject(std::vector<std::uint64_t>(256, 2), 1), filledObject(0x6, 512)},
                                1));
    // Puts a comment, a CDATA section and a numeric character reference into the corpus, so that
    // mutations can damage those too.
    result.push_back(R"(<?xml version="1.0"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><!-- note --><dict><key>k</key><string><![CDATA[<raw>]]> &#x263A; &lt;</string>
<key>d</key><data>AAEC/w==</data><key>t</key><date>2001-01-01T00:00:00Z</date><key>e</key><array/></dict></plist>)");
    return result;
}

// Whole tokens, because single-byte edits would seldom spell one. They open or close constructs at
// the wrong place, or carry content at an edge: the integer is past 64 bits, and &#0; names a
// character that XML forbids.
const char* const xmlTokens[] = {"<array>", "</array>", "<dict>", "</dict>", "<key>", "</key>", "<string>",
                                 "<!--", "-->", "<![CDATA[", "]]>", "\"", "&", "&#x10FFFF;", "&#0;", "<?", "?>",
                                 "<integer>99999999999999999999</integer>", "<real>nan</real>", "<date>",
                                 "<data>====</data>", "/>", "<", ">", "\t"};

// Edges around powers of two. Where a single byte is written only the low eight bits remain, so
// 0xFFFF and the larger values all become 0xFF there.
const std::uint64_t interestingValues[] = {0, 1, 7, 8, 15, 16, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF,
                                           0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull};

// Makes damaged copies of a seed. Every choice comes from one generator, so an input depends on
// all the draws before it, and one more draw anywhere changes the rest of the run.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : m_random(seed) {}

    // Answers 0 to n - 1, and 0 for n == 0, which would otherwise divide by zero.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(m_random() % n); }

    QByteArray mutate(QByteArray data)
    {
        // One to four edits are stacked. The size is taken afresh for each, since an earlier edit
        // may have emptied the data.
        const std::size_t steps = 1 + below(4);
        for (std::size_t step = 0; step < steps; ++step) {
            const std::size_t size = std::size_t(data.size());
            // May equal size, which lets the insertions append at the very end.
            const std::size_t at = below(size + 1);
            switch (below(9)) {
            case 0: // flip one bit
                if (size) {
                    const qsizetype i = qsizetype(below(size));
                    data[i] = char(data[i] ^ (1 << below(8)));
                }
                break;
            case 1: // one byte set to a boundary value
                if (size)
                    data[qsizetype(below(size))] = char(interestingValues[below(std::size(interestingValues))]);
                break;
            case 2: // random bytes inserted
                for (std::size_t i = 0, n = 1 + below(8); i < n; ++i)
                    data.insert(qsizetype(at), char(m_random()));
                break;
            case 3: // a range removed
                // With at == size the count is below(1), which is 0, so the range never runs past
                // the end.
                data.remove(qsizetype(at), qsizetype(below(size - at + 1)));
                break;
            case 4: // a range repeated
                if (size) {
                    const std::size_t from = below(size);
                    // mid() clips at the end of the data, so fewer than the drawn 1 to 32 bytes
                    // may be repeated.
                    data.insert(qsizetype(at), data.mid(qsizetype(from), qsizetype(1 + below(32))));
                }
                break;
            case 5: // cut short
                data.truncate(qsizetype(below(size + 1)));
                break;
            case 6: // an XML token inserted
                data.insert(qsizetype(at), xmlTokens[below(std::size(xmlTokens))]);
                break;
            case 7: // a big-endian field of the binary trailer overwritten
                if (size >= 32) {
                    // The width is 1, 2, 4 or 8 bytes and the start lies in the last 32. For a
                    // size of 100 the offset is 68 to 99; four bytes starting at 98 write just the
                    // two high ones, as the loop stops at the end.
                    const std::size_t width = std::size_t(1) << below(4);
                    const std::size_t offset = size - 1 - below(32);
                    const std::uint64_t value = interestingValues[below(std::size(interestingValues))];
                    for (std::size_t i = 0; i < width && offset + i < size; ++i)
                        data[qsizetype(offset + i)] = char(value >> (8 * (width - 1 - i)));
                }
                break;
            default: // an object marker byte changed
                // The first eight bytes, which hold the signature in a binary list, are left alone
                // so that the reader still gets as far as the objects.
                if (size > 8)
                    data[qsizetype(8 + below(size - 8))] = char((below(16) << 4) | below(16));
                break;
            }
        }
        return data;
    }

private:
    std::mt19937_64 m_random;
};

// Reads the input; whatever is read must write and read again.
void exercise(const QByteArray& data)
{
    Error error;
    const auto value = PropertyList::fromData(data, &error);
    // Refusing damaged input is a correct answer, provided the error has the right domain and a
    // description. ASSERT leaves only this function, so callers must look at HasFatalFailure().
    if (!value) {
        ASSERT_EQ(error.domain(), PropertyListErrorDomain);
        ASSERT_FALSE(error.localizedDescription().isEmpty());
        return;
    }
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        Error writeError;
        const QByteArray written = PropertyList::toData(*value, format, &writeError);
        if (written.isEmpty()) {
            // Text read from a binary list may hold a null character, which is refused.
            ASSERT_EQ(writeError.code(), PropertyListWriteInvalidError);
            continue;
        }
        Error readError;
        // The second reading is not compared with the first value, because XML drops the
        // milliseconds of a date.
        ASSERT_TRUE(PropertyList::fromData(written, &readError).has_value())
            << readError.localizedFailureReason().toStdString();
    }
}

} // namespace

TEST(PropertyListFuzz, MutatedInputsAnswerAValueOrAnError)
{
    const std::vector<QByteArray> corpus = seeds();
    Mutator mutator(0x5EED2024);
    for (int iteration = 0; iteration < 30000; ++iteration) {
        const QByteArray& seed = corpus[mutator.below(corpus.size())];
        const QByteArray input = mutator.mutate(seed);
        exercise(input);
        // Stops at the first failure and prints the exact bytes in Base64, so the input can be
        // replayed without repeating the draws.
        if (testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "iteration " << iteration << ", input: " << input.toBase64().toStdString();
            return;
        }
    }
}

TEST(PropertyListFuzz, EveryTruncationAndEverySingleByteChange)
{
    for (const QByteArray& seed : seeds()) {
        // A seed of n bytes costs n + 1 truncations and 4n changes: 10,241 readings at 2048 bytes,
        // each of them over up to the whole seed.
        if (seed.size() > 2048)
            continue; // the large seeds get random mutations only
        // Runs up to and including the full length, so the undamaged seed is exercised as well.
        for (qsizetype length = 0; length <= seed.size(); ++length)
            exercise(seed.left(length));
        for (qsizetype i = 0; i < seed.size(); ++i) {
            for (const char replacement : {'\0', '\xff', '<', '\x0f'}) {
                QByteArray changed = seed;
                changed[i] = replacement;
                exercise(changed);
            }
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace PropertyListFuzz
