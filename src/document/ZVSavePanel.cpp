#include "document/ZVSavePanel.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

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

void ZVSavePanel::setAllowedFileTypes(const QStringList& extensions)
{
    m_allowedFileTypes = extensions;
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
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
    selectFile(fileNameWithAllowedExtension(name));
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
    // Another type's extension is replaced, unless other types are allowed.
    const QString base = suffix.isEmpty() || m_allowsOtherFileTypes ? name : file.completeBaseName();
    return base + QLatin1Char('.') + m_allowedFileTypes.first();
}

QUrl ZVSavePanel::URL() const
{
    const QString name = fileNameWithAllowedExtension(nameFieldStringValue());
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isAbsolute())
        return QUrl::fromLocalFile(name);
    return QUrl::fromLocalFile(QDir(directory()).absoluteFilePath(name));
}

void ZVSavePanel::accept()
{
    const QUrl url = URL();
    if (url.isEmpty())
        return;
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    if (m_delegate && !m_delegate->panel_userEnteredFilename(*this, name, true))
        return;
    selectFile(url.toLocalFile());
    QFileDialog::accept();
}
