#pragma once

// ZVViewInterfaceOperation: the base of modal canvas operations, edits that
// stay on the canvas as an interface delegate until they are applied or
// dropped. While one is installed it turns off the editing menus, canvas
// and layer dragging, the slices preview, layer management and quick mask;
// it hides its interface while another document is main; and when its
// document closes (or the application quits) it stops the close and asks in
// a sheet on the document window whether to apply the edit: Apply (1,
// default, at the right), Cancel (−1) next to it, Don't Apply (0, Ctrl+D)
// at the left. The sheet's answer commits or cancels the operation and then
// continues the close, or calls it off.
//
// Subclasses override the texts, the flags and permission answers, the
// commit and cancel, and the hide/unhide pair. Main thread only.

#include "window/ZVViewInterfaceProtocol.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QMessageBox>
class ZVDocument;
class ZVView;

class ZVViewInterfaceOperation : public ZVViewInterfaceProtocol {
public:
    // The sheet's return codes.
    static constexpr int kApply = 1;
    static constexpr int kDontApply = 0;
    static constexpr int kCancel = -1;
    // Alert kinds.
    static constexpr int kDocumentCloseAlert = 0;
    static constexpr int kToolSwitchAlert = 1;

    // Switches the tools back to the operation's tool; installed by the
    // tools folder, which sits above this one.
    using RestoreDefaultToolHook = std::function<void(ZVViewTool* tool)>;
    static RestoreDefaultToolHook& restoreDefaultToolHook();

    ~ZVViewInterfaceOperation() override;

    void setZVView(ZVView* view) override { m_view = view; }
    ZVView* zvView() const { return m_view; }

    bool documentChangedWithInfo(const ZVViewDocumentChange& change) override;
    virtual void unhideInterfaceIfNeeded() {}
    virtual void hideInterfaceIfNeeded() {}

    virtual bool showEndOperationAlertWhenClosingDocument() { return true; }
    virtual bool showEndOperationAlertForMenuActions() { return true; }
    virtual QString endOperationAlertDocumentCloseMessageText() { return {}; }
    virtual QString endOperationAlertInformativeText() { return {}; }
    virtual QString endOperationDefaultButtonTitle();
    virtual QString endOperationAlternateButtonTitle();
    virtual QString endOperationOtherButtonTitle();
    // A new alert, window-modal, without a parent; its buttons answer the return codes.
    QMessageBox* endOperationAlertForType(int kind);
    QMessageBox* endOperationAlert() { return endOperationAlertForType(kDocumentCloseAlert); }
    // The return code of a button of one of the operation's alerts.
    static std::optional<int> returnCodeOfButton(const QMessageBox& alert, const QObject* button);

    bool canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info) override;
    void documentShouldCloseAlertDidEnd(int returnCode, const ZVDocumentCloseInfo& info);

    virtual void commitCurrentViewInterfaceOperation() {}
    virtual void cancelCurrentViewInterfaceOperation() {}

    bool shouldDisableEditingMenuItems() override { return true; }
    bool shouldDisableCanvasAndLayersDragging() override { return true; }
    bool shouldDisableSlicesPreview() override { return true; }
    bool shouldDisableLayersManagement() override { return true; }
    bool shouldDisableSwitchingToQuickMask() override { return true; }

    // The tool-switch confirmation; no operation asks for it.
    virtual QString endOperationAlertToolSwitchMessageText() { return {}; }
    virtual bool askForConfirmationWhenSwitchingDefaultTool() { return false; }
    virtual ZVViewTool* interfaceOperationDefaultTool() { return nullptr; }
    bool didChangeToolTo(ZVViewTool* tool) override;
    void _restoreDefaultTool();
    void shouldSwitchDefaultToolAlertDidEnd(int returnCode);

    // The sheet on show, if any.
    QMessageBox* currentAlert() const { return m_alert; }

protected:
    // The document of the view's window.
    ZVDocument* viewDocument() const;

private:
    void beginAlertOnWindow(QMessageBox* alert, QWidget* window, std::function<void(int)> didEnd);

    QPointer<ZVView> m_view;
    QPointer<QMessageBox> m_alert;
    // The sheets' and deferred calls' hold on the operation, gone with it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
