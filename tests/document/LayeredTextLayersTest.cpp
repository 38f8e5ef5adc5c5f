// Text layers of a layered file someone else wrote: HTML that names local
// files, a style sheet, /dev/zero and a FIFO opens with its text and reads
// none of them; text too long or nested too deeply, and text layers whose
// pixels the open cannot afford, give the open alert.

#include "LayeredDocumentFixture.h"

#include "opensave/ZVOS_Errors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LayeredTextLayersTest {

using namespace layeredtest;

namespace {

// A document of `count` small text layers, saved; the file's bytes.
QByteArray savedTextLayers(const QString& path, int count)
{
    ZVDocument document;
    IMMagickWand& model = document.magickWand();
    model.newImageWithSize({8, 6}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    for (int index = 0; index < count; ++index) {
        model.rootLayer()->addSublayer(textLayer(QStringLiteral("T%1").arg(index), QStringLiteral("Hi"), {0, 0}, {4, 3}, {1, 1}));
    }
    platform::Error error;
    EXPECT_TRUE(saveLayered(document, path, &error)) << error.localizedDescription().toStdString();
    return fileBytes(path);
}

// Files opened or read in the watched paths, as inotify reports them.
class OpenWatch {
public:
    OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { ::close(m_fd); }
    void watch(const QString& path) { inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS); }
    int events() const
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + length; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++count;
        return count;
    }

private:
    int m_fd;
};

// Notices a reader of the FIFO: a writer can open it without waiting only
// while someone has it open for reading; the open also lets that reader go.
class FIFOWatch {
public:
    explicit FIFOWatch(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FIFOWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool wasOpened() const { return m_opened; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

QTextDocument* textOfFirstTextLayer(const ZVDocument& document)
{
    for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList()) {
        if (QTextDocument* text = textOf(layer))
            return text;
    }
    return nullptr;
}

std::optional<platform::Error> openFailure(const QString& path)
{
    ZVDocument document;
    platform::Error error;
    if (openLayered(document, path, &error))
        return std::nullopt;
    return error;
}

class LayeredTextLayersTest : public ::testing::Test {
protected:
    QString m_path = layeredFilePath(QStringLiteral("text.zvm"));
};

TEST_F(LayeredTextLayersTest, textNamingLocalFilesAStyleSheetDevZeroAndAFIFOOpensWithItsTextAndReadsNone)
{
    const QByteArray saved = savedTextLayers(m_path, 1);
    const QDir root(zvtest::isolatedRoot());
    const QString image = root.filePath(QStringLiteral("secret.png"));
    const QString styleSheet = root.filePath(QStringLiteral("secret.css"));
    const QString fifo = root.filePath(QStringLiteral("secret.fifo"));
    QImage(4, 4, QImage::Format_RGB32).save(image);
    ASSERT_TRUE(writeBytes(styleSheet, "p { color: red; background-image: url(secret.png) }"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString html =
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"><link rel=\"stylesheet\" href=\"%3\">"
                       "<link rel=\"stylesheet\" href=\"/dev/zero\"><style>@import url(\"%1\");</style></head>"
                       "<body background=\"%2\"><p style=\"background-image: url(%2)\">Visible words "
                       "<img src=\"%2\"><img src=\"file://%2\"><img src=\"/dev/zero\"><img src=\"%3\" width=9></p>"
                       "<table background=\"%2\"><tr><td background=\"%2\">cell</td></tr></table></body></html>")
            .arg(styleSheet, image, fifo);
    ASSERT_TRUE(writeBytes(m_path, withLayerText(saved, html)));

    OpenWatch watch;
    for (const QString& path : {image, styleSheet})
        watch.watch(path);
    FIFOWatch fifoWatch(fifo);
    ZVDocument document;
    platform::Error error;
    ASSERT_TRUE(openLayered(document, m_path, &error)) << error.userInfo().value("_reason").toString().toStdString();
    const QTextDocument* text = textOfFirstTextLayer(document);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Visible words")));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("cell")));

    // Laid out and rendered, and so is a copy of it.
    for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList()) {
        if (const auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer)) {
            textTool().TT_redrawTextLayers({text, text->copy()}, nullptr);
            EXPECT_TRUE(text->TT_rasterizedLayerPixelsHolder());
        }
    }

    // The next save names none of them.
    const QString again = layeredFilePath(QStringLiteral("text-again.zvm"));
    ASSERT_TRUE(saveLayered(document, again, &error));
    const QString resaved = QString::fromUtf8(fileBytes(again));
    for (const QString& name : {image, styleSheet, fifo, QStringLiteral("/dev/zero")})
        EXPECT_FALSE(resaved.contains(name)) << name.toStdString();

    EXPECT_EQ(watch.events(), 0);
    EXPECT_FALSE(fifoWatch.wasOpened());
}

TEST_F(LayeredTextLayersTest, textSavedByThisVersionComesBackWithItsFormatting)
{
    ZVDocument document;
    document.magickWand().newImageWithSize({8, 6}, 72, 1, nullptr, true);
    const IMTextLayer_Cadra::Pointer layer
        = textLayer(QStringLiteral("T"),
                    QStringLiteral("<p align=\"right\">Plain <b>bold</b> <i>italic</i> "
                                   "<span style=\"color:#ff0000; font-size:30pt\">big red</span></p>"
                                   "<table><tr><td>cell</td></tr></table>"),
                    {0, 0}, {20, 10}, {2, 2});
    document.magickWand().rootLayer()->addSublayer(layer);
    platform::Error error;
    ASSERT_TRUE(saveLayered(document, m_path, &error));

    ZVDocument opened;
    ASSERT_TRUE(openLayered(opened, m_path, &error)) << error.userInfo().value("_reason").toString().toStdString();
    const QTextDocument* text = textOfFirstTextLayer(opened);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toHtml(), textOf(layer)->toHtml());
}

TEST_F(LayeredTextLayersTest, textTooLongOrNestedTooDeeplyGivesTheOpenAlert)
{
    const QByteArray saved = savedTextLayers(m_path, 1);
    QString nested;
    for (int depth = 0; depth <= opensave::zvm::kMaximumRichTextNesting + 1; ++depth)
        nested += QStringLiteral("<table><tr><td>");
    nested += QStringLiteral("deep");
    for (const QString& html :
         {QString(opensave::zvm::kMaximumRichTextLength + 1, QLatin1Char('a')), nested}) {
        ASSERT_TRUE(writeBytes(m_path, withLayerText(saved, html)));
        const std::optional<platform::Error> error = openFailure(m_path);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ZVOpenSaveErrorDomain);
        EXPECT_EQ(error->code(), ZVOSDamagedImageError);
        EXPECT_TRUE(error->userInfo().value("_reason").toString().contains(QStringLiteral("text")));
    }
}

// Text layers of `side` × `side` stored without a draw offset, so they open
// with their margins.
QByteArray withLargeTextLayers(const QByteArray& file, double side)
{
    return withLayerValues(file, [side](QVariantMap& values) {
        values.insert(opensave::zvm::key::size, QVariantList{side, side});
        QVariantMap text = values.value(opensave::zvm::key::text).toMap();
        text.insert(opensave::zvm::key::drawOffset, QVariantList{0.0, 0.0});
        values.insert(opensave::zvm::key::text, text);
    });
}

// Lets the address space grow by `headroom` bytes only; exits 3 when it cannot.
void limitAddressSpace(std::size_t headroom)
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit addressSpace{limit, limit};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &addressSpace) != 0)
        std::_Exit(3);
}

// In a process of its own whose address space may grow by `headroom` bytes
// only: exits 0 when the open fails with the open alert's error and the
// reason contains `reason`, 1 when it opens, 2 otherwise.
[[noreturn]] void openWithLimitedMemory(const QString& path, std::size_t headroom, const QString& reason)
{
    limitAddressSpace(headroom);
    const std::optional<platform::Error> error = openFailure(path);
    if (!error)
        std::_Exit(1);
    const bool alert = error->domain() == ZVOpenSaveErrorDomain && error->code() == ZVOSDamagedImageError
        && error->userInfo().value("_reason").toString().contains(reason);
    std::_Exit(alert ? 0 : 2);
}

class LayeredTextLayersMemoryTest : public LayeredTextLayersTest {
protected:
    void SetUp() override
    {
        // The child runs this test's binary again, so the sanitizer there
        // answers a failed allocation with null, as the C library does.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const QByteArray options = qgetenv("ASAN_OPTIONS");
        m_previousOptions = options;
        qputenv("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "allocator_may_return_null=1");
    }
    void TearDown() override { qputenv("ASAN_OPTIONS", m_previousOptions); }

    QByteArray m_previousOptions;
};

TEST_F(LayeredTextLayersMemoryTest, textLayersBeyondTheOpensBudgetAreRefusedBeforeAnythingIsAllocated)
{
    // Six layers of 12000 × 12000, 14400 × 14400 with their margins: more
    // pixels than one open may hold, in a file of a few kilobytes.
    ASSERT_TRUE(writeBytes(m_path, withLargeTextLayers(savedTextLayers(m_path, 6), 12000)));
    EXPECT_LT(fileBytes(m_path).size(), 16384);
    EXPECT_EXIT(openWithLimitedMemory(m_path, std::size_t(256) << 20, QStringLiteral("more pixels")),
                testing::ExitedWithCode(0), "");
}

// A text layer too large to render is refused at load, before anything is
// allocated, instead of opening as a layer that shows nothing.
TEST_F(LayeredTextLayersMemoryTest, aTextLayerTooLargeToRenderIsRefusedAtLoad)
{
    // 20000 × 20000 with margins is 24000 × 24000: 2.3 GB where 512 MB are
    // left, far more than any mapping the process may drop meanwhile.
    ASSERT_TRUE(writeBytes(m_path, withLargeTextLayers(savedTextLayers(m_path, 1), 20000)));
    EXPECT_EXIT(openWithLimitedMemory(m_path, std::size_t(512) << 20, QStringLiteral("too large to draw")),
                testing::ExitedWithCode(0), "");
}

} // namespace

}  // namespace LayeredTextLayersTest
