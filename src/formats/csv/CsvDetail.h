#pragma once

// Pieces the CSV recogniser and reader share (not part of the public API).

#include "formats/csv/CsvLayout.h"

#include <QString>
#include <QStringView>

namespace CsvDetail {

// An amount text read with a known decimal mark: «-1.234,56 €», «($85.00)»,
// «+ £1,100.00», «- $21.59», «11'373.94», «45.00 DR». Ok is false for a text that
// is no amount: empty, too many letters, no digit, more than 15 digits.
struct TAmountText
{
    bool Ok = false;
    double Value = 0;
    // Written with a minus, brackets or a debit marker; with a plus or a credit marker.
    bool Minus = false;
    bool Plus = false;
    // Digits after the decimal mark (0: a whole number), and a leading zero
    // before more digits («0000037»: a number, not money).
    int Decimals = 0;
    bool LeadingZeros = false;
    int Digits = 0;
    // The digits are written as an amount is: one kind of grouping mark between
    // groups of three (or of two before the last three, as in India), at most
    // one decimal mark — the file's — with digits after it. «12,34,56»,
    // «1.234.5» and a dot-decimal «12.5» in a comma-decimal file are read, but
    // not well-formed.
    bool WellFormed = false;
};
TAmountText ReadAmount(QStringView text, QChar decimalMark);

// Votes of one amount text for a decimal mark: +1 for ",", -1 for ".", 0 when
// the text does not tell («12», «1,234» could be either).
int DecimalMarkVote(QStringView text);

// Whether a text reads as a date (without changing the date reader's learned
// order): a short text with digits and at most two words of letters.
bool LooksLikeDate(QStringView text);

// Whether a text is written the way dates are, valid or not («31.02.2024»,
// «2024-13-01», «12 Dec 2019»): digit groups with date separators and at most
// one word. «Kontostand (15.01.2009):», «Pending» and «Total» are not.
bool WrittenAsDate(QStringView text);

// The text the date reader is given for a date field: without a time zone in
// brackets («20091224120000[0:GMT]»), the time of a compact stamp and a final
// dot («2019.04.19.»).
QStringView DateText(QStringView text);

// The date order a date text proves: 'y' (year first), 'd' (a first number
// over 12), 'm' (a second number over 12), or 0.
char DateOrderVote(QStringView text);

// A header's text as the dictionary compares it: lower case, accents and
// punctuation gone, blanks collapsed, a trailing currency code dropped
// («Bedrag (EUR)» → «bedrag», «Débit CHF» → «debit»).
QString NormaliseHeader(QStringView text);

// The role a header names and how sure that is (0: none).
struct THeaderMatch
{
    TCsvRole Role = TCsvRole::Ignore;
    int Score = 0;
};
THeaderMatch MatchHeader(const QString &normalised);

// A debit/credit marker word: -1 money out (D, DR, Debit, Af, S, Soll, -, outflow
// ...), +1 money in (C, CR, Credit, Bij, H, Haben, +, inflow ...), 0 none.
// WithTypes also counts transaction type words (CHECK as money out).
int IndicatorOf(QStringView text, bool withTypes = false);

// Whether phrase occurs in text as whole words (both normalised).
bool ContainsWords(const QString &text, const QString &phrase);

// A balance or total line's label in the languages recognised («Anfangssaldo»,
// «Saldo Anterior», «Opening balance», «Summe Umsätze», «Total»), matched as
// words, case and accents ignored. Beside the label may stand connecting words
// («am», «au», «as of»), month names and a date («Kontostand (15.01.2009):»,
// «Endsaldo 31.01.2009»); with numbersBeside also amounts and other numbers
// («Saldo: 9.000,00 EUR»). «Total Fitness» and «TOTAL 1234», a payee with a
// store number, are no label unless numbersBeside.
bool IsBalanceLabel(QStringView text, bool numbersBeside = false);
// One that names the closing balance («Endsaldo», «Closing balance»).
bool IsClosingBalanceLabel(QStringView text);

// Whether a status or date cell says the row is not booked yet: «Pending»,
// «Umsatz vorgemerkt», «in Bearbeitung», «en attente», «pendiente», «In
// afwachting», «Nog niet verwerkt» ... as words, case and accents ignored.
bool IsPendingText(QStringView text);

// A month's name or its first letters in the languages recognised («Dec»,
// «Sept», «janvier», «März», «января»), case and accents ignored.
bool IsMonthWord(QStringView word);

// Words in a header that make the file a card's (card, Karte, carte ...).
bool IsCardHeader(const QString &normalised);

} // namespace CsvDetail
