/*
 * Checks how errors describe and compare themselves, how failed assertions reach a replaceable
 * handler, and that localized strings fall back on their English text. The assertion tests install
 * a handler, let checks fail on purpose and put the previous handler back before finishing.
 * Execution after a failed assertion continues when the handler returns, so calling code still
 * needs a usable result.
 */
#include "platform/Error.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace ErrorAndLogTest {

using namespace platform;

TEST(Error, DescriptionsComeFromTheUserInfoOrNameTheDomainAndCode)
{
    const Error described = Error::withDescription("ZVTestDomain", 7, "The brush couldn\u2019t be loaded.");
    EXPECT_EQ(described.localizedDescription(), QStringLiteral("The brush couldn\u2019t be loaded."));
    EXPECT_EQ(described.domain(), QStringLiteral("ZVTestDomain"));
    EXPECT_EQ(described.code(), 7);
    EXPECT_FALSE(described.isNull());

    const Error bare("ZVTestDomain", -3);
    // With no description given, the text is built from the domain and code. The checks look for
    // those two parts and leave the wording free.
    EXPECT_TRUE(bare.localizedDescription().contains("ZVTestDomain"));
    EXPECT_TRUE(bare.localizedDescription().contains("-3"));
    EXPECT_TRUE(bare.localizedFailureReason().isEmpty());

    // An empty description falls back on the generic sentence too.
    const Error emptyDescription("ZVTestDomain", 2, {{Error::LocalizedDescriptionKey, QString()}});
    EXPECT_TRUE(emptyDescription.localizedDescription().contains("ZVTestDomain"));

    const Error detailed("ZVTestDomain", 1,
                         {{Error::LocalizedDescriptionKey, "Saving failed."},
                          {Error::LocalizedFailureReasonKey, "The disk is full."},
                          {Error::LocalizedRecoverySuggestionKey, "Free some space and try again."}});
    EXPECT_EQ(detailed.localizedFailureReason(), QStringLiteral("The disk is full."));
    EXPECT_EQ(detailed.localizedRecoverySuggestion(), QStringLiteral("Free some space and try again."));

    EXPECT_TRUE(Error().isNull());
    EXPECT_EQ(described, Error::withDescription("ZVTestDomain", 7, "The brush couldn\u2019t be loaded."));
    // Differs from the error above in its code alone, and the next one in its domain alone, so
    // each is shown to count in the comparison.
    EXPECT_FALSE(described == Error::withDescription("ZVTestDomain", 8, "The brush couldn\u2019t be loaded."));
    EXPECT_FALSE(described == Error::withDescription("ZVOtherDomain", 7, "The brush couldn\u2019t be loaded."));
}

namespace {

struct RecordedAssertion {
    std::string file;
    int line;
    QString message;
};

// Shows the pattern of asserting and then carrying on with a fallback: -5 fails the check, and
// once the handler returns the caller gets 0.
int failAndGoOn(int value)
{
    ZV_ASSERT(value > 0, "value must be positive");
    return value < 0 ? 0 : value; // the default the caller gets
}

} // namespace

TEST(Log, TheAssertionHandlerRecordsFileLineAndMessage)
{
    std::vector<RecordedAssertion> recorded;
    // The lambda refers to the local vector, so the handler has to be replaced before this test
    // returns.
    const AssertionHandler previous = setAssertionHandler([&](const char* file, int line, const QString& message) {
        recorded.push_back({file, line, message});
    });

    ZV_ASSERT(1 + 1 == 2, "arithmetic holds");
    EXPECT_TRUE(recorded.empty()) << "a holding condition reports nothing";

    // The assertion must stay on the very next line; anything put between the two makes the
    // expected number wrong.
    const int expectedLine = __LINE__ + 1;
    ZV_ASSERT(recorded.size() == 99, "the size is wrong");
    ASSERT_EQ(recorded.size(), 1u);
    // Searched for rather than compared, since the compiler may put a path in front of the file
    // name.
    EXPECT_NE(recorded[0].file.find("ErrorAndLogTest.cpp"), std::string::npos);
    EXPECT_EQ(recorded[0].line, expectedLine);
    EXPECT_EQ(recorded[0].message, QStringLiteral("the size is wrong"));

    EXPECT_EQ(failAndGoOn(-5), 0);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].message, QStringLiteral("value must be positive"));

    // Installing another handler hands back ours; an empty one restores the default.
    const AssertionHandler ours = setAssertionHandler(previous);
    ASSERT_TRUE(bool(ours));
    // A handler that is no longer installed can still be called directly, and it appends a third
    // record.
    ours("x.cpp", 1, "forwarded");
    EXPECT_EQ(recorded.size(), 3u);
}

TEST(Log, CodeAfterAFailedAssertionGoesOnInThisBuild)
{
#ifndef NDEBUG
    GTEST_SKIP() << "debug builds abort on a failed assertion";
#else
    // The empty handler selects the default one, whose output on stderr is what this test reads.
    const AssertionHandler previous = setAssertionHandler({});
    testing::internal::CaptureStderr();
    const int result = failAndGoOn(-1);
    ZV_LOG(QStringLiteral("after the assertion"));
    // This also ends the capture, so failures reported by the checks below are printed normally.
    const std::string logged = testing::internal::GetCapturedStderr();
    setAssertionHandler(previous);

    EXPECT_EQ(result, 0);
    EXPECT_NE(logged.find("Assertion failed: value must be positive"), std::string::npos) << logged;
    EXPECT_NE(logged.find("ErrorAndLogTest.cpp:"), std::string::npos) << logged;
    EXPECT_NE(logged.find("after the assertion"), std::string::npos) << logged;
#endif
}

TEST(LocalizedString, AnswersTheEnglishTextWithoutATable)
{
    EXPECT_EQ(ZVLocalizedString("Untitled"), QStringLiteral("Untitled"));
    // The placeholder is filled in after the lookup, so the key holds %1 and not the file name.
    EXPECT_EQ(ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be opened.").arg("a.png"),
              QStringLiteral("The file \u201ca.png\u201d couldn\u2019t be opened."));
    EXPECT_EQ(ZVLocalizedString(""), QString());
}

}  // namespace ErrorAndLogTest
