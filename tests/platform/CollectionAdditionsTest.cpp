/*
 * Checks the helpers that move elements within an array, pick out a subset by index and append
 * without duplicates, on both std::vector and QList. A bad index is expected to be reported
 * through the assertion handler while the call still returns, so the fixture installs a handler
 * that collects messages, and the tests check them next to the resulting array. The collected list
 * starts empty in each test but grows within it until it is cleared.
 */
#include "platform/CollectionAdditions.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CollectionAdditionsTest {

using namespace platform;

namespace {

// Records failed assertions instead of logging them.
class CollectionAdditionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this, so it must not stay installed past the life of the fixture;
        // TearDown puts the previous one back.
        m_previous = setAssertionHandler([this](const char*, int, const QString& message) {
            m_failures.push_back(message.toStdString());
        });
    }
    void TearDown() override { setAssertionHandler(m_previous); }

    AssertionHandler m_previous;
    std::vector<std::string> m_failures;
};

struct MoveCase {
    const char* what;
    std::vector<std::size_t> indices;
    // Counted in the array before anything is taken out. Moving index 2 to 5 therefore ends at 4,
    // since removing an earlier element shifts the insertion point down by one. The element count
    // itself is valid and means the end.
    std::size_t to;
    std::vector<int> expected; // empty: the array is left as it was
    bool asserts = false;
};

// Each value equals its own index, so an expected result reads directly as a list of old
// positions.
const std::vector<int> sixElements{0, 1, 2, 3, 4, 5};

const MoveCase moveCases[] = {
    {"2 to 5 ends at 4", {2}, 5, {0, 1, 3, 4, 2, 5}},
    {"5 to 2 ends at 2", {5}, 2, {0, 1, 5, 2, 3, 4}},
    {"3 to 3 changes nothing", {3}, 3, {}},
    {"3 to 4 changes nothing", {3}, 4, {}},
    {"0 to the count goes to the end", {0}, 6, {1, 2, 3, 4, 5, 0}},
    {"5 to 0 goes to the front", {5}, 0, {5, 0, 1, 2, 3, 4}},
    {"from both sides of the insertion index", {1, 4}, 3, {0, 2, 1, 4, 3, 5}},
    {"three, keeping their order", {0, 2, 4}, 3, {1, 0, 2, 4, 3, 5}},
    {"the first two to the end", {0, 1}, 6, {2, 3, 4, 5, 0, 1}},
    {"the last two to the front", {4, 5}, 0, {4, 5, 0, 1, 2, 3}},
    {"around the insertion index", {2, 3}, 3, {}},
    {"no indices", {}, 2, {}},
    {"source past the end", {6}, 0, {}, true},
    {"one of several past the end", {1, 9}, 0, {}, true},
    {"insertion index past the count", {0}, 7, {}, true},
    {"largest index", {std::numeric_limits<std::size_t>::max()}, 0, {}, true},
    {"out of order", {3, 1}, 0, {}, true},
    {"repeated", {2, 2}, 5, {}, true},
};

template<typename Container>
Container make(const std::vector<int>& values)
{
    Container container;
    for (int value : values) {
        // The branch must be if constexpr: for a vector of int, the push_back of a QString would
        // not compile.
        if constexpr (std::is_same_v<typename Container::value_type, QString>)
            container.push_back(QString::number(value));
        else
            container.push_back(value);
    }
    return container;
}

} // namespace

TEST_F(CollectionAdditionsTest, MoveObjectsTable)
{
    for (const MoveCase& c : moveCases) {
        const std::vector<int>& expected = c.expected.empty() ? sixElements : c.expected;
        // Without this, one asserting case would make the later ones look as if they had asserted
        // too.
        m_failures.clear();
        auto vector = sixElements;
        moveObjectsFromIndices(vector, c.indices, c.to);
        EXPECT_EQ(vector, expected) << c.what;
        EXPECT_EQ(!m_failures.empty(), c.asserts) << c.what;

        auto list = make<QList<QString>>(sixElements);
        moveObjectsFromIndices(list, c.indices, c.to);
        EXPECT_EQ(list, make<QList<QString>>(expected)) << c.what << " (QList)";

        if (c.indices.size() == 1) {
            auto single = sixElements;
            moveObjectAtIndex(single, c.indices.front(), c.to);
            EXPECT_EQ(single, expected) << c.what << " (one element)";
        }
    }
}

TEST_F(CollectionAdditionsTest, MovesKeepTheObjectsThemselves)
{
    std::vector<std::unique_ptr<int>> owned;
    for (int i = 0; i < 4; ++i)
        owned.push_back(std::make_unique<int>(i));
    const int* third = owned[2].get();
    // Elements 1 and 3 stay. The insertion point 4 drops by the two removed before it to 2, so the
    // moved 0 and 2 land at indices 2 and 3. A unique_ptr can't be copied, so the helper has to
    // move its elements.
    moveObjectsFromIndices(owned, {0, 2}, 4);
    ASSERT_EQ(owned.size(), 4u);
    EXPECT_EQ(owned[3].get(), third);
    std::vector<int> values;
    for (const auto& p : owned)
        values.push_back(*p);
    EXPECT_EQ(values, (std::vector<int>{1, 3, 0, 2}));
    EXPECT_TRUE(m_failures.empty());
}

TEST_F(CollectionAdditionsTest, SubarrayWithIndexSet)
{
    const QList<QString> letters{"a", "b", "c", "d"};
    EXPECT_EQ(subarrayWithIndexSet(letters, std::set<std::size_t>{3, 1}), (QList<QString>{"b", "d"}));
    EXPECT_EQ(subarrayWithIndexSet(letters, std::set<std::size_t>{}), QList<QString>{});
    EXPECT_EQ(subarrayWithIndexSet(letters, std::vector<std::size_t>{0, 1, 2, 3}), letters);
    EXPECT_TRUE(m_failures.empty());

    // Indexes outside the array, or out of order, are skipped with an assertion.
    EXPECT_EQ(subarrayWithIndexSet(letters, std::vector<std::size_t>{0, 9, 2}), (QList<QString>{"a", "c"}));
    // Failures add up from here on, as nothing clears the list: one for 9, then one for each of
    // the next two calls.
    EXPECT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(subarrayWithIndexSet(letters, std::set<std::size_t>{std::size_t(1) << 40}), QList<QString>{});
    EXPECT_EQ(m_failures.size(), 2u);
    // Index 2 is taken first; 1 is then lower than its predecessor and is skipped, leaving 12.
    EXPECT_EQ(subarrayWithIndexSet(std::vector<int>{10, 11, 12}, std::vector<std::size_t>{2, 1}),
              std::vector<int>{12});
    EXPECT_EQ(m_failures.size(), 3u);
}

TEST_F(CollectionAdditionsTest, AddIgnoringDuplicates)
{
    struct Case {
        const char* what;
        QList<QString> receiver;
        QList<QString> added;
        QList<QString> expected;
    };
    const Case cases[] = {
        {"a repeated element is added once", {"b"}, {"a", "b", "a"}, {"b", "a"}},
        {"nothing added", {"a"}, {}, {"a"}},
        {"into an empty array", {}, {"c", "c", "d"}, {"c", "d"}},
        {"all present", {"a", "b"}, {"b", "a"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        QList<QString> receiver = c.receiver;
        addObjectsFromArrayIgnoringDuplicates(receiver, c.added);
        EXPECT_EQ(receiver, c.expected) << c.what;
    }

    std::vector<int> numbers{1, 2, 2};
    // The same object is receiver and source. The repeated 2 survives, because filtering applies
    // to what is added and not to what is already there.
    addObjectsFromArrayIgnoringDuplicates(numbers, numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2})) << "added to itself";
    addObjectsFromArrayIgnoringDuplicates(numbers, QList<int>{3, 1, 3});
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 3})) << "from another kind of array";
}

}  // namespace CollectionAdditionsTest
