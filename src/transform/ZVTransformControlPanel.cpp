/*
 * Builds the transform panel in code, together with its angle slider and that slider's cell. The
 * constructor stacks one page per entry of pageIdentifiers, in the same order, so a page's index
 * and its identifier's index are interchangeable. During a drag the cell records the starting
 * value on the slider, compares it at the release and may send one more action. Undo keys typed in
 * the panel or in its unit fields look up the manager at each key press, so the callback may be
 * set after construction.
 */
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

// The angle wheel.

ZVTransformAngleSlider::ZVTransformAngleSlider(QWidget* parent)
    : UmbraSlider(parent)
{
}

// The base call comes first, so whatever it sets up, the tick marks end up off.
void ZVTransformAngleSlider::awakeFromNib()
{
    UmbraSlider::awakeFromNib();
    setNeedsToDrawThickmarks(false);
}

std::unique_ptr<UmbraSliderCell> ZVTransformAngleSlider::newSliderCell() const
{
    return std::make_unique<ZVTransformAngleSliderCell>(QString());
}

// Both values are compared as floats, so a drift below single precision, such as 30 to
// 30.000000001, doesn't count as a change. This only ever sets the mark; clearing it is left to
// the cell at the next press.
void ZVTransformAngleSlider::checkIfNeedsToMarkForUndo()
{
    if (float(m_mouseDownValue) != floatValue())
        m_isMarkedForUndoRegistration = true;
}

bool ZVTransformAngleSliderCell::startTrackingAt(const QPointF& startPoint, QWidget* controlView)
{
    // Done before the base class starts tracking, so the saved value is the one held before the
    // press could change it, and no mark from an earlier gesture survives.
    if (auto* slider = qobject_cast<ZVTransformAngleSlider*>(controlView)) {
        slider->setIsMarkedForUndoRegistration(false);
        slider->saveMouseDownValue();
        slider->setIsMarkedForAngleSave(true);
    }
    return UmbraSliderCell::startTrackingAt(startPoint, controlView);
}

// With a continuous slider, a drag from 30 to 45 ends with one extra action, while a drag that
// comes back to 30 leaves the mark clear and sends none. When mouseIsUp is false, the value is
// neither compared nor sent.
void ZVTransformAngleSliderCell::stopTracking(const QPointF& lastPoint, const QPointF& stopPoint,
                                              QWidget* controlView, bool mouseIsUp)
{
    auto* slider = qobject_cast<ZVTransformAngleSlider*>(controlView);
    // Compared before the base call, so anything that call triggers already sees the mark.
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
    // Showing the panel leaves the active window active.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* layout = new QHBoxLayout(contentView());
    layout->setContentsMargins(8, 6, 8, 6);
    m_actionButton = new QPushButton(QString(QChar(0x2699)), contentView());
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setFixedWidth(32);
    layout->addWidget(m_actionButton);
    // Must exist before the first newPage call, which parents its page to it.
    m_pages = new QStackedWidget(contentView());
    m_pages->setObjectName(QStringLiteral("tabview"));
    // The first page added to a stacked widget becomes the current one, so the panel starts on
    // "FREE".
    m_pages->addWidget(newPage(pageIdentifiers[0], buildFreeBox()));
    // One entry for each identifier after the first: index 1, "SKEW", takes titles[0]. A new
    // identifier needs a title here too, or the loop reads past the array.
    const char* titles[] = {"Skew", "Distort", "Perspective"};
    for (int i = 1; i < pageIdentifiers.size(); ++i)
        m_pages->addWidget(newPage(pageIdentifiers[i],
                                   ZVTransformTextField::captionWithString(ZVLocalizedString(titles[i - 1]), nullptr)));
    updatePageSizePolicies();
    layout->addWidget(m_pages, 1);
    m_cancelButton = new QPushButton(ZVLocalizedString("Cancel"), contentView());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(m_cancelButton);
    m_okButton = new QPushButton(ZVLocalizedString("OK"), contentView());
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    layout->addWidget(m_okButton);
}

QWidget* ZVTransformControlPanel::newPage(const QString& identifier, QWidget* box)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(identifier);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hands ownership of the box to the page and makes it the direct child that
    // selectedPageLastSubview finds.
    box->setParent(page);
    // The width is measured once, here, so the box must be complete when passed in; controls added
    // later would not widen it.
    box->setFixedWidth(box->sizeHint().width());
    layout->addWidget(box, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return page;
}

QWidget* ZVTransformControlPanel::buildFreeBox()
{
    // Has no parent until newPage adopts it.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("free_controls"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const auto field = [box](const QString& name) {
        auto* f = new ZVTextFieldWithUnits(box);
        f->setObjectName(name);
        f->setFixedWidth(76);
        // Called by hand because the field is built in code, after its name and width are set.
        f->awakeFromNib();
        return f;
    };
    const auto stepper = [box](const QString& name) {
        auto* s = new ZVStepper(box);
        s->setObjectName(name);
        s->setFixedSize(13, 22);
        s->awakeFromNib();
        return s;
    };
    m_widthField = field(QStringLiteral("free_width_field"));
    m_widthStepper = stepper(QStringLiteral("free_stepper_width"));
    m_heightField = field(QStringLiteral("free_height_field"));
    m_heightStepper = stepper(QStringLiteral("free_stepper_height"));
    m_angleSlider = new ZVTransformAngleSlider(box);
    m_angleSlider->setObjectName(QStringLiteral("free_angle_slider"));
    m_angleSlider->setFixedSize(28, 28);
    m_angleSlider->awakeFromNib();
    m_angleField = field(QStringLiteral("free_angle_field"));
    m_angleStepper = stepper(QStringLiteral("free_stepper_angle"));
    m_keepAspect = new QCheckBox(ZVLocalizedString("Keep aspect ratio"), box);
    m_keepAspect->setObjectName(QStringLiteral("freeTransform_keepAspectRatio"));
    m_keepAspect->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(ZVTransformTextField::captionWithString(ZVLocalizedString("W:"), box));
    layout->addWidget(m_widthField);
    layout->addWidget(m_widthStepper);
    layout->addWidget(ZVTransformTextField::captionWithString(ZVLocalizedString("H:"), box));
    layout->addWidget(m_heightField);
    layout->addWidget(m_heightStepper);
    layout->addWidget(m_angleSlider);
    layout->addWidget(m_angleField);
    layout->addWidget(m_angleStepper);
    layout->addWidget(m_keepAspect);
    for (ZVTextFieldWithUnits* f : {m_widthField, m_heightField, m_angleField})
        f->undoManager = [this] { return panelUndoManager(); };
    return box;
}

void ZVTransformControlPanel::keyPressEvent(QKeyEvent* event)
{
    // Reached when the focused child lets the key through; the unit fields handle undo keys
    // themselves.
    if (ZVTransformPanelHandleUndoKey(event, panelUndoManager()))
        return;
    UmbraPanel::keyPressEvent(event);
}

void ZVTransformControlPanel::changeEvent(QEvent* event)
{
    UmbraPanel::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation;
    // isActiveWindow keeps only the loss.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && didResignKey)
        didResignKey();
}

void ZVTransformControlPanel::selectPageWithIdentifier(const QString& identifier)
{
    const int index = pageIdentifiers.indexOf(identifier);
    if (index < 0)
        return;
    m_pages->setCurrentIndex(index);
    updatePageSizePolicies();
    // Lays out at once instead of at the next event loop pass, so a caller can read the new page's
    // sizes right after this returns.
    contentView()->layout()->activate();
}

QString ZVTransformControlPanel::selectedPageIdentifier() const
{
    return pageIdentifiers.value(m_pages->currentIndex());
}

void ZVTransformControlPanel::updatePageSizePolicies()
{
    // A stacked widget's size hint is the largest of its pages' hints, but an Ignored page counts
    // as zero. With hints of 500 and 60 and the second page shown, the result is 60 rather than
    // 500. This has to run again after each page change.
    for (int i = 0; i < m_pages->count(); ++i) {
        const bool shown = i == m_pages->currentIndex();
        m_pages->widget(i)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                          shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_pages->updateGeometry();
}

QWidget* ZVTransformControlPanel::tabView() const
{
    return m_pages;
}

QWidget* ZVTransformControlPanel::selectedPageLastSubview() const
{
    const QWidget* page = m_pages->currentWidget();
    // Only widgets are listed, so the page's layout is not among them.
    const QList<QWidget*> subviews = page ? page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>();
    return subviews.isEmpty() ? nullptr : subviews.back();
}

void ZVTransformControlPanel::setFrameWidth(double width, bool animate)
{
    // Two animations would otherwise both write the frame. The stopped one leaves the frame where
    // it was: a move from 600 to 400 cut off at 500 makes the next one start at 500.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    // Reads the frame afresh at each step, so a panel moved during the animation keeps its new
    // origin.
    const auto frameWithWidth = [this](double w) {
        platform::Rect frame = this->frame();
        frame.size.width = w;
        return frame;
    };
    if (!animate) {
        setFrame(frameWithWidth(width), true);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(double(this->frame().size.width));
    animation->setEndValue(width);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, frameWithWidth](const QVariant& value) { setFrame(frameWithWidth(value.toDouble()), true); });
    m_frameAnimation = animation;
    // The animation deletes itself when it ends or is stopped; m_frameAnimation is a QPointer and
    // turns null then, so isAnimatingFrame and the next call never touch a deleted object.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
