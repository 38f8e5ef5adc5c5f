#pragma once

// ZVTT_TextView: the rich text of one text layer and the state of its
// editing surface: the text document (runs in character formats, alignment
// in block formats), the selection, the typing attributes, the real frame
// and bounds, the text container's size and settings, and the typesetter of
// point text. It never paints: the canvas shows the layer's rendering.
//
// Container coordinates are top-down from the text frame's top-left corner.
//
//   auto view = ZVTT_TextView::create();
//   tool.TT_setupPrimaryParamsForTextView(view.get(), false);
//   view->setTypesetter(std::make_shared<ZVTT_TypeSetter>());
//   auto copy = view->copy();              // same text, same typesetter
//
// Main thread only.

#include "platform/Geometry.h"
#include "text/ZVTT_TypeSetter.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QTextDocument;
class ZVTextTool;
class ZVTT_TextStorage;
class ZVView;
struct ZVViewEvent;

class ZVTT_TextView : public QWidget {
    Q_OBJECT

public:
    using Pointer = std::shared_ptr<ZVTT_TextView>;

    // An empty text in a document that loads no resource.
    static Pointer create();
    ~ZVTT_TextView() override;

    // Same text with every attribute, container, frame, bounds, typing
    // attributes, settings, zoom, focus flag, delegate and typesetter.
    Pointer copy() const;

    QTextDocument* textStorage() const { return m_textStorage; }
    // Replaces the whole text by a copy of the document.
    void setAttributedString(const QTextDocument& text);
    // Replaces the whole text by this storage, which the view keeps: a text
    // of many formats is not copied again.
    void setTextStorage(std::unique_ptr<ZVTT_TextStorage> storage);
    QString string() const;
    void setString(const QString& string);

    const QTextCharFormat& typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(const QTextCharFormat& attributes) { m_typingAttributes = attributes; }

    // One selected range: position and length in characters.
    struct Range {
        int location = 0;
        int length = 0;
    };
    Range selectedRange() const;
    void setSelectedRange(Range range);
    // In container coordinates, one per line fragment the range crosses.
    std::vector<platform::Rect> rectsForCharacterRange(Range range) const;
    // The bounding rectangles of the characters, in container coordinates.
    platform::Rect boundingRectForCharacterRange(Range range) const;

    // The text system's own resizing cannot move or resize the view.
    void setFrameOrigin(platform::Point) {}
    void setFrameSize(platform::Size) {}
    void TT_setRealFrame(const platform::Rect& frame, bool keepBounds = false);
    const platform::Rect& frame() const { return m_frame; }
    // Where the frame lies in the widget's own pixels (y down), for the
    // input method's caret; the widget itself may be larger.
    void TT_setFrameInWidget(const QRectF& frame) { m_frameInWidget = frame; }
    platform::Size boundsSize() const { return m_boundsSize; }
    void setBoundsSize(platform::Size size) { m_boundsSize = size; }
    platform::Size minSize() const { return m_minSize; }
    void setMinSize(platform::Size size) { m_minSize = size; }
    platform::Size maxSize() const { return m_maxSize; }
    void setMaxSize(platform::Size size) { m_maxSize = size; }
    bool isHorizontallyResizable() const { return m_horizontallyResizable; }
    bool isVerticallyResizable() const { return m_verticallyResizable; }
    void setResizable(bool horizontally, bool vertically);

    // The text container.
    platform::Size containerSize() const { return m_containerSize; }
    void setContainerSize(platform::Size size);
    bool widthTracksTextView() const { return m_widthTracksTextView; }
    bool heightTracksTextView() const { return m_heightTracksTextView; }
    void setTracksTextView(bool width, bool height);
    double lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(double padding) { m_lineFragmentPadding = padding; }

    // Point text has one; box text keeps Qt's own layout.
    const ZVTT_TypeSetter::Pointer& typesetter() const { return m_typesetter; }
    void setTypesetter(ZVTT_TypeSetter::Pointer typesetter);
    // Lays the text out again at the container's width.
    void relayout();

    // Fixed answers.
    bool usesRuler() const { return false; }
    bool isRulerVisible() const { return false; }
    bool isFlipped() const { return true; }
    bool isOpaque() const { return false; }
    bool allowsUndo() const { return true; }
    bool importsGraphics() const { return false; }
    bool acceptsFirstResponder() const { return true; }
    bool usesFontPanel() const { return m_usesFontPanel; }
    void setUsesFontPanel(bool uses) { m_usesFontPanel = uses; }

    float zoomValue() const { return m_zoomValue; }
    void TT_setZoomValue(float zoom) { m_zoomValue = zoom; }
    void TT_setForceResignFirstResponder(bool force) { m_forceResignFirstResponder = force; }
    bool resignFirstResponder() const { return m_forceResignFirstResponder; }

    // The caret: one pixel wide and a line tall at the selection's start, in
    // bounds coordinates (unzoomed, top-down).
    platform::Rect insertionPointRect() const;
    // Blinks the caret through the delegate at the platform's cursor-flash
    // rate, on first; off stops it.
    void setCaretBlinking(bool blinking);
    bool isCaretBlinking() const;

    // The contextual menu while the text is edited: a new menu the caller
    // owns, its items validated as it shows.
    QMenu* menu(QWidget* parent) const;
    // The item tagged 105 ("Clear") only while there is text.
    bool validateMenuItem(int tag) const;
    // Empties the text and tells the delegate.
    void TT_menuAction_clear();

    // Editing, as the keys and the menu do it.

    // Replaces the selection (and any marked text) by the text in the
    // typing attributes; line breaks make paragraphs.
    void insertText(const QString& text);
    // The input method's text being composed: it is part of the text (so
    // the rendering shows it) until it is committed or replaced.
    void setMarkedText(const QString& text, int caret);
    bool hasMarkedText() const { return m_markedLength > 0; }
    void unmarkText() { m_markedLength = 0; }
    void deleteBackward();
    void deleteForward();
    void selectAll();
    void copyToClipboard() const;
    void cut();
    // The clipboard's plain text (HTML made plain) in the typing
    // attributes: pasted text never brings its own look.
    void paste();
    // Keys as the view takes them: the colour fills by Delete, the commit
    // by Escape and keypad Enter, editing and moving keys; false for a key
    // the view leaves to others.
    bool handleKey(quint16 keyCode, quint32 modifierFlags, const QString& text);
    // A key equivalent the view performs (select all, copy, cut, paste).
    bool performKeyEquivalent(quint16 keyCode, quint32 modifierFlags, const QString& characters);

    // The mouse, handed over by the text tool: the caret goes where the
    // layout's hit test puts the click (past a glyph's middle goes after
    // it), then the drag extends the selection until the button is let go.
    void mouseDown(const ZVViewEvent& event, ZVView& canvas);
    // Character index under a point in container coordinates.
    int characterIndexForPoint(platform::Point point) const;
    // A point of the canvas's view coordinates in container coordinates,
    // through the view's zoomed frame.
    platform::Point containerPointFromViewPoint(platform::Point viewPoint) const;

    // Not owned: the text tool.
    ZVTextTool* delegate() const { return m_delegate; }
    void setDelegate(ZVTextTool* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZVTT_TextView();
    // After the selection moved: the typing attributes follow the text
    // before the caret, the caret shows, the delegate hears of it.
    void selectionDidChange(bool stillSelecting);
    void moveCaret(QTextCursor::MoveOperation operation, bool extend);
    void endTracking();

    QTextDocument* m_textStorage = nullptr; // a child of the view
    QTextCursor m_selection;
    QTextCharFormat m_typingAttributes;
    platform::Rect m_frame;
    QRectF m_frameInWidget;
    platform::Size m_boundsSize;
    platform::Size m_minSize;
    platform::Size m_maxSize{16000, 16000};
    bool m_horizontallyResizable = false;
    bool m_verticallyResizable = true;
    platform::Size m_containerSize{16000, 16000};
    bool m_widthTracksTextView = true;
    bool m_heightTracksTextView = false;
    double m_lineFragmentPadding = 5;
    bool m_usesFontPanel = false;
    ZVTT_TypeSetter::Pointer m_typesetter;
    float m_zoomValue = 1;
    bool m_forceResignFirstResponder = false;
    ZVTextTool* m_delegate = nullptr;
    class QTimer* m_caretTimer = nullptr; // a child of the view
    bool m_caretOn = false;
    int m_markedStart = 0;
    int m_markedLength = 0;
    // While a click's drag extends the selection: the canvas watched.
    QWidget* m_trackedCanvas = nullptr;
    int m_trackingAnchor = 0;
};
