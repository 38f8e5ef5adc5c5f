#include "transform/ZVTransformControlPanel.h"

#include "controls/UmbraContentView.h"
#include "controls/ZVStepper.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

bool ZVTransformPanelHandleUndoKey(QKeyEvent* event, platform::UndoManager* manager)
{
    const bool undo = event->matches(QKeySequence::Undo);
    const bool redo = event->matches(QKeySequence::Redo);
    if (!undo && !redo)
        return false;
    if (manager) {
        if (undo && manager->canUndo())
            manager->undo();
        else if (redo && manager->canRedo())
            manager->redo();
    }
    event->accept();
    return true;
}

// The fields.

ZVTextFieldWithUnits::ZVTextFieldWithUnits(QWidget* parent)
    : UmbraTextField(parent)
{
    setBezeled(true);
    setDrawsBackground(false);
    setContinuous(true);
}

void ZVTextFieldWithUnits::focusInEvent(QFocusEvent* event)
{
    if (becameFirstResponder)
        becameFirstResponder(this);
    UmbraTextField::focusInEvent(event);
}

void ZVTextFieldWithUnits::keyPressEvent(QKeyEvent* event)
{
    // The line edit's own undo would step through keystrokes.
    if (ZVTransformPanelHandleUndoKey(event, undoManager ? undoManager() : nullptr))
        return;
    UmbraTextField::keyPressEvent(event);
}

void ZVTextFieldWithUnits::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    m_lastShownMenu = nullptr;
    if (!m_unitsMenu || m_unitsMenu->actions().isEmpty())
        return;
    const qint64 unit = currentUnit ? currentUnit() : -1;
    for (QAction* item : m_unitsMenu->actions())
        item->setChecked(item->data().toLongLong() == unit);
    m_lastShownMenu = m_unitsMenu;
    m_unitsMenu->popup(event->globalPos());
}

// The angle wheel.

ZVTransformAngleSlider::ZVTransformAngleSlider(QWidget* parent)
    : UmbraSlider(parent)
{
}

void ZVTransformAngleSlider::awakeFromNib()
{
    UmbraSlider::awakeFromNib();
    setNeedsToDrawThickmarks(false);
}

std::unique_ptr<UmbraSliderCell> ZVTransformAngleSlider::newSliderCell() const
{
    return std::make_unique<ZVTransformAngleSliderCell>(QString());
}

void ZVTransformAngleSlider::checkIfNeedsToMarkForUndo()
{
    if (float(m_mouseDownValue) != floatValue())
        m_isMarkedForUndoRegistration = true;
}

bool ZVTransformAngleSliderCell::startTrackingAt(const QPointF& startPoint, QWidget* controlView)
{
    if (auto* slider = qobject_cast<ZVTransformAngleSlider*>(controlView)) {
        slider->setIsMarkedForUndoRegistration(false);
        slider->saveMouseDownValue();
        slider->setIsMarkedForAngleSave(true);
    }
    return UmbraSliderCell::startTrackingAt(startPoint, controlView);
}

void ZVTransformAngleSliderCell::stopTracking(const QPointF& lastPoint, const QPointF& stopPoint,
                                              QWidget* controlView, bool mouseIsUp)
{
    auto* slider = qobject_cast<ZVTransformAngleSlider*>(controlView);
    if (slider && mouseIsUp)
        slider->checkIfNeedsToMarkForUndo();
    UmbraSliderCell::stopTracking(lastPoint, stopPoint, controlView, mouseIsUp);
    // A continuous slider sends nothing at the release by itself; this last
    // action registers the gesture's step.
    if (slider && mouseIsUp && isContinuous() && slider->isMarkedForUndoRegistration())
        slider->sendAction();
}

// The panel.

ZVTransformControlPanel::ZVTransformControlPanel()
    : UmbraPanel(platform::Rect(0, 0, 720, 64), UmbraTitledWindowMask)
{
    setObjectName(QStringLiteral("Transforms"));
    setTitle(ZVLocalizedString("Transform"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* layout = new QHBoxLayout(contentView());
    layout->setContentsMargins(8, 6, 8, 6);
    m_actionButton = new QPushButton(QString(QChar(0x2699)), contentView());
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setFixedWidth(32);
    layout->addWidget(m_actionButton);
    m_pages = new QStackedWidget(contentView());
    for (const QString& identifier : pageIdentifiers) {
        QWidget* page = identifier == pageIdentifiers.front() ? buildFreePage(m_pages) : new QWidget(m_pages);
        page->setObjectName(identifier);
        if (page->layout() == nullptr) {
            // A title only: these kinds are driven on the canvas alone.
            auto* pageLayout = new QHBoxLayout(page);
            pageLayout->setContentsMargins(0, 0, 0, 0);
            auto* title = new QLabel(ZVLocalizedString(identifier == QLatin1String("SKEW") ? "Skew"
                                                       : identifier == QLatin1String("DISTORT") ? "Distort"
                                                                                                : "Perspective"),
                                     page);
            title->setStyleSheet(QStringLiteral("color: white;"));
            pageLayout->addWidget(title);
        }
        m_pages->addWidget(page);
    }
    layout->addWidget(m_pages, 1);
    m_cancelButton = new QPushButton(ZVLocalizedString("Cancel"), contentView());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(m_cancelButton);
    m_okButton = new QPushButton(ZVLocalizedString("OK"), contentView());
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    layout->addWidget(m_okButton);
}

QWidget* ZVTransformControlPanel::buildFreePage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const auto label = [page](const char* text) {
        auto* l = new QLabel(ZVLocalizedString(text), page);
        l->setStyleSheet(QStringLiteral("color: white;"));
        return l;
    };
    const auto field = [page](const QString& name) {
        auto* f = new ZVTextFieldWithUnits(page);
        f->setObjectName(name);
        f->setFixedWidth(76);
        f->awakeFromNib();
        return f;
    };
    const auto stepper = [page](const QString& name) {
        auto* s = new ZVStepper(page);
        s->setObjectName(name);
        s->setFixedSize(13, 22);
        s->awakeFromNib();
        return s;
    };
    m_widthField = field(QStringLiteral("free_width_field"));
    m_widthStepper = stepper(QStringLiteral("free_stepper_width"));
    m_heightField = field(QStringLiteral("free_height_field"));
    m_heightStepper = stepper(QStringLiteral("free_stepper_height"));
    m_angleSlider = new ZVTransformAngleSlider(page);
    m_angleSlider->setObjectName(QStringLiteral("free_angle_slider"));
    m_angleSlider->setFixedSize(28, 28);
    m_angleSlider->awakeFromNib();
    m_angleField = field(QStringLiteral("free_angle_field"));
    m_angleStepper = stepper(QStringLiteral("free_stepper_angle"));
    m_keepAspect = new QCheckBox(ZVLocalizedString("Keep aspect ratio"), page);
    m_keepAspect->setObjectName(QStringLiteral("freeTransform_keepAspectRatio"));
    m_keepAspect->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(label("W:"));
    layout->addWidget(m_widthField);
    layout->addWidget(m_widthStepper);
    layout->addWidget(label("H:"));
    layout->addWidget(m_heightField);
    layout->addWidget(m_heightStepper);
    layout->addWidget(m_angleSlider);
    layout->addWidget(m_angleField);
    layout->addWidget(m_angleStepper);
    layout->addWidget(m_keepAspect);
    for (ZVTextFieldWithUnits* f : {m_widthField, m_heightField, m_angleField})
        f->undoManager = [this] { return panelUndoManager(); };
    return page;
}

void ZVTransformControlPanel::keyPressEvent(QKeyEvent* event)
{
    if (ZVTransformPanelHandleUndoKey(event, panelUndoManager()))
        return;
    UmbraPanel::keyPressEvent(event);
}

void ZVTransformControlPanel::changeEvent(QEvent* event)
{
    UmbraPanel::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && didResignKey)
        didResignKey();
}

void ZVTransformControlPanel::selectPageWithIdentifier(const QString& identifier)
{
    const int index = pageIdentifiers.indexOf(identifier);
    if (index >= 0)
        m_pages->setCurrentIndex(index);
}

QString ZVTransformControlPanel::selectedPageIdentifier() const
{
    return pageIdentifiers.value(m_pages->currentIndex());
}
