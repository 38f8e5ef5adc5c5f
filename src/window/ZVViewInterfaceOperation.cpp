/*
 * Puts a question sheet between a running canvas operation and the event that would end it: a
 * document close or a tool switch. The chain's question builds an alert, shows it without blocking
 * and gets its true or false at once; the user's answer arrives later as a return code, which a
 * did-end method turns into commit, cancel or neither. Sheets and timers can outlast the
 * operation, so their callbacks hold a weak pointer to m_lifetime and test it before they touch
 * the object. The remaining code finds the view's document and shows or hides the interface as the
 * main document changes.
 */
#include "window/ZVViewInterfaceOperation.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "window/ZVDrawWindowController.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>

namespace {

// Dynamic property that carries a button's return code, since QMessageBox's own result is an
// opaque value for custom buttons.
const char* const kReturnCodeProperty = "zvReturnCode";

// Don't Apply at the left, then Cancel and the default button at the right,
// whatever the desktop's own order of dialog buttons.
class EndOperationAlertStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::MacLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// One hook shared by all operations; it stays empty until a caller assigns through the returned
// reference.
ZVViewInterfaceOperation::RestoreDefaultToolHook& ZVViewInterfaceOperation::restoreDefaultToolHook()
{
    static RestoreDefaultToolHook hook;
    return hook;
}

// deleteLater rather than delete, because the operation may be destroyed while one of the alert's
// signals is still being delivered.
ZVViewInterfaceOperation::~ZVViewInterfaceOperation()
{
    if (m_alert)
        m_alert->deleteLater();
}

// Null when the view is gone, or when its window controller is not a ZVDrawWindowController.
ZVDocument* ZVViewInterfaceOperation::viewDocument() const
{
    if (!m_view)
        return nullptr;
    const auto* controller = dynamic_cast<const ZVDrawWindowController*>(m_view->zvWindowController());
    return controller ? controller->zvDocument() : nullptr;
}

bool ZVViewInterfaceOperation::documentChangedWithInfo(const ZVViewDocumentChange& change)
{
    if (m_view) {
        // The first test matters when both sides are null: they would compare equal and show the
        // interface with no document at all.
        if (viewDocument() && viewDocument() == change.newDocument)
            unhideInterfaceIfNeeded();
        else
            hideInterfaceIfNeeded();
    }
    // Every operation of every canvas hears of it.
    return false;
}

QString ZVViewInterfaceOperation::endOperationDefaultButtonTitle() { return ZVLocalizedString("Apply"); }
QString ZVViewInterfaceOperation::endOperationAlternateButtonTitle() { return ZVLocalizedString("Don't Apply"); }
QString ZVViewInterfaceOperation::endOperationOtherButtonTitle() { return ZVLocalizedString("Cancel"); }

QMessageBox* ZVViewInterfaceOperation::endOperationAlertForType(int kind)
{
    auto* alert = new QMessageBox;
    auto* style = new EndOperationAlertStyle;
    // setStyle does not take ownership, so the alert is made the style's parent and the two are
    // freed together.
    style->setParent(alert);
    alert->setStyle(style);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(kind == kDocumentCloseAlert ? endOperationAlertDocumentCloseMessageText()
                                               : endOperationAlertToolSwitchMessageText());
    alert->setInformativeText(endOperationAlertInformativeText());
    QPushButton* apply = alert->addButton(endOperationDefaultButtonTitle(), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(endOperationOtherButtonTitle(), QMessageBox::RejectRole);
    QPushButton* dontApply = alert->addButton(endOperationAlternateButtonTitle(), QMessageBox::DestructiveRole);
    apply->setProperty(kReturnCodeProperty, kApply);
    cancel->setProperty(kReturnCodeProperty, kCancel);
    dontApply->setProperty(kReturnCodeProperty, kDontApply);
    dontApply->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    alert->setDefaultButton(apply);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    // The button box lays its buttons out in its own style.
    if (auto* box = alert->findChild<QDialogButtonBox*>())
        box->setStyle(style);
    return alert;
}

// Empty for null, for a button of another alert and for one without the property. The optional
// keeps "no code" apart from kDontApply, which is 0.
std::optional<int> ZVViewInterfaceOperation::returnCodeOfButton(const QMessageBox& alert, const QObject* button)
{
    if (!button || !alert.buttons().contains(qobject_cast<QAbstractButton*>(const_cast<QObject*>(button))))
        return std::nullopt;
    const QVariant code = button->property(kReturnCodeProperty);
    return code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt;
}

// Shows the alert as an application sheet when there are both an application and a window, else as
// a plain Qt dialog. Either way it returns before the user has answered, and didEnd runs later.
void ZVViewInterfaceOperation::beginAlertOnWindow(QMessageBox* alert, QWidget* window, std::function<void(int)> didEnd)
{
    m_alert = alert;
    // The answer is kept until the sheet has gone, then given once.
    auto answered = std::make_shared<int>(kCancel);
    // The click is stored before finished is emitted. A dialog closed without a click leaves the
    // initial kCancel, so dismissing it never applies or drops the edit.
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [alert, answered](QAbstractButton* button) {
        *answered = returnCodeOfButton(*alert, button).value_or(kCancel);
    });
    ZVApplication* application = ZVApplication::sharedApplication();
    if (application && window) {
        QObject::connect(alert, &QDialog::finished, alert,
                         [application, alert, answered] { application->endSheet(alert, *answered); });
        // The code passed to this callback is ignored; the shared answer is what counts.
        application->beginSheet(alert, window, [didEnd, answered](QWidget* sheet, int) {
            sheet->deleteLater();
            didEnd(*answered);
        });
        return;
    }
    QObject::connect(alert, &QDialog::finished, alert, [alert, didEnd, answered] {
        alert->deleteLater();
        didEnd(*answered);
    });
    // Passing the flags again keeps the alert a window of its own; setParent with the parent alone
    // would turn it into a child widget inside the window.
    alert->setParent(window, alert->windowFlags());
    alert->open();
}

// Closing.

bool ZVViewInterfaceOperation::canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info)
{
    // False means no objection, so the chain goes on to ask the next delegate.
    if (!showEndOperationAlertWhenClosingDocument())
        return false;
    const ZVDocumentWindowController* controller = info.document ? info.document->mainWindowController() : nullptr;
    QWidget* window = controller ? controller->window() : nullptr;
    // If the operation is gone by the time the sheet ends, there is nothing left to commit or
    // cancel, and the close simply continues.
    const std::weak_ptr<int> alive = m_lifetime;
    beginAlertOnWindow(endOperationAlertForType(kDocumentCloseAlert), window, [this, alive, info](int returnCode) {
        if (alive.lock())
            documentShouldCloseAlertDidEnd(returnCode, info);
        else
            info.performCloseSelector();
    });
    // True holds the close back; from here the sheet's callback has to continue it or call it off
    // through info.
    return true;
}

void ZVViewInterfaceOperation::documentShouldCloseAlertDidEnd(int returnCode, const ZVDocumentCloseInfo& info)
{
    if (!info.hasDelegateAndCloseSelector()) {
        ZV_ASSERT(false, "Document should close called without delegate or close selector");
        return;
    }
    // The edit is ended before the close continues. An unknown code closes without committing or
    // cancelling.
    switch (returnCode) {
    case kCancel:
        info.performCancelSelector();
        break;
    case kApply:
        commitCurrentViewInterfaceOperation();
        info.performCloseSelector();
        break;
    case kDontApply:
        cancelCurrentViewInterfaceOperation();
        info.performCloseSelector();
        break;
    default:
        info.performCloseSelector();
        break;
    }
}

// Switching tools.

bool ZVViewInterfaceOperation::didChangeToolTo(ZVViewTool* tool)
{
    if (!askForConfirmationWhenSwitchingDefaultTool())
        return false;
    // Going back to the operation's own tool needs no question. With default tool A, a switch to B
    // asks; if Cancel then restores A and that is reported here, this test stops a second sheet.
    if (tool == interfaceOperationDefaultTool())
        return false;
    ZVDocument* document = viewDocument();
    const ZVDocumentWindowController* controller = document ? document->mainWindowController() : nullptr;
    beginAlertOnWindow(endOperationAlertForType(kToolSwitchAlert), controller ? controller->window() : nullptr,
                       [this, alive = std::weak_ptr<int>(m_lifetime)](int returnCode) {
                           if (alive.lock())
                               shouldSwitchDefaultToolAlertDidEnd(returnCode);
                       });
    return true;
}

void ZVViewInterfaceOperation::_restoreDefaultTool()
{
    // Calling an empty std::function would throw, so without a hook nothing happens.
    if (restoreDefaultToolHook())
        restoreDefaultToolHook()(interfaceOperationDefaultTool());
}

void ZVViewInterfaceOperation::shouldSwitchDefaultToolAlertDidEnd(int returnCode)
{
    switch (returnCode) {
    case kCancel:
        // Waits for the next turn of the event loop, so that the tool is not switched inside the
        // sheet's own end callback. The operation may die in between, hence the second lifetime
        // test.
        QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(m_lifetime)] {
            if (alive.lock())
                _restoreDefaultTool();
        });
        break;
    case kDontApply:
        cancelCurrentViewInterfaceOperation();
        break;
    case kApply:
        commitCurrentViewInterfaceOperation();
        break;
    // Unlike the close, an unknown code has no effect here: the new tool stays and the operation
    // goes on.
    default:
        break;
    }
}
