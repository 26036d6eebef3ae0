// The words of bank files' column titles and debit/credit markers, in the
// program's languages and those of the banks whose files people bring most.

#include "formats/csv/CsvDetail.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace CsvDetail {

QString NormaliseHeader(QStringView text)
{
    // Decomposition form D splits an accented letter into its base letter and a combining mark, so
    // dropping the marks below turns «é» into «e» and «ő» into «o»; letters without a
    // decomposition, such as «ß» or «ł», pass through unchanged apart from lower case.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    // Reserved at the decomposed size because the result can only be shorter: each input character
    // adds at most one character, and marks add none.
    QString out;
    out.reserve(decomposed.size());
    // Starts true, so blanks and punctuation before the first letter add nothing; after that, each
    // run of characters that are neither letters nor digits becomes exactly one space, however
    // long the run is.
    bool space = true;
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Digits are kept, so «VWZ3» becomes «vwz3» and «Kolumna8» stays one word.
        if (c.isLetterOrNumber()) {
            out.append(c.toLower());
            space = false;
        } else if (!space) {
            out.append(u' ');
            space = true;
        }
    }
    // Punctuation at the end, as the bracket in «(EUR)», leaves one space behind; it has to go
    // before the last word is cut out below, or lastSpace would point at that trailing blank.
    while (out.endsWith(u' '))
        out.chop(1);
    // «Withdrawals (SGD)», «Debit CHF», «Bedrag (EUR)»: the currency names no role.
    static const QStringList codes = {
        QStringLiteral("eur"), QStringLiteral("usd"), QStringLiteral("chf"), QStringLiteral("gbp"),
        QStringLiteral("sgd"), QStringLiteral("czk"), QStringLiteral("huf"), QStringLiteral("pln"),
        QStringLiteral("sek"), QStringLiteral("nok"), QStringLiteral("dkk"), QStringLiteral("aud"),
        QStringLiteral("nzd"), QStringLiteral("cad"), QStringLiteral("jpy"), QStringLiteral("brl"),
        QStringLiteral("rub"), QStringLiteral("uah"), QStringLiteral("inr"), QStringLiteral("zar"),
        QStringLiteral("hkd"), QStringLiteral("mxn"), QStringLiteral("ron"), QStringLiteral("try")};
    // Example «Bedrag (EUR)»: the loop yields «bedrag eur », the chop gives «bedrag eur», the last
    // space is at 6 and «eur» is a listed code, so «bedrag» is returned. lastSpace > 0 needs a
    // word before the code, so a header that is only «EUR» stays «eur».
    const qsizetype lastSpace = out.lastIndexOf(u' ');
    // Only the last word is tested, so a code in front («EUR Betrag») or in the middle stays part
    // of the header.
    if (lastSpace > 0 && codes.contains(out.sliced(lastSpace + 1)))
        out.truncate(lastSpace);
    return out;
}

namespace {

// One dictionary row. Phrase must already be in NormaliseHeader's form: lower case, no accents,
// words separated by one space. It is compared as it stands with a normalised header, so a phrase
// written with a capital letter or an accent would never match.
struct Entry
{
    // Converted from UTF-8 once, in MatchHeader's static table, because the Cyrillic phrases are
    // not ASCII.
    const char *Phrase; // normalised, UTF-8
    TCsvRole Role;
    // When true the entry counts only when it is the whole header. This keeps short or common
    // words such as «id», «data», «fee», «check» or «konto» from claiming longer titles that
    // merely contain them.
    bool ExactOnly;
};

// Header words of the program's languages and of the banks whose files people
// bring most (Dutch, Portuguese of Brazil ...). A phrase matches a whole header
// (score 10) or, unless ExactOnly, whole words inside one (5 + its words).
const Entry kEntries[] = {
    // Dates. The booking date first; value and posting dates are the second date.
    {"date", TCsvRole::Date, false},
    {"transaction date", TCsvRole::Date, false},
    {"trans date", TCsvRole::Date, false},
    {"booking date", TCsvRole::Date, false},
    {"date processed", TCsvRole::Date, false},
    {"datum", TCsvRole::Date, false},
    {"buchungstag", TCsvRole::Date, false},
    {"buchungsdatum", TCsvRole::Date, false},
    {"belegdatum", TCsvRole::Date, false},
    {"transactiedatum", TCsvRole::Date, false},
    {"boekdatum", TCsvRole::ValueDate, false},
    {"date de l operation", TCsvRole::Date, false},
    {"date operation", TCsvRole::Date, false},
    {"fecha", TCsvRole::Date, false},
    {"fecha operacion", TCsvRole::Date, false},
    {"data", TCsvRole::Date, true},
    {"data operazione", TCsvRole::Date, false},
    {"data contabile", TCsvRole::Date, false},
    {"data operacji", TCsvRole::Date, false},
    {"data transakcji", TCsvRole::Date, false},
    {"data ksiegowania", TCsvRole::Date, false},
    {"data lancamento", TCsvRole::Date, false},
    {"data do lancamento", TCsvRole::Date, false},
    {"data movimento", TCsvRole::Date, false},
    {"дата", TCsvRole::Date, false},
    {"дата операции", TCsvRole::Date, false},
    {"дата операції", TCsvRole::Date, false},
    {"value date", TCsvRole::ValueDate, false},
    {"valuedate", TCsvRole::ValueDate, false},
    {"posted date", TCsvRole::ValueDate, false},
    {"posting date", TCsvRole::ValueDate, false},
    {"post date", TCsvRole::ValueDate, false},
    {"valuta", TCsvRole::ValueDate, true},
    {"valutadatum", TCsvRole::ValueDate, false},
    {"wertstellung", TCsvRole::ValueDate, false},
    {"valutadatum", TCsvRole::ValueDate, false},
    {"rentedatum", TCsvRole::ValueDate, false},
    {"date de valeur", TCsvRole::ValueDate, false},
    {"fecha valor", TCsvRole::ValueDate, false},
    {"data valuta", TCsvRole::ValueDate, false},
    {"data waluty", TCsvRole::ValueDate, false},
    {"data do balancete", TCsvRole::ValueDate, false},
    {"дата валютирования", TCsvRole::ValueDate, false},
    // Amounts.
    {"amount", TCsvRole::Amount, false},
    {"transaction amount", TCsvRole::Amount, false},
    {"net", TCsvRole::Amount, true},
    {"betrag", TCsvRole::Amount, false},
    {"umsatz", TCsvRole::Amount, true},
    {"buchungsbetrag", TCsvRole::Amount, false},
    {"bedrag", TCsvRole::Amount, false},
    {"montant", TCsvRole::Amount, false},
    {"importe", TCsvRole::Amount, false},
    {"importo", TCsvRole::Amount, false},
    {"valor", TCsvRole::Amount, false},
    {"kwota", TCsvRole::Amount, false},
    {"сумма", TCsvRole::Amount, false},
    {"сума", TCsvRole::Amount, false},
    {"castka", TCsvRole::Amount, false},
    {"osszeg", TCsvRole::Amount, false},
    {"osszege", TCsvRole::Amount, false},
    {"debit", TCsvRole::Debit, false},
    {"debit amount", TCsvRole::Debit, false},
    {"debet", TCsvRole::Debit, false},
    {"soll", TCsvRole::Debit, false},
    {"withdrawal", TCsvRole::Debit, false},
    {"withdrawals", TCsvRole::Debit, false},
    {"paid out", TCsvRole::Debit, false},
    {"money out", TCsvRole::Debit, false},
    {"outflow", TCsvRole::Debit, false},
    {"ausgang", TCsvRole::Debit, false},
    {"cargo", TCsvRole::Debit, false},
    {"cargos", TCsvRole::Debit, false},
    {"addebiti", TCsvRole::Debit, false},
    {"addebito", TCsvRole::Debit, false},
    {"uscite", TCsvRole::Debit, false},
    {"obciazenia", TCsvRole::Debit, false},
    {"wydatki", TCsvRole::Debit, false},
    {"debito", TCsvRole::Debit, false},
    {"saida", TCsvRole::Debit, false},
    {"saidas", TCsvRole::Debit, false},
    {"расход", TCsvRole::Debit, false},
    {"списание", TCsvRole::Debit, false},
    {"дебет", TCsvRole::Debit, false},
    {"видаток", TCsvRole::Debit, false},
    {"credit", TCsvRole::Credit, false},
    {"credit amount", TCsvRole::Credit, false},
    {"haben", TCsvRole::Credit, false},
    {"deposit", TCsvRole::Credit, false},
    {"deposits", TCsvRole::Credit, false},
    {"paid in", TCsvRole::Credit, false},
    {"money in", TCsvRole::Credit, false},
    {"inflow", TCsvRole::Credit, false},
    {"eingang", TCsvRole::Credit, false},
    {"abono", TCsvRole::Credit, false},
    {"abonos", TCsvRole::Credit, false},
    {"accrediti", TCsvRole::Credit, false},
    {"accredito", TCsvRole::Credit, false},
    {"entrate", TCsvRole::Credit, false},
    {"uznania", TCsvRole::Credit, false},
    {"wplywy", TCsvRole::Credit, false},
    {"credito", TCsvRole::Credit, false},
    {"entrada", TCsvRole::Credit, false},
    {"entradas", TCsvRole::Credit, false},
    {"приход", TCsvRole::Credit, false},
    {"зачисление", TCsvRole::Credit, false},
    {"кредит", TCsvRole::Credit, false},
    {"надходження", TCsvRole::Credit, false},
    {"af bij", TCsvRole::Indicator, false},
    {"creditdebet", TCsvRole::Indicator, false},
    {"credit debet", TCsvRole::Indicator, false},
    {"credit debit", TCsvRole::Indicator, false},
    {"debit credit", TCsvRole::Indicator, false},
    {"d c", TCsvRole::Indicator, true},
    {"dr cr", TCsvRole::Indicator, true},
    {"cr dr", TCsvRole::Indicator, true},
    {"soll haben", TCsvRole::Indicator, false},
    {"s h", TCsvRole::Indicator, true},
    {"balance impact", TCsvRole::Indicator, false},
    {"bevetel kiadas", TCsvRole::Indicator, false},
    // Who and what.
    {"payee", TCsvRole::Payee, false},
    {"name", TCsvRole::Payee, false},
    {"merchant", TCsvRole::Payee, false},
    {"merchant name", TCsvRole::Payee, false},
    {"counterparty", TCsvRole::Payee, false},
    {"beneficiary", TCsvRole::Payee, false},
    {"naam", TCsvRole::Payee, false},
    {"naam omschrijving", TCsvRole::Payee, false},
    {"naam tegenpartij", TCsvRole::Payee, false},
    {"tegenrekeninghouder", TCsvRole::Payee, false},
    {"auftraggeber empfanger", TCsvRole::Payee, false},
    {"empfanger", TCsvRole::Payee, false},
    {"zahlungsempfanger", TCsvRole::Payee, false},
    {"beguenstigter zahlungspflichtiger", TCsvRole::Payee, false},
    {"begunstigter zahlungspflichtiger", TCsvRole::Payee, false},
    {"empfanger zahlungspflichtiger", TCsvRole::Payee, false},
    {"nom", TCsvRole::Payee, true},
    {"beneficiaire", TCsvRole::Payee, false},
    {"beneficiario", TCsvRole::Payee, false},
    {"ordenante", TCsvRole::Payee, false},
    {"kontrahent", TCsvRole::Payee, false},
    {"nadawca odbiorca", TCsvRole::Payee, false},
    {"odbiorca", TCsvRole::Payee, false},
    {"получатель", TCsvRole::Payee, false},
    {"контрагент", TCsvRole::Payee, false},
    {"отримувач", TCsvRole::Payee, false},
    {"favorecido", TCsvRole::Payee, false},
    {"partner neve", TCsvRole::Payee, false},
    {"nazev protiuctu", TCsvRole::Payee, false},
    {"description", TCsvRole::Memo, false},
    {"details", TCsvRole::Memo, false},
    {"transaction description", TCsvRole::Memo, false},
    {"memo", TCsvRole::Memo, false},
    {"narrative", TCsvRole::Memo, false},
    {"particulars", TCsvRole::Memo, false},
    {"booking text", TCsvRole::Memo, false},
    {"payment purpose", TCsvRole::Memo, false},
    {"purpose", TCsvRole::Memo, false},
    {"reason", TCsvRole::Memo, false},
    {"note", TCsvRole::Memo, true},
    {"notes", TCsvRole::Memo, true},
    {"buchungstext", TCsvRole::Memo, false},
    {"verwendungszweck", TCsvRole::Memo, false},
    {"vorgang verwendungszweck", TCsvRole::Memo, false},
    {"transaktionsbeschreibung", TCsvRole::Memo, false},
    {"beschreibung", TCsvRole::Memo, false},
    {"omschrijving", TCsvRole::Memo, false},
    {"mededelingen", TCsvRole::Memo, false},
    {"vrije mededeling", TCsvRole::Memo, false},
    {"libelle", TCsvRole::Memo, false},
    {"detail de l ecriture", TCsvRole::Memo, false},
    {"concepto", TCsvRole::Memo, false},
    {"descripcion", TCsvRole::Memo, false},
    {"descrizione", TCsvRole::Memo, false},
    {"causale", TCsvRole::Memo, false},
    {"opis", TCsvRole::Memo, false},
    {"opis transakcji", TCsvRole::Memo, false},
    {"tytul", TCsvRole::Memo, false},
    {"описание", TCsvRole::Memo, false},
    {"назначение платежа", TCsvRole::Memo, false},
    {"призначення платежу", TCsvRole::Memo, false},
    {"опис", TCsvRole::Memo, false},
    {"historico", TCsvRole::Memo, false},
    {"descricao", TCsvRole::Memo, false},
    {"zprava", TCsvRole::Memo, false},
    {"kozlemeny", TCsvRole::Memo, false},
    // Numbers.
    {"check number", TCsvRole::CheckNumber, false},
    {"checknumber", TCsvRole::CheckNumber, false},
    {"check no", TCsvRole::CheckNumber, false},
    {"check", TCsvRole::CheckNumber, true},
    {"cheque number", TCsvRole::CheckNumber, false},
    {"cheque no", TCsvRole::CheckNumber, false},
    {"scheck nr", TCsvRole::CheckNumber, false},
    {"numero de cheque", TCsvRole::CheckNumber, false},
    {"reference", TCsvRole::Reference, false},
    {"reference number", TCsvRole::Reference, false},
    {"ref", TCsvRole::Reference, true},
    {"transaction id", TCsvRole::Reference, false},
    {"id", TCsvRole::Reference, true},
    {"referentie", TCsvRole::Reference, false},
    {"transactiereferentie", TCsvRole::Reference, false},
    {"kundenreferenz", TCsvRole::Reference, false},
    {"buchungsreferenz", TCsvRole::Reference, false},
    {"n de transaction", TCsvRole::Reference, false},
    {"numero do documento", TCsvRole::Reference, false},
    {"id transakce", TCsvRole::Reference, false},
    {"volgnr", TCsvRole::Reference, false},
    {"referencia", TCsvRole::Reference, false},
    {"riferimento", TCsvRole::Reference, false},
    // Balance, currency, category, account.
    {"balance", TCsvRole::Balance, false},
    {"running balance", TCsvRole::Balance, false},
    {"runningbalance", TCsvRole::Balance, false},
    {"current balance", TCsvRole::Balance, false},
    {"saldo", TCsvRole::Balance, false},
    {"saldo na trn", TCsvRole::Balance, false},
    {"saldo po transakcji", TCsvRole::Balance, false},
    {"kontostand", TCsvRole::Balance, false},
    {"solde", TCsvRole::Balance, false},
    {"egyenleg", TCsvRole::Balance, false},
    {"баланс", TCsvRole::Balance, false},
    {"остаток", TCsvRole::Balance, false},
    {"залишок", TCsvRole::Balance, false},
    {"currency", TCsvRole::Currency, false},
    {"curr", TCsvRole::Currency, true},
    {"currency code", TCsvRole::Currency, false},
    {"munt", TCsvRole::Currency, false},
    {"wahrung", TCsvRole::Currency, false},
    {"waehrung", TCsvRole::Currency, false},
    {"buchungswahrung", TCsvRole::Currency, false},
    {"devise", TCsvRole::Currency, false},
    {"monn", TCsvRole::Currency, true},
    {"moneda", TCsvRole::Currency, false},
    {"valuta", TCsvRole::Currency, true},
    {"valutacode", TCsvRole::Currency, false},
    {"waluta", TCsvRole::Currency, false},
    {"валюта", TCsvRole::Currency, false},
    {"moeda", TCsvRole::Currency, false},
    {"devizanem", TCsvRole::Currency, false},
    {"mena uctu", TCsvRole::Currency, false},
    {"category", TCsvRole::Category, false},
    {"kategorie", TCsvRole::Category, false},
    {"categorie", TCsvRole::Category, false},
    {"categoria", TCsvRole::Category, false},
    {"kategoria", TCsvRole::Category, false},
    {"категория", TCsvRole::Category, false},
    {"категорія", TCsvRole::Category, false},
    {"account", TCsvRole::Account, true},
    {"account number", TCsvRole::Account, false},
    {"iban", TCsvRole::Account, true},
    {"iban bban", TCsvRole::Account, false},
    {"rekening", TCsvRole::Account, true},
    {"rekeningnummer", TCsvRole::Account, true},
    {"kontonummer", TCsvRole::Account, true},
    {"auftragskonto", TCsvRole::Account, false},
    {"konto", TCsvRole::Account, true},
    {"compte", TCsvRole::Account, true},
    {"numero de compte", TCsvRole::Account, false},
    {"cuenta", TCsvRole::Account, true},
    {"conto", TCsvRole::Account, true},
    {"rachunek", TCsvRole::Account, true},
    {"numer rachunku", TCsvRole::Account, false},
    {"conta", TCsvRole::Account, true},
    {"cislo uctu", TCsvRole::Account, true},
    // Columns whose words would otherwise match a role they do not have.
    {"original amount", TCsvRole::Ignore, false},
    {"originalbetrag", TCsvRole::Ignore, false},
    {"oorspr bedrag", TCsvRole::Ignore, false},
    {"lastschrift ursprungsbetrag", TCsvRole::Ignore, false},
    {"puvodni castka a mena", TCsvRole::Ignore, false},
    {"originalwahrung", TCsvRole::Ignore, false},
    {"oorspr munt", TCsvRole::Ignore, false},
    {"fee", TCsvRole::Ignore, true},
    {"gross", TCsvRole::Ignore, true},
    {"time", TCsvRole::Ignore, true},
    {"timezone", TCsvRole::Ignore, true},
    {"status", TCsvRole::Ignore, true},
    {"tegenrekening", TCsvRole::Ignore, true},
    {"tegenrekening iban bban", TCsvRole::Ignore, false},
    {"bic tegenpartij", TCsvRole::Ignore, false},
    {"rekeningnummer tegenpartij", TCsvRole::Ignore, false},
    {"kontonummer iban", TCsvRole::Ignore, true},
    {"iban auftraggeberkonto", TCsvRole::Ignore, false},
    {"from email address", TCsvRole::Ignore, false},
    {"to email address", TCsvRole::Ignore, false},
    {"card no", TCsvRole::Ignore, false},
    {"card used for transaction", TCsvRole::Ignore, false},
    {"sales tax", TCsvRole::Ignore, false},
    {"account name", TCsvRole::Account, false},
    {"kontoname", TCsvRole::Account, false},
    {"shipping and handling amount", TCsvRole::Ignore, false},
    {"insurance amount", TCsvRole::Ignore, false},
    {"compensation amount", TCsvRole::Ignore, false},
    {"exchange rate", TCsvRole::Ignore, false},
    {"reference txn id", TCsvRole::Ignore, false},
    {"mandate identification", TCsvRole::Ignore, false},
    {"posting key", TCsvRole::Ignore, false},
    {"cislo protiuctu", TCsvRole::Ignore, false},
    {"partner szamlaszama", TCsvRole::Ignore, false},
    {"szamla neve", TCsvRole::Ignore, false},
    {"szamlaszam", TCsvRole::Ignore, false},
};

// Counts the words of a normalised phrase as its spaces plus one, which relies on the single
// spaces NormaliseHeader leaves. MatchHeader adds this count to a word match, so a longer phrase
// inside a header beats a shorter one. In «net transaction amount», «transaction amount» scores 7
// and «amount» only 6, while «net» is ExactOnly and scores nothing.
int WordCount(QStringView s)
{
    return int(s.count(u' ')) + 1;
}

} // namespace

// Finds phrase inside text only where it starts and ends at a space or at the text's edge. With
// «gross amount» and «amount» the match at 6 follows a space and reaches the end, so the result is
// true. With «amounts» the match at 0 is followed by «s», the search resumes at 1 and finds
// nothing more, so the result is false.
bool ContainsWords(const QString &text, const QString &phrase)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(phrase, from);
        if (at < 0)
            return false;
        // End is one past the match; it equals the text's size when the phrase closes the text,
        // and then there is no following character to test.
        const qsizetype end = at + phrase.size();
        if ((at == 0 || text[at - 1] == u' ') && (end == text.size() || text[end] == u' '))
            return true;
        // Resuming one character after a rejected start, not after its end, still finds a later
        // occurrence that overlaps the rejected one.
        from = at + 1;
    }
}

// Returns the role of the best-scoring dictionary entry. A header equal to a phrase scores 100. A
// phrase found inside it as whole words scores 5 plus its word count, and ExactOnly entries are
// never tried this way. The first entry wins a tie, because only a strictly higher score replaces
// the best. Score 0 with Role Ignore means nothing matched, while a matching Ignore entry returns
// Ignore with a positive score, which callers can tell apart.
THeaderMatch MatchHeader(const QString &normalised)
{
    // Built on the first call as a function-local static, so it is converted once and initialised
    // thread-safely. The pointers refer to kEntries, which lives as long as the program does.
    static const std::vector<std::pair<QString, const Entry *>> entries = [] {
        std::vector<std::pair<QString, const Entry *>> all;
        for (const Entry &e : kEntries)
            all.emplace_back(QString::fromUtf8(e.Phrase), &e);
        return all;
    }();
    THeaderMatch best;
    // An empty header returns the default right away: no role and a score of 0.
    if (normalised.isEmpty())
        return best;
    for (const auto &[phrase, entry] : entries) {
        int score = 0;
        // Exact matches always outrank word matches, since a word match stays far below 100. For
        // example, «Transaction Date» scores 100 as Date, although «date» inside it alone would
        // give 6.
        if (normalised == phrase)
            score = 100;
        else if (!entry->ExactOnly && ContainsWords(normalised, phrase))
            score = 5 + WordCount(phrase);
        // Because equal scores never replace the best, the order of kEntries decides between
        // phrases with the same number of words found in one header.
        if (score > best.Score) {
            best.Score = score;
            best.Role = entry->Role;
        }
    }
    // «Kolumna8», «Omschrijving-2», «VWZ3»: numbered parts of a text.
    if (best.Score == 0 && normalised.startsWith(u"vwz"))
        best = {TCsvRole::Memo, 6};
    return best;
}

int IndicatorOf(QStringView text, bool withTypes)
{
    // The whole cell is trimmed, decomposed and lower-cased. Unlike NormaliseHeader, punctuation
    // is kept, because «-» and «+» are markers themselves.
    const QString t = text.trimmed().toString().normalized(QString::NormalizationForm_D).toLower();
    QString s;
    // Dropping the combining marks turns «kiadás» into «kiadas» and «bevétel» into «bevetel», the
    // forms in the lists.
    for (QChar c : t)
        if (c.category() != QChar::Mark_NonSpacing)
            s.append(c);
    // Money-out words. The cell must equal one of them exactly, so single letters such as «d» or
    // «s» (Soll) count only as a whole cell, and «DR.» or «Debit card» gives 0.
    static const QStringList out = {
        QStringLiteral("d"),        QStringLiteral("dr"),       QStringLiteral("db"),
        QStringLiteral("debit"),    QStringLiteral("debet"),    QStringLiteral("af"),
        QStringLiteral("s"),        QStringLiteral("soll"),     QStringLiteral("-"),
        QStringLiteral("outflow"),  QStringLiteral("withdrawal"), QStringLiteral("kiadas"),
        QStringLiteral("cargo"),    QStringLiteral("addebito"), QStringLiteral("debito"),
        QStringLiteral("obciazenie"), QStringLiteral("расход"), QStringLiteral("списание"),
        QStringLiteral("дебет"),    QStringLiteral("видаток")};
    // Money-in words; «h» stands for Haben, as «s» does for Soll above.
    static const QStringList in = {
        QStringLiteral("c"),       QStringLiteral("cr"),      QStringLiteral("credit"),
        QStringLiteral("bij"),     QStringLiteral("h"),       QStringLiteral("haben"),
        QStringLiteral("+"),       QStringLiteral("inflow"),  QStringLiteral("deposit"),
        QStringLiteral("bevetel"), QStringLiteral("abono"),   QStringLiteral("accredito"),
        QStringLiteral("credito"), QStringLiteral("uznanie"), QStringLiteral("приход"),
        QStringLiteral("зачисление"), QStringLiteral("кредит"), QStringLiteral("надходження")};
    // The two lists share no word, so the order of these checks does not change any result.
    if (out.contains(s))
        return -1;
    if (in.contains(s))
        return 1;
    // Type words are read only with withTypes, and only after both marker lists have failed. Each
    // of them counts as money out; none counts as money in.
    if (withTypes && (s == u"check" || s == u"cheque" || s == u"payment" || s == u"pos" || s == u"atm" ||
                      s == u"fee"))
        return -1;
    return 0;
}

// A header counts as a card's when a listed word stands in it as a whole word («card number»,
// «numero carte») or begins it. The second case also takes compounds such as «kartennummer» or
// «cartao». A listed word inside a compound further in, as in «kreditkarte», is not found.
bool IsCardHeader(const QString &normalised)
{
    static const QStringList words = {QStringLiteral("card"),   QStringLiteral("karte"),
                                      QStringLiteral("carte"),  QStringLiteral("tarjeta"),
                                      QStringLiteral("carta"),  QStringLiteral("karta"),
                                      QStringLiteral("cartao"), QStringLiteral("kaart"),
                                      QStringLiteral("карта"),  QStringLiteral("картка")};
    // Stops at the first word that fits, so the order of the list does not matter.
    for (const QString &w : words)
        if (ContainsWords(normalised, w) || normalised.startsWith(w))
            return true;
    return false;
}

} // namespace CsvDetail
