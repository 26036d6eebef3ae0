#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QIcon>

class TfmMain;

// The transaction grid's rows as a table model: one row per row of the
// workbench's grid, the check mark in the first column. It stores nothing per row:
// every cell is formatted from its transaction when the view asks for it, so a
// million rows cost the view only the rows on screen.
//
// The workbench changes its rows by itself; the window tells the model what
// changed (RowsReset, RowsChanged, ChecksChanged) right after each change. The
// row count the view knows is the one of the last reset, and a row beyond the
// workbench's current rows reads as empty, so a paint that runs in the middle of
// a long change never reads past the rows.
class TTransactionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TTransactionModel(TfmMain &form, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Before the rows are rebuilt, reordered or removed, and after.
    void BeginRowsReset();
    void EndRowsReset();
    // The texts of rows first..last changed (their check marks too).
    void RowsChanged(int first, int last);
    // Every row's check mark may have changed.
    void ChecksChanged();
    // The column titles or their number changed.
    void ColumnsChanged();

private:
    bool ValidRow(int row) const;

    TfmMain &FForm;
    // Marks the cells whose value a reader had to guess.
    QIcon FGuessedIcon;
    // The text of rows the bank has not booked yet, loaded unchecked.
    QBrush FPendingText;
    int FRows = 0;
    int FColumns = 0;
    bool FResetting = false;
};
