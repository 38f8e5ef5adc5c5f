// A dark panel holding a table, an outline, a scroll view, text fields, a
// tab strip with its animating tab view, progress bars and spinners,
// rendered to a PNG and checked against the kit's geometry.
#include "HudKitTestSupport.h"

#include "controls/AnimatingTabView.h"
#include "controls/DashLine.h"
#include "controls/UmbraBox.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraOutlineView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraScrollView.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTableView.h"
#include "controls/UmbraTextField.h"
#include "controls/UmbraThreadlessProgressIndicator.h"
#include "controls/ZVActivityIndicatorView.h"
#include "controls/ZVBlackSecureTextField.h"
#include "controls/ZVBlackTextView.h"
#include "controls/ZVPreciseNumberField.h"
#include "controls/ZVProgressView.h"
#include "controls/ZVTabbedView.h"
#include "controls/ZVTabbedViewButton.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainterPath>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

namespace HudKitPart2ScreenshotTest {

namespace {

// Tab icons of our own: a framed glyph in white.
QImage tabIcon(int kind)
{
    // The frames are drawn at half coordinates, which puts the middle of the pen on the middle of
    // a pixel and keeps their edges even. Brush and pen are partly transparent, so the two
    // overlapping sheets of kind 0 are lighter where they cross.
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
    painter.setBrush(QColor(255, 255, 255, 40));
    switch (kind) {
    case 0:
        painter.drawRect(QRectF(4.5, 8.5, 16, 12));
        painter.drawRect(QRectF(8.5, 4.5, 16, 12));
        break;
    case 1:
        painter.drawEllipse(QRectF(4.5, 4.5, 19, 19));
        painter.drawLine(QPointF(14, 12), QPointF(14, 19));
        painter.drawPoint(QPointF(14, 9));
        break;
    default:
        painter.drawRoundedRect(QRectF(5.5, 4.5, 17, 19), 2, 2);
        painter.drawLine(QPointF(14, 9), QPointF(14, 18));
        painter.drawLine(QPointF(10, 14), QPointF(14, 18));
        painter.drawLine(QPointF(18, 14), QPointF(14, 18));
        break;
    }
    return image;
}

// Holds the panel and pointers to the parts the test looks at. The plain pointers belong to the
// panel's widget tree and must not be deleted here. Members go in reverse order, so the two models
// are destroyed before the panel whose views show them; Qt's item views let go of a model that is
// destroyed. The views hold the addresses of the models, so a Kit has to stay where it was made.
struct Kit {
    std::unique_ptr<UmbraPanel> panel;
    ZVTabbedView* strip = nullptr;
    AnimatingTabView* tabs = nullptr;
    UmbraTableView* table = nullptr;
    UmbraOutlineView* outline = nullptr;
    UmbraScrollView* scroll = nullptr;
    UmbraTextField* name = nullptr;
    ZVBlackSecureTextField* password = nullptr;
    ZVPreciseNumberField* number = nullptr;
    UmbraSlider* slider = nullptr;
    UmbraThreadlessProgressIndicator* bar = nullptr;
    ZVProgressView* progress = nullptr;
    ZVProgressView* busy = nullptr;
    ZVActivityIndicatorView* spinner = nullptr;
    ZVActivityIndicatorView* largeSpinner = nullptr;
    QStandardItemModel tableModel;
    QStandardItemModel outlineModel;
};

// appendRow() hands the items to the model, which deletes them. The order matters to the test: row
// 2, portrait, is the selected one and row 3, night, the one it is compared with.
void fillTable(QStandardItemModel& model)
{
    model.setColumnCount(2);
    model.setHorizontalHeaderLabels({QStringLiteral("Keyword"), QStringLiteral("Uses")});
    const char* rows[][2] = {{"sunset", "12"}, {"harbour", "7"}, {"portrait", "31"}, {"night", "4"}, {"winter", "9"}};
    for (const auto& row : rows)
        model.appendRow({new QStandardItem(QString::fromLatin1(row[0])), new QStandardItem(QString::fromLatin1(row[1]))});
}

// Gives one group that gets expanded, one that stays closed and one row without children. Camera
// is row 0 and Image row 1 at the top level, and the indexes used in buildKit() and in the test
// count on that order.
void fillOutline(QStandardItemModel& model)
{
    model.setColumnCount(1);
    model.setHorizontalHeaderLabels({QStringLiteral("Details")});
    auto* camera = new QStandardItem(QStringLiteral("Camera"));
    camera->appendRow(new QStandardItem(QStringLiteral("Exposure 1/250")));
    camera->appendRow(new QStandardItem(QStringLiteral("Aperture f/8")));
    model.appendRow(camera);
    auto* image = new QStandardItem(QStringLiteral("Image"));
    image->appendRow(new QStandardItem(QStringLiteral("1600 x 1200")));
    model.appendRow(image);
    model.appendRow(new QStandardItem(QStringLiteral("Keywords")));
}

// Builds the panel at fixed positions, which the pixel checks in the test depend on: moving a part
// or changing a row height means changing the offsets there. The Kit is made on the heap before
// the views get their models, so the model addresses stay valid when it is returned.
std::unique_ptr<Kit> buildKit()
{
    auto kit = std::make_unique<Kit>();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    kit->panel = std::make_unique<UmbraPanel>(platform::Rect(screen.left() + 80, screen.top() + 80, 520, 470),
        UmbraClosableWindowMask | UmbraResizableWindowMask);
    kit->panel->setTitle(QStringLiteral("Lists, Fields and Progress"));
    QWidget* view = kit->panel->contentView();
    const QFont listFont = UmbraTextField::fieldFont();

    kit->strip = new ZVTabbedView(view);
    kit->strip->setGeometry(10, 28, 500, 64);
    // Tab size and tabs are given before createTabs(). The tags run from 301 to 303, and the
    // lower-case names lists, info and export are the same as those of the tab view's items below.
    kit->strip->setTabSize({76, 58});
    const char* titles[] = {"Lists", "Info", "Export"};
    for (int tag = 0; tag < 3; ++tag)
        kit->strip->addTabWithTitle(QString::fromLatin1(titles[tag]), tabIcon(tag), 301 + tag, false, {},
            QString::fromLatin1(titles[tag]).toLower(), false);
    kit->strip->createTabs();

    kit->tabs = new AnimatingTabView(view);
    kit->tabs->setGeometry(10, 96, 500, 250);
    kit->tabs->awakeFromNib();
    auto* lists = new QWidget;
    kit->tabs->addTabViewItem(lists, QStringLiteral("lists"));
    kit->tabs->addTabViewItem(new QWidget, QStringLiteral("info"));
    kit->tabs->addTabViewItem(new QWidget, QStringLiteral("export"));
    // The strip gets its tab view before tag 301 is selected, so the selection has a view to act
    // on; 301 is the Lists tab, whose page holds the controls made below.
    kit->strip->setTabViewOutlet(kit->tabs);
    kit->strip->setActionDelegate(nullptr, QStringLiteral("tabbedView_action"));
    kit->strip->setSelectedTag(301);

    fillTable(kit->tableModel);
    kit->table = new UmbraTableView(lists);
    kit->table->setFont(listFont);
    kit->table->setGeometry(0, 0, 242, 132);
    kit->table->setModel(&kit->tableModel);
    kit->table->horizontalHeader()->setFont(listFont);
    kit->table->horizontalHeader()->setFixedHeight(17);
    kit->table->horizontalHeader()->setDefaultSectionSize(60);
    kit->table->horizontalHeader()->setStretchLastSection(true);
    // The first column is 150 wide and the last one stretches over what is left of the 242. Rows
    // are 19 high, the number the test uses to find a row's pixels.
    kit->table->setColumnWidth(0, 150);
    kit->table->verticalHeader()->setDefaultSectionSize(19);
    kit->table->setNeedExtraBorder(true);
    // Without a selected row, the test's check for a missing highlight would prove nothing.
    kit->table->selectRow(2);

    fillOutline(kit->outlineModel);
    kit->outline = new UmbraOutlineView(lists);
    kit->outline->setFont(listFont);
    kit->outline->header()->setFont(listFont);
    kit->outline->header()->setFixedHeight(17);
    kit->outline->setGeometry(254, 0, 246, 132);
    kit->outline->setModel(&kit->outlineModel);
    kit->outline->expand(kit->outlineModel.index(0, 0));
    kit->outline->setCurrentIndex(kit->outlineModel.index(1, 0));

    kit->scroll = new UmbraScrollView(lists);
    kit->scroll->setGeometry(0, 144, 242, 100);
    auto* notes = new ZVBlackTextView;
    notes->setFont(listFont);
    notes->setPlainText(QStringLiteral(
        "Notes on this image: shot at dusk from the harbour wall, processed with a warm grade and a soft vignette. "
        "Keep the sky detail when sharpening. The second version crops to a square for the gallery page."));
    // At 190 points the text is taller than the 100-point scroll view, so there is something to
    // scroll; its 226 of 242 points leave 16 free at the side.
    notes->setFixedSize(226, 190);
    kit->scroll->setWidget(notes);

    // Made before the fields, because siblings made later lie on top: the box stays behind the
    // labels and fields placed within its area.
    auto* box = new UmbraBox(lists);
    box->setGeometry(254, 144, 246, 100);
    const auto label = [&](const QString& text, int y) {
        auto* caption = new QLabel(text, lists);
        caption->setFont(listFont);
        caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
        caption->setGeometry(262, y, 70, 18);
    };
    label(QStringLiteral("Name"), 154);
    kit->name = new UmbraTextField(lists);
    kit->name->setGeometry(332, 154, 160, 19);
    kit->name->setStringValue(QStringLiteral("Harbour at dusk"));
    kit->name->awakeFromNib();
    label(QStringLiteral("Password"), 180);
    kit->password = new ZVBlackSecureTextField(lists);
    kit->password->setGeometry(332, 180, 160, 19);
    kit->password->setStringValue(QStringLiteral("secret"));
    kit->password->awakeFromNib();
    label(QStringLiteral("Radius"), 212);
    kit->slider = new UmbraSlider(lists);
    kit->slider->setGeometry(318, 206, 130, 26);
    kit->slider->setMaxValue(250);
    kit->slider->setDoubleValue(100);
    kit->slider->awakeFromNib();
    kit->number = new ZVPreciseNumberField(lists);
    kit->number->setGeometry(454, 212, 35, 14);
    kit->number->setStringValue(QStringLiteral("100"));
    kit->number->setAlignment(Qt::AlignRight);
    kit->number->setBezeled(false);
    kit->number->setDrawsBackground(false);
    kit->number->setSelectable(false);
    kit->number->setEditable(false);
    kit->number->awakeFromNib();
    kit->number->setSlider(kit->slider);

    // Parented to the content view and made after the tab view, so it lies over it: y 328 is
    // within the tab view's 96 to 346.
    auto* line = new DashLine(view);
    line->setGeometry(10, 328, 500, 10);
    line->awakeFromNib();

    kit->bar = new UmbraThreadlessProgressIndicator(view);
    kit->bar->setGeometry(20, 378, 230, 12);
    kit->bar->awakeFromNib();
    kit->bar->setMaxValue(100);
    kit->bar->setDoubleValue(64);
    kit->progress = new ZVProgressView(QRect(270, 380, 230, 9), view);
    kit->progress->setMinValue(0);
    kit->progress->setMaxValue(200);
    // The progress is a share of the range and not a value between 0 and 200: 0.4 of the 230
    // points gives the 92 that the test expects.
    kit->progress->setProgress(0.4, false);
    kit->busy = new ZVProgressView(QRect(270, 404, 230, 9), view);
    kit->busy->setIndeterminate(true);
    kit->spinner = new ZVActivityIndicatorView(QRect(20, 406, 16, 16), view);
    kit->largeSpinner = new ZVActivityIndicatorView(QRect(48, 398, 32, 32), view);
    kit->spinner->startAnimating();
    kit->largeSpinner->startAnimating();
    return kit;
}

TEST(HudKitPart2Screenshot, APanelOfListsFieldsTabsAndProgressMatchesTheKitGeometry)
{
    std::unique_ptr<Kit> kit = buildKit();
    kit->panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(kit->panel.get()));
    QTest::qWait(50); // the lists lay their columns out on a zero timer
    const QImage drawn = hudtest::render(kit->panel.get());
    ASSERT_TRUE(hudtest::saveScreenshotOnDesktop(drawn, QStringLiteral("hud-kit-part2.png")));

    // Three 76-point tabs centred in the 500-point strip: the first at x 136.
    const QList<ZVTabbedViewButton*> buttons = kit->strip->tabButtons();
    // The three tabs take 228 of the 500 points, and half of the remaining 272 is the 136. The
    // size is asserted because buttons[0] is read next.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->geometry(), QRect(136, 3, 76, 58));
    EXPECT_EQ(kit->strip->selectedButtonRect(), QRectF(136, 3, 76, 58));
    const QPoint strip = kit->strip->mapTo(kit->panel.get(), QPoint(0, 0));
    EXPECT_GT(qAlpha(drawn.pixel(strip + QPoint(136, 30))), 200); // the marker's left border line

    // The table: header cells framed in white, the dark background, no highlighted row, border lines.
    const QPoint table = kit->table->viewport()->mapTo(kit->panel.get(), QPoint(0, 0));
    const QPoint header = kit->table->horizontalHeader()->mapTo(kit->panel.get(), QPoint(0, 0));
    EXPECT_EQ(drawn.pixel(header + QPoint(0, 0)), qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(table + QPoint(0, 60)), qRgb(74, 74, 74));
    // Rows count from the top of the viewport, below the header: y 48 is in row 2 and y 67 in row
    // 3. Equal colours in the same column show that the selection draws no highlight.
    const QRgb selectedRow = drawn.pixel(table + QPoint(120, 2 * 19 + 10));
    const QRgb otherRow = drawn.pixel(table + QPoint(120, 3 * 19 + 10));
    EXPECT_EQ(selectedRow, otherRow);
    EXPECT_NEAR(qRed(otherRow), 33, 6);

    // The outline's group shows the expanded triangle, the leaf none.
    const QRect triangle = kit->outline->frameOfOutlineCellForItem(kit->outlineModel.index(0, 0));
    const QPoint outline = kit->outline->viewport()->mapTo(kit->panel.get(), triangle.topLeft());
    // One bright pixel is enough, as the triangle fills only part of its cell. An empty rectangle
    // leaves the flag false, so a missing triangle frame fails as well.
    bool whiteTriangle = false;
    for (int y = 0; y < triangle.height(); ++y)
        for (int x = 0; x < triangle.width(); ++x)
            whiteTriangle |= qRed(drawn.pixel(outline + QPoint(x, y))) > 180;
    EXPECT_TRUE(whiteTriangle);

    // The bezeled field's slate fill and its white letters.
    const QPoint field = kit->name->mapTo(kit->panel.get(), QPoint(0, 0));
    // 150 of the field's 160 points across is near its right end, clear of the short text, so this
    // is the plain fill; the corner pixel checked next has the border's lighter colour.
    EXPECT_EQ(drawn.pixel(field + QPoint(150, 2)), qRgb(47, 64, 78));
    EXPECT_EQ(drawn.pixel(field), qRgb(81, 95, 108));

    // The layer-drawn bar shows 40 % of 230 points.
    EXPECT_NEAR(kit->progress->overlayWidth(), 92.0, 1e-4);
    EXPECT_TRUE(kit->busy->isIndeterminate());
    EXPECT_TRUE(kit->spinner->isAnimating());
}

} // namespace

}  // namespace HudKitPart2ScreenshotTest
