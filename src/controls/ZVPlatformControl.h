#pragma once

// A control made of a widget and the cell that draws it and holds its state
// (see ZVPlatformCell). The control owns its cell; setCell() replaces it.
// A control built in code is set up, then sent awakeFromNib(), which is
// where the dark controls install their dark cell.

#include "controls/ZVPlatformCell.h"

#include <QWidget>

#include <memory>

class ZVPlatformControl : public QWidget {
    Q_OBJECT

public:
    explicit ZVPlatformControl(std::unique_ptr<ZVPlatformCell> cell, QWidget* parent = nullptr);
    ~ZVPlatformControl() override;

    ZVPlatformCell* cell() const { return m_cell.get(); }
    // Installs the cell; the control's enabled state follows the new cell's.
    virtual void setCell(std::unique_ptr<ZVPlatformCell> cell);

    // The dark controls install their dark cells here. The base does nothing.
    virtual void awakeFromNib() {}

    QString title() const { return m_cell->title(); }
    void setTitle(const QString& title);
    QImage image() const { return m_cell->image(); }
    void setImage(const QImage& image);
    int state() const { return m_cell->state(); }
    void setState(int state);
    int tag() const { return m_cell->tag(); }
    void setTag(int tag) { m_cell->setTag(tag); }
    const ZVAction& action() const { return m_cell->action(); }
    void setAction(ZVAction action) { m_cell->setAction(std::move(action)); }
    bool isContinuous() const { return m_cell->isContinuous(); }
    void setContinuous(bool continuous) { m_cell->setContinuous(continuous); }
    // Both the widget and its cell.
    void setControlEnabled(bool enabled);

    // Sends the action with this control as sender; false when there is none.
    bool sendAction();

    // Marks the control for redisplay.
    void setNeedsDisplay() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<ZVPlatformCell> m_cell;
};
