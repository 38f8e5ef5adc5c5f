/*
 * Draws the browser's controls and handles their clicks. Images come by name through browserImage,
 * which registers them first, and the capsules of the pop-up and the filter field are put together
 * by drawThreePart. The picture list paints its selection under items that its delegate strips of
 * highlighting, the container passes mouse events on to whatever lies at the point, and the pop-up
 * keeps its current choice as the check mark in its own menu. The cells only draw; text and state
 * come from the widgets that hold them.
 */
#include "sharing/ZVBrowserViews.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButtonCell.h"
#include "controls/UmbraStyle.h"
#include "platform/Log.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <cmath>

namespace {

QImage browserImage(const char* name)
{
    registerBrowserImages();
    return UmbraImages::imageNamed(QLatin1String(name));
}

// Left and right at their own widths, the fill stretched between.
void drawThreePart(QPainter& painter, const QRect& frame, const QImage& left, const QImage& fill,
                   const QImage& right)
{
    // In a frame 100 wide with ends of 10 and 20, the fill takes x 10 to 79 and the right end
    // starts at 80. Below 30 the fill has no width and the right end, drawn last, covers part of
    // the left.
    const int leftWidth = left.width();
    const int rightWidth = right.width();
    painter.drawImage(QRect(frame.left(), frame.top(), leftWidth, frame.height()), left);
    painter.drawImage(QRect(frame.left() + leftWidth, frame.top(), std::max(0, frame.width() - leftWidth - rightWidth),
                            frame.height()),
                      fill);
    painter.drawImage(QRect(frame.right() + 1 - rightWidth, frame.top(), rightWidth, frame.height()), right);
}

// The list never draws its items highlighted: the view draws the selection.
class UnhighlightedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option is const, so a copy loses the selected and focus flags before the base class
        // draws; otherwise the style could paint its own highlight over the image the view has
        // drawn.
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        plain.palette.setColor(QPalette::Text, Qt::white);
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

// ---- Scroll views ----

QColor ZVBrowserScrollView::backgroundFillColor()
{
    static const QColor color = QColor::fromRgbF(22 / 255.0f, 22 / 255.0f, 22 / 255.0f, 1);
    return color;
}

ZVBrowserScrollView::ZVBrowserScrollView(QWidget* parent) : UmbraScrollView(parent)
{
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
}

void ZVBrowserScrollView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    viewport()->update();
}

void ZVBrowserScrollView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.save();
    // Source mode writes the colour as it is. With the default mode a transparent fill would leave
    // the old pixels in place instead of clearing them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), m_drawsBackground ? backgroundFillColor() : QColor(Qt::transparent));
    painter.restore();
}

ZVBrowserBottomScrollView::ZVBrowserBottomScrollView(QWidget* parent) : UmbraScrollView(parent)
{
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
}

// ---- Container ----

QWidget* ZVBrowserContainerView::hitTest(const QPoint& point) const
{
    // The result is never null: a child at the point, else the panel's content view, else this
    // widget.
    QWidget* hit = childAt(point);
    if (hit)
        return hit;
    const auto* panel = qobject_cast<const UmbraPanel*>(window());
    return panel && panel->contentView() ? static_cast<QWidget*>(panel->contentView())
                                         : const_cast<ZVBrowserContainerView*>(this);
}

void ZVBrowserContainerView::forward(QMouseEvent* event)
{
    QWidget* target = hitTest(event->position().toPoint());
    // Sending the event to this widget would lead straight back here, so it is ignored and Qt can
    // offer it to the parent.
    if (target == this) {
        event->ignore();
        return;
    }
    const QPointF local = target->mapFromGlobal(event->globalPosition());
    QMouseEvent moved(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(target, &moved);
    event->setAccepted(moved.isAccepted());
}

void ZVBrowserContainerView::mousePressEvent(QMouseEvent* event) { forward(event); }
void ZVBrowserContainerView::mouseMoveEvent(QMouseEvent* event) { forward(event); }
void ZVBrowserContainerView::mouseReleaseEvent(QMouseEvent* event) { forward(event); }

// ---- Picture list ----

ZVBrowserComboTableView::ZVBrowserComboTableView(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new UnhighlightedItemDelegate(this));
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    UmbraScrollView::styleScrollersDark(this);
}

void ZVBrowserComboTableView::paintEvent(QPaintEvent* event)
{
    static const QImage selector = browserImage("ListTableSelector").mirrored(false, true);
    if (selector.isNull()) {
        ZV_ASSERT(false, "Could not find outline view selection image.");
    } else if (selectionModel()) {
        QModelIndexList selected = selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        // This painter ends with its block, before the base class opens its own on the same
        // viewport. The base class draws the items afterwards, so text and thumbnails lie on top
        // of the selection.
        QPainter painter(viewport());
        for (const QModelIndex& index : selected)
            painter.drawImage(visualRect(index), selector);
    }
    QListView::paintEvent(event);
}

// ---- Library pop-up ----

ZVBrowserLibraryPopupButtonCell::ZVBrowserLibraryPopupButtonCell()
{
    const char* const names[2][3] = {{"hud_popup_Left-N_big", "hud_popupFill-N_big", "hud_popupRight-N_big"},
                                     {"hud_popupLeft-P_big", "hud_popupFill-P_big", "hud_popupRight-P_big"}};
    for (int pressed = 0; pressed < 2; ++pressed) {
        for (int part = 0; part < 3; ++part)
            m_images[pressed][part] = browserImage(names[pressed][part]);
    }
}

QString ZVBrowserLibraryPopupButtonCell::displayedTitle(const QString& title)
{
    return UmbraPopUpButtonCell::flattenedTitle(title);
}

QFont ZVBrowserLibraryPopupButtonCell::titleFont() { return UmbraStyle::systemFontOfSize(11); }

QRect ZVBrowserLibraryPopupButtonCell::titleRect(const QRect& frame, const QString& title, bool hasImage) const
{
    const int leftWidth = m_images[0][0].width();
    const int fillWidth = frame.width() - leftWidth - m_images[0][2].width();
    // An icon takes 16 points and a gap of 6. In a frame 200 wide with ends of 10 and 20, the fill
    // is 170; with an icon the title starts 32 from the left and is 170 - 22 - 6 = 142 wide.
    const int offset = hasImage ? 16 + 6 : 0;
    const QFontMetricsF metrics(titleFont());
    const double textHeight = metrics.height();
    // Text 14 high starts 3 points below the top, which centres it in the button's 20.
    const QRectF rect(frame.left() + leftWidth + offset, frame.top() + (18 - textHeight) / 2 + 1,
                      std::max(0, fillWidth - offset - 6), textHeight);
    (void)title;
    return rect.toAlignedRect();
}

void ZVBrowserLibraryPopupButtonCell::draw(QPainter& painter, const QRect& frame, bool highlighted,
                                           const QString& title, const QIcon& image) const
{
    const QImage(&images)[3] = m_images[highlighted ? 1 : 0];
    drawThreePart(painter, frame, images[0], images[1], images[2]);
    const bool hasImage = !image.isNull();
    if (hasImage)
        image.paint(&painter, QRect(frame.left() + images[0].width(), frame.top() + 2, 16, 16));
    if (title.isEmpty())
        return;
    const QRect rect = titleRect(frame, title, hasImage);
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    // Shortened to the width titleRect() leaves, so a long name ends in an ellipsis instead of
    // running under the arrows.
    const QString line = painter.fontMetrics().elidedText(displayedTitle(title), Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
}

ZVBrowserLibraryPopupButton::ZVBrowserLibraryPopupButton(QWidget* parent)
    : QAbstractButton(parent), m_menu(new QMenu(this))
{
    setFixedHeight(20);
    connect(this, &QAbstractButton::clicked, this, &ZVBrowserLibraryPopupButton::showMenu);
    connect(m_menu, &QMenu::triggered, this, [this](QAction* item) {
        // Selecting comes before the signal, so a slot that asks for selectedItem() gets the new
        // choice.
        selectItem(item);
        Q_EMIT itemSelected(item);
    });
}

QAction* ZVBrowserLibraryPopupButton::selectedItem() const
{
    for (QAction* item : m_menu->actions()) {
        if (item->isChecked())
            return item;
    }
    return nullptr;
}

void ZVBrowserLibraryPopupButton::selectItem(QAction* item)
{
    // Every action is set, not just the new one: triggering a checkable action toggles it, so
    // choosing the current item again would otherwise leave it unchecked. With null no item stays
    // checked, and the button then draws without a title.
    for (QAction* each : m_menu->actions()) {
        each->setCheckable(true);
        each->setChecked(each == item);
    }
    update();
}

void ZVBrowserLibraryPopupButton::showMenu() { m_menu->popup(mapToGlobal(QPoint(0, height()))); }

void ZVBrowserLibraryPopupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QAction* item = selectedItem();
    m_cell.draw(painter, rect(), isDown(), item ? item->text() : QString(), item ? item->icon() : QIcon());
}

// ---- Filter field ----

ZVBrowserSearchFieldCell::ZVBrowserSearchFieldCell()
    : m_left(browserImage("SearchLeft")), m_middle(browserImage("SearchMiddle")), m_right(browserImage("SearchRight"))
{
}

void ZVBrowserSearchFieldCell::drawBackground(QPainter& painter, const QRect& frame) const
{
    painter.save();
    painter.setOpacity(0.5);
    drawThreePart(painter, frame, m_left, m_middle, m_right);
    painter.restore();
}

namespace {

QToolButton* fieldButton(QWidget* parent, const char* image)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // A child of a line edit would otherwise take over its text cursor, and a button that accepts
    // focus would pull it away from the typing.
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QPixmap::fromImage(browserImage(image))));
    button->setIconSize(QSize(14, 14));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

ZVBrowserSearchField::ZVBrowserSearchField(QWidget* parent) : QLineEdit(parent)
{
    m_searchButton = fieldButton(this, "Sr");
    m_cancelButton = fieldButton(this, "RS");
    m_cancelButton->hide();
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFont(UmbraStyle::systemFontOfSize(11));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::white);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setFixedHeight(19);
    // The search button sits 3 points further left than a plain field's; the
    // text starts a point further left and a point wider.
    setTextMargins(16, 0, 16, 0);
    // textChanged also fires for text set by code, so the button follows every change and not just
    // typing.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_cancelButton->setVisible(!text.isEmpty()); });
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        // clear() emits textChanged but not textEdited, so listeners to typing are told by hand,
        // after the field is already empty.
        clear();
        Q_EMIT textEdited(QString());
    });
}

void ZVBrowserSearchField::paintEvent(QPaintEvent* event)
{
    {
        // The painter's block closes before the base class paints the text on the same widget,
        // over the capsule.
        QPainter painter(this);
        m_cell.drawBackground(painter, rect());
    }
    QLineEdit::paintEvent(event);
}

void ZVBrowserSearchField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layoutButtons();
}

void ZVBrowserSearchField::layoutButtons()
{
    const int side = 14;
    // With a height of 19, y is 2; in a field 120 wide the cancel button starts at 102 and leaves
    // 4 points on the right.
    const int y = (height() - side) / 2;
    m_searchButton->setGeometry(3, y, side, side);
    m_cancelButton->setGeometry(width() - side - 4, y, side, side);
}

// ---- Divider ----

ZVBrowserSplitView::ZVBrowserSplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(dividerThickness);
    setChildrenCollapsible(false);
}

QSplitterHandle* ZVBrowserSplitView::createHandle() { return new ZVBrowserSplitterHandle(orientation(), this); }

void ZVBrowserSplitterHandle::paintEvent(QPaintEvent*)
{
    static const QImage split = browserImage("PB_split");
    static const QImage dot = browserImage("PB_dot");
    QPainter painter(this);
    const QRect divider = rect();
    // Source mode replaces what is there, alpha included; the translucent lines of the split image
    // then need the normal mode to blend over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(divider, UmbraPanel::contentBackgroundImage());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(divider, split);
    // Halves round away from zero: 200 wide with a dot of 5 gives 97.5, so x is 98.
    const QPoint corner(int(std::lround((divider.width() - dot.width()) / 2.0)),
                        int(std::lround((divider.height() - dot.height()) / 2.0)));
    painter.drawImage(corner, dot);
}
