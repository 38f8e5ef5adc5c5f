#pragma once

// The document architecture as the editor uses it: a document with a file
// URL, a type and a change count, its window controllers, the read and write
// entry points that the application's document class overrides, saving to a
// URL, reverting to the saved file and the close check. Documents are shared
// (std::shared_ptr, made by the document controller); the controller owns
// each from addDocument until it closes. Main thread only.
//
//   class Picture : public platform::Document {
//       bool readFromURL(const QUrl& url, const QString& type, platform::Error* error) override;
//   };
//   auto picture = controller.openDocumentWithContentsOfURL(url, true, &error);
//
// Alerts the architecture shows (save changes, revert, errors) go through one
// replaceable runner, so tests answer them.

#include "platform/Error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class Document;
class DocumentController;
class UndoManager;

enum class SaveOperation : int {
    Save = 0,
    SaveAs = 1,
    SaveTo = 2,
    Autosave = 3,
};

// The change kinds of updateChangeCount.
enum DocumentChangeType : std::int64_t {
    ChangeDone = 0,
    ChangeUndone = 1,
    ChangeCleared = 2,
};

// One alert: the answer is the index of the chosen button (the first is the
// default one); closing the alert otherwise answers the last button.
struct DocumentAlert {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    // The window the alert belongs to; it never owns the alert.
    QWidget* parent = nullptr;
};
using DocumentAlertRunner = std::function<int(const DocumentAlert&)>;
// An empty runner restores the message box. Answers the runner it replaces.
DocumentAlertRunner setDocumentAlertRunner(DocumentAlertRunner runner);
int runDocumentAlert(const DocumentAlert& alert);

// A controller of one window of a document.
class WindowController {
public:
    virtual ~WindowController() = default;

    // None until the window is made.
    virtual QWidget* window() const = 0;
    // The document that holds this controller (not owned), or none.
    Document* document() const { return m_document; }
    // Orders the window front as the key window.
    virtual void showWindow();
    // Brings the window in front of the others and asks for the keyboard.
    virtual void makeWindowKeyAndOrderFront();
    // The window the last call brought forward, while it exists: activation
    // arrives later from the window system, so the active window may not be
    // it yet.
    static QWidget* windowLastOrderedFront();
    // The window's mark of unsaved changes.
    virtual void setDocumentEdited(bool edited);
    virtual void close();

private:
    friend class Document;
    Document* m_document = nullptr;
};

class Document : public std::enable_shared_from_this<Document> {
public:
    // The close check's answer: the document, whether it may close, and the
    // caller's context.
    using ShouldCloseHandler = std::function<void(Document* document, bool shouldClose, void* contextInfo)>;

    Document();
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The file.

    QUrl fileURL() const { return m_fileURL; }
    virtual void setFileURL(const QUrl& url) { m_fileURL = url; }
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }
    QDateTime fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(const QDateTime& date) { m_fileModificationDate = date; }
    // The file's name, or the localised "Untitled".
    virtual QString displayName() const;

    // Windows.

    virtual void makeWindowControllers() {}
    void addWindowController(std::shared_ptr<WindowController> controller);
    void removeWindowController(WindowController* controller);
    const std::vector<std::shared_ptr<WindowController>>& windowControllers() const { return m_windowControllers; }
    virtual void showWindows();
    // Closes every window and leaves the document controller.
    virtual void close();

    // Unsaved changes.

    virtual void updateChangeCount(std::int64_t change);
    virtual bool isDocumentEdited() const { return m_changeCount != 0; }
    // None when the document keeps no undo.
    virtual UndoManager* undoManager() const { return nullptr; }

    // Reading and writing; the base class reads and writes nothing.

    virtual bool readFromURL(const QUrl& url, const QString& type, Error* error);
    virtual bool writeToURL(const QUrl& url, const QString& type, SaveOperation saveOperation,
                            const QUrl& originalContentsURL, Error* error);
    // Asked after a successful write; the attributes carry nothing a Linux
    // file keeps, so the base class answers none.
    virtual QVariantMap fileAttributesToWriteToURL(const QUrl& url, const QString& type, SaveOperation saveOperation,
                                                   const QUrl& originalContentsURL, Error* error);
    // The first extension of the type's document type.
    virtual QString fileNameExtensionForType(const QString& type, SaveOperation saveOperation) const;
    // Writes, asks for the attributes, and for Save and Save As takes the
    // URL and type as its own, marks itself clean and notes a recent document.
    virtual bool saveToURL(const QUrl& url, const QString& type, SaveOperation saveOperation, Error* error);

    // Reverting.

    // Asks the person, then reads the file again; a failure is presented.
    virtual void revertDocumentToSaved();
    // Reads the file; on success drops the undo steps and marks itself clean.
    virtual bool revertToContentsOfURL(const QUrl& url, const QString& type, Error* error);

    // Closing.

    // Not edited: closes at once. Edited: asks to save, not save or cancel;
    // after Save the answer may come once the call has returned.
    virtual void canCloseDocumentWithDelegate(ShouldCloseHandler handler, void* contextInfo);

    // The document controller's presentation (an alert when there is none).
    virtual bool presentError(const Error& error);

protected:
    // Save in the close question: a plain save to the document's file. The
    // answer may come later (a save panel); false, the document stays, when
    // it has no file or the save failed or was cancelled.
    using DidSaveForClosing = std::function<void(bool saved)>;
    virtual void saveDocumentForClosing(DidSaveForClosing didSave);

private:
    QUrl m_fileURL;
    QString m_fileType;
    QDateTime m_fileModificationDate;
    std::vector<std::shared_ptr<WindowController>> m_windowControllers;
    std::int64_t m_changeCount = 0;
};

} // namespace platform
