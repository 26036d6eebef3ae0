// Reviewing before converting: the grid's columns and rows, sorting, and the
// actions that change transactions in bulk.

#include "app/main_window.h"

#include "app/view/ParsedTransactionView.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"
#include "recognition/PayeeHelper.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace {

int Direction(TSortDirection direction)
{
    switch (direction) {
    case TSortDirection::Ascending:
        return 1;
    case TSortDirection::Descending:
        return -1;
    case TSortDirection::None:
        break;
    }
    return 0;
}

template <typename T> int Sign(T a, T b)
{
    return (a > b) - (a < b);
}

// The columns compared by value; every other one by its text.
enum class TCompareBy
{
    Text,
    Date,
    Amount,
    AmountOut,
    AmountIn,
    Row,
};

TCompareBy CompareByOf(int column)
{
    switch (column) {
    case vcRow:
        return TCompareBy::Row;
    case vcDate:
        return TCompareBy::Date;
    case vcAmount:
        return TCompareBy::Amount;
    case vcDeposit:
        return TCompareBy::AmountIn;
    case vcWithdrawal:
        return TCompareBy::AmountOut;
    default:
        return TCompareBy::Text;
    }
}

double ValueOf(const TParsedTransaction *T, TCompareBy by)
{
    switch (by) {
    case TCompareBy::Date:
        return T->Date();
    case TCompareBy::Amount:
        return T->Amount();
    case TCompareBy::AmountOut:
        return T->AmountOut();
    case TCompareBy::AmountIn:
        return T->AmountIn();
    case TCompareBy::Row:
        return T->Row();
    case TCompareBy::Text:
        break;
    }
    return 0;
}

QCollator GridCollator()
{
    QCollator collator(LocaleInfo::UserLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The same date in another year; 29 February becomes 28 February in a year
// without it, so that one leap-day transaction does not stop the year change.
TDateTime WithYear(TDateTime d, int year)
{
    int y = 0;
    int m = 0;
    int day = 0;
    DateTimeUtil::DecodeDate(d, y, m, day);
    TDateTime date = DateTimeUtil::EncodeDate(year, m, day);
    if (date == 0 && m == 2 && day == 29)
        date = DateTimeUtil::EncodeDate(year, 2, 28);
    if (date == 0)
        return d;
    return date + (d - DateTimeUtil::DateOf(d));
}

} // namespace

void TfmMain::PopulateColumnHeader()
{
    const QStringList titles = TParsedTransactionView::Header();
    const QStringList right = TParsedTransactionView::RightColumns();
    lvImport.Columns.clear();
    lvImport.Columns.reserve(titles.size());
    for (const QString &title : titles)
        lvImport.Columns.push_back(TListColumn{title, right.contains(title), TSortDirection::None});
    FSortColumn = -1;
    if (!lvImport.Columns.empty()) {
        lvImport.Columns[vcRow].SortDirection = TSortDirection::Ascending;
        FSortColumn = vcRow;
    }
    if (!lvImport.Items.empty())
        RepopulateItems();
}

void TfmMain::UpdateTransactionsView()
{
    lvImport.Items.clear();
    lvImport.Items.reserve(static_cast<std::size_t>(transactions.size()));
    for (TParsedTransaction *T : std::as_const(transactions)) {
        TListRow &row = lvImport.Items.emplace_back(T);
        T->SetRow(static_cast<qint32>(lvImport.Items.size()));
        FillTransactionListItem(row);
        row.Checked = true;
    }
}

void TfmMain::RepopulateItems()
{
    for (TListRow &row : lvImport.Items)
        FillTransactionListItem(row);
}

void TfmMain::FillTransactionListItem(TListRow &row)
{
    if (!row.Data)
        return;
    // Mapping starts from the payee as read, so a rule removed since the last
    // fill no longer applies.
    row.Data->SetMappedPayee(MapPayee(row.Data->Payee(), PayeeMapping));
    row.FCells.reset();
}

QStringList TfmMain::PrepareTransactionView(const TParsedTransaction *T, bool IncludeRowNumber) const
{
    Q_UNUSED(IncludeRowNumber);
    return TParsedTransactionView::Row(T, false);
}

const QStringList &TfmMain::Cells(const TListRow &row) const
{
    if (!row.FCells)
        row.FCells = std::make_shared<const QStringList>(row.Data ? PrepareTransactionView(row.Data, true)
                                                                  : QStringList());
    return *row.FCells;
}

QString TfmMain::CellText(const TListRow &row, int column) const
{
    if (row.FCells)
        return row.FCells->value(column);
    return row.Data ? TParsedTransactionView::Cell(row.Data, column, false) : QString();
}

int TfmMain::lvImportItemCompare(int column, const TListRow &row1, const TListRow &row2) const
{
    if (column < 0 || column >= static_cast<int>(lvImport.Columns.size()))
        return 0;
    const int d = Direction(lvImport.Columns[static_cast<std::size_t>(column)].SortDirection);
    if (!row1.Data || !row2.Data)
        return 0;
    const TCompareBy by = CompareByOf(column);
    if (by != TCompareBy::Text)
        return d * Sign(ValueOf(row1.Data, by), ValueOf(row2.Data, by));
    const int c = GridCollator().compare(CellText(row1, column), CellText(row2, column));
    return d * Sign(c, 0);
}

void TfmMain::lvImportColumnClick(int column)
{
    if (column < 0 || column >= static_cast<int>(lvImport.Columns.size()))
        return;
    if (FSortColumn >= 0 && FSortColumn != column && FSortColumn < static_cast<int>(lvImport.Columns.size()))
        lvImport.Columns[static_cast<std::size_t>(FSortColumn)].SortDirection = TSortDirection::None;
    FSortColumn = column;
    TSortDirection &direction = lvImport.Columns[static_cast<std::size_t>(column)].SortDirection;
    direction =
        direction == TSortDirection::Ascending ? TSortDirection::Descending : TSortDirection::Ascending;
    SortRows(column);
}

namespace {

// Moves the rows into a stable order of their keys; rows without a transaction
// stay where the comparison leaves them, as in the one-pair comparison.
template <typename Key, typename Compare>
void SortByKeys(std::vector<TListRow> &items, const std::vector<Key> &keys, int d, Compare compare)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (!items[a].Data || !items[b].Data)
            return false;
        return d * compare(keys[a], keys[b]) < 0;
    });
    std::vector<TListRow> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

} // namespace

void TfmMain::SortRows(int column)
{
    // One key per row, so that the n log n comparisons neither format texts nor
    // chase each row's transaction.
    std::vector<TListRow> &items = lvImport.Items;
    const int d = Direction(lvImport.Columns[static_cast<std::size_t>(column)].SortDirection);
    const TCompareBy by = CompareByOf(column);
    if (by != TCompareBy::Text) {
        std::vector<double> values;
        values.reserve(items.size());
        for (const TListRow &row : items)
            values.push_back(row.Data ? ValueOf(row.Data, by) : 0.0);
        SortByKeys(items, values, d, [](double a, double b) { return Sign(a, b); });
        return;
    }
    const QCollator collator = GridCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const TListRow &row : items)
        keys.push_back(collator.sortKey(CellText(row, column)));
    SortByKeys(items, keys, d,
               [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return Sign(a.compare(b), 0); });
}

void TfmMain::lvImportDblClick(qsizetype rowIndex)
{
    if (rowIndex < 0 || rowIndex >= static_cast<qsizetype>(lvImport.Items.size()))
        return;
    TListRow &row = lvImport.Items[static_cast<std::size_t>(rowIndex)];
    if (!row.Data)
        return;
    row.Data->SetAmount(-row.Data->Amount());
    FillTransactionListItem(row);
}

void TfmMain::ckSelectAllClick(bool checked)
{
    ckSelectAll = checked;
    for (TListRow &row : lvImport.Items) {
        if (row.Data)
            row.Checked = checked;
    }
}

void TfmMain::btChangeAmountSignClick()
{
    for (TListRow &row : lvImport.Items) {
        TParsedTransaction *T = row.Data;
        if (!T)
            continue;
        const double in = T->AmountIn();
        T->SetAmountIn(T->AmountOut());
        T->SetAmountOut(in);
        for (TParsedTransaction *P : T->Split()) {
            if (P && P != T)
                P->SetSplitAmount(-P->SplitAmount());
        }
        // Only amounts changed: the payee rules need not run again, the row's
        // texts are made anew when next shown.
        row.FCells.reset();
    }
}

void TfmMain::edYearChange(int newyear)
{
    edYear = newyear;
    TDateHelper::SetCurrentYear(newyear);
    AdjustYear(newyear);
}

void TfmMain::AdjustYear(int newyear)
{
    for (TParsedTransaction *T : std::as_const(transactions)) {
        // No date stays no date rather than becoming 30 December of newyear.
        if (T->Date() != 0)
            T->SetDate(WithYear(T->Date(), newyear));
    }
    TDateHelper::DefaultYear = newyear;
    DatesChanged();
    UpdateTransactionsView();
}

void TfmMain::PayeeMappingExit()
{
    RepopulateItems();
}
