#include "document/ZVSavePanel.h"

#include "platform/Document.h"
#include "platform/LocalizedString.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

#include <unistd.h>

ZVSavePanel::ZVSavePanel(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

ZVSavePanel::~ZVSavePanel()
{
    // The accessory belongs to whoever made it.
    setAccessoryView(nullptr);
}

void ZVSavePanel::setAccessoryView(QWidget* view)
{
    if (m_accessoryView == view)
        return;
    if (m_accessoryView) {
        m_accessoryView->hide();
        m_accessoryView->setParent(nullptr);
    }
    m_accessoryView = view;
    if (!view)
        return;
    // Qt's own dialog lays itself out in a grid: the view takes a row of its own.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        if (m_accessoryRow < 0)
            m_accessoryRow = grid->rowCount();
        grid->addWidget(view, m_accessoryRow, 0, 1, grid->columnCount());
    } else {
        view->setParent(this);
    }
    view->show();
    ++m_accessoryAttachCount;
}

bool ZVSavePanel::isTypeIdentifier(const QString& entry) { return entry.contains(QLatin1Char('.')); }

void ZVSavePanel::setAllowedFileTypes(const QStringList& extensions)
{
    m_allowedFileTypes = extensions;
    // The list may end with the type identifier, which names no file.
    QStringList patterns;
    for (const QString& extension : extensions) {
        if (!isTypeIdentifier(extension))
            patterns.append(QStringLiteral("*.") + extension);
    }
    setNameFilter(patterns.join(QLatin1Char(' ')));
    // The name typed so far follows the type.
    const QString name = nameFieldStringValue();
    if (!name.isEmpty())
        setNameFieldStringValue(name);
}

void ZVSavePanel::setDirectoryURL(const QUrl& url)
{
    if (!url.isEmpty())
        setDirectoryUrl(url);
}

void ZVSavePanel::setNameFieldStringValue(const QString& name)
{
    const QString named = fileNameWithAllowedExtension(name);
    selectFile(named);
    // The dialog leaves the field alone while it has the focus; an absolute
    // path has moved the dialog to its folder and leaves the name.
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QString shown = QDir::isRelativePath(named) ? named : QFileInfo(named).fileName();
        if (field->text() != shown)
            field->setText(shown);
    }
}

QString ZVSavePanel::nameFieldStringValue() const
{
    if (const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return field->text();
    const QStringList selected = selectedFiles();
    return selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
}

void ZVSavePanel::setPrompt(const QString& title) { setLabelText(QFileDialog::Accept, title); }

QString ZVSavePanel::fileNameWithAllowedExtension(const QString& name) const
{
    if (name.isEmpty() || m_allowedFileTypes.isEmpty())
        return name;
    const QFileInfo file(name);
    const QString suffix = file.suffix();
    for (const QString& extension : m_allowedFileTypes) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return name;
    }
    // Another type's extension is replaced, unless other types are allowed;
    // a folder typed before the name stays.
    QString base = name;
    if (!suffix.isEmpty() && !m_allowsOtherFileTypes)
        base.chop(suffix.size() + 1);
    return base + QLatin1Char('.') + m_allowedFileTypes.first();
}

QString ZVSavePanel::absolutePathOf(const QString& typed) const
{
    return QDir::cleanPath(QDir(directory()).absoluteFilePath(typed));
}

std::optional<QString> ZVSavePanel::folderProblem(const QString& path) const
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return ZVLocalizedString("The folder \u201c%1\u201d doesn\u2019t exist.").arg(folder.filePath());
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return ZVLocalizedString("You don\u2019t have permission to save in the folder \u201c%1\u201d.")
            .arg(folder.fileName());
    return std::nullopt;
}

QUrl ZVSavePanel::URL() const
{
    if (!m_acceptedURL.isEmpty())
        return m_acceptedURL;
    const QString name = fileNameWithAllowedExtension(nameFieldStringValue());
    if (name.isEmpty())
        return {};
    // A typed path keeps its folder, absolute or from the folder shown.
    return QUrl::fromLocalFile(absolutePathOf(name));
}

void ZVSavePanel::accept()
{
    const QString typed = nameFieldStringValue();
    // A folder's name opens it, as the dialog does.
    if (!typed.isEmpty() && QFileInfo(absolutePathOf(typed)).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QUrl url = URL();
    if (url.isEmpty())
        return;
    const QString path = url.toLocalFile();
    if (const std::optional<QString> problem = folderProblem(path)) {
        platform::DocumentAlert alert;
        alert.messageText = ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.")
                                .arg(QFileInfo(path).fileName());
        alert.informativeText = *problem;
        alert.parent = this;
        platform::runDocumentAlert(alert);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (m_delegate && !m_delegate->panel_userEnteredFilename(*this, name, true))
        return;
    selectFile(path);
    m_acceptedURL = url;
    QFileDialog::accept();
    // The dialog may still ask before replacing a file; a No leaves it open.
    if (result() != QDialog::Accepted)
        m_acceptedURL.clear();
}
