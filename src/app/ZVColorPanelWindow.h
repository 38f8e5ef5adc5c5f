#pragma once

// ZVColorPanelWindow: the colour panel's window. Its first page is the
// QColorDialog that holds the panel's colour; each colour-picker plug-in adds
// a page of its own. Every change of the colour, from any page, reaches every
// picker. Escape and the close button close the window whole; the palettes
// manager decides what that means (closeRequested).

#include "app/ZVColorPickerPlugIn.h"

#include <QWidget>

#include <memory>
#include <vector>

class QColorDialog;
class QLibrary;
class QTabWidget;

class ZVColorPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZVColorPanelWindow(QWidget* parent = nullptr);
    ~ZVColorPanelWindow() override;

    QColorDialog* colorDialog() const { return m_dialog; }
    QTabWidget* tabs() const { return m_tabs; }

    // Loads every picker library in `folder`; one that does not fit is
    // skipped with a log line.
    void loadPickers(const QString& folder);
    // Adds the picker's page; false (and the picker dropped) when it makes none.
    bool addPicker(std::unique_ptr<ZVColorPickerPlugIn> picker);
    size_t pickerCount() const { return m_pickers.size(); }

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPicker(const QString& path);

    QTabWidget* m_tabs = nullptr;
    QColorDialog* m_dialog = nullptr;
    std::vector<std::unique_ptr<ZVColorPickerPlugIn>> m_pickers;
    // Kept loaded: the pages run the libraries' code until the window goes.
    std::vector<std::unique_ptr<QLibrary>> m_libraries;
};
