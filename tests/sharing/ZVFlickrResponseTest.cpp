// Flickr's XML answers as trees: paths, attributes, text, lists, failures.
#include "sharing/ZVFlickrAPIRequest.h"
#include "sharing/ZVFlickrResponse.h"

#include <gtest/gtest.h>

namespace ZVFlickrResponseTest {

namespace {

// Literal REST answers go into ZVFlickrResponse::fromRESTAnswer, and the tests look at what comes
// back: a tree for a good answer, an error for a bad one. The first test reads the tree through
// dotted paths, where a step may name a child element or an attribute and repeated siblings form a
// list. The second runs a table of bad answers, each of which must give an error that starts with
// the label passed by the caller.
TEST(ZVFlickrResponse, PathsReachElementsAttributesTextAndLists)
{
    platform::Error error;
    const ZVFlickrResponse response = ZVFlickrResponse::fromRESTAnswer(R"(<?xml version="1.0" encoding="utf-8" ?>
<rsp stat="ok">
  <photosets cancreate="1">
    <photoset id="5" primary="2483"><title>Test &amp; more</title><description/></photoset>
    <photoset id="4"><title>Second</title></photoset>
  </photosets>
  <user ispro="1"/>
  <photo><urls><url type="photopage">https://flickr.test/p/1</url></urls></photo>
</rsp>)",
                                                                       QStringLiteral("flickr.test"), error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(response.attribute(QStringLiteral("user.ispro")), QStringLiteral("1"));
    EXPECT_EQ(response.attribute(QStringLiteral("photosets.cancreate")), QStringLiteral("1"));
    const QVariantList sets = response.list(QStringLiteral("photosets.photoset"));
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].toMap().value(QStringLiteral("id")), QStringLiteral("5"));
    // This title has no attributes, while the url element below has one; textOf gives the text in
    // both cases, so a caller need not know which shape an element took. The entity in the XML has
    // become a plain ampersand.
    EXPECT_EQ(ZVFlickrResponse::textOf(sets[0].toMap().value(QStringLiteral("title"))), QStringLiteral("Test & more"));
    EXPECT_EQ(ZVFlickrResponse::textOf(sets[1].toMap().value(QStringLiteral("title"))), QStringLiteral("Second"));
    // A list on the way stands for its first element.
    EXPECT_EQ(response.text(QStringLiteral("photosets.photoset.title")), QStringLiteral("Test & more"));
    // One element is a list of one.
    const QVariantList urls = response.list(QStringLiteral("photo.urls.url"));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(ZVFlickrResponse::textOf(urls[0]), QStringLiteral("https://flickr.test/p/1"));
    EXPECT_EQ(urls[0].toMap().value(QStringLiteral("type")), QStringLiteral("photopage"));
    // Absent paths answer nothing.
    EXPECT_FALSE(response.value(QStringLiteral("photo.nothing.here")).isValid());
    // ispro is an attribute with the value 1, so a further step has nothing to descend into and
    // the text is empty.
    EXPECT_TRUE(response.text(QStringLiteral("user.ispro.deeper")).isEmpty());
    EXPECT_TRUE(response.list(QStringLiteral("missing")).isEmpty());
    // stat tells success from failure and is not kept among the root's entries.
    EXPECT_FALSE(response.root().contains(QStringLiteral("stat")));
}

TEST(ZVFlickrResponse, FailuresAndUnreadableAnswersBecomeErrorsNamingTheMethod)
{
    // A failure with code 98 keeps that code, while one without a code becomes a bad answer. In
    // the last row the 40 nested elements are all closed, so the XML is well formed and its depth
    // is what gets refused.
    const struct {
        const char* name;
        QByteArray xml;
        int code;
        const char* description;
    } cases[] = {
        {"stat fail", R"(<rsp stat="fail"><err code="98" msg="Invalid auth token" /></rsp>)", 98,
         "flickr.photos.getInfo: Flickr error 98: Invalid auth token"},
        {"fail without code", R"(<rsp stat="fail"><err msg="?" /></rsp>)", ZVFlickrAPIBadAnswerError, nullptr},
        {"no stat", R"(<rsp><photoid>1</photoid></rsp>)", ZVFlickrAPIBadAnswerError, nullptr},
        {"not rsp", R"(<html><body>Bad gateway</body></html>)", ZVFlickrAPIBadAnswerError, nullptr},
        {"truncated", R"(<rsp stat="ok"><photoid>1</photo)", ZVFlickrAPIBadAnswerError, nullptr},
        {"two roots", R"(<rsp stat="ok"/><rsp stat="ok"/>)", ZVFlickrAPIBadAnswerError, nullptr},
        {"empty", "", ZVFlickrAPIBadAnswerError, nullptr},
        {"too deep", "<rsp stat=\"ok\">" + QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40) + "</rsp>",
         ZVFlickrAPIBadAnswerError, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        ZVFlickrResponse::fromRESTAnswer(c.xml, QStringLiteral("flickr.photos.getInfo"), error);
        EXPECT_EQ(error.domain(), ZVFlickrAPIErrorDomain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("flickr.photos.getInfo: ")));
        // A null description leaves the wording after the method's prefix unchecked.
        if (c.description)
            EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.description));
    }
}

} // namespace

}  // namespace ZVFlickrResponseTest
