/*
 * Runs the view's hook at the end of initStyleOption(), the step QStyledItemDelegate takes before
 * it paints a cell, so the hook has the last word over the base class and preparedCell() yields
 * the same result.
 */
#include "controls/UmbraItemDelegate.h"

UmbraItemDelegate::UmbraItemDelegate(PrepareCell prepareCell, QObject* parent)
    : QStyledItemDelegate(parent), m_prepareCell(std::move(prepareCell))
{
}

QStyleOptionViewItem UmbraItemDelegate::preparedCell(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    return cell;
}

void UmbraItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_prepareCell)
        m_prepareCell(*option, index);
}
