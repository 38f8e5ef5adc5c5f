#pragma once

// The file panel of Save As: Qt's own file dialog (never the desktop's, so
// the options view can sit inside it) with an accessory view below the file
// list, the file types it may save, and a delegate that checks the name the
// person confirms and may refuse it, leaving the panel open. The panel is
// always expanded: Qt's dialog has no collapsed form. A folder that is missing
// or cannot be written is refused with an alert, leaving the panel open.
//
//   ZVSavePanel panel(window);
//   panel.setAllowedFileTypes({"zvm"});
//   panel.setAccessoryView(options);
//   panel.setDelegate(&controller);   // not owned
//
// Main thread only.

#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <optional>

class ZVSavePanel;

class ZVSavePanelDelegate {
public:
    virtual ~ZVSavePanelDelegate() = default;
    // The name to save under, or none to refuse it and keep the panel open.
    virtual std::optional<QString> panel_userEnteredFilename(ZVSavePanel& panel, const QString& filename,
                                                            bool confirmed) = 0;
    virtual void panel_willExpand(ZVSavePanel& panel, bool expanding) {}
};

class ZVSavePanel : public QFileDialog {
    Q_OBJECT

public:
    explicit ZVSavePanel(QWidget* parent = nullptr);
    ~ZVSavePanel() override;

    void setDelegate(ZVSavePanelDelegate* delegate) { m_delegate = delegate; }
    ZVSavePanelDelegate* delegate() const { return m_delegate; }

    // The view shown below the file list; none removes it (it is not
    // deleted: its owner keeps it). The panel does not own it either.
    void setAccessoryView(QWidget* view);
    QWidget* accessoryView() const { return m_accessoryView; }
    bool isExpanded() const { return true; }
    // How many times a view was attached, for the layout's sake.
    int accessoryAttachCount() const { return m_accessoryAttachCount; }

    // Extensions without the dot, possibly followed by the type's identifier
    // (any entry with a dot), which the file-type filter leaves out; a chosen
    // name gets the first extension unless it ends in one of them.
    void setAllowedFileTypes(const QStringList& extensions);
    QStringList allowedFileTypes() const { return m_allowedFileTypes; }
    void setAllowsOtherFileTypes(bool allows) { m_allowsOtherFileTypes = allows; }
    bool allowsOtherFileTypes() const { return m_allowsOtherFileTypes; }

    void setDirectoryURL(const QUrl& url);
    void setNameFieldStringValue(const QString& name);
    QString nameFieldStringValue() const;
    void setPrompt(const QString& title);

    // The file the panel would save to now: the typed name with its folder
    // (absolute, or from the folder shown) and the extension rule; once
    // accepted, the file chosen.
    QUrl URL() const;

public Q_SLOTS:
    void accept() override;

private:
    static bool isTypeIdentifier(const QString& entry);
    QString fileNameWithAllowedExtension(const QString& name) const;
    QString absolutePathOf(const QString& typed) const;
    // Why nothing can be saved in the file's folder, or none.
    std::optional<QString> folderProblem(const QString& path) const;

    ZVSavePanelDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_accessoryView;
    QStringList m_allowedFileTypes;
    bool m_allowsOtherFileTypes = false;
    int m_accessoryAttachCount = 0;
    int m_accessoryRow = -1;
    QUrl m_acceptedURL;
};
