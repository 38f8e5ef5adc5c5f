// Quitting, and the menu items whose target is the application object.
#include "app/ZVApplication.h"

#include "app/ZVMainMenu.h"
#include "app/ZVShellServices.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"

#include <QAction>

// Quitting.

void ZVApplication::reviewUnsavedDocuments(std::size_t from)
{
    // The flag stays set across late answers; a refusal, the delegate's Cancel, a negative reply
    // or finishTermination clears it.
    m_terminationInProgress = true;
    platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
    if (controller) {
        const auto& documents = controller->documents();
        for (std::size_t index = from; index < documents.size(); ++index) {
            // The copied pointer keeps the document alive during the call below, even if its
            // answer comes at once and takes it off the list.
            const std::shared_ptr<platform::Document> document = documents[index];
            if (!document->isDocumentEdited())
                continue;
            // The answer may come later, from a canvas operation's alert.
            document->canCloseDocumentWithDelegate(
                [this, index](platform::Document* answered, bool shouldClose, void*) {
                    // One refusal stops the whole quit; documents closed before it stay closed.
                    if (!shouldClose) {
                        m_terminationInProgress = false;
                        return;
                    }
                    answered->close();
                    // A closed document leaves the list and the next one takes its place.
                    platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
                    // With three documents and the one at index 1 answered, closing it moves the
                    // third to index 1, so the review goes on at 1. If it is still listed, the
                    // review goes on at 2 and doesn't ask it again.
                    const bool stillListed = controller && index < controller->documents().size()
                                             && controller->documents()[index].get() == answered;
                    reviewUnsavedDocuments(stillListed ? index + 1 : index);
                },
                nullptr);
            // One document is asked at a time; its callback starts the review again for the rest.
            return;
        }
    }
    // Reached only when no edited document is left from the starting index on.
    askDelegateToTerminate();
}

void ZVApplication::askDelegateToTerminate()
{
    // Without a delegate nothing can object, and quitting goes ahead.
    const TerminateReply reply = m_delegate ? m_delegate->applicationShouldTerminate() : TerminateReply::Now;
    switch (reply) {
    case TerminateReply::Now:
        finishTermination();
        break;
    case TerminateReply::Cancel:
        m_terminationInProgress = false;
        break;
    case TerminateReply::Later:
        // Termination now rests until replyToApplicationShouldTerminate is called.
        m_waitingForTerminateReply = true;
        break;
    }
}

void ZVApplication::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    // A reply nobody waits for, such as a second one, does nothing.
    if (!m_waitingForTerminateReply)
        return;
    m_waitingForTerminateReply = false;
    if (shouldTerminate)
        finishTermination();
    else
        m_terminationInProgress = false;
}

void ZVApplication::finishTermination()
{
    // The delegate hears of the quit before the standard termination starts, while its objects are
    // still there.
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    m_terminationInProgress = false;
    performStandardTermination();
}

// Menu validation.

bool ZVApplication::validateMenuItem(QAction* item)
{
    const int tag = ZVMainMenu::tagOfItem(item);
    // These three stay enabled whatever else is going on, as they are answered before the modal
    // and Save for Web tests.
    if (tag == 1006 || tag == 1007 || tag == 1008)
        return true;
    if (QWidget* modal = modalWindow()) {
        const QObject* delegate = delegateForWindow(modal);
        // The exact class name is compared, so a subclass of ZVWelcomeController would count as an
        // ordinary modal window.
        const bool welcome = delegate && qstrcmp(delegate->metaObject()->className(), "ZVWelcomeController") == 0;
        if (welcome && tag == 1009)
            return true;
        // Over the welcome window 1009 is enabled and 1001 goes on to the tests below; over any
        // other modal window both are disabled. Other tags aren't decided by the modal window.
        if (!welcome && (tag == 1001 || tag == 1009))
            return false;
    }
    // During a Save for Web every item that gets this far is disabled, except 7018.
    if (tag != 7018 && ZVShellService<ZVShellTools>::shared().isSaveForWebInProgress())
        return false;
    if (tag == 2010)
        return false;
    if (tag != 7018)
        return true;
    item->setText(ZVLocalizedString("Full Screen"));
    // The item stays enabled in full screen even with no document window, so that the person can
    // always get out.
    return numberOfOpenDocuments() > 0 || isFullScreen();
}
