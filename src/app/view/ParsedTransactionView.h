#pragma once

#include "model/ParsedTransaction.h"

#include <QString>
#include <QStringList>

// The grid's columns, in their order: the positions that the grid, the sorting and
// the command line's listing share.
enum TViewColumn : int
{
    vcRow,
    vcDate,
    vcAmount,
    vcDeposit,
    vcWithdrawal,
    vcName,
    vcMemo,
    vcDocNum,
    vcReference,
    vcCurrency,
    vcBankID,
    vcTransType,
    vcAccountType,
    vcAccountNum,
    vcBalance,
    // Amount and category of each of the first six parts of a split.
    vcSplit1,
    vcSplitCategory1,
    vcSplit2,
    vcSplitCategory2,
    vcSplit3,
    vcSplitCategory3,
    vcSplit4,
    vcSplitCategory4,
    vcSplit5,
    vcSplitCategory5,
    vcSplit6,
    vcSplitCategory6,
    vcColumnCount
};

// The texts of the transaction grid: column titles, the right-aligned titles and
// the cell texts of one transaction. Class-level state only: the title texts (the
// current language's), the column list and two sets of patterns, one for viewing
// and one for output.
//
// Patterns follow the classic desktop conventions. Dates: yyyy/yy, mmmm/mmm/mm/m
// (minutes right after an hour), dddd/ddd/dd/d, hh/h, nn/n, ss/s, zzz, "/" for the
// locale's date separator, quoted text copied as is. Numbers: up to three sections
// "positive;negative;zero", "0" a digit, "#" an optional digit, "." the locale's
// decimal separator, "," anywhere asks for the locale's thousands separators.
class TParsedTransactionView
{
public:
    // The column titles in column order (built on first use and after a title
    // changes).
    static QStringList Header();
    static int ColumnCount();
    // The titles whose columns are right-aligned.
    static QStringList RightColumns();

    // The language-file keys of the titles (some titles have two) with the
    // English title each stands for.
    struct TTitleKey
    {
        int Key;
        QString Title;
    };
    static QList<TTitleKey> TitleKeys();

    // The cell text of column N (a TViewColumn) for T; empty for a position that
    // is no column.
    static QString ColumnValue(const TParsedTransaction *T, int N);
    // The field of T that column N shows as it is (the mapped payee, the memo...),
    // or null when the column's text is made (numbers, dates) or is not T's own
    // (its account's). Reads nothing of T, so that a pass over many rows may ask
    // for a later row's text ahead of reading it.
    static const QString *StoredText(const TParsedTransaction *T, int N);
    // The cell text of column N for T in the output (true) or view patterns: the
    // same text as that column of Row, without formatting the other columns.
    static QString Cell(const TParsedTransaction *T, int N, bool output);
    // The cell texts of every column for T, in the output (true) or view patterns.
    static QStringList Row(const TParsedTransaction *T, bool output);
    // The same into existingRow, which is emptied first.
    static void Row(const TParsedTransaction *T, bool output, QStringList &existingRow);

    // Makes the output patterns (true) or the view patterns (false) current.
    static void SetFormats(bool output);
    static void SetViewDateFormat(const QString &s);
    static void SetViewAmountFormat(const QString &s);
    static void SetViewPriceFormat(const QString &s);
    static void SetViewQuantityFormat(const QString &s);
    static void SetOutputDateFormat(const QString &s);
    static void SetOutputAmountFormat(const QString &s);
    static void SetOutputPriceFormat(const QString &s);
    static void SetOutputQuantityFormat(const QString &s);

    // The title text of a language-file key (also keys of column kinds the grid
    // does not show); false for a key that sets no title. The header and the
    // right-aligned titles follow at their next request.
    static bool SetTitle(int key, const QString &text);

    // Formatting with the locale's month names and separators (LocaleInfo).
    static QString FormatDate(TDateTime d, const QString &pattern);
    static QString FormatNumber(double value, const QString &pattern);

    // Titles, columns and patterns back to their start values (tests).
    static void Reset();
};
