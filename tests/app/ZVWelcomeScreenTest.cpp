/*
 * Shows the welcome scene on a plain widget, without the controller or its window, and inspects
 * the layer tree and the animations attached to it. Timing is checked by reading pauses and
 * durations or by moving the scene with setSceneTime, so those tests wait for nothing. The
 * thumbnail of the most recent document is different: it is made on the screen's operation queue
 * and arrives through the event loop, so tests that expect one have to poll. Each test starts with
 * an empty list of recent documents, since an entry would start that work.
 */
#include "app/ZVWelcomeScreen.h"

#include "AppTestSupport.h"
#include "ShellStandIns.h"
#include "app/ZVDocumentController.h"
#include "app/ZVFlyInTextLayer.h"
#include "app/ZVImageThumbnailOperation.h"
#include "app/ZVWelcomeLayer.h"
#include "controls/UmbraImages.h"
#include "controls/ZVBezierEvaluator.h"
#include "controls/ZVCustomAnimation.h"
#include "controls/ZVSecondOrderResponseEvaluator.h"
#include "opensave/ZVMFormat.h"
#include "platform/OperationQueue.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace ZVWelcomeScreenTest {

namespace {

class ZVWelcomeScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_documents.clearRecentDocuments();
        m_view.resize(640, 300);
        // Only binds the screen to the view; the scene is built when a test calls one of the show
        // methods, so that recent documents can be noted first.
        m_screen.initWithView(&m_view);
    }
    void TearDown() override
    {
        m_screen.removeLayers();
        m_documents.clearRecentDocuments();
    }

    // Searches the direct sublayers of the scene and gives null for an unknown name. A scene must
    // exist, because welcomeLayer is followed unchecked.
    ZVWelcomeLayer* named(const QString& name) const
    {
        for (const auto& layer : m_screen.welcomeLayer()->sublayers()) {
            if (layer->name == name)
                return layer.get();
        }
        return nullptr;
    }
    // The fly-in layers in scene order: title, then the three captions.
    ZVFlyInTextLayer* flyIn(int index) const
    {
        // Index 0 is the title and 1 to 3 are the captions. The cast gives null if another kind of
        // layer stands at that place.
        return dynamic_cast<ZVFlyInTextLayer*>(m_screen.welcomeLayer()->sublayers()[index].get());
    }
    static double pauseOf(const ZVWelcomeLayer& layer, const QString& key)
    {
        // A delayed animation is a sequential group that opens with a pause; the pause's
        // milliseconds become seconds, 500 giving 0.5. With no such group under the key the result
        // is -1, which matches no expected start.
        auto* group = qobject_cast<QSequentialAnimationGroup*>(layer.animationForKey(key));
        return group ? group->animationAt(0)->duration() / 1000.0 : -1;
    }

    QString writePNG(const QString& name, const QImage& image)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A layered file holding only its preview chunk and the end chunk.
    QString writeLayeredFile(const QString& name, const QImage& preview)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(preview.save(&buffer, "PNG"));
        QByteArray file(reinterpret_cast<const char*>(opensave::zvm::kSignature.data()), 8);
        // Writes the lowest byte first: the value 2 in four bytes becomes 02 00 00 00.
        const auto append = [&file](std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                file.append(char((value >> (8 * i)) & 0xFF));
        };
        append(opensave::zvm::kFormatVersion, 4);
        // A chunk is a 4-byte type, an 8-byte payload length, the payload and an 8-byte checksum
        // over type and payload, so 20 bytes surround the payload.
        const auto chunk = [&](const opensave::zvm::ChunkType& type, const QByteArray& payload) {
            file.append(type.data(), 4);
            append(std::uint64_t(payload.size()), 8);
            file.append(payload);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.constData());
            append(opensave::zvm::chunkChecksum(type, {bytes, std::size_t(payload.size())}), 8);
        };
        chunk(opensave::zvm::kPreviewChunk, png);
        // The end chunk names the chunk count and the file's length.
        QByteArray end;
        // Worked out before the end chunk is appended, so it adds that chunk's overhead and its
        // 16-byte payload to what is already written. The result is the length of the finished
        // file.
        const std::uint64_t length = file.size() + opensave::zvm::kChunkOverhead + 16;
        // The count of 2 covers the preview chunk and the end chunk itself.
        for (std::uint64_t value : {std::uint64_t(2), length}) {
            for (int i = 0; i < 8; ++i)
                end.append(char((value >> (8 * i)) & 0xFF));
        }
        chunk(opensave::zvm::kEndChunk, end);
        const QString path = m_folder.filePath(name);
        // The local file object is closed when the function returns, so its data is flushed before
        // the caller uses the path.
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        return path;
    }

    // Runs the event loop until the queue is empty, for at most ten seconds; false means that work
    // was still left.
    bool waitForQueue()
    {
        return QTest::qWaitFor([&] { return m_screen.queue().operationCount() == 0; }, 10000);
    }

    // Members are destroyed in reverse order: the screen goes before the view it draws on, and the
    // folder with the test files goes last.
    QTemporaryDir m_folder;
    zvtest::RecordingDocumentController m_documents;
    QWidget m_view;
    ZVWelcomeScreen m_screen;
};

TEST_F(ZVWelcomeScreenTest, EachElementStartsAtItsTimePlusTheDelay)
{
    const double delay = 0.5;
    m_screen.showWelcomeScreenDelay(delay);
    struct Element {
        const char* name;
        double start;
    };
    // Starts in seconds, counted from the end of the delay: with a delay of 0.5, zanvoraTeam waits
    // 2.45 s.
    const Element buttons[] = {{"newImage", 0}, {"openImage", 0.5}, {"startUsing", 1.0}, {"zanvoraTeam", 1.95}};
    for (const Element& e : buttons) {
        SCOPED_TRACE(e.name);
        ZVWelcomeLayer* layer = named(QString::fromLatin1(e.name));
        ASSERT_TRUE(layer);
        // Pauses are whole milliseconds, so the tolerance of 1.5 ms allows for rounding the start
        // time.
        EXPECT_NEAR(pauseOf(*layer, QStringLiteral("opacity")), delay + e.start, 0.0015);
        EXPECT_NEAR(pauseOf(*layer, QStringLiteral("scaleAnimation")), delay + e.start, 0.0015);
        // Looks 10 ms before the start and then 60 ms after it: for newImage these are scene times
        // 0.49 and 0.56.
        m_screen.setSceneTime(delay + e.start - 0.01);
        EXPECT_DOUBLE_EQ(layer->opacity(), 0.0) << "invisible until it begins";
        m_screen.setSceneTime(delay + e.start + 0.06);
        EXPECT_GT(layer->opacity(), 0.0);
    }
    const double flyInStarts[] = {0, 0.97, 1.22, 1.47};
    for (int i = 0; i < 4; ++i) {
        ZVFlyInTextLayer* text = flyIn(i);
        ASSERT_TRUE(text);
        EXPECT_DOUBLE_EQ(text->masterDelay, delay + flyInStarts[i]);
        ASSERT_FALSE(text->sublayers().empty());
        // The first character adds no delay of its own, so its pause equals the text's
        // masterDelay.
        EXPECT_NEAR(pauseOf(*text->sublayers().front(), QStringLiteral("opacity")), delay + flyInStarts[i], 0.0015);
    }
}

TEST_F(ZVWelcomeScreenTest, PopUpsSpringInStepsAndStayOpaque)
{
    m_screen.showWelcomeScreen();
    struct Case {
        const char* name;
        int steps;
        int milliseconds;
    };
    const Case cases[] = {{"newImage", 8, 430}, {"startUsing", 8, 430}, {"zanvoraTeam", 6, 300}};
    // The expected curves are computed with the same evaluators, set up here independently of the
    // scene: a spring for the scale and an easing curve for the opacity.
    const ZVSecondOrderResponseEvaluator spring(10, 0.3);
    const ZVBezierEvaluator ease(1.0 / 3.0, 0.75);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVWelcomeLayer* layer = named(QString::fromLatin1(c.name));
        ASSERT_TRUE(layer);
        ZVCustomAnimation* scale = layer->keyFrameAnimationForKey(QStringLiteral("scaleAnimation"));
        ZVCustomAnimation* opacity = layer->keyFrameAnimationForKey(QStringLiteral("opacity"));
        ASSERT_TRUE(scale && opacity);
        EXPECT_EQ(scale->duration(), c.milliseconds);
        EXPECT_EQ(opacity->duration(), c.milliseconds);
        // The step count leaves out both end points: 8 steps give 10 key values, at t = 0, 1/9,
        // 2/9 and so on up to 1.
        ASSERT_EQ(scale->values().size(), c.steps + 2);
        ASSERT_EQ(opacity->values().size(), c.steps + 2);
        for (int i = 0; i < c.steps + 2; ++i) {
            const double t = double(i) / (c.steps + 1);
            EXPECT_NEAR(scale->values()[i], spring.evaluateAt(t), 1e-9) << i;
            // The easing curve is mapped onto the range from 0.05 to 1: 0 becomes 0.05, 0.5
            // becomes 0.525 and 1 stays 1.
            EXPECT_NEAR(opacity->values()[i], 0.05 + 0.95 * ease.evaluateAt(t), 1e-9) << i;
        }
        const QList<double> scales = scale->values();
        EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.0) << "a springy overshoot";
    }
    // Far beyond the last pop-up, which starts at 1.95 s and runs for 0.3 s. Its final opacity has
    // to hold after the animation is over.
    m_screen.setSceneTime(10);
    EXPECT_DOUBLE_EQ(named(QStringLiteral("zanvoraTeam"))->opacity(), 1.0) << "filling forwards";
}

TEST_F(ZVWelcomeScreenTest, ASixteenCharacterCaptionAnimatesEachCharacterForAnEighthOfTheDuration)
{
    m_screen.showWelcomeScreen();
    ZVFlyInTextLayer* caption = flyIn(1);
    ASSERT_EQ(caption->string, QStringLiteral("Create New Image"));
    ASSERT_EQ(caption->sublayers().size(), 16u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const ZVWelcomeLayer& character = *caption->sublayers()[i];
        EXPECT_EQ(character.text, caption->string.mid(i, 1));
        EXPECT_EQ(character.keyFrameAnimationForKey(QStringLiteral("scaleAnimation"))->duration(), 120);
        EXPECT_EQ(character.keyFrameAnimationForKey(QStringLiteral("opacity"))->duration(), 120);
        // Neighbouring characters start 15 ms apart: the last one, i = 15, begins at 0.97 + 0.225
        // = 1.195 s and ends 120 ms later.
        EXPECT_NEAR(pauseOf(character, QStringLiteral("opacity")), 0.97 + 0.015 * i, 0.0015);
        // The sizes are whole even numbers and the characters hang below the layer.
        EXPECT_EQ(std::fmod(character.bounds.width(), 2.0), 0.0);
        EXPECT_EQ(std::fmod(character.bounds.height(), 2.0), 0.0);
        EXPECT_LT(character.position.y(), 0);
    }
    // The scale jumps from key value to key value, ten times the size first.
    const ZVWelcomeLayer& first = *caption->sublayers()[0];
    // One millisecond into the first character. An interpolated scale would already have left 10,
    // so the exact comparison shows that the key value is held.
    m_screen.setSceneTime(0.97 + 0.001);
    EXPECT_DOUBLE_EQ(first.scale(), 10.0);
    EXPECT_GT(caption->sublayers()[1]->position.x(), first.position.x());
}

TEST_F(ZVWelcomeScreenTest, TooWideATitleShrinksInStepsOfOnePercentOfItsSize)
{
    ZVFlyInTextLayer text;
    text.setFrame(QRectF(0, 0, 320, 50));
    text.string = QStringLiteral("Welcome to the image editor");
    text.stringFont = QFont(QStringLiteral("DejaVu Sans"));
    text.stringFont.setBold(true);
    text.stringFont.setPointSizeF(30.5);
    // Precondition of the test: a title that already fitted would leave fitString nothing to
    // shrink.
    ASSERT_GT(text.stringWidth(), 320);
    text.fitString();
    const double size = text.stringFont.pointSizeF();
    EXPECT_LE(text.stringWidth(), 320);
    // Recovers the number of one-percent steps from the resulting size: a size of 24.4 would be
    // 0.8 of 30.5, hence k = 20.
    const double k = std::round((1 - size / 30.5) * 100);
    EXPECT_NEAR(size, float(1.0f - 0.01f * float(k)) * 30.5f, 1e-4) << "a whole percentage of the initial size";
    ZVFlyInTextLayer bigger;
    bigger.bounds = text.bounds;
    bigger.string = text.string;
    bigger.stringFont = text.stringFont;
    // Undoes the last step: with k = 20 this would be 0.81 * 30.5 = 24.705 points. That this size
    // is too wide proves that the shrinking stopped at the first size that fits.
    bigger.stringFont.setPointSizeF((1.0 - 0.01 * (k - 1)) * 30.5);
    EXPECT_GT(bigger.stringWidth(), 320) << "one step less would not fit";

    struct Case {
        const char* name;
        QString string;
        double width;
        double expectedSize;
    };
    // The -1 marks a case without an exact expected size; there only the lower limit is checked.
    const Case kept[] = {
        {"a line feed keeps its size", QStringLiteral("Welcome to\nthe image editor of today"), 60, 30.5},
        {"no width: not fitted", QStringLiteral("Welcome"), 0, 30.5},
        {"cannot fit: stops at the floor", QStringLiteral("Welcome to the image editor"), 2, -1},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.name);
        ZVFlyInTextLayer layer;
        layer.bounds = QSizeF(c.width, 50);
        layer.string = c.string;
        layer.stringFont = text.stringFont;
        // The font copied from `text` was shrunk above, so each case sets the size back to 30.5.
        layer.stringFont.setPointSizeF(30.5);
        layer.fitString();
        if (c.expectedSize > 0)
            EXPECT_DOUBLE_EQ(layer.stringFont.pointSizeF(), c.expectedSize);
        else
            EXPECT_GE(layer.stringFont.pointSizeF(), ZVFlyInTextLayer::MinimumFontSize);
    }
}

TEST_F(ZVWelcomeScreenTest, PressingASpringingButtonStopsItAtFullSizeDimmed)
{
    m_screen.showWelcomeScreen();
    // Inside the 430 ms pop-up of newImage, which starts at 0 when there is no delay.
    m_screen.setSceneTime(0.15);
    ZVWelcomeLayer* button = named(QStringLiteral("newImage"));
    ASSERT_NE(button->scale(), 1.0) << "still springing";
    m_screen.pressLayer(QStringLiteral("newImage"));
    // The animations have to be gone, since a running one would go on changing the scale and
    // opacity that the press has just set.
    EXPECT_TRUE(button->animationKeys().isEmpty());
    EXPECT_DOUBLE_EQ(button->scale(), 1.0);
    EXPECT_DOUBLE_EQ(button->opacity(), 0.6);
    EXPECT_EQ(m_screen.pressedLayer(), button);
    m_screen.normalizePressedLayer();
    EXPECT_DOUBLE_EQ(button->opacity(), 1.0);
}

TEST_F(ZVWelcomeScreenTest, ASecondShowingReplacesTheSceneAndKeepsTheIcon)
{
    m_screen.showWelcomeScreen();
    const ZVWelcomeLayer* icon = m_screen.mainLayer()->sublayers().front().get();
    EXPECT_EQ(icon->bounds, QSizeF(203, 215));
    EXPECT_EQ(icon->position, QPointF(133.5, 124.5));
    EXPECT_TRUE(icon->animationKeys().isEmpty());
    m_screen.showWelcomeScreen();
    // The second showing comes without removeLayers in between, so the old scene must have been
    // taken out by the showing itself.
    ASSERT_EQ(m_screen.mainLayer()->sublayers().size(), 2u) << "the icon and one scene";
    EXPECT_EQ(m_screen.mainLayer()->sublayers().front().get(), icon);
    EXPECT_EQ(m_screen.mainLayer()->sublayers().back().get(), m_screen.welcomeLayer());
    EXPECT_EQ(m_screen.welcomeLayer()->sublayers().size(), 8u);
}

TEST_F(ZVWelcomeScreenTest, WithoutRecentDocumentsThePalmTreeStays)
{
    m_screen.showWelcomeScreen();
    // With no recent document no thumbnail work is queued, so the palm tree is the final picture
    // and not one awaiting replacement.
    EXPECT_EQ(m_screen.queue().operationCount(), 0);
    ZVWelcomeLayer* thumbnail = m_screen.thumbnailLayer();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->contents, UmbraImages::imageNamed(QStringLiteral("SmallPalmTree")));
    // Below the overlay, inside the Open Recent button, tilted and masked.
    const auto& inButton = m_screen.startUsing()->sublayers();
    ASSERT_EQ(inButton.size(), 2u);
    EXPECT_EQ(inButton[0].get(), thumbnail);
    EXPECT_EQ(inButton[1].get(), m_screen.openRecentOverlay());
    EXPECT_DOUBLE_EQ(thumbnail->rotation, 0.29);
    EXPECT_TRUE(thumbnail->masksToBounds);
}

TEST_F(ZVWelcomeScreenTest, TheMostRecentFlatOrLayeredDocumentBecomesTheThumbnailAndAnUnreadableOneLeavesTheWhiteSquare)
{
    QImage picture(300, 120, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 40));
    const QString readable = writePNG(QStringLiteral("red.png"), picture);
    const QString unreadable = m_folder.filePath(QStringLiteral("broken.png"));
    QFile broken(unreadable);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Begins like a PNG but holds no image data, so the file exists and can be opened while
    // decoding fails.
    broken.write("\x89PNG not really");
    broken.close();

    // Noted before the showing, since the showing is what starts the thumbnail of the most recent
    // document.
    m_documents.noteNewRecentDocumentURL(QUrl::fromLocalFile(readable));
    m_screen.showWelcomeScreen();
    // The palm tree stands there until the work arrives, hence the wait for the expected size. 300
    // x 120 becomes 60 x 24, both sides divided by five, so the proportions are kept.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_screen.thumbnailLayer()->contents.size() == QSize(60, 24); }, 10000));
    EXPECT_EQ(m_screen.thumbnailLayer()->contents.pixelColor(30, 12), QColor(200, 30, 40));

    // A layered file shows its preview, here taller than wide.
    QImage preview(40, 200, QImage::Format_ARGB32);
    preview.fill(QColor(10, 160, 20));
    m_documents.noteNewRecentDocumentURL(QUrl::fromLocalFile(writeLayeredFile(QStringLiteral("l.zvm"), preview)));
    m_screen.showWelcomeScreen();
    // 40 x 200 becomes 20 x 100, both sides halved.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_screen.thumbnailLayer()->contents.size() == QSize(20, 100); }, 10000));
    EXPECT_EQ(m_screen.thumbnailLayer()->contents.pixelColor(10, 50), QColor(10, 160, 20));

    m_documents.noteNewRecentDocumentURL(QUrl::fromLocalFile(unreadable));
    m_screen.showWelcomeScreen();
    // The two readable documents are still in the list behind this one, yet neither is used in its
    // place: the contents become null and the white background shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_screen.thumbnailLayer()->contents.isNull(); }, 10000));
    EXPECT_EQ(m_screen.thumbnailLayer()->backgroundColor, QColor(Qt::white));
}

TEST_F(ZVWelcomeScreenTest, ClosingBeforeTheThumbnailArrivesCancelsItAndALateOneIsDroppedUnseen)
{
    QImage picture(80, 80, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    m_documents.noteNewRecentDocumentURL(QUrl::fromLocalFile(writePNG(QStringLiteral("blue.png"), picture)));
    m_screen.showWelcomeScreen();
    EXPECT_EQ(m_screen.queue().operationCount(), 1);
    // Called before the event loop has run, so the result of the queued operation cannot have
    // reached the scene yet.
    m_screen.removeLayers();
    EXPECT_EQ(m_screen.thumbnailLayer(), nullptr);
    // Lets the cancelled work leave the queue first, so that only a late delivery could still
    // touch the next scene.
    ASSERT_TRUE(waitForQueue());

    // The next scene, with no recent document, keeps its palm tree whatever
    // the old scene's work delivered meanwhile.
    m_documents.clearRecentDocuments();
    m_screen.showWelcomeScreen();
    QCoreApplication::processEvents();
    // Gives a late result the time to be delivered. Without these turns of the event loop the
    // check below would pass even if stale results were accepted.
    QTest::qWait(50);
    EXPECT_EQ(m_screen.thumbnailLayer()->contents, UmbraImages::imageNamed(QStringLiteral("SmallPalmTree")));
}

} // namespace

}  // namespace ZVWelcomeScreenTest
