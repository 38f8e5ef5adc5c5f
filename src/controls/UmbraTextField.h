#pragma once

// The dark text field: white 11-point text with a soft black shadow around
// the letters, no focus ring, no background of its own and, when bezeled, the
// dark bezel of UmbraTextFieldCell. It can strip a set of characters from
// both ends of its text while the person types.
//
// Built in code, the field keeps the platform look until awakeFromNib(),
// which installs the dark cell with the field's settings.

#include "controls/ZVAttributedString.h"
#include "controls/ZVPlatformCell.h"

#include <QLineEdit>

#include <functional>
#include <memory>

class UmbraTextFieldCell;

class UmbraTextField : public QLineEdit {
    Q_OBJECT

public:
    // Which characters trimming removes; empty means no trimming.
    using CharacterSet = std::function<bool(QChar)>;
    static CharacterSet whitespaceCharacterSet();
    static CharacterSet characterSetWithCharactersInString(const QString& characters);

    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    explicit UmbraTextField(QWidget* parent = nullptr);
    ~UmbraTextField() override;

    virtual void awakeFromNib();
    UmbraTextFieldCell* cell() const { return m_cell.get(); }

    // The settings of the platform field that the dark cell copies.
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    bool sendsActionOnEndEditing() const { return m_sendsActionOnEndEditing; }
    void setSendsActionOnEndEditing(bool sends) { m_sendsActionOnEndEditing = sends; }
    const ZVAction& action() const { return m_action; }
    void setAction(ZVAction action) { m_action = std::move(action); }
    bool sendAction();

    // The fixed look: the system font at 11 points, white, no focus ring, not opaque.
    static QFont fieldFont();
    static QColor textColor() { return Qt::white; }
    int focusRingType() const { return 1; }
    bool isOpaque() const { return false; }

    virtual QString stringValue() const { return text(); }
    virtual void setStringValue(const QString& string);
    // The text with a shadow over its whole length: black, blur 2, no offset.
    ZVAttributedString attributedStringValue() const;

    void setTrimCharacterSet(CharacterSet characterSet) { m_characterSet = std::move(characterSet); }
    bool hasTrimCharacterSet() const { return static_cast<bool>(m_characterSet); }

    // The field editor's question before it applies a change: with a trim set
    // the field applies the trimmed result itself and answers false.
    bool textViewShouldChangeTextInRange(Range range, const QString& replacementString);
    // While the field rewrites its own text, selection changes answer the
    // selection it forces.
    Range textViewWillChangeSelection(Range oldRange, Range newRange) const;

protected:
    // The editor's notifications: each edit, and the end of editing.
    virtual void controlTextDidChange();
    virtual void controlTextDidEndEditing();

    // Whether the letters get their shadow; the secure field draws plainly.
    virtual bool drawsTextShadow() const { return true; }
    void installCell(std::unique_ptr<UmbraTextFieldCell> cell);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class LookEffect;
    friend class LookEffect;

    QString trimmed(const QString& text) const;
    void restoreText(const QString& text, qsizetype caret);
    void textWasEdited();
    void applyLook();

    std::unique_ptr<UmbraTextFieldCell> m_cell;
    CharacterSet m_characterSet;
    Range m_selectionRange;
    bool m_restore = false;
    bool m_bezeled = true;
    bool m_bordered = false;
    bool m_selectable = true;
    bool m_drawsBackground = true;
    bool m_continuous = false;
    bool m_sendsActionOnEndEditing = false;
    bool m_returnPressed = false;
    ZVAction m_action;
};
