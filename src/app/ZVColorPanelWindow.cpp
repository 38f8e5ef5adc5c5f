/*
 * Hosts a QColorDialog and the pages of plug-in pickers as tabs of one window. The dialog holds
 * the colour: a picker sets it there, and the dialog's change signal carries it back to all the
 * pickers. loadPickers turns each library that passes the version and mode checks into a picker,
 * and addPicker gives it a tab. Escape, the dialog's own finish and an accepted close all end in
 * closeRequested, which leaves the response to the receiver. Pages, pickers and libraries depend
 * on one another, so they have to be torn down in that order.
 */
#include "app/ZVColorPanelWindow.h"

#include "platform/LocalizedString.h"

#include <QColorDialog>
#include <QDir>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLibrary>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Escape with a modifier held is not plain and takes the usual path. The type test must come
// first, since the cast is valid only for key events.
bool isPlainEscape(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

ZVColorPanelWindow::ZVColorPanelWindow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    m_dialog = new QColorDialog(m_tabs);
    // A QDialog is a top-level window by default; this flag turns it into an ordinary child that a
    // tab can hold.
    m_dialog->setWindowFlags(Qt::Widget);
    // A native colour dialog can't be embedded as a page, so Qt's own is demanded.
    m_dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_tabs->addTab(m_dialog, ZVLocalizedString("Colors"));
    // An embedded dialog would hide itself alone on Escape.
    m_dialog->installEventFilter(this);
    // Finishing hides the dialog, which would leave its tab blank the next time the window is
    // shown.
    connect(m_dialog, &QDialog::finished, this, [this] {
        m_dialog->setVisible(true);
        Q_EMIT closeRequested();
    });
    // The list is walked at each change, so pickers added later are reached without a connection
    // of their own.
    connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
        for (const auto& picker : m_pickers)
            picker->setColor(color);
    });
}

ZVColorPanelWindow::~ZVColorPanelWindow()
{
    // The pages go before the pickers that filled them.
    delete m_tabs;
    // Members are destroyed in reverse order, which puts m_libraries before m_pickers; clearing
    // here runs the pickers' destructors while the libraries are still held.
    m_pickers.clear();
}

void ZVColorPanelWindow::loadPickers(const QString& folder)
{
    const QDir dir(folder);
    // Sorting by name fixes the order of the tabs. A missing folder gives an empty list, and the
    // panel keeps its first page alone.
    for (const QString& name : dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::System, QDir::Name))
        loadPicker(dir.filePath(name));
}

void ZVColorPanelWindow::loadPicker(const QString& path)
{
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        qWarning().noquote() << "Colour picker" << path << "skipped:" << library->errorString();
        return;
    }
    const auto version = reinterpret_cast<ZVColorPickerABIVersionFunction>(library->resolve("zv_colorpicker_abi_version"));
    const auto create = reinterpret_cast<ZVColorPickerCreateFunction>(library->resolve("zv_colorpicker_create"));
    if (!version || !create) {
        qWarning().noquote() << "Colour picker" << path
                             << "skipped: it lacks zv_colorpicker_abi_version or zv_colorpicker_create";
        library->unload();
        return;
    }
    // The version has to be checked before create runs: a picker built to another class layout
    // couldn't be called, or even deleted, through this one.
    if (const int answered = version(); answered != ZVColorPickerPlugIn::ABIVersion) {
        qWarning().noquote() << "Colour picker" << path << "skipped: it answers version" << answered << "not"
                             << ZVColorPickerPlugIn::ABIVersion;
        library->unload();
        return;
    }
    std::unique_ptr<ZVColorPickerPlugIn> picker(create(m_dialog));
    // A null picker is reported in the same way as one without the custom mode.
    if (!picker || !picker->supportsMode(ZVColorPickerPlugIn::CustomMode)) {
        qWarning().noquote() << "Colour picker" << path << "skipped: it supports no mode"
                             << ZVColorPickerPlugIn::CustomMode;
        // Its code must outlive the object it made.
        picker.reset();
        library->unload();
        return;
    }
    if (!addPicker(std::move(picker))) {
        qWarning().noquote() << "Colour picker" << path << "skipped: it made no page";
        // No unload on this path: destroying a QLibrary leaves its code mapped.
        return;
    }
    m_libraries.push_back(std::move(library));
}

bool ZVColorPanelWindow::addPicker(std::unique_ptr<ZVColorPickerPlugIn> picker)
{
    if (!picker)
        return false;
    QWidget* page = picker->provideNewView(true);
    if (!page)
        return false;
    // The larger value wins in each direction: a picker's 200x150 and a page's 180x160 give
    // 200x160.
    page->setMinimumSize(picker->minContentSize().expandedTo(page->minimumSize()));
    // The tab has an icon and no text, so the tool tip set next is its only wording.
    const int index = m_tabs->addTab(page, QIcon(QPixmap::fromImage(picker->provideNewButtonImage())), QString());
    m_tabs->setTabToolTip(index, picker->buttonToolTip());
    // Later colours arrive through the dialog's signal, which is silent until the next change; the
    // picker needs the current one now.
    picker->setColor(m_dialog->currentColor());
    m_pickers.push_back(std::move(picker));
    return true;
}

void ZVColorPanelWindow::keyPressEvent(QKeyEvent* event)
{
    if (isPlainEscape(event)) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZVColorPanelWindow::closeEvent(QCloseEvent* event)
{
    // As the dialog alone did: a close that goes through tells the manager.
    QWidget::closeEvent(event);
    // The window is still visible while a close is being handled; closing one that is already
    // hidden emits nothing.
    if (event->isAccepted() && isVisible())
        Q_EMIT closeRequested();
}

bool ZVColorPanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && isPlainEscape(event)) {
        Q_EMIT closeRequested();
        // Answering true keeps the key from the dialog, which would otherwise reject itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
