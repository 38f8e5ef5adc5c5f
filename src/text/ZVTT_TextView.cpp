/*
 * Edits the text of a layer: it keeps the document, a cursor for caret and selection, the typing
 * format and the stretch an input method is still composing. Edits from keys, the menu and input
 * methods change the document and then call selectionDidChange, which renews the typing format,
 * restarts the caret and tells the delegate. The widget takes no mouse events itself: a selection
 * starts in mouseDown, which is given the canvas, and the view follows the drag as an event filter
 * on it. Setters that change the container, typesetter or document call relayout.
 */
#include "text/ZVTT_TextView.h"

#include "text/ZVTT_PointTextLayout.h"
#include "text/ZVTT_TextStorage.h"

#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "text/ZVTextTool.h"
#include "tools/ZVTool.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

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
    setAttribute(Qt::WA_InputMethodEnabled);
    // Clicks pass through to what lies below, which is why dragging is followed by eventFilter on
    // the canvas and not by mouse handlers here.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
}

ZVTT_TextView::~ZVTT_TextView() = default;

ZVTT_TextView::Pointer ZVTT_TextView::create() { return Pointer(new ZVTT_TextView()); }

// Fields are written directly, not through the setters, so the copy is laid out once, by the
// relayout at the end. The copy points to the same typesetter as this view. The selection is
// carried over as a range, so its anchor is always at the start, whichever way it was dragged.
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

void ZVTT_TextView::setTextStorage(std::unique_ptr<ZVTT_TextStorage> storage)
{
    // The cursor lets go of the old document before that is deleted. The new storage gets this
    // view as its parent before the unique_ptr gives it up, so it has an owner throughout. It must
    // not be null.
    m_selection = QTextCursor();
    delete m_textStorage;
    storage->setParent(this);
    m_textStorage = storage.release();
    m_selection = QTextCursor(m_textStorage);
    relayout();
}

// The separators are replaced one character for one, so an index into the result is also a
// position in the document.
QString ZVTT_TextView::string() const
{
    // One line break between paragraphs, as the text system keeps them.
    QString text = m_textStorage->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The caret goes to the start and the delegate is not told; TT_menuAction_clear calls
// selectionDidChange itself for that.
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
    // characterCount includes the final paragraph separator, which the caret cannot pass. For
    // "abc" it is 4 and the last position 3, so a range at 2 of length 10 selects from 2 to 3.
    const int last = std::max(0, m_textStorage->characterCount() - 1);
    const int from = std::clamp(range.location, 0, last);
    const int to = std::clamp(range.location + range.length, from, last);
    m_selection = QTextCursor(m_textStorage);
    m_selection.setPosition(from);
    m_selection.setPosition(to, QTextCursor::KeepAnchor);
}

// With keepBounds the bounds stay as they were and the new frame only changes the scale between
// the two; otherwise they take the frame's size and the scale is 1. A container that tracks the
// view follows the bounds, not the frame, so scaling alone does not lay the text out again.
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
    // The same size returns early and costs no layout. Of a new size only the width reaches the
    // layout, through relayout.
    if (size == m_containerSize)
        return;
    m_containerSize = size;
    relayout();
}

// Takes effect at the next TT_setRealFrame; the container is not resized here.
void ZVTT_TextView::setTracksTextView(bool width, bool height)
{
    m_widthTracksTextView = width;
    m_heightTracksTextView = height;
}

// Having a typesetter or not is what makes installLayout choose between point text and box text.
void ZVTT_TextView::setTypesetter(ZVTT_TypeSetter::Pointer typesetter)
{
    m_typesetter = std::move(typesetter);
    relayout();
}

// Needed after a change of container, typesetter or document. Edits through the cursor do without
// it, since the document reports them to its layout itself.
void ZVTT_TextView::relayout()
{
    ZVTT_TextSystem::installLayout(*m_textStorage, m_typesetter, m_containerSize.width);
}

// Gives one rectangle for each line the range touches, so a range over three lines yields three.
// An empty range yields none.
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
            // The last line of a block also owns the paragraph separator. In "ab" at position 0
            // the line ends at 3, so the range at 2 of length 1, just the line break, still gives
            // a rectangle of no width but the line's height.
            const int lineEnd = lineStart + line.textLength() + (i == layout->lineCount() - 1 ? 1 : 0);
            const int a = std::max(from, lineStart);
            const int b = std::min(to, lineEnd);
            if (a >= b)
                continue;
            const double left = line.cursorToX(a - start);
            // Through the line's end when the range goes on past it.
            const double right = b >= lineEnd ? std::max(line.x() + line.naturalTextWidth(), line.cursorToX(b - start))
                                              : line.cursorToX(b - start);
            // In right-to-left text the x of the range's end can lie left of its start, hence the
            // minimum and the absolute width.
            rects.push_back({position.x() + std::min(left, right), position.y() + line.y(), std::abs(right - left),
                             line.height()});
        }
    }
    return rects;
}

platform::Rect ZVTT_TextView::boundingRectForCharacterRange(Range range) const
{
    // Stays zeroRect when the range has no rectangles.
    platform::Rect united = platform::zeroRect;
    for (const platform::Rect& rect : rectsForCharacterRange(range))
        united = platform::unionRect(united, rect);
    return united;
}

QMenu* ZVTT_TextView::menu(QWidget* parent) const
{
    auto* menu = new QMenu(ZVLocalizedString("Editable Text Layer contextual menu"), parent);
    // The method is const but its actions change the view. They hold a plain pointer to it, so the
    // view must outlive the menu.
    auto* view = const_cast<ZVTT_TextView*>(this);
    const auto add = [menu](const char* title, int tag, std::function<void()> action) {
        QAction* item = menu->addAction(ZVLocalizedString(title));
        item->setData(tag);
        // The menu is the context of the connection, so the action goes away with it.
        QObject::connect(item, &QAction::triggered, menu, action);
    };
    add("Select All", 100, [view] { view->selectAll(); });
    menu->addSeparator();
    add("Cut", 102, [view] { view->cut(); });
    add("Copy", 103, [view] { view->copyToClipboard(); });
    add("Paste", 104, [view] { view->paste(); });
    add("Clear", 105, [view] { view->TT_menuAction_clear(); });
    const auto validate = [view, menu] {
        for (QAction* item : menu->actions())
            if (!item->isSeparator())
                item->setEnabled(view->validateMenuItem(item->data().toInt()));
    };
    validate();
    // Items are checked once now and again each time the menu opens, because the text may have
    // changed in between.
    QObject::connect(menu, &QMenu::aboutToShow, menu, validate);
    return menu;
}

// Only Clear depends on the text; the other items stay enabled.
bool ZVTT_TextView::validateMenuItem(int tag) const { return tag != 105 || !m_textStorage->isEmpty(); }

void ZVTT_TextView::TT_menuAction_clear()
{
    // The composed stretch is forgotten first, since its positions mean nothing once the text is
    // gone. The typing format survives, because selectionDidChange leaves it alone while the text
    // is empty.
    m_markedLength = 0;
    setString(QString());
    selectionDidChange(false);
}

// Editing.

void ZVTT_TextView::insertText(const QString& text)
{
    // The final text takes the place of the stretch being composed, so that stretch is selected
    // and then removed like any selection.
    if (m_markedLength > 0) {
        m_selection.setPosition(m_markedStart);
        m_selection.setPosition(m_markedStart + m_markedLength, QTextCursor::KeepAnchor);
        m_markedLength = 0;
    }
    QString paragraphs = text;
    // The pair is replaced before the single carriage return, or it would become two breaks.
    // "a\r\nb\rc" turns into three lines, joined by two insertBlock calls.
    paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The edit block groups removal and insertion, so the document is laid out once for all of it.
    m_selection.beginEditBlock();
    m_selection.removeSelectedText();
    const QStringList lines = paragraphs.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A new paragraph takes the format of the one it is split from, so the alignment carries
        // on.
        if (i > 0)
            m_selection.insertBlock(m_selection.blockFormat(), m_typingAttributes);
        if (!lines.at(i).isEmpty())
            m_selection.insertText(lines.at(i), m_typingAttributes);
    }
    m_selection.endEditBlock();
    selectionDidChange(false);
}

// Shows text an input method is still composing. An earlier composed stretch is replaced; without
// one the current selection is. Empty text just removes it and leaves the length at 0, which means
// nothing is being composed.
void ZVTT_TextView::setMarkedText(const QString& text, int caret)
{
    if (m_markedLength > 0) {
        m_selection.setPosition(m_markedStart);
        m_selection.setPosition(m_markedStart + m_markedLength, QTextCursor::KeepAnchor);
    }
    m_selection.beginEditBlock();
    m_selection.removeSelectedText();
    // Read after the removal, when the cursor stands where the new stretch will begin.
    m_markedStart = m_selection.position();
    m_markedLength = int(text.size());
    if (!text.isEmpty()) {
        QTextCharFormat marked = m_typingAttributes;
        marked.setFontUnderline(true);
        m_selection.insertText(text, marked);
    }
    m_selection.endEditBlock();
    // The caret counts from the start of the stretch and is kept inside it: 9 in a stretch of 3
    // puts it at the end.
    m_selection.setPosition(m_markedStart + std::clamp(caret, 0, m_markedLength));
    selectionDidChange(false);
}

void ZVTT_TextView::deleteBackward()
{
    // Text being composed stays in the document as ordinary text; only the memory of where it lies
    // is dropped.
    m_markedLength = 0;
    // Without a selection the cursor first selects one character back. At the start of the text it
    // cannot move, so nothing is removed.
    if (!m_selection.hasSelection())
        m_selection.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    m_selection.removeSelectedText();
    selectionDidChange(false);
}

void ZVTT_TextView::deleteForward()
{
    m_markedLength = 0;
    if (!m_selection.hasSelection())
        m_selection.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    m_selection.removeSelectedText();
    selectionDidChange(false);
}

void ZVTT_TextView::selectAll()
{
    m_markedLength = 0;
    m_selection.select(QTextCursor::Document);
    selectionDidChange(false);
}

void ZVTT_TextView::copyToClipboard() const
{
    QString text = m_selection.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void ZVTT_TextView::cut()
{
    if (!m_selection.hasSelection())
        return;
    copyToClipboard();
    m_selection.removeSelectedText();
    selectionDidChange(false);
}

void ZVTT_TextView::paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    QString text = data->hasText() ? data->text() : QString();
    // HTML is used only when there is no plain text, and only its characters are taken; they get
    // the typing format in insertText.
    if (text.isEmpty() && data->hasHtml()) {
        QTextDocument html;
        html.setHtml(data->html());
        text = html.toPlainText();
    }
    if (text.isEmpty())
        return;
    // Indents and spacing of the paragraph go, as for every pasted text.
    QTextBlockFormat paragraph = m_selection.blockFormat();
    const Qt::Alignment alignment = paragraph.alignment();
    paragraph = QTextBlockFormat();
    paragraph.setAlignment(alignment);
    // Set before insertText runs, because that copies the current paragraph's format to each
    // paragraph it opens. All pasted lines so share the kept alignment.
    m_selection.setBlockFormat(paragraph);
    insertText(text);
}

// Returns true when the key is used up here; on false keyPressEvent passes it on. Editing keys are
// matched by key code first, then Command combinations, and what is left counts as typing.
bool ZVTT_TextView::handleKey(quint16 keyCode, quint32 flags, const QString& text)
{
    using namespace platform::MacKey;
    const bool option = flags & ZVModifiers::option;
    const bool command = flags & ZVModifiers::command;
    const bool shift = flags & ZVModifiers::shift;
    switch (keyCode) {
    case Delete:
        // With Option and a selection, Delete fills with the shared colour and removes nothing.
        // Command without Option asks for the other fill and is used up even without a delegate.
        // Option without a selection falls through and deletes one character.
        if (option && m_delegate && selectedRange().length > 0) {
            m_delegate->TT_fillEditedTextWithSharedColor(true);
            return true;
        }
        if (command && !option) {
            if (m_delegate)
                m_delegate->TT_fillEditedTextWithSharedColor(false);
            return true;
        }
        deleteBackward();
        return true;
    case ForwardDelete:
        deleteForward();
        return true;
    case Escape:
    case KeypadEnter:
        if (m_delegate)
            m_delegate->TT_Action_CommitCurrentEditingWithESC();
        return true;
    case Return:
        insertText(QStringLiteral("\n"));
        return true;
    case LeftArrow:
        moveCaret(command ? QTextCursor::StartOfLine : option ? QTextCursor::PreviousWord : QTextCursor::Left, shift);
        return true;
    case RightArrow:
        moveCaret(command ? QTextCursor::EndOfLine : option ? QTextCursor::NextWord : QTextCursor::Right, shift);
        return true;
    case UpArrow:
        moveCaret(command ? QTextCursor::Start : QTextCursor::Up, shift);
        return true;
    case DownArrow:
        moveCaret(command ? QTextCursor::End : QTextCursor::Down, shift);
        return true;
    case Home:
        moveCaret(QTextCursor::Start, shift);
        return true;
    case End:
        moveCaret(QTextCursor::End, shift);
        return true;
    default:
        break;
    }
    if (command)
        return performKeyEquivalent(keyCode, flags, text.toLower());
    if (flags & ZVModifiers::control)
        return false;
    QString typed = text;
    // Control characters are taken out of the typed text. A key that gives nothing else, such as
    // Tab, leaves it empty and is refused.
    typed.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (typed.isEmpty())
        return false;
    insertText(typed);
    return true;
}

bool ZVTT_TextView::performKeyEquivalent(quint16 keyCode, quint32 flags, const QString& characters)
{
    // Command must be the only one of the four modifiers, so Shift-Command-A is refused.
    if ((flags & ZVModifiers::shiftControlOptionCommand) != ZVModifiers::command)
        return false;
    using namespace platform::MacKey;
    switch (keyCode) {
    case A:
        selectAll();
        return true;
    case C:
        copyToClipboard();
        return true;
    case X:
        cut();
        return true;
    case V:
        paste();
        return true;
    default:
        return false;
    }
}

void ZVTT_TextView::moveCaret(QTextCursor::MoveOperation operation, bool extend)
{
    // Moving the caret ends the composition and leaves its text in place; a later insertText will
    // not replace it.
    m_markedLength = 0;
    m_selection.movePosition(operation, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    selectionDidChange(false);
}

void ZVTT_TextView::selectionDidChange(bool stillSelecting)
{
    // New text takes the look of the text before the caret.
    if (!m_textStorage->isEmpty() && !m_selection.hasSelection()) {
        QTextCursor before(m_textStorage);
        // charFormat describes the character before the cursor. At position 0 there is none, so
        // position 1 is used, which gives the format of the first character.
        before.setPosition(std::max(1, m_selection.position()));
        const QTextCharFormat format = before.charFormat();
        // A format that names neither a font size nor a family does not replace the present one,
        // so the chosen font is not lost.
        if (format.hasProperty(QTextFormat::FontPointSize) || format.hasProperty(QTextFormat::FontFamilies))
            m_typingAttributes = format;
        // setMarkedText underlines what is being composed; without this line the text typed next
        // would take the underline over.
        m_typingAttributes.setFontUnderline(false);
    }
    if (isCaretBlinking())
        setCaretBlinking(true);
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(*this, stillSelecting);
}

// The mouse.

platform::Point ZVTT_TextView::containerPointFromViewPoint(platform::Point viewPoint) const
{
    // The view's y goes up and the container's goes down, so y is measured from the frame's top.
    // With a frame at (10, 20) of 200 by 100 and bounds of 100 by 50, the point (110, 100) becomes
    // (50, 10). An empty frame gives scale 1 in place of a division by zero.
    const double sx = m_frame.size.width > 0 ? m_boundsSize.width / m_frame.size.width : 1;
    const double sy = m_frame.size.height > 0 ? m_boundsSize.height / m_frame.size.height : 1;
    return {(viewPoint.x - m_frame.origin.x) * sx,
            (m_frame.origin.y + m_frame.size.height - viewPoint.y) * sy};
}

int ZVTT_TextView::characterIndexForPoint(platform::Point point) const
{
    const QAbstractTextDocumentLayout* layout = m_textStorage->documentLayout();
    const double height = layout->documentSize().height();
    // A point above the text is moved into its first line and one below into its last, so hitTest
    // meets a line at the point's x.
    const double y = std::clamp(point.y, 0.0, std::max(0.0, height - 1));
    const int index = layout->hitTest(QPointF(point.x, y), Qt::FuzzyHit);
    return std::clamp(index, 0, std::max(0, m_textStorage->characterCount() - 1));
}

void ZVTT_TextView::mouseDown(const ZVViewEvent& event, ZVView& canvas)
{
    m_markedLength = 0;
    const int index = characterIndexForPoint(containerPointFromViewPoint(event.locationInView));
    const bool extend = event.modifierFlags & ZVModifiers::shift;
    m_selection.setPosition(index, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    // Read after the cursor has moved. With Shift the older anchor remains, and the drag goes on
    // extending from there.
    m_trackingAnchor = m_selection.anchor();
    selectionDidChange(false);
    setFocus(Qt::MouseFocusReason);
    // Any tracking still open is closed first, so that its filter does not stay on the former
    // canvas.
    endTracking();
    m_trackedCanvas = &canvas;
    canvas.installEventFilter(this);
}

void ZVTT_TextView::endTracking()
{
    if (m_trackedCanvas)
        m_trackedCanvas->removeEventFilter(this);
    m_trackedCanvas = nullptr;
}

bool ZVTT_TextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_trackedCanvas || !m_trackedCanvas)
        return QWidget::eventFilter(watched, event);
    auto* canvas = static_cast<ZVView*>(m_trackedCanvas);
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A move without the left button means its release never came through here. Tracking ends,
        // and the canvas gets the event.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            endTracking();
            return false;
        }
        const platform::Point point = containerPointFromViewPoint(canvas->viewPointFromWidgetPoint(mouse->position()));
        // Each move rebuilds the selection from the anchor of the mouse down, so dragging back
        // past it turns the selection round.
        m_selection.setPosition(m_trackingAnchor);
        m_selection.setPosition(characterIndexForPoint(point), QTextCursor::KeepAnchor);
        // True tells the delegate the drag is still going on; the release reports the same
        // selection with false.
        selectionDidChange(true);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        endTracking();
        selectionDidChange(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Keys and the input method.

bool ZVTT_TextView::event(QEvent* event)
{
    // The view's own keys go to it before the menus' shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const quint16 code = platform::KeyCodes::macKeyCodeForEvent(*key).value_or(0xffff);
        const quint32 flags = platform::KeyCodes::modifierFlagsFromQt(key->modifiers());
        // Accepting the override makes Qt send the key as a normal press to this view instead of
        // triggering a shortcut. The arrow test relies on the codes running without a gap from
        // LeftArrow to UpArrow.
        const bool editingKey = code == platform::MacKey::Delete || code == platform::MacKey::ForwardDelete
                             || code == platform::MacKey::Escape || code == platform::MacKey::KeypadEnter
                             || code == platform::MacKey::Return || (code >= platform::MacKey::LeftArrow
                                                                     && code <= platform::MacKey::UpArrow);
        const bool equivalent = (flags & ZVModifiers::shiftControlOptionCommand) == ZVModifiers::command
                             && (code == platform::MacKey::A || code == platform::MacKey::C
                                 || code == platform::MacKey::X || code == platform::MacKey::V);
        // Option alone still counts as typing, since it produces characters of its own.
        const bool typing = !(flags & (ZVModifiers::command | ZVModifiers::control)) && !key->text().isEmpty();
        if (editingKey || equivalent || typing) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ZVTT_TextView::keyPressEvent(QKeyEvent* event)
{
    const quint16 code = platform::KeyCodes::macKeyCodeForEvent(*event).value_or(0xffff);
    const quint32 flags = platform::KeyCodes::modifierFlagsFromQt(event->modifiers());
    if (handleKey(code, flags, event->text()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void ZVTT_TextView::inputMethodEvent(QInputMethodEvent* event)
{
    // One event can both commit text and start a new composition, so the commit comes first and
    // the new stretch begins after it. An event with neither, while something is being composed,
    // cancels it and removes its text.
    if (!event->commitString().isEmpty() || (event->preeditString().isEmpty() && m_markedLength > 0)) {
        if (event->commitString().isEmpty()) {
            setMarkedText(QString(), 0);
            m_markedLength = 0;
        } else {
            insertText(event->commitString());
        }
    }
    if (!event->preeditString().isEmpty()) {
        // The caret stands at the end of the composed text unless the event carries a cursor
        // position.
        int caret = int(event->preeditString().size());
        for (const QInputMethodEvent::Attribute& attribute : event->attributes())
            if (attribute.type == QInputMethodEvent::Cursor)
                caret = attribute.start;
        setMarkedText(event->preeditString(), caret);
    }
    event->accept();
}

QVariant ZVTT_TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        // The caret's rectangle is in container units and is scaled to the frame's place in the
        // widget. Both run downward, so y is not flipped.
        const platform::Rect caret = insertionPointRect();
        const QRectF frame = m_frameInWidget.isNull() ? QRectF(rect()) : m_frameInWidget;
        const double sx = m_boundsSize.width > 0 ? frame.width() / m_boundsSize.width : 1;
        const double sy = m_boundsSize.height > 0 ? frame.height() / m_boundsSize.height : 1;
        return QRectF(frame.x() + caret.origin.x * sx, frame.y() + caret.origin.y * sy, 1, caret.size.height * sy);
    }
    case Qt::ImCursorPosition:
        // Counted from the start of the paragraph, because the surrounding text given below is
        // that paragraph alone.
        return m_selection.position() - m_selection.block().position();
    case Qt::ImSurroundingText:
        return m_selection.block().text();
    case Qt::ImCurrentSelection:
        return m_selection.selectedText();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void ZVTT_TextView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A click on the canvas under the text does not take the keys away.
    if (!m_forceResignFirstResponder && parentWidget() && QApplication::focusWidget() == parentWidget())
        QMetaObject::invokeMethod(this, [this] {
            if (!m_forceResignFirstResponder && parentWidget() && isVisible())
                setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
}

platform::Rect ZVTT_TextView::insertionPointRect() const
{
    // In container coordinates, at the start of the selection if there is one.
    const int position = m_selection.selectionStart();
    const QTextBlock block = m_textStorage->findBlock(position);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0) {
        // Without a laid-out line the height comes from the typing font, completed by the
        // document's default font and measured at 72 dpi like the text itself.
        const double height = QFontMetricsF(m_typingAttributes.font().resolve(m_textStorage->defaultFont()),
                                            ZVTT_TextSystem::paintDevice())
                                  .height();
        return {0, 0, 1, height};
    }
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    // If no line holds the position, the last line of the paragraph is used.
    const QTextLine shown = line.isValid() ? line : layout->lineAt(layout->lineCount() - 1);
    const QRectF blockRect = m_textStorage->documentLayout()->blockBoundingRect(block);
    return {std::floor(shown.cursorToX(position - block.position())), blockRect.y() + shown.y(), 1, shown.height()};
}

// Starting while it already blinks is allowed and begins a new interval with the caret shown. The
// timer is made at the first start and kept; stopping it draws nothing.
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
    // The flash time covers one phase on and one off, so each gets half: 1000 ms gives a tick
    // every 500. A time of zero or less also gives 500.
    m_caretTimer->start(flash > 0 ? flash / 2 : 500);
    m_caretOn = true;
    if (m_delegate)
        m_delegate->drawInsertionPointInRect(*this, insertionPointRect(), true);
}

bool ZVTT_TextView::isCaretBlinking() const { return m_caretTimer && m_caretTimer->isActive(); }
