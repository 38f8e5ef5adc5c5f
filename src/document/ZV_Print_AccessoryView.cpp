/*
 * Shows the image options for printing beside a small page preview, with the print controller as
 * the one holder of the values. A user's change goes to a controller setter. When the controller
 * announces a key that affects the preview, the controls, the summary and the page are all read
 * afresh from it. That refresh must not write back, so it runs with the signals of the check boxes
 * and the number field blocked.
 */
#include "document/ZV_Print_AccessoryView.h"

#include "document/ZV_Print_Controller.h"
#include "document/ZV_Print_PrintView.h"
#include "platform/LocalizedString.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The imageable area as a white sheet, scaled to the widget, with the print
// view's own drawing on it.
class PagePreview : public QWidget {
public:
    PagePreview(ZV_Print_Controller& controller, QWidget* parent) : QWidget(parent), m_controller(controller)
    {
        setFixedSize(160, 160);
    }
    // Counts paint events, including those that end early because the page is empty.
    int redraws = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++redraws;
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const ZV_Print_PrintView& view = m_controller.printView();
        const platform::Rect bounds = view.bounds();
        // An empty page would make the scale below divide by zero.
        if (bounds.size.width <= 0 || bounds.size.height <= 0)
            return;
        const double inset = 6;
        // The smaller ratio lets the whole page fit inside the inset. A page of 296 × 592 in the
        // 160 × 160 widget gives min(148 / 296, 148 / 592) = 0.25, so a sheet of 74 × 148, moved
        // to (43, 6).
        const double scale = std::min((width() - 2 * inset) / bounds.size.width,
                                      (height() - 2 * inset) / bounds.size.height);
        const QSizeF sheet(bounds.size.width * scale, bounds.size.height * scale);
        painter.translate((width() - sheet.width()) / 2, (height() - sheet.height()) / 2);
        painter.fillRect(QRectF(QPointF(0, 0), sheet), Qt::white);
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(QRectF(QPointF(0, 0), sheet));
        // Scaled only after the sheet and its outline are drawn, since those are already in widget
        // pixels; the print view draws in page units.
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        view.drawRect(painter, bounds);
    }

private:
    // Read at every paint, so the controller must outlive this widget.
    ZV_Print_Controller& m_controller;
};

} // namespace

ZV_Print_AccessoryView::ZV_Print_AccessoryView(ZV_Print_Controller& controller, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_autoRotate(new QCheckBox(ZVLocalizedString("Auto Rotate Image"), this)),
      m_centerImage(new QCheckBox(ZVLocalizedString("Center Image"), this)),
      m_scaleType(new QButtonGroup(this)),
      m_scaleFactor(new QSpinBox(this)),
      m_summary(new QLabel(this)),
      m_preview(new PagePreview(controller, this))
{
    setWindowTitle(ZVLocalizedString("Image"));
    setObjectName(QStringLiteral("ZVPrintAccessoryView"));
    auto* fit = new QRadioButton(ZVLocalizedString("Scale To Fit"), this);
    auto* percentage = new QRadioButton(ZVLocalizedString("Percentage:"), this);
    // The mode values serve as button IDs, so a clicked ID can go to the controller as it is, and
    // the controller's tag finds its button again.
    m_scaleType->addButton(fit, ZV_Print_Controller::ScaleToFitMode);
    m_scaleType->addButton(percentage, ZV_Print_Controller::PercentageMode);
    // Set before the signals are connected: raising the minimum to 1 moves the field off its
    // initial 0, and that change must not reach the controller.
    m_scaleFactor->setRange(1, 10000);
    m_scaleFactor->setSuffix(QStringLiteral(" %"));
    // Keeps the summary literal; by default a label would render text that looks like markup.
    m_summary->setTextFormat(Qt::PlainText);

    auto* choices = new QGridLayout;
    choices->addWidget(m_autoRotate, 0, 0, 1, 2);
    choices->addWidget(m_centerImage, 1, 0, 1, 2);
    choices->addWidget(fit, 2, 0, 1, 2);
    choices->addWidget(percentage, 3, 0);
    choices->addWidget(m_scaleFactor, 3, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choices);
    left->addSpacing(8);
    left->addWidget(m_summary);
    left->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_preview, 0, Qt::AlignTop);

    connect(m_autoRotate, &QCheckBox::toggled, this,
            [this](bool checked) { m_controller.setShouldAutoRotateImage(checked); });
    connect(m_centerImage, &QCheckBox::toggled, this,
            [this](bool checked) { m_controller.setShouldCenterImage(checked); });
    // This signal comes from clicks, not from setChecked, which is why the refresh needs no
    // blocker for the group.
    connect(m_scaleType, &QButtonGroup::idClicked, this, [this](int id) { m_controller.setScaleModeTag(id); });
    connect(m_scaleFactor, &QSpinBox::valueChanged, this,
            [this](int value) { m_controller.setScalePercentFactor(value); });
    connect(&m_controller, &ZV_Print_Controller::didChangeValueForKey, this, [this](const QString& key) {
        if (m_controller.keyPathsForValuesAffectingPreview().contains(key))
            updateFromController();
    });
    // Fills the controls for the first time, as no change has been announced yet.
    updateFromController();
}

int ZV_Print_AccessoryView::previewRedraws() const
{
    // The cast holds because the constructor puts a PagePreview there.
    return static_cast<const PagePreview*>(m_preview)->redraws;
}

void ZV_Print_AccessoryView::updateFromController()
{
    // The blockers last until the method returns. Without them, setting a control would call the
    // controller's setter in the middle of the refresh.
    const QSignalBlocker rotateBlocker(m_autoRotate);
    const QSignalBlocker centerBlocker(m_centerImage);
    const QSignalBlocker factorBlocker(m_scaleFactor);
    m_autoRotate->setChecked(m_controller.shouldAutoRotateImage());
    m_centerImage->setChecked(m_controller.shouldCenterImage());
    // A tag without a button leaves the current choice as it is.
    if (QAbstractButton* mode = m_scaleType->button(int(m_controller.scaleModeTag())))
        mode->setChecked(true);
    // The field clamps to 1 to 10000; with its signal blocked, a clamped value is shown but not
    // stored in the controller.
    m_scaleFactor->setValue(int(m_controller.scalePercentFactor()));
    // In Scale To Fit the field shows the fitted percentage.
    m_scaleFactor->setEnabled(m_controller.scaleModeTag() == ZV_Print_Controller::PercentageMode);
    QStringList lines;
    // Both texts are filled in by one call, so a "%2" inside an item's name is not replaced by the
    // description.
    for (const QVariantMap& item : m_controller.localizedSummaryItems())
        lines.append(QStringLiteral("%1: %2").arg(item.value(ZV_Print_Controller::summaryItemNameKey).toString(),
                                                  item.value(ZV_Print_Controller::summaryItemDescriptionKey).toString()));
    m_summary->setText(lines.join(QLatin1Char('\n')));
    // Only schedules a paint, and several requests may merge into one, so the redraw count rises
    // later and not once per refresh.
    m_preview->update();
}
