// Words of the rows that are no booked transaction: balance and total lines,
// rows not booked yet; and the month names dates are written with.

#include "formats/csv/CsvDetail.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace CsvDetail {

namespace {

// IsClosingBalanceLabel accepts only Closing, and IsBalanceLabel accepts anything but None, so a
// closing balance also counts as a balance label.
enum class TLabelKind : std::uint8_t
{
    None,
    Balance, // an opening or current balance, a total
    Closing,
};

struct TLabel
{
    // Add still runs it through NormaliseHeader, so that it folds exactly as the texts it is
    // matched against do.
    const char *Phrase; // lower case, no accents, words separated by one space
    TLabelKind Kind;
};

// Order within the table matters only between phrases of equal length. TPhrases::Index sorts by
// length and keeps the table order among equals.
const TLabel kLabels[] = {
    // A balance at some date, and opening balances.
    {"balance", TLabelKind::Balance},
    {"account balance", TLabelKind::Balance},
    {"current balance", TLabelKind::Balance},
    {"available balance", TLabelKind::Balance},
    {"ledger balance", TLabelKind::Balance},
    {"opening balance", TLabelKind::Balance},
    {"beginning balance", TLabelKind::Balance},
    {"starting balance", TLabelKind::Balance},
    {"previous balance", TLabelKind::Balance},
    {"balance brought forward", TLabelKind::Balance},
    {"brought forward", TLabelKind::Balance},
    {"kontostand", TLabelKind::Balance},
    {"alter kontostand", TLabelKind::Balance},
    {"anfangssaldo", TLabelKind::Balance},
    {"alter saldo", TLabelKind::Balance},
    {"saldo", TLabelKind::Balance},
    {"s a l d o", TLabelKind::Balance},
    {"saldo anterior", TLabelKind::Balance},
    {"saldo inicial", TLabelKind::Balance},
    {"saldo actual", TLabelKind::Balance},
    {"saldo atual", TLabelKind::Balance},
    {"saldo disponible", TLabelKind::Balance},
    {"saldo disponivel", TLabelKind::Balance},
    {"saldo do dia", TLabelKind::Balance},
    {"saldo iniziale", TLabelKind::Balance},
    {"saldo precedente", TLabelKind::Balance},
    {"saldo attuale", TLabelKind::Balance},
    {"saldo disponibile", TLabelKind::Balance},
    {"saldo contabile", TLabelKind::Balance},
    {"saldo poczatkowe", TLabelKind::Balance},
    {"saldo rachunku", TLabelKind::Balance},
    {"stan konta", TLabelKind::Balance},
    {"stan rachunku", TLabelKind::Balance},
    {"beginsaldo", TLabelKind::Balance},
    {"startsaldo", TLabelKind::Balance},
    {"oud saldo", TLabelKind::Balance},
    {"solde", TLabelKind::Balance},
    {"solde initial", TLabelKind::Balance},
    {"solde precedent", TLabelKind::Balance},
    {"ancien solde", TLabelKind::Balance},
    {"баланс", TLabelKind::Balance},
    {"остаток", TLabelKind::Balance},
    {"входящий остаток", TLabelKind::Balance},
    {"остаток на начало", TLabelKind::Balance},
    {"залишок", TLabelKind::Balance},
    {"вхідний залишок", TLabelKind::Balance},
    {"залишок на початок", TLabelKind::Balance},
    // Closing balances.
    {"closing balance", TLabelKind::Closing},
    {"ending balance", TLabelKind::Closing},
    {"end balance", TLabelKind::Closing},
    {"final balance", TLabelKind::Closing},
    {"new balance", TLabelKind::Closing},
    {"balance carried forward", TLabelKind::Closing},
    {"carried forward", TLabelKind::Closing},
    {"endsaldo", TLabelKind::Closing},
    {"schlusssaldo", TLabelKind::Closing},
    {"neuer saldo", TLabelKind::Closing},
    {"neuer kontostand", TLabelKind::Closing},
    {"saldo final", TLabelKind::Closing},
    {"saldo de cierre", TLabelKind::Closing},
    {"saldo finale", TLabelKind::Closing},
    {"saldo di chiusura", TLabelKind::Closing},
    {"saldo koncowe", TLabelKind::Closing},
    {"eindsaldo", TLabelKind::Closing},
    {"nieuw saldo", TLabelKind::Closing},
    {"solde final", TLabelKind::Closing},
    {"nouveau solde", TLabelKind::Closing},
    {"solde de cloture", TLabelKind::Closing},
    {"исходящий остаток", TLabelKind::Closing},
    {"остаток на конец", TLabelKind::Closing},
    {"вихідний залишок", TLabelKind::Closing},
    {"залишок на кінець", TLabelKind::Closing},
    // Totals.
    {"total", TLabelKind::Balance},
    {"totals", TLabelKind::Balance},
    {"grand total", TLabelKind::Balance},
    {"subtotal", TLabelKind::Balance},
    {"total debits", TLabelKind::Balance},
    {"total credits", TLabelKind::Balance},
    {"summe", TLabelKind::Balance},
    {"summe umsatze", TLabelKind::Balance},
    {"summe soll", TLabelKind::Balance},
    {"summe haben", TLabelKind::Balance},
    {"umsatzsumme", TLabelKind::Balance},
    {"gesamt", TLabelKind::Balance},
    {"gesamtsumme", TLabelKind::Balance},
    {"total des operations", TLabelKind::Balance},
    {"total des debits", TLabelKind::Balance},
    {"total des credits", TLabelKind::Balance},
    {"total movimientos", TLabelKind::Balance},
    {"total cargos", TLabelKind::Balance},
    {"total abonos", TLabelKind::Balance},
    {"totale", TLabelKind::Balance},
    {"totale movimenti", TLabelKind::Balance},
    {"totale entrate", TLabelKind::Balance},
    {"totale uscite", TLabelKind::Balance},
    {"total de lancamentos", TLabelKind::Balance},
    {"totaal", TLabelKind::Balance},
    {"suma", TLabelKind::Balance},
    {"razem", TLabelKind::Balance},
    {"итого", TLabelKind::Balance},
    {"всего", TLabelKind::Balance},
    {"разом", TLabelKind::Balance},
    {"усього", TLabelKind::Balance},
    {"всього", TLabelKind::Balance},
};

// Words that may stand beside a label: «Kontostand am», «Solde au», «Balance as
// of», «Saldo a fecha», «Stan na dzien», «Остаток на», «Залишок станом на».
const char *const kBeside[] = {
    "am",   "per",   "vom",  "zum", "bis", "von", "in",  "as",   "of",    "at",  "on",  "the", "for", "to",
    "au",   "du",    "le",   "la",  "des", "de",  "a",   "al",   "el",    "del", "fecha", "il", "alla", "data",
    "em",   "do",    "da",   "no",  "op",  "van", "tot", "na",   "dzien", "dnia", "z",  "w",   "на",  "за",
    "с",    "по",    "дату", "з",   "станом"};

// Currency codes beside an amount in a label's cell («Kontostand: 9.000,00 EUR»).
const char *const kCurrencies[] = {"eur", "usd", "gbp", "chf", "czk", "pln", "huf", "sek", "nok", "dkk",
                                   "aud", "nzd", "cad", "sgd", "brl", "rub", "uah", "jpy", "inr", "zar",
                                   "hkd", "mxn", "ron", "try", "zł",  "kč",  "ft",  "kr",  "руб", "грн"};

// Rows not booked yet, said in a date or status cell.
const char *const kPending[] = {
    "pending",          "not yet booked",   "not booked",        "unposted",       "vorgemerkt",
    "vormerkung",       "in bearbeitung",   "nicht gebucht",     "ausstehend",     "en attente",
    "en cours",         "non comptabilise", "pendiente",         "pendientes",     "en proceso",
    "in attesa",        "non contabilizzato", "da contabilizzare", "pendente",     "em processamento",
    "in afwachting",    "nog niet verwerkt", "in behandeling",   "oczekujaca",     "oczekujace",
    "w realizacji",     "в обработке",      "ожидает",           "не проведена",   "в обробці",
    "очікує",           "не проведено"};

// Folds one word as NormaliseHeader would. Pure ASCII takes a cheap path, where lower-casing alone
// gives the same result for a word of letters: «Saldo» → «saldo». Any other word is decomposed and
// stripped of its marks: «Kč» → «kc».
QString Folded(QStringView word)
{
    for (QChar c : word)
        if (c.unicode() >= 0x80)
            return NormaliseHeader(word);
    return word.toString().toLower();
}

// A phrase list indexed by the longest word of each phrase: a text none of
// whose words is such a key holds none of the phrases, and every row's texts
// are asked.
struct TPhrases
{
    // Sorted by text length, longest first, once Index has run. ByKey stores indices into this
    // vector, so it must not change after Index.
    std::vector<std::pair<QString, TLabelKind>> Phrases; // longest first
    // The key is the longest word of each phrase. A phrase can only occur in a text that contains
    // its key, so a text with no key word is rejected without trying any phrase.
    QHash<QString, std::vector<size_t>> ByKey;

    void Add(const char *phrase, TLabelKind kind)
    {
        // Folded as the texts are: «й» loses its breve too.
        Phrases.emplace_back(NormaliseHeader(QString::fromUtf8(phrase)), kind);
    }
    // Must run once, after every Add and before any lookup. The key of a phrase is its first
    // longest word, since only a strictly longer word replaces it: «alter saldo» is filed under
    // «alter».
    void Index()
    {
        std::stable_sort(Phrases.begin(), Phrases.end(),
                         [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        for (size_t i = 0; i < Phrases.size(); ++i) {
            QString key;
            for (const QString &w : Phrases[i].first.split(u' '))
                if (w.size() > key.size())
                    key = w;
            ByKey[key].push_back(i);
        }
    }
    // The phrases whose key is among the folded words, longest first.
    std::vector<size_t> Candidates(const QString &words) const
    {
        // Each word of the folded text that is a key adds all the phrases filed under it.
        std::vector<size_t> found;
        for (QStringView w : QStringView(words).split(u' ', Qt::SkipEmptyParts)) {
            const auto it = ByKey.constFind(w.toString());
            if (it != ByKey.constEnd())
                found.insert(found.end(), it->begin(), it->end());
        }
        // Ascending indices mean longest phrases first, because Phrases is sorted that way. Unique
        // drops an index found twice when the same key word occurs twice in the text.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
};

const TPhrases &Labels()
{
    // Built once, on first use, and read-only afterwards.
    static const TPhrases phrases = [] {
        TPhrases p;
        for (const TLabel &l : kLabels)
            p.Add(l.Phrase, l.Kind);
        p.Index();
        return p;
    }();
    return phrases;
}

const TPhrases &PendingPhrases()
{
    static const TPhrases phrases = [] {
        TPhrases p;
        for (const char *phrase : kPending)
            p.Add(phrase, TLabelKind::Balance);
        p.Index();
        return p;
    }();
    return phrases;
}

const QSet<QString> &BesideWords()
{
    // Beside words and currency names are folded like the text's words. Both kinds go into one
    // set, because OnlyBesideWords accepts either in the same way.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const char *w : kBeside)
            all.insert(Folded(QString::fromUtf8(w)));
        for (const char *w : kCurrencies)
            all.insert(Folded(QString::fromUtf8(w)));
        return all;
    }();
    return words;
}

// The month names of the languages recognised, long and short, folded. Russian
// and Ukrainian write a date's month in another case than a month alone.
struct TMonths
{
    QSet<QString> Names;
    std::vector<QString> Long;
};

// Month names are taken from QLocale for ten languages, in four forms each: long, standalone long,
// short and standalone short. Folding removes the dot of short forms such as «janv.». Long keeps
// names over four letters, so IsMonthWord can match their first letters; shorter names match only
// whole.
const TMonths &Months()
{
    static const TMonths months = [] {
        TMonths m;
        const QLocale::Language languages[] = {QLocale::English, QLocale::German,  QLocale::French,
                                               QLocale::Spanish, QLocale::Italian, QLocale::Portuguese,
                                               QLocale::Dutch,   QLocale::Polish,  QLocale::Russian,
                                               QLocale::Ukrainian};
        for (QLocale::Language language : languages) {
            const QLocale locale(language);
            for (int month = 1; month <= 12; ++month) {
                for (const QString &name :
                     {locale.monthName(month, QLocale::LongFormat), locale.standaloneMonthName(month),
                      locale.monthName(month, QLocale::ShortFormat),
                      locale.standaloneMonthName(month, QLocale::ShortFormat)}) {
                    const QString folded = NormaliseHeader(name);
                    if (folded.isEmpty())
                        continue;
                    m.Names.insert(folded);
                    if (folded.size() > 4)
                        m.Long.push_back(folded);
                }
            }
        }
        return m;
    }();
    return months;
}

// Whether one of the letter words of a text, folded, is a key of phrases. An
// ASCII word is looked up in a buffer of its own, without a string made for it.
bool HasKeyWord(QStringView text, const TPhrases &phrases)
{
    // ASCII words of up to 32 letters are lower-cased into this stack buffer. An ASCII word longer
    // than that takes neither branch below and is skipped.
    constexpr qsizetype kLongest = 32;
    char16_t buffer[kLongest];
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        bool ascii = true;
        // Combining marks stay in the word, so a text written in decomposed form is not split at
        // an accent.
        while (end < text.size() && (text[end].isLetter() || text[end].category() == QChar::Mark_NonSpacing)) {
            ascii = ascii && text[end].unicode() < 0x80;
            ++end;
        }
        if (ascii && end - i <= kLongest) {
            for (qsizetype k = i; k < end; ++k)
                buffer[k - i] = text[k].toLower().unicode();
            // fromRawData wraps the buffer without copying. The string is used only inside this
            // branch, while buffer still holds the word.
            const QString word = QString::fromRawData(reinterpret_cast<const QChar *>(buffer), end - i);
            if (phrases.ByKey.contains(word))
                return true;
        } else if (!ascii && phrases.ByKey.contains(Folded(text.sliced(i, end - i)))) {
            return true;
        }
        i = end;
    }
    return false;
}

// Whether words, with phrase taken out once, leave only words that may stand
// beside a label.
bool OnlyBesideWords(const QString &words, const QString &phrase)
{
    // Only the first whole-word occurrence of phrase is judged; the function returns as soon as
    // one is found. Example: «saldo a fecha» with phrase «saldo» leaves «a fecha», both beside
    // words, so the result is true. «total fitness» leaves «fitness», so the result is false.
    // Nothing left also counts as true.
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = words.indexOf(phrase, from);
        if (at < 0)
            return false;
        const qsizetype end = at + phrase.size();
        if ((at == 0 || words[at - 1] == u' ') && (end == words.size() || words[end] == u' ')) {
            const QString rest = words.first(at) + words.sliced(end);
            const QStringList others = rest.split(u' ', Qt::SkipEmptyParts);
            return std::all_of(others.begin(), others.end(), [](const QString &w) {
                return BesideWords().contains(w) || Months().Names.contains(w);
            });
        }
        from = at + 1;
    }
}

// Finds the kind of a balance or total label. Texts of under 4 or over 64 characters after
// trimming, and texts with no key word, fail at once. Digits become spaces, so numbers split off
// from the words, and the longest phrase whose remaining words all may stand beside it wins.
// Without numbersBeside, digits in the text must read as a date.
TLabelKind LabelKindOf(QStringView text, bool numbersBeside)
{
    text = text.trimmed();
    if (text.size() < 4 || text.size() > 64 || !HasKeyWord(text, Labels()))
        return TLabelKind::None;
    // The words without the numbers: «Kontostand (15.01.2009):» → «kontostand».
    QString letters;
    qsizetype firstDigit = -1;
    qsizetype lastDigit = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
            letters.append(u' ');
        } else {
            letters.append(c);
        }
    }
    // NormaliseHeader also drops a trailing currency code, so with numbersBeside «Saldo: 9.000,00
    // EUR» reduces to «saldo».
    const QString words = NormaliseHeader(letters);
    TLabelKind kind = TLabelKind::None;
    for (size_t i : Labels().Candidates(words)) {
        const auto &[phrase, phraseKind] = Labels().Phrases[i];
        if (OnlyBesideWords(words, phrase)) {
            kind = phraseKind;
            break;
        }
    }
    // A label without digits, or one where numbers are allowed, needs no further check.
    if (kind == TLabelKind::None || firstDigit < 0 || numbersBeside)
        return kind;
    // Only a date may stand beside it: a payee «TOTAL 1234» is a fuel station.
    // The date may begin with its month («Jan 31, 2009»).
    qsizetype start = firstDigit;
    // Walks back from the first digit over non-letters, then over the letters of the word before
    // it. For «Endsaldo Jan 31, 2009» this reaches «Jan», a month, so «Jan 31, 2009» is tested as
    // a date. For «TOTAL 1234» the word before is «TOTAL», so «1234» alone is tested.
    qsizetype wordEnd = start;
    while (wordEnd > 0 && !text[wordEnd - 1].isLetter())
        --wordEnd;
    qsizetype wordStart = wordEnd;
    while (wordStart > 0 && text[wordStart - 1].isLetter())
        --wordStart;
    if (wordStart < wordEnd && IsMonthWord(text.sliced(wordStart, wordEnd - wordStart)))
        start = wordStart;
    return LooksLikeDate(text.sliced(start, lastDigit + 1 - start)) ? kind : TLabelKind::None;
}

} // namespace

// True for any label kind other than None, including closing balances.
bool IsBalanceLabel(QStringView text, bool numbersBeside)
{
    return LabelKindOf(text, numbersBeside) != TLabelKind::None;
}

// Amounts beside the label are never allowed here: only a date may stand beside it.
bool IsClosingBalanceLabel(QStringView text)
{
    return LabelKindOf(text, false) == TLabelKind::Closing;
}

// Texts of under 5 or over 64 characters after trimming, and texts with no key word, fail. Unlike
// balance labels, other words may surround the phrase: «Umsatz vorgemerkt» is pending because
// «vorgemerkt» occurs in it as a whole word.
bool IsPendingText(QStringView text)
{
    text = text.trimmed();
    if (text.size() < 5 || text.size() > 64 || !HasKeyWord(text, PendingPhrases()))
        return false;
    const QString words = NormaliseHeader(text);
    for (size_t i : PendingPhrases().Candidates(words))
        if (ContainsWords(words, PendingPhrases().Phrases[i].first))
            return true;
    return false;
}

// Words under three letters are refused, so a two-letter word never counts as a month by being the
// start of one. A folded word matches if it is a whole month name, or the start of a name longer
// than four letters: «Sept» is the start of «september», and «dez» of «dezember».
bool IsMonthWord(QStringView word)
{
    const QString folded = Folded(word);
    if (folded.size() < 3)
        return false;
    const TMonths &months = Months();
    if (months.Names.contains(folded))
        return true;
    // «Sept», «Dez»: the first letters of a month's name.
    return std::any_of(months.Long.begin(), months.Long.end(),
                       [&](const QString &name) { return name.startsWith(folded); });
}

} // namespace CsvDetail
