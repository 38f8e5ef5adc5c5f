#pragma once

// ZVColorsPanelMatrix: the list of a radio-option group. It takes the
// keyboard focus, Tab moves between its cells, the up and down arrows move
// the selection (and go no further), and it always redraws whole. Its
// adjustment delegate may shift each cell's icon and text; without one, or
// for a question the delegate does not answer, the offset is (0, 0).

#include "controls/ZVMatrixCellAdjusting.h"
#include "controls/ZVPlatformMatrix.h"
#include "platform/Geometry.h"

#include <optional>

// What a matrix's owner may answer about a cell's offsets, by the cell's tag.
class ZVColorsPanelMatrixAdjustmentDelegate {
public:
    virtual ~ZVColorsPanelMatrixAdjustmentDelegate() = default;
    virtual std::optional<platform::Point> matrixCellIconAdjustmentForTag(int) const { return std::nullopt; }
    virtual std::optional<platform::Point> matrixCellTextAdjustmentForTag(int) const { return std::nullopt; }
};

class ZVColorsPanelMatrix : public ZVPlatformMatrix, public ZVMatrixCellAdjusting {
    Q_OBJECT

public:
    ZVColorsPanelMatrix(int rows, int columns, const QSizeF& cellSize, CellFactory makeCell,
                        QWidget* parent = nullptr);

    // Not owned.
    void setAdjustmentDelegate(const ZVColorsPanelMatrixAdjustmentDelegate* delegate) { m_delegate = delegate; }
    const ZVColorsPanelMatrixAdjustmentDelegate* adjustmentDelegate() const { return m_delegate; }

    QPointF _iconXadjustmentForCellWithTag(int tag) const override;
    QPointF _textXadjustmentForCellWithTag(int tag) const override;

    // Whatever the rectangle, the whole matrix.
    void setNeedsDisplayInRect(const QRectF&) { update(); }
    bool tabKeyTraversesCells() const { return true; }
    bool acceptsFirstResponder() const { return true; }
    // The cell Tab has reached, as row-major index.
    int keyCellIndex() const { return m_keyCell; }

    // The next cell up or down becomes the selection and the action is sent.
    void moveUp();
    void moveDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void moveSelectionBy(int rows);

    const ZVColorsPanelMatrixAdjustmentDelegate* m_delegate = nullptr;
    int m_keyCell = 0;
};
