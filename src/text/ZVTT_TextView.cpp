#include "text/ZVTT_TextView.h"

#include "text/ZVTT_PointTextLayout.h"
#include "text/ZVTT_TextStorage.h"

#include "platform/LocalizedString.h"
#include "text/ZVTextTool.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTimer>

#include <functional>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

ZVTT_TextView::ZVTT_TextView() : m_textStorage(new ZVTT_TextStorage(this)), m_selection(m_textStorage)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setObjectName(QStringLiteral("ZVTT_TextView"));
}

ZVTT_TextView::~ZVTT_TextView() = default;

ZVTT_TextView::Pointer ZVTT_TextView::create() { return Pointer(new ZVTT_TextView()); }

ZVTT_TextView::Pointer ZVTT_TextView::copy() const
{
    Pointer view = create();
    static_cast<ZVTT_TextStorage*>(view->m_textStorage)->setContentsOf(*m_textStorage);
    view->m_typingAttributes = m_typingAttributes;
    view->m_frame = m_frame;
    view->m_boundsSize = m_boundsSize;
    view->m_minSize = m_minSize;
    view->m_maxSize = m_maxSize;
    view->m_horizontallyResizable = m_horizontallyResizable;
    view->m_verticallyResizable = m_verticallyResizable;
    view->m_containerSize = m_containerSize;
    view->m_widthTracksTextView = m_widthTracksTextView;
    view->m_heightTracksTextView = m_heightTracksTextView;
    view->m_lineFragmentPadding = m_lineFragmentPadding;
    view->m_usesFontPanel = m_usesFontPanel;
    view->m_zoomValue = m_zoomValue;
    view->m_forceResignFirstResponder = m_forceResignFirstResponder;
    view->m_delegate = m_delegate;
    view->m_typesetter = m_typesetter;
    const Range range = selectedRange();
    view->setSelectedRange(range);
    view->relayout();
    return view;
}

void ZVTT_TextView::setAttributedString(const QTextDocument& text)
{
    static_cast<ZVTT_TextStorage*>(m_textStorage)->setContentsOf(text);
    m_selection = QTextCursor(m_textStorage);
    relayout();
}

QString ZVTT_TextView::string() const
{
    // One line break between paragraphs, as the text system keeps them.
    QString text = m_textStorage->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void ZVTT_TextView::setString(const QString& string)
{
    m_textStorage->setPlainText(string);
    m_selection = QTextCursor(m_textStorage);
    relayout();
}

ZVTT_TextView::Range ZVTT_TextView::selectedRange() const
{
    return {m_selection.selectionStart(), m_selection.selectionEnd() - m_selection.selectionStart()};
}

void ZVTT_TextView::setSelectedRange(Range range)
{
    const int last = std::max(0, m_textStorage->characterCount() - 1);
    const int from = std::clamp(range.location, 0, last);
    const int to = std::clamp(range.location + range.length, from, last);
    m_selection = QTextCursor(m_textStorage);
    m_selection.setPosition(from);
    m_selection.setPosition(to, QTextCursor::KeepAnchor);
}

void ZVTT_TextView::TT_setRealFrame(const platform::Rect& frame, bool keepBounds)
{
    const platform::Size bounds = m_boundsSize;
    m_frame = frame;
    m_boundsSize = keepBounds ? bounds : frame.size;
    if (m_widthTracksTextView || m_heightTracksTextView) {
        platform::Size container = m_containerSize;
        if (m_widthTracksTextView)
            container.width = m_boundsSize.width;
        if (m_heightTracksTextView)
            container.height = m_boundsSize.height;
        setContainerSize(container);
    }
}

void ZVTT_TextView::setResizable(bool horizontally, bool vertically)
{
    m_horizontallyResizable = horizontally;
    m_verticallyResizable = vertically;
}

void ZVTT_TextView::setContainerSize(platform::Size size)
{
    if (size == m_containerSize)
        return;
    m_containerSize = size;
    relayout();
}

void ZVTT_TextView::setTracksTextView(bool width, bool height)
{
    m_widthTracksTextView = width;
    m_heightTracksTextView = height;
}

void ZVTT_TextView::setTypesetter(ZVTT_TypeSetter::Pointer typesetter)
{
    m_typesetter = std::move(typesetter);
    relayout();
}

void ZVTT_TextView::relayout()
{
    ZVTT_TextSystem::installLayout(*m_textStorage, m_typesetter, m_containerSize.width);
}

std::vector<platform::Rect> ZVTT_TextView::rectsForCharacterRange(Range range) const
{
    std::vector<platform::Rect> rects;
    const int from = range.location;
    const int to = range.location + range.length;
    for (QTextBlock block = m_textStorage->begin(); block.isValid(); block = block.next()) {
        const int start = block.position();
        const int end = start + block.length();
        if (end <= from || start >= to)
            continue;
        const QTextLayout* layout = block.layout();
        const QPointF position = m_textStorage->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = start + line.textStart();
            const int lineEnd = lineStart + line.textLength() + (i == layout->lineCount() - 1 ? 1 : 0);
            const int a = std::max(from, lineStart);
            const int b = std::min(to, lineEnd);
            if (a >= b)
                continue;
            const double left = line.cursorToX(a - start);
            // Through the line's end when the range goes on past it.
            const double right = b >= lineEnd ? std::max(line.x() + line.naturalTextWidth(), line.cursorToX(b - start))
                                              : line.cursorToX(b - start);
            rects.push_back({position.x() + std::min(left, right), position.y() + line.y(), std::abs(right - left),
                             line.height()});
        }
    }
    return rects;
}

platform::Rect ZVTT_TextView::boundingRectForCharacterRange(Range range) const
{
    platform::Rect united = platform::zeroRect;
    for (const platform::Rect& rect : rectsForCharacterRange(range))
        united = platform::unionRect(united, rect);
    return united;
}

QMenu* ZVTT_TextView::menu(QWidget* parent) const
{
    auto* menu = new QMenu(ZVLocalizedString("Editable Text Layer contextual menu"), parent);
    auto* view = const_cast<ZVTT_TextView*>(this);
    const auto add = [menu](const char* title, int tag, std::function<void()> action) {
        QAction* item = menu->addAction(ZVLocalizedString(title));
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, menu, action);
        return item;
    };
    add("Select All", 100, [view] { view->setSelectedRange({0, view->textStorage()->characterCount()}); });
    menu->addSeparator();
    add("Cut", 102, [view] {
        QGuiApplication::clipboard()->setText(view->m_selection.selectedText());
        view->m_selection.removeSelectedText();
        view->relayout();
    });
    add("Copy", 103, [view] { QGuiApplication::clipboard()->setText(view->m_selection.selectedText()); });
    add("Paste", 104, [view] {
        view->m_selection.insertText(QGuiApplication::clipboard()->text());
        view->relayout();
    });
    QAction* clear = add("Clear", 105, [view] { view->setString(QString()); });
    clear->setEnabled(!m_textStorage->isEmpty());
    return menu;
}

platform::Rect ZVTT_TextView::insertionPointRect() const
{
    const int position = m_selection.selectionStart();
    const QTextBlock block = m_textStorage->findBlock(position);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0) {
        const double height = QFontMetricsF(m_typingAttributes.font().resolve(m_textStorage->defaultFont()),
                                            ZVTT_TextSystem::paintDevice())
                                  .height();
        return {0, 0, 1, height};
    }
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const QTextLine shown = line.isValid() ? line : layout->lineAt(layout->lineCount() - 1);
    const QRectF blockRect = m_textStorage->documentLayout()->blockBoundingRect(block);
    return {std::floor(shown.cursorToX(position - block.position())), blockRect.y() + shown.y(), 1, shown.height()};
}

void ZVTT_TextView::setCaretBlinking(bool blinking)
{
    if (!blinking) {
        if (m_caretTimer)
            m_caretTimer->stop();
        return;
    }
    if (!m_caretTimer) {
        m_caretTimer = new QTimer(this);
        QObject::connect(m_caretTimer, &QTimer::timeout, this, [this] {
            m_caretOn = !m_caretOn;
            if (m_delegate)
                m_delegate->drawInsertionPointInRect(*this, insertionPointRect(), m_caretOn);
        });
    }
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    m_caretTimer->start(flash > 0 ? flash / 2 : 500);
    m_caretOn = true;
    if (m_delegate)
        m_delegate->drawInsertionPointInRect(*this, insertionPointRect(), true);
}

bool ZVTT_TextView::isCaretBlinking() const { return m_caretTimer && m_caretTimer->isActive(); }
