// Reviewing before converting: the grid's columns and rows, sorting, and the
// actions that change transactions in bulk.

#include "app/main_window.h"

#include "app/view/ParsedTransactionView.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"
#include "recognition/PayeeHelper.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <utility>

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
    // Rows keep the user's check marks; rows of new files come in checked.
    QHash<const TParsedTransaction *, bool> was;
    was.reserve(static_cast<qsizetype>(lvImport.Items.size()));
    for (const TListRow &row : lvImport.Items) {
        if (row.Data)
            was.insert(row.Data, row.Checked);
    }
    lvImport.Items.clear();
    lvImport.Items.reserve(static_cast<std::size_t>(transactions.size()));
    for (TParsedTransaction *T : std::as_const(transactions)) {
        TListRow &row = lvImport.Items.emplace_back(T);
        T->SetRow(static_cast<qint32>(lvImport.Items.size()));
        FillTransactionListItem(row);
        // A row the bank has not booked yet comes again, booked, in the next
        // download: converted now, it would be there twice. A row already
        // shown keeps the user's choice.
        const auto it = was.constFind(T);
        row.Checked = it != was.cend() ? *it : !T->IsPending();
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

// A hint that p is read soon.
void PrefetchRead(const void *p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p);
#endif
}

// The texts' order under the collator without calling it n log n times: by
// its sort keys, empty texts first (compare puts one before a text of
// characters the collator ignores, which has the same key).
void OrderBySortKeys(const QCollator &collator, const std::vector<QString> &texts,
                     std::vector<quint32> &order)
{
    const auto keyed =
        std::partition(order.begin(), order.end(), [&](quint32 i) { return texts[i].isEmpty(); });
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    std::sort(keyed, order.end(), [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
}

// The same by the case-folded texts: the C locale has no collation, and its
// case-insensitive compare is that of the folded UTF-16 code units, for which
// its sort keys, which keep letter case, do not stand in.
void OrderByFoldedTexts(const std::vector<QString> &texts, std::vector<quint32> &order)
{
    std::vector<QString> folded;
    folded.reserve(texts.size());
    for (const QString &text : texts) {
        QString &f = folded.emplace_back(text);
        for (QChar &c : f) {
            if (!c.isSurrogate())
                c = QChar(static_cast<char16_t>(QChar::toCaseFolded(c.unicode())));
        }
    }
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return folded[a] < folded[b]; });
}

// The rank of each text in the collator's order, texts it holds equal sharing
// one, so that two ranks compare as their texts do; rankCount is set to the
// number of ranks.
std::vector<quint32> CollationRanks(const QCollator &collator, const std::vector<QString> &texts,
                                    quint32 &rankCount)
{
    std::vector<quint32> order(texts.size());
    std::vector<quint32> ranks(texts.size());
    // In a weak order, neighbours in order mean all in order: one pass of
    // compare over them checks a quick order and ranks the texts.
    const auto rankNeighbours = [&] {
        rankCount = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Texts in order are all over the heap, as the rows' texts are.
            if (i + 16 < order.size())
                PrefetchRead(&texts[order[i + 16]]);
            if (i + 8 < order.size())
                PrefetchRead(texts[order[i + 8]].constData());
            const int c = i == 0 ? 1 : collator.compare(texts[order[i - 1]], texts[order[i]]);
            if (c < 0 || i == 0)
                ++rankCount;
            else if (c > 0)
                return false;
            ranks[order[i]] = rankCount - 1;
        }
        return true;
    };
    const bool cLocale = collator.locale().language() == QLocale::C;
    for (const bool folded : {cLocale, !cLocale}) {
        std::iota(order.begin(), order.end(), quint32{0});
        if (folded)
            OrderByFoldedTexts(texts, order);
        else
            OrderBySortKeys(collator, texts, order);
        if (rankNeighbours())
            return ranks;
    }
    // Neither held (cased letters beyond 16 bits in the C locale, a collator of
    // other rules): compare alone. Equal texts share a rank, so their order
    // among themselves is free.
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return collator.compare(texts[a], texts[b]) < 0; });
    const bool ranked = rankNeighbours();
    Q_ASSERT(ranked);
    return ranks;
}

// Moves every row (each has a transaction) into the stable order of its rank
// below rankCount: one pass counts, one turns each rank into the row's place,
// and the rows move there in place, so that no second grid is allocated.
void SortByRanks(std::vector<TListRow> &items, std::vector<quint32> &ranks, quint32 rankCount, int d)
{
    const auto slot = [&](quint32 rank) { return d < 0 ? rankCount - 1 - rank : rank; };
    std::vector<quint32> next(static_cast<std::size_t>(rankCount), 0);
    for (quint32 rank : ranks)
        ++next[slot(rank)];
    quint32 at = 0;
    for (quint32 &n : next)
        at += std::exchange(n, at);
    std::vector<quint32> &place = ranks;
    for (quint32 &p : place)
        p = next[slot(p)]++;
    // Each swap puts one row into its place for good.
    for (std::size_t i = 0; i < items.size(); ++i) {
        while (place[i] != i) {
            const quint32 j = place[i];
            std::swap(items[i], items[j]);
            std::swap(place[i], place[j]);
        }
    }
}

} // namespace

void TfmMain::SortRows(int column)
{
    // One key per row (a value, or the rank of the row's text), so that ordering
    // the rows neither formats texts nor chases each row's transaction.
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

    // A statement repeats its payees (the same store, the same salary), so each
    // distinct text is collated once and the rows are placed by its rank. Texts
    // that turn out mostly distinct (references, numbered memos) are collated
    // row by row instead, as the hash would then cost more than it saves.
    const std::size_t count = items.size();
    // The transactions and their texts lie all over the heap: once sorted, each
    // row's text is a cache miss. Asking for the field kAhead rows ahead and its
    // characters half as far lets those misses overlap.
    constexpr std::size_t kAhead = 16;
    const auto stored = [&](std::size_t i) -> const QString * {
        const TListRow &row = items[i];
        return row.Data && !row.FCells ? TParsedTransactionView::StoredText(row.Data, column) : nullptr;
    };
    QHash<QString, quint32> seen;
    bool hashing = true;
    std::size_t checkpoint = 4096;
    // The texts to collate, and for each row the index of its text.
    std::vector<QString> texts;
    std::vector<quint32> keys(count);
    bool everyRowHasData = true;
    QString made;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            if (const QString *ahead = stored(i + kAhead))
                PrefetchRead(ahead);
        }
        if (i + kAhead / 2 < count) {
            if (const QString *ahead = stored(i + kAhead / 2))
                PrefetchRead(ahead->constData());
        }
        const TListRow &row = items[i];
        if (!row.Data) {
            everyRowHasData = false;
            continue;
        }
        const QString *text = stored(i);
        if (!text) {
            made = CellText(row, column);
            text = &made;
        }
        if (!hashing) {
            keys[i] = static_cast<quint32>(texts.size());
            texts.push_back(*text);
            continue;
        }
        auto it = seen.constFind(*text);
        if (it == seen.cend()) {
            it = seen.insert(*text, static_cast<quint32>(texts.size()));
            texts.push_back(*text);
        }
        keys[i] = *it;
        if (i + 1 >= checkpoint) {
            checkpoint *= 2;
            // More than three in four distinct so far: the rows before keep
            // their shared texts, the rows after get one each.
            if (texts.size() * 4 > (i + 1) * 3) {
                hashing = false;
                seen.clear();
                texts.reserve(texts.size() + count - i - 1);
            }
        }
    }
    seen.clear();
    quint32 rankCount = 0;
    const std::vector<quint32> ranks = CollationRanks(GridCollator(), texts, rankCount);
    texts.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].Data)
            keys[i] = ranks[keys[i]];
    }
    if (everyRowHasData)
        SortByRanks(items, keys, rankCount, d);
    else
        SortByKeys(items, keys, d, [](quint32 a, quint32 b) { return Sign(a, b); });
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
    // Only dates written without a year take the box's: read in two years, such
    // a date comes out in each of them, one that has its own year does not.
    // Dates repeat, so each distinct text of a file is read once.
    const QString confirmed = TDateHelper::ConfirmedDateFormat();
    for (const TFileReport &r : LoadReport) {
        const QString order = r.ReadOrder.isEmpty() ? BaseDateOrder() : r.ReadOrder;
        QHash<QString, TDateTime> read;
        const qsizetype end = qMin(r.First + r.Transactions, transactions.size());
        for (qsizetype i = r.First; i < end; ++i) {
            TParsedTransaction *T = transactions[i];
            // No date stays no date rather than becoming a day of newyear.
            if (T->Date() == 0 || T->RawDate().isEmpty())
                continue;
            auto found = read.constFind(T->RawDate());
            if (found == read.cend()) {
                TDateTime inYear = 0;
                TDateTime inOther = 0;
                const bool ok = TDateHelper::ConvertDate(T->RawDate(), inYear, order, newyear) &&
                                TDateHelper::ConvertDate(T->RawDate(), inOther, order, newyear == 9999 ? 1900 : newyear + 1);
                found = read.insert(T->RawDate(), ok && inYear != inOther ? inYear : TDateTime(0));
            }
            if (*found != 0)
                T->SetDate(*found);
        }
    }
    TDateHelper::SetConfirmedDateFormat(confirmed);
    TDateHelper::DefaultYear = newyear;
    DatesChanged();
    UpdateTransactionsView();
}

void TfmMain::PayeeMappingExit()
{
    RepopulateItems();
}
