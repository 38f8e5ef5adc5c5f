#pragma once

// ZVColorsPanelPopUpButton: a pop-up that belongs to one option of a
// radio-option list, with that option's tag. While it is disabled a press on
// it first selects its option and sends the list's action, so the pop-up
// becomes usable; the press then goes on as usual. A disabled widget gets no
// presses in Qt, so the button watches its own events.

#include "controls/UmbraPopUpButton.h"

#include <QPointer>

class ZVColorsPanelMatrix;

class ZVColorsPanelPopUpButton : public UmbraPopUpButton {
    Q_OBJECT

public:
    explicit ZVColorsPanelPopUpButton(QWidget* parent = nullptr);

    // Not owned.
    void setMatrix(ZVColorsPanelMatrix* matrix) { m_matrix = matrix; }
    ZVColorsPanelMatrix* matrix() const { return m_matrix; }

    // Selects the matrix cell with this pop-up's tag and sends the matrix's action.
    void selectOwnOption();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ZVColorsPanelMatrix> m_matrix;
};
