// A text layer's rich text as the layered format stores it: HTML. Text that
// comes from a file is someone else's HTML, so the document it becomes must
// never reach outside itself: not for a style sheet while it is parsed, nor
// for an image or a background while it is laid out or drawn.

#include "opensave/ZVMFormat.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <utility>
#include <vector>

namespace opensave::zvm {

namespace {

// Every resource the HTML names is answered with nothing, whoever asks: the
// document's own loading would read local files (or block on a FIFO).
class TextDocumentWithoutResources : public QTextDocument {
public:
    TextDocumentWithoutResources()
    {
        // Without one of its own the document would ask the application-wide provider.
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Drops the names of outside images from the format; true when it changed.
bool dropBackgroundReferences(QTextFormat& format)
{
    bool changed = false;
    if (format.hasProperty(QTextFormat::BackgroundImageUrl)) {
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        changed = true;
    }
    if (format.background().style() == Qt::TexturePattern) {
        format.clearBackground();
        changed = true;
    }
    return changed;
}

// The frames and tables under the root, each with its depth; false as soon
// as one lies deeper than the bound, since Qt lays them out recursively.
bool collectFrames(QTextFrame* root, std::vector<QTextFrame*>& frames)
{
    std::vector<std::pair<QTextFrame*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [frame, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaximumRichTextNesting)
            return false;
        frames.push_back(frame);
        for (QTextFrame* child : frame->childFrames())
            pending.emplace_back(child, depth + 1);
    }
    return true;
}

// Images are nothing but a name to load, so they go; backgrounds keep their
// colour and lose their image.
void removeExternalReferences(QTextDocument& text, const std::vector<QTextFrame*>& frames)
{
    for (QTextFrame* frame : frames) {
        QTextFrameFormat format = frame->frameFormat();
        if (dropBackgroundReferences(format))
            frame->setFrameFormat(format);
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    QTextCharFormat cellFormat = cell.format();
                    if (cell.row() == row && cell.column() == column && dropBackgroundReferences(cellFormat))
                        cell.setFormat(cellFormat);
                }
            }
        }
    }

    struct Range {
        int position;
        int length;
        QTextCharFormat format;
        bool isImage;
    };
    std::vector<Range> ranges;
    std::vector<int> blocks;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (dropBackgroundReferences(blockFormat))
            blocks.push_back(block.position());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            const bool isImage = format.isImageFormat();
            if (isImage || dropBackgroundReferences(format))
                ranges.push_back({fragment.position(), fragment.length(), format, isImage});
        }
    }
    // From the end, so the positions still to come stay where they were.
    QTextCursor cursor(&text);
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        cursor.setPosition(range->position);
        cursor.setPosition(range->position + range->length, QTextCursor::KeepAnchor);
        if (range->isImage)
            cursor.removeSelectedText();
        else
            cursor.setCharFormat(range->format);
    }
    for (const int position : blocks) {
        cursor.setPosition(position);
        QTextBlockFormat blockFormat = cursor.blockFormat();
        dropBackgroundReferences(blockFormat);
        cursor.setBlockFormat(blockFormat);
    }
}

// The tags that open an element: each run's format is the one of the
// elements open about it, so a text has no more formats than these, and no
// more than twice as many runs.
qsizetype openingTags(const QString& html)
{
    qsizetype tags = 0;
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1))
        tags += at + 1 == html.size() || html.at(at + 1) != QLatin1Char('/');
    return tags;
}

// The distinct values the HTML gives font families in style sheets and font
// tags, so that a text of too many is refused before Qt reads it; false past
// `bound`. Only a name followed by its ':' or '=' counts, which text itself
// has too seldom to be refused for.
bool namesAtMostFamilies(const QString& html, qsizetype bound)
{
    QSet<QStringView> families;
    const QStringView text(html);
    for (const auto& [name, separator] : {std::pair(QLatin1StringView("font-family"), QLatin1Char(':')),
                                          std::pair(QLatin1StringView("face"), QLatin1Char('='))}) {
        for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(name, at + name.size(), Qt::CaseInsensitive)) {
            qsizetype start = at + name.size();
            while (start < text.size() && text.at(start).isSpace())
                ++start;
            if (start == text.size() || text.at(start) != separator)
                continue;
            qsizetype end = ++start;
            while (end < text.size() && !QStringView(u";}>").contains(text.at(end)))
                ++end;
            families.insert(text.mid(start, end - start).trimmed());
            if (families.size() > bound)
                return false;
        }
    }
    return true;
}

qsizetype familiesOf(const QTextDocument& text)
{
    QSet<QStringList> families;
    for (const QTextFormat& format : text.allFormats()) {
        if (format.hasProperty(QTextFormat::FontFamilies))
            families.insert(format.property(QTextFormat::FontFamilies).toStringList());
    }
    return families.size();
}

} // namespace

QString richTextToString(const QTextDocument& text) { return text.toHtml(); }

std::shared_ptr<QTextDocument> richTextFromString(const QString& html)
{
    if (html.size() > kMaximumRichTextLength || openingTags(html) > kMaximumRichTextTags
        || !namesAtMostFamilies(html, kMaximumRichTextFamilies))
        return nullptr;
    auto text = std::make_shared<TextDocumentWithoutResources>();
    text->setHtml(html);
    if (familiesOf(*text) > kMaximumRichTextFamilies)
        return nullptr;
    std::vector<QTextFrame*> frames;
    if (!collectFrames(text->rootFrame(), frames))
        return nullptr;
    removeExternalReferences(*text, frames);
    text->setModified(false);
    return text;
}

} // namespace opensave::zvm
