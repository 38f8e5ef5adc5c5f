/*
 * Gives a Qt line edit a dark look, an action and optional trimming of characters at both ends of
 * its text. Until installCell() runs, the field keeps the platform's look; after that a LookEffect
 * paints the bezel and the shadow, reading the field's state at each drawing. A user's edit goes
 * through textWasEdited(), which trims first and then reports the change. The end of editing goes
 * through controlTextDidEndEditing(), and both paths end in sendAction().
 */
#include "controls/UmbraTextField.h"

#include "controls/UmbraStyle.h"
#include "controls/UmbraTextFieldCell.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// Draws the dark bezel under the platform's text drawing and the shadow
// around the letters, cursor and selection that the platform draws.
class UmbraTextField::LookEffect : public QGraphicsEffect {
public:
    explicit LookEffect(UmbraTextField* field) : QGraphicsEffect(field), m_field(field) {}

    // The effect claims no room beyond the field, so the shadow has to fit inside it.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect; }

protected:
    // Painted from back to front: bezel, shadow, then the platform's own drawing.
    void draw(QPainter* painter) override
    {
        if (m_field->m_cell && m_field->m_bezeled)
            m_field->m_cell->_drawCustomBackgroundWithCellFrame(*painter, QRectF(m_field->rect()));
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (m_field->drawsTextShadow()) {
            // attributedStringValue() always fills in the shadow, so value() finds one here; keep
            // that so if it changes.
            const ZVDropShadow shadow = m_field->attributedStringValue().shadow.value();
            QImage image = source.toImage();
            const QImage cast = shadow.shadowOfImage(image);
            const double margin = shadow.margin();
            // The cast image starts one margin up and left of the text: a margin of 4 with no
            // shadow offset puts it at (-4, -4) from the source.
            painter->drawImage(QPointF(offset) + shadow.offset() - QPointF(margin, margin), cast);
        }
        painter->drawPixmap(offset, source);
    }

private:
    UmbraTextField* m_field;
};

UmbraTextField::CharacterSet UmbraTextField::whitespaceCharacterSet()
{
    return [](QChar c) { return c.isSpace(); };
}

UmbraTextField::CharacterSet UmbraTextField::characterSetWithCharactersInString(const QString& characters)
{
    // The lambda holds its own copy of the characters, so the set can outlive the argument.
    return [characters](QChar c) { return characters.contains(c); };
}

UmbraTextField::UmbraTextField(QWidget* parent) : QLineEdit(parent)
{
    setFont(fieldFont());
    QPalette colors = palette();
    colors.setColor(QPalette::Text, textColor());
    setPalette(colors);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // textEdited comes only from the user's edits, so text set by code is neither trimmed nor
    // reported.
    connect(this, &QLineEdit::textEdited, this, [this] { textWasEdited(); });
    // Qt emits returnPressed before editingFinished, so the flag is already set when the end of
    // editing is handled.
    connect(this, &QLineEdit::returnPressed, this, [this] { m_returnPressed = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
}

UmbraTextField::~UmbraTextField() = default;

QFont UmbraTextField::fieldFont() { return UmbraStyle::systemFontOfSize(11); }

void UmbraTextField::awakeFromNib()
{
    auto cell = std::make_unique<UmbraTextFieldCell>(stringValue());
    installCell(std::move(cell));
}

// Copies the field's settings into the cell while the local pointer still owns it, then makes it
// the field's cell. The cell must not be null. Installing also resets the field: the background is
// switched off and the font returns to fieldFont(), though the cell has received the font set
// before.
void UmbraTextField::installCell(std::unique_ptr<UmbraTextFieldCell> cell)
{
    // The formatter (Qt's validator) belongs to the field and outlives the swap.
    cell->setAlignment(alignment());
    cell->setFont(font());
    cell->setEnabled(isEnabled());
    cell->setBordered(m_bordered);
    cell->setBezeled(m_bezeled);
    cell->setEditable(isEditable());
    cell->setContinuous(m_continuous);
    cell->setAction(m_action);
    cell->setControlView(this);
    m_cell = std::move(cell);
    m_drawsBackground = false;
    setFont(fieldFont());
    applyLook();
    setStringValue(stringValue());
}

// The dark look: no platform frame or fill; the effect draws the bezel and the shadow.
void UmbraTextField::applyLook()
{
    if (!m_cell)
        return;
    setFrame(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, m_drawsBackground ? colors.color(QPalette::Base) : QColor(Qt::transparent));
    colors.setColor(QPalette::Text, textColor());
    setPalette(colors);
    setAutoFillBackground(false);
    // The bezel leaves room for its one-point line.
    setTextMargins(m_bezeled ? 2 : 0, 0, m_bezeled ? 2 : 0, 0);
    // This runs at each change of look, but the effect is made once; the field owns it.
    if (!graphicsEffect())
        setGraphicsEffect(new LookEffect(this));
    update();
}

// With a cell, the effect draws the bezel and applyLook() adapts the text margins. Without one,
// Qt's frame stands in and shows while either the bezel or the border is on.
void UmbraTextField::setBezeled(bool bezeled)
{
    m_bezeled = bezeled;
    if (m_cell)
        m_cell->setBezeled(bezeled);
    else
        setFrame(bezeled || m_bordered);
    applyLook();
}

void UmbraTextField::setBordered(bool bordered)
{
    m_bordered = bordered;
    if (m_cell)
        m_cell->setBordered(bordered);
    else
        setFrame(m_bezeled || bordered);
}

void UmbraTextField::setEditable(bool editable)
{
    setReadOnly(!editable);
    if (m_cell)
        m_cell->setEditable(editable);
}

void UmbraTextField::setSelectable(bool selectable)
{
    m_selectable = selectable;
    // Taking the focus policy away stops clicks and the Tab key; the mouse handlers below turn
    // away the rest.
    setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
    if (!selectable)
        deselect();
}

void UmbraTextField::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    if (m_cell) {
        applyLook();
        return;
    }
    QPalette colors = palette();
    // Before a cell is installed, the fill comes from the default palette, as this field's own
    // base colour may already be transparent.
    colors.setColor(QPalette::Base, draws ? QPalette().color(QPalette::Base) : QColor(Qt::transparent));
    setPalette(colors);
}

bool UmbraTextField::sendAction()
{
    if (!m_action)
        return false;
    m_action(this);
    return true;
}

void UmbraTextField::setStringValue(const QString& string)
{
    setText(string);
    // The shadow is part of the look and applies to whatever the text is.
    update();
}

ZVAttributedString UmbraTextField::attributedStringValue() const
{
    ZVAttributedString value{text(), UmbraTextAttributes(fieldFont(), textColor()), std::nullopt};
    value.shadow = ZVDropShadow(Qt::black, 2.0, QPointF(0, 0));
    return value;
}

// Needs a character set in place. For spaces, " a b " gives start 1 and end 4, so "a b" remains
// with its inner space. When every character matches, start meets end and the result is empty.
QString UmbraTextField::trimmed(const QString& text) const
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && m_characterSet(text.at(start)))
        ++start;
    while (end > start && m_characterSet(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// True lets the caller make the change; false means it has been made here, trimmed. Replacing one
// character at 1 in "abc" with "X" gives "aXc". A location at or past the end appends, and a
// length that reaches too far is cut to what is left.
bool UmbraTextField::textViewShouldChangeTextInRange(Range range, const QString& replacementString)
{
    if (!m_characterSet)
        return true;
    QString candidate = stringValue();
    if (candidate.size() > range.location)
        candidate.replace(range.location, std::min(range.length, candidate.size() - range.location), replacementString);
    else
        candidate.append(replacementString);
    const QString result = trimmed(candidate);
    restoreText(result, range.location + replacementString.size());
    return false;
}

// Trailing characters trimmed away can leave the caret past the end: it stops there.
void UmbraTextField::restoreText(const QString& text, qsizetype caret)
{
    m_selectionRange = Range{std::min(caret, text.size()), 0};
    // While this is set, textWasEdited() does not trim again and textViewWillChangeSelection()
    // answers the stored caret instead of the proposed one.
    m_restore = true;
    setStringValue(text);
    setCursorPosition(static_cast<int>(m_selectionRange.location));
    m_restore = false;
}

UmbraTextField::Range UmbraTextField::textViewWillChangeSelection(Range, Range newRange) const
{
    return m_restore ? m_selectionRange : newRange;
}

// Qt applies an edit before it tells; the trimmed text then replaces it, with
// the caret where the edit left it, as when the field applies the change itself.
void UmbraTextField::textWasEdited()
{
    if (m_characterSet && !m_restore) {
        const QString edited = text();
        const QString result = trimmed(edited);
        // Unchanged text is left alone, because setting it again would move the caret and drop
        // Qt's undo history. With spaces trimmed, "ab " with the caret at 3 becomes "ab" with the
        // caret at 2.
        if (result != edited)
            restoreText(result, cursorPosition());
    }
    // Comes after the trimming, so a continuous action sees the final text.
    controlTextDidChange();
}

void UmbraTextField::controlTextDidChange()
{
    if (m_continuous)
        sendAction();
}

void UmbraTextField::controlTextDidEndEditing()
{
    const bool returnPressed = m_returnPressed;
    // Cleared before the action runs: if the action ends editing again, for example by moving the
    // focus, that does not count as a second Return.
    m_returnPressed = false;
    if (returnPressed || m_sendsActionOnEndEditing)
        sendAction();
}

void UmbraTextField::mousePressEvent(QMouseEvent* event)
{
    // An ignored event goes on to the parent widget, so a field that cannot be selected lets
    // clicks through. The two handlers below do the same for double clicks and drags.
    if (!m_selectable) {
        event->ignore();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void UmbraTextField::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_selectable) {
        event->ignore();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void UmbraTextField::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selectable) {
        event->ignore();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}
