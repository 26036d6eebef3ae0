#pragma once

#include <QStringView>

// What a reader had to guess while it read one file. Readers never reject
// input: a date they cannot read becomes a guess, an amount 0.00, a record cut
// off at the end of the file is read as far as it goes. They count those cases
// here so that the user can be told what to check. Line numbers count from 1.
struct TReadNotes
{
    qsizetype DatesGuessed = 0;
    qsizetype FirstDateGuessedLine = 0;
    qsizetype AmountsGuessed = 0;
    qsizetype FirstAmountGuessedLine = 0;
    // The line where a record begins that the file ends in the middle of; 0
    // when the file ends where a record may end.
    qsizetype UnfinishedRecordLine = 0;
    // Rows the bank lists as not booked yet (loaded, unchecked).
    qsizetype PendingRows = 0;
    qsizetype FirstPendingLine = 0;
    // Rows that hold data but were read as no transaction: without a date in a
    // file whose rows have one, or written with another separator. Blank lines,
    // titles and balance or total lines are not counted.
    qsizetype RowsNotRead = 0;
    qsizetype FirstRowNotReadLine = 0;

    void DateGuessed(qsizetype line)
    {
        if (DatesGuessed++ == 0)
            FirstDateGuessedLine = line;
    }
    void AmountGuessed(qsizetype line)
    {
        if (AmountsGuessed++ == 0)
            FirstAmountGuessedLine = line;
    }
    void PendingRow(qsizetype line)
    {
        if (PendingRows++ == 0)
            FirstPendingLine = line;
    }
    void RowNotRead(qsizetype line)
    {
        if (RowsNotRead++ == 0)
            FirstRowNotReadLine = line;
    }
    bool Empty() const
    {
        return DatesGuessed == 0 && AmountsGuessed == 0 && UnfinishedRecordLine == 0 && PendingRows == 0 &&
               RowsNotRead == 0;
    }
};

// True when an amount reader's 0 for text is a guess, not the amount the text
// holds: the text has no digit at all, or a digit other than 0 ("12,3,4,5",
// "1.2.3"). "0.00", "-0,00" and "EUR 0" read as zero rightly.
inline bool AmountWasGuessed(QStringView text, double value)
{
    if (value != 0)
        return false;
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'1' && c <= u'9')
            return true;
        digit = digit || c == u'0';
    }
    return !digit;
}
