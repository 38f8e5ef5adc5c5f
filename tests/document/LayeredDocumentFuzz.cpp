// Damaged layered files: every single-byte change of a small saved file, a
// cut at every offset and a few hundred random mutations each open either as
// the saved document or fail with the open alert's error, never crash. So
// does text written by someone else: HTML that names files, devices and
// remote resources, and random mixtures of tags, attributes and styles.

#include "LayeredDocumentFixture.h"

#include "opensave/ZVOS_Errors.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <random>

namespace LayeredDocumentFuzz {

using namespace layeredtest;

namespace {

// A document small enough to damage at every byte: a group with a masked
// layer, a text layer, a plain layer and a saved mask.
void buildSmallDocument(ZVDocument& document)
{
    IMMagickWand& model = document.magickWand();
    model.newImageWithSize({6, 5}, 72, 1, nullptr, true);
    const std::shared_ptr<IMRootLayer> root = model.rootLayer();
    // Whatever newImageWithSize put under the root is removed first, so the tree holds just the
    // group with its two layers and the plain layer "b".
    root->removeAllSublayers();
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    group->setName("G");
    const IMBitmapLayer::Pointer inner = bitmapLayer("a", 3, 2, {1, 1}, 1);
    inner->setLayerMask(layerMask(2, 2, {1, 1}, 1, 2));
    const IMTextLayer_Cadra::Pointer text = textLayer("T", "Hi", {0, 0}, {4, 3}, {1, 1});
    root->addSublayer(group);
    group->addSublayer(inner);
    group->addSublayer(text);
    root->addSublayer(bitmapLayer("b", 6, 5, {0, 0}, 3));
    const IMMask::Pointer saved = IMMask::initWithWandContainer(patternHolder(2, 1, 4), "m");
    // The saved mask goes into the model's mask list and not under the root, so walking the layers
    // doesn't reach it; signature has a separate loop for it.
    model.masks().push_back(saved);
}

// What identifies the document as saved: the tree, every value the layers
// hold and their pixels.
QByteArray signature(const ZVDocument& document)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList()) {
        // The ID and the name go in through one arg call, so a place marker inside the ID is not
        // filled with the name.
        hash.addData(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(layer->uniqueID(), layer->name())
                         .arg(layer->opacity())
                         .arg(layer->compositeOperator())
                         .arg(layer->isVisible())
                         .arg(layer->childLevel())
                         .arg(stringFromRect(layer->layerRect()))
                         .toUtf8());
        // A text layer counts only through the values above: neither its text nor its pixels are
        // hashed. hostileAndMixedUpText depends on this, since it replaces the text and still
        // expects m_signature from a file that opens.
        if (layer->isBitmapLayer() && !layer->isTextLayer())
            hash.addData(packedPixels(static_cast<IMBitmapLayer&>(*layer)));
        if (const auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(layer.get()); maskable && maskable->layerMask())
            hash.addData(packedPixels(*maskable->layerMask()));
    }
    for (const auto& mask : document.magickWand().masks())
        hash.addData(packedPixels(*mask) + mask->uniqueID().toUtf8());
    return hash.result();
}

class LayeredDocumentFuzz : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from a newly saved file. The signature comes
    // from the document in memory and not from a reopened one, so a hashed value lost by the save
    // or the open shows up as a mismatch too.
    void SetUp() override
    {
        ZVDocument document;
        buildSmallDocument(document);
        platform::Error error;
        ASSERT_TRUE(saveLayered(document, m_path, &error)) << error.localizedDescription().toStdString();
        m_original = fileBytes(m_path);
        m_signature = signature(document);
        // The byte and cut tests loop over these bytes, and with an empty array they would pass
        // without trying anything.
        ASSERT_GT(m_original.size(), 100);
    }

    // The damaged bytes open as the saved document or give the alert's error.
    void expectSafe(const QByteArray& bytes, const std::string& what)
    {
        // A failed ASSERT returns from this helper only, so the calling loops check
        // HasFatalFailure and stop. The EXPECT failures below let a loop go on to the next damage.
        ASSERT_TRUE(writeBytes(m_path, bytes));
        ZVDocument document;
        platform::Error error;
        if (openLayered(document, m_path, &error)) {
            EXPECT_EQ(signature(document), m_signature) << what << ": opened as another document";
            return;
        }
        EXPECT_EQ(error.domain(), ZVOpenSaveErrorDomain) << what;
        EXPECT_TRUE(error.code() == ZVOSFileUnreadableError || error.code() == ZVOSUnknownFormatError
                    || error.code() == ZVOSDamagedImageError)
            << what << ": code " << error.code();
        EXPECT_EQ(error.userInfo().value(ZVOSFilePathKey).toString(), m_path) << what;
    }

    QString m_path = layeredFilePath("fuzzed.zvm");
    QByteArray m_original;
    QByteArray m_signature;
};

TEST_F(LayeredDocumentFuzz, everySingleByteChange)
{
    for (qsizetype offset = 0; offset < m_original.size(); ++offset) {
        QByteArray damaged = m_original;
        // The XOR flips all eight bits, so the byte is sure to differ from the saved one: 0x00
        // becomes 0xFF and 0x5A becomes 0xA5.
        damaged[offset] = char(damaged[offset] ^ 0xFF);
        expectSafe(damaged, "byte " + std::to_string(offset));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(LayeredDocumentFuzz, aCutAtEveryOffset)
{
    // Starts at length 0, an empty file, and stops one byte short of the full size, because the
    // whole file is not damaged.
    for (qsizetype length = 0; length < m_original.size(); ++length) {
        expectSafe(m_original.left(length), "cut at " + std::to_string(length));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(LayeredDocumentFuzz, randomMutations)
{
    // The seed is fixed and std::mt19937 gives the same numbers everywhere, so the round number in
    // a failure message is enough to repeat it.
    std::mt19937 random(24);
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = m_original;
        const int changes = 1 + int(random() % 8);
        for (int change = 0; change < changes; ++change) {
            const auto offset = qsizetype(random() % std::uint32_t(damaged.size()));
            switch (random() % 3) {
            case 0:
                // The random byte can equal the one it replaces, so a round may leave the file as
                // saved; expectSafe accepts that through the matching signature.
                damaged[offset] = char(random());
                break;
            case 1:
                damaged.insert(offset, char(random()));
                break;
            default:
                // Takes out 1 to 16 bytes; near the end QByteArray::remove just cuts off what is
                // left.
                damaged.remove(offset, 1 + qsizetype(random() % 16));
                break;
            }
            // Without this stop the next change would compute its offset modulo a size of zero.
            if (damaged.isEmpty())
                break;
        }
        expectSafe(damaged, "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(LayeredDocumentFuzz, hostileAndMixedUpText)
{
    const QStringList pieces = {
        "<img src=\"/dev/zero\">", "<img src=\"/etc/passwd\" width=\"99999999\" height=\"99999999\">",
        "<img src=\"http://127.0.0.1:1/x.png\">", "<img src=\"data:image/png;base64,iVBORw0KGgo=\">",
        "<link rel=\"stylesheet\" href=\"/dev/zero\">", "<link rel=stylesheet href=/etc/hostname>",
        "<style>@import url(/dev/zero); p { background-image: url(/etc/passwd) }</style>",
        "<body background=\"/dev/zero\">", "<p style=\"background-image:url(/dev/zero); margin:-1e308px\">",
        "<table border=99999 cellpadding=99999>", "<tr>", "<td colspan=\"1000\" rowspan=\"1000\">",
        "<td background=\"/dev/zero\">", "</td>", "</tr>", "</table>", "<ol start=-2147483648><li>", "<ul><li>",
        "<span style=\"font-size:100000pt; font-family:'\\0'\">", "<a href=\"file:///dev/zero\">", "</a>",
        "<pre>", "<hr width=-5>", "<br>", "<div style=\"width:1e9px; line-height:-3\">", "</div>", "&#0;",
        "&#x10FFFF;", "&amp", "<!--", "-->", "<![CDATA[", "<", ">", "\"", "=", "words ", "\u00e9\u4e2d",
        "<h1 align=justify>", "<sub><sup>", "<font size=+100 color=#zzzzzz>", "<qt type=detail>",
    };
    std::mt19937 random(30);
    for (int round = 0; round < 300; ++round) {
        QString html;
        const int count = 1 + int(random() % 60);
        // Pieces are joined with no regard to nesting, so a closing tag can come before its
        // opening one and a comment or quote can swallow the pieces after it. One round joins 1 to
        // 60 of them.
        for (int piece = 0; piece < count; ++piece)
            html += pieces[qsizetype(random() % std::uint32_t(pieces.size()))];
        // Each round puts its text into the undamaged original, so nothing adds up from one round
        // to the next.
        expectSafe(withLayerText(m_original, html), "text round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

} // namespace

}  // namespace LayeredDocumentFuzz
