#pragma once

// The photo browser's dark skin: views and cells that change only drawing
// or hit-testing and hold no data. Their images are drawn once per process
// (registerBrowserImages) and kept.

#include "controls/UmbraScrollView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QSplitterHandle>

class QMenu;
class QToolButton;

// Registers the browser's images with the kit; once per process.
void registerBrowserImages();

// Fills the dirty area with white 22/255 when it draws its background,
// else leaves it transparent.
class ZVBrowserScrollView : public UmbraScrollView {
    Q_OBJECT

public:
    static QColor backgroundFillColor();

    explicit ZVBrowserScrollView(QWidget* parent = nullptr);
    bool isOpaque() const { return false; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_drawsBackground = true;
};

class ZVBrowserTopScrollView : public ZVBrowserScrollView {
    Q_OBJECT

public:
    using ZVBrowserScrollView::ZVBrowserScrollView;
};

// Never draws a background: what lies behind shows through.
class ZVBrowserBottomScrollView : public UmbraScrollView {
    Q_OBJECT

public:
    explicit ZVBrowserBottomScrollView(QWidget* parent = nullptr);
    bool isOpaque() const { return false; }
};

// Clicks on the container's empty area go to the window's content view (so
// they move the palette); clicks on its subviews are theirs.
class ZVBrowserContainerView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    // The view a click at the point goes to.
    QWidget* hitTest(const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void forward(QMouseEvent* event);
};

// The picture list: items are never drawn highlighted; each selected row
// has the selection image stretched over it, in increasing row order.
class ZVBrowserComboTableView : public QListView {
    Q_OBJECT

public:
    explicit ZVBrowserComboTableView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The library pop-up's drawing: the left, fill and right images (the
// pressed ones while highlighted), the selected item's 16 × 16 image and its
// title on one line, cut at the tail.
class ZVBrowserLibraryPopupButtonCell {
public:
    ZVBrowserLibraryPopupButtonCell();
    // Line breaks become blanks.
    static QString displayedTitle(const QString& title);
    static QFont titleFont();
    static QColor titleColor() { return QColor::fromRgbF(1, 1, 1, 0.8f); }
    // Where the title goes in the frame; `hasImage` when the item has one.
    QRect titleRect(const QRect& frame, const QString& title, bool hasImage) const;
    void draw(QPainter& painter, const QRect& frame, bool highlighted, const QString& title,
              const QIcon& image) const;
    const QImage& leftImage(bool highlighted) const { return m_images[highlighted][0]; }

private:
    QImage m_images[2][3]; // normal, pressed × left, fill, right
};

// Shows its menu when released; the checked item is the selected one.
class ZVBrowserLibraryPopupButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ZVBrowserLibraryPopupButton(QWidget* parent = nullptr);
    QMenu* menu() const { return m_menu; }
    QAction* selectedItem() const;
    void selectItem(QAction* item);
    const ZVBrowserLibraryPopupButtonCell& cell() const { return m_cell; }
    QSize sizeHint() const override { return {120, 20}; }

Q_SIGNALS:
    void itemSelected(QAction* item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMenu();

    ZVBrowserLibraryPopupButtonCell m_cell;
    QMenu* m_menu = nullptr;
};

// The filter field's drawing: the three field images at half opacity.
class ZVBrowserSearchFieldCell {
public:
    ZVBrowserSearchFieldCell();
    void drawBackground(QPainter& painter, const QRect& frame) const;

private:
    QImage m_left, m_middle, m_right;
};

// White 11-point text on the field images, the search button at its left
// and the cancel button ("RS") only while there is text.
class ZVBrowserSearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit ZVBrowserSearchField(QWidget* parent = nullptr);
    QToolButton* searchButton() const { return m_searchButton; }
    QToolButton* cancelButton() const { return m_cancelButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();

    ZVBrowserSearchFieldCell m_cell;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
};

// The split view of the source and picture lists: an 11-point divider
// drawn over the panel background with the split and dot images.
class ZVBrowserSplitView : public QSplitter {
    Q_OBJECT

public:
    static constexpr int dividerThickness = 11;
    explicit ZVBrowserSplitView(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

class ZVBrowserSplitterHandle : public QSplitterHandle {
    Q_OBJECT

public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent* event) override;
};
