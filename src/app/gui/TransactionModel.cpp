/*
 * Serves the workbench's grid rows to a Qt view by reading FForm.lvImport afresh on each request.
 * rowCount and columnCount answer with the counts cached at the last reset, while each cell lookup
 * also checks the live vectors, so an index past them yields an empty QVariant. Check marks are
 * written back into TListRow::Checked through setData. The reset pair is guarded so Qt's begin and
 * end calls stay paired, and the change methods emit Qt's signals over clamped ranges.
 */
#include "app/gui/TransactionModel.h"

#include "app/main_window.h"
#include "app/view/ParsedTransactionView.h"

#include <QApplication>
#include <QStyle>

namespace {

// The date column shows the mark when either flag is set, whether the date itself or its day/month
// order was guessed; the three amount columns share one flag; any other column never shows it.
bool CellWasGuessed(const TParsedTransaction *T, int column)
{
    switch (column) {
    case vcDate:
        return (T->Guessed() & (TParsedTransaction::gsDate | TParsedTransaction::gsDateOrder)) != 0;
    case vcAmount:
    case vcDeposit:
    case vcWithdrawal:
        return (T->Guessed() & TParsedTransaction::gsAmount) != 0;
    default:
        return false;
    }
}

} // namespace

// The counts are taken here, so a model built over an already filled grid matches it without a
// reset.
TTransactionModel::TTransactionModel(TfmMain &form, QObject *parent)
    : QAbstractTableModel(parent), FForm(form),
      FRows(static_cast<int>(form.lvImport.Items.size())),
      FColumns(static_cast<int>(form.lvImport.Columns.size()))
{
    // Under a plain QCoreApplication, with no GUI, the cast fails. The icon and brush then stay
    // default-constructed, and the decoration and foreground roles return those empty values.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        FGuessedIcon = app->style()->standardIcon(QStyle::SP_MessageBoxWarning);
        FPendingText = QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    }
}

int TTransactionModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : FRows;
}

int TTransactionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColumns;
}

// Both bounds are needed. For example, if FRows is still 10 from the last reset but the items were
// cleared mid-change, row 3 passes the first test and fails the second.
bool TTransactionModel::ValidRow(int row) const
{
    return row >= 0 && row < FRows && static_cast<std::size_t>(row) < FForm.lvImport.Items.size();
}

QVariant TTransactionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ValidRow(index.row()))
        return QVariant();
    const int column = index.column();
    // The column is checked against the live Columns vector, not against FColumns.
    if (column < 0 || static_cast<std::size_t>(column) >= FForm.lvImport.Columns.size())
        return QVariant();
    const TListRow &row = FForm.lvImport.Items[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return FForm.CellText(row, column);
    case Qt::CheckStateRole:
        // A row without a transaction gets no check box at all: it returns a null variant, not
        // Unchecked.
        if (column == 0 && row.Data)
            return row.Checked ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::DecorationRole:
        if (row.Data && row.Data->Guessed() != 0 && CellWasGuessed(row.Data, column))
            return FGuessedIcon;
        break;
    case Qt::ForegroundRole:
        if (row.Data && row.Data->IsPending())
            return FPendingText;
        break;
    case Qt::TextAlignmentRole:
        if (FForm.lvImport.Columns[static_cast<std::size_t>(column)].RightAligned)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        break;
    default:
        break;
    }
    return QVariant();
}

bool TTransactionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only column 0's check box can be edited; any other role or column is refused, and the view
    // keeps the old value.
    if (role != Qt::CheckStateRole || index.column() != 0 || !ValidRow(index.row()))
        return false;
    TListRow &row = FForm.lvImport.Items[static_cast<std::size_t>(index.row())];
    if (!row.Data)
        return false;
    // Any state other than Checked, including PartiallyChecked, clears the mark.
    row.Checked = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant TTransactionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= FForm.lvImport.Columns.size())
        return QVariant();
    const TListColumn &column = FForm.lvImport.Columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.Caption;
    if (role == Qt::TextAlignmentRole && column.RightAligned)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return QVariant();
}

Qt::ItemFlags TTransactionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !ValidRow(index.row()))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // This matches data(): only rows with a transaction offer a check box.
    if (index.column() == 0 && FForm.lvImport.Items[static_cast<std::size_t>(index.row())].Data)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TTransactionModel::BeginRowsReset()
{
    // A nested begin is ignored, so beginResetModel and endResetModel are never unbalanced.
    if (FResetting)
        return;
    FResetting = true;
    beginResetModel();
}

void TTransactionModel::EndRowsReset()
{
    if (!FResetting)
        return;
    // The counts change only here, inside the reset, so the view learns them exactly when
    // endResetModel runs.
    FRows = static_cast<int>(FForm.lvImport.Items.size());
    FColumns = static_cast<int>(FForm.lvImport.Columns.size());
    FResetting = false;
    endResetModel();
}

void TTransactionModel::RowsChanged(int first, int last)
{
    if (FRows == 0 || FColumns == 0)
        return;
    // For example, with FRows = 5, first = -2 and last = 9, the range becomes 0..4. Bounding last
    // below by first keeps the range from inverting, and the early return keeps FRows - 1 from
    // being negative.
    first = qBound(0, first, FRows - 1);
    last = qBound(first, last, FRows - 1);
    emit dataChanged(index(first, 0), index(last, FColumns - 1));
}

void TTransactionModel::ChecksChanged()
{
    if (FRows == 0 || FColumns == 0)
        return;
    emit dataChanged(index(0, 0), index(FRows - 1, 0), {Qt::CheckStateRole});
}

void TTransactionModel::ColumnsChanged()
{
    const int columns = static_cast<int>(FForm.lvImport.Columns.size());
    // A different column count needs a full reset, because the view caches it; the begin/end pair
    // then refreshes both counts.
    if (columns != FColumns) {
        BeginRowsReset();
        EndRowsReset();
        return;
    }
    if (FColumns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
    // With the same count, the cell texts may still depend on the new titles, so every row is
    // refreshed.
    RowsChanged(0, FRows - 1);
}
