// The OFX writer's document: OFX 1.02 in the SGML form, tuned for the program
// that will import it. Header and sign-on, message sets and statements, the
// transactions and the security list.

#include "formats/ofx/OFXWriterDetail.h"

#include "platform/Clock.h"
#include "recognition/PayeeHelper.h"

#include <algorithm>
#include <charconv>

using namespace OFXWriterDetail;

namespace {

void AppendUnsigned(QString &out, quint64 v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1String(buf, static_cast<qsizetype>(res.ptr - buf));
}

// Account type code for the writer: the account's own, or the one the default
// account type text names.
std::uint8_t TypeCode(const TParsedAccount *A)
{
    const std::uint8_t own = A ? A->AccountType : std::uint8_t(atUndetermined);
    if (own != atUndetermined)
        return own;
    return State().defaultAccountTypeCode;
}

struct TAccountKind
{
    const char *messageSet;
    const char *response;
    const char *statement;
    const char *accountFrom;
    const char *transactionList;
};

TAccountKind KindOf(std::uint8_t t)
{
    if (t == atCreditCard)
        return {"CREDITCARDMSGSRSV1", "CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM", "BANKTRANLIST"};
    if (t == atInvestment)
        return {"INVSTMTMSGSRSV1", "INVSTMTTRNRS", "INVSTMTRS", "INVACCTFROM", "INVTRANLIST"};
    return {"BANKMSGSRSV1", "STMTTRNRS", "STMTRS", "BANKACCTFROM", "BANKTRANLIST"};
}

void AddStatus(QString &out)
{
    Line(out, QLatin1String("<STATUS>"));
    PlainElement(out, QLatin1String("<CODE>"), QLatin1String("0"));
    PlainElement(out, QLatin1String("<SEVERITY>"), QLatin1String("INFO"));
    if (!IsProfile(TOFXParser::ofxDominioContabil))
        PlainElement(out, QLatin1String("<MESSAGE>"), QLatin1String("OK"));
    Line(out, QLatin1String("</STATUS>"));
}

// Writes one list of lines the way the text form does, then splits it.
template <typename Write> void IntoLines(QStringList &lines, Write &&write)
{
    QString text;
    write(text);
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(kLineEnd);
        if (end < 0) {
            lines << rest.toString();
            break;
        }
        lines << rest.first(end).toString();
        rest = rest.sliced(end + 2);
    }
}

void WriteOFXTag(QString &out, const QString &OFXTag, const QString &value, bool CloseThisTag)
{
    Element(out, QStringView(OFXTag), value, CloseThisTag);
}

void WriteOFXHeader(QString &out)
{
    auto &st = State();
    st.deterministicSeen.clear();
    st.documentOffsetHours = CurrentOffsetHours();
    st.documentStart = Clock::Now();

    Line(out, QLatin1String("OFXHEADER:100"));
    Line(out, QLatin1String("DATA:OFXSGML"));
    Line(out, QLatin1String("VERSION:102"));
    Line(out, QLatin1String("SECURITY:NONE"));
    const QString &enc = st.encoding;
    if (enc == QLatin1String("Japanese")) {
        Line(out, QLatin1String("ENCODING:USASCII"));
        Line(out, QLatin1String("CHARSET:932"));
    } else if (enc == QLatin1String("Hebrew")) {
        Line(out, QLatin1String("ENCODING:USASCII"));
        Line(out, QLatin1String("CHARSET:1255"));
    } else if (enc == QLatin1String("Unicode") || enc == QLatin1String("UTF8")) {
        Line(out, QLatin1String("ENCODING:UTF-8"));
        Line(out, QLatin1String("CHARSET:CSUNICODE"));
    } else {
        Line(out, QLatin1String("ENCODING:USASCII"));
        Line(out, QLatin1String("CHARSET:1252"));
    }
    Line(out, QLatin1String("COMPRESSION:NONE"));
    Line(out, QLatin1String("OLDFILEUID:NONE"));
    Line(out, QLatin1String("NEWFILEUID:NONE"));
    out += kLineEnd;

    Line(out, QLatin1String("<OFX>"));
    Line(out, QLatin1String("<SIGNONMSGSRSV1>"));
    Line(out, QLatin1String("<SONRS>"));
    AddStatus(out);
    Element(out, QLatin1String("<DTSERVER>"), TOFXParser::OFXDateToStr(*st.documentStart, QString()), false);
    PlainElement(out, QLatin1String("<LANGUAGE>"),
                 QLatin1String(IsProfile(TOFXParser::ofxDominioContabil) ? "POR" : "ENG"));
    Line(out, QLatin1String("</SONRS>"));
    Line(out, QLatin1String("</SIGNONMSGSRSV1>"));
}

void WriteAccountHeader(QString &out, const TParsedAccount *A)
{
    const auto &st = State();
    const std::uint8_t t = TypeCode(A);
    const TAccountKind kind = KindOf(t);

    OpenLine(out, kind.response);
    PlainElement(out, QLatin1String("<TRNUID>"), QLatin1String("0"));
    AddStatus(out);
    OpenLine(out, kind.statement);
    if (t == atInvestment)
        Element(out, QLatin1String("<DTASOF>"), DocumentDateText(A ? A->MaxDate() : 0), false);

    const QString accountCurrency = A ? A->Currency.trimmed() : QString();
    QString currency =
        (accountCurrency.isEmpty() || st.forceCurrency) ? st.defaultCurrency.trimmed() : accountCurrency;
    // CURDEF is required in a statement; an emptied currency box must not drop it.
    if (currency.isEmpty())
        currency = QStringLiteral("USD");
    Element(out, QLatin1String("<CURDEF>"), currency.toUpper(), false);

    OpenLine(out, kind.accountFrom);
    if (t == atInvestment) {
        PlainElement(out, QLatin1String("<BROKERID>"), QLatin1String("1"));
    } else if (t != atCreditCard) {
        const QString sourceBank = A ? A->BankID.trimmed() : QString();
        Element(out, QLatin1String("<BANKID>"),
                (!sourceBank.isEmpty() && st.keepAsInSource) ? sourceBank : st.defaultBankID.trimmed(),
                false);
        if (!st.branchID.isEmpty())
            Element(out, QLatin1String("<BRANCHID>"), st.branchID, false);
    }

    QString accountID = A ? A->TargetAccountID.trimmed() : QString();
    if (accountID.isEmpty()) {
        accountID = A ? A->AccountID.trimmed() : QString();
        if (accountID.isEmpty())
            accountID = st.defaultAccountID.trimmed();
    }
    accountID.remove(QLatin1Char('-'));
    // An account number made of dashes only would leave the aggregate without
    // its required ACCTID.
    if (accountID.trimmed().isEmpty())
        accountID = QString(st.defaultAccountID).remove(QLatin1Char('-'));
    Element(out, QLatin1String("<ACCTID>"), accountID, false);

    if (t != atCreditCard && t != atInvestment) {
        if (t == atCreditLine)
            PlainElement(out, QLatin1String("<ACCTTYPE>"), QLatin1String("CREDITLINE"));
        else if (t == atSavings)
            PlainElement(out, QLatin1String("<ACCTTYPE>"), QLatin1String("SAVINGS"));
        else if (t == atUndetermined)
            Element(out, QLatin1String("<ACCTTYPE>"), st.defaultAccountType, false);
        else
            PlainElement(out, QLatin1String("<ACCTTYPE>"), QLatin1String("CHECKING"));
    }
    CloseLine(out, kind.accountFrom);

    OpenLine(out, kind.transactionList);
    Element(out, QLatin1String("<DTSTART>"), DocumentDateText(A ? A->MinDate() : 0), false);
    Element(out, QLatin1String("<DTEND>"), DocumentDateText(A ? A->MaxDate() : 0), false);
}

void WriteAccountFooter(QString &out, const TParsedAccount *A)
{
    const auto &st = State();
    const std::uint8_t t = TypeCode(A);
    const TAccountKind kind = KindOf(t);

    CloseLine(out, kind.transactionList);
    if (t != atInvestment) {
        Line(out, QLatin1String("<LEDGERBAL>"));
        const bool useSet = st.balanceSet && (st.balance != 0 || st.balanceGiven);
        const double balance = useSet ? st.balance : (A ? A->Balance : 0.0);
        char amount[kAmountBufferSize];
        PlainElement(out, QLatin1String("<BALAMT>"),
                     QLatin1String(amount, static_cast<qsizetype>(WriteAmount(balance, amount))));
        Element(out, QLatin1String("<DTASOF>"), DocumentDateText(A ? A->MaxDate() : 0), false);
        Line(out, QLatin1String("</LEDGERBAL>"));
    }
    CloseLine(out, kind.statement);
    CloseLine(out, kind.response);
}

void WriteOFXFooter(QString &out)
{
    Line(out, QLatin1String("</OFX>"));
    State().documentOffsetHours.reset();
    State().documentStart.reset();
}

// One transaction as a STMTTRN of a statement of the given account type.
void WriteStatementTransaction(QString &out, TParsedTransaction *T, std::uint8_t accountType)
{
    auto &st = State();
    const int profile = TOFXParser::CurrentProfile();
    const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    char amountBuffer[kAmountBufferSize];
    const QLatin1String amountText(amountBuffer, static_cast<qsizetype>(WriteAmount(amount, amountBuffer)));

    // An investment statement holds bank transactions only inside INVBANKTRAN,
    // with the sub-account they touch; a bare STMTTRN there breaks validating
    // readers and is skipped by others.
    const bool investment = accountType == atInvestment;
    if (investment)
        Line(out, QLatin1String("<INVBANKTRAN>"));
    Line(out, QLatin1String("<STMTTRN>"));

    // A credit card has no checks.
    bool isCheck = !T->CheckNum().isEmpty() && accountType != atCreditCard;
    if (isCheck && !st.nonNumericChecks) {
        bool ok = false;
        const qlonglong number = T->CheckNum().trimmed().toLongLong(&ok);
        isCheck = ok && number != 0;
    }

    const char *type = "CREDIT";
    if (amount <= 0)
        type = (isCheck && profile != TOFXParser::ofxXero) ? "CHECK" : "DEBIT";
    PlainElement(out, QLatin1String("<TRNTYPE>"), QLatin1String(type));
    const QString &posted = DocumentDateText(T->Date());
    Element(out, QLatin1String("<DTPOSTED>"), posted, false);
    PlainElement(out, QLatin1String("<TRNAMT>"), amountText);

    // Cleaned of markup and, for a western code page, reduced to ASCII within
    // 255 characters, also when the reduction lengthens it (the euro sign
    // becomes "EUR"); a plain text comes through that unchanged.
    auto prepare = [&st](const QString &text) {
        if (IsPlain(text) && (!st.western || text.size() <= 255))
            return text;
        const QString clean = CleanText(text);
        return st.western ? LimitText(clean, 255) : clean;
    };
    QString name = prepare(T->MappedPayee());
    QString memo = prepare(T->Memo());
    QString checkNum = T->CheckNum();
    if (HasAngleBracket(checkNum)) {
        checkNum = CleanText(checkNum);
        if (checkNum != T->CheckNum())
            T->SetCheckNum(checkNum);
    }
    if (st.switchPayeeDescription)
        std::swap(name, memo);
    if (st.addDescriptionToPayee)
        name = name + QLatin1Char(' ') + memo;

    if (st.payeeMemoDuplicate) {
        if (name.isEmpty() && memo.isEmpty())
            name = isCheck ? QLatin1String("CHECK ") + checkNum : QStringLiteral("No Payee");
        else if (!name.isEmpty() && memo.isEmpty() && !isCheck)
            memo = name;
        else if (name.isEmpty() && !memo.isEmpty() && !isCheck)
            name = StripPayeePrefixes(memo);
    }

    // Limits count characters as the importer reads them: the text is cut here,
    // before "&" becomes "&amp;". Transliteration may lengthen a text ("ß" to
    // "ss"), so it is cut again afterwards.
    const qsizetype nameLimit = (IsQFXTarget(qfxYNAB) || profile == TOFXParser::ofxYNAB) ? 255 : 32;
    const qsizetype memoLimit = std::max(0, st.memoLimit);
    name = LimitText(name, nameLimit);
    memo = LimitText(memo, memoLimit);

    // memo is trimmed already: only a second reference changes it.
    if (!T->Reference2().isEmpty())
        memo = (memo + QLatin1Char(' ') + T->Reference2()).trimmed();

    if (!T->Reference().isEmpty() && !st.generateUniqueReference) {
        Item(out, QLatin1String("<FITID>"), T->Reference());
    } else if (st.deterministicReference) {
        const quint32 hash = ReferenceHash(posted, amountText, name);
        // Importers keep one transaction per FITID, so a second transaction with
        // the same date, amount and name gets a numbered variant; the numbering
        // restarts with each document, so converting again gives the same ids.
        const int seen = ++st.deterministicSeen[hash];
        const QLatin1String tag("<FITID>");
        out += tag;
        out += QLatin1Char('R');
        AppendUnsigned(out, hash);
        if (seen > 1) {
            out += QLatin1Char('-');
            AppendUnsigned(out, static_cast<quint64>(seen));
        }
        EndElement(out, tag, false);
    } else {
        // The moment the document began (reading the system clock costs more
        // than the rest of a transaction), formatted once per document; the
        // counter keeps the ids apart.
        QString now;
        const QString *stamp = &now;
        if (st.documentStart) {
            if (st.stampStart != st.documentStart) {
                st.stamp.clear();
                FormatDatePattern(*st.documentStart, kMillisPattern, st.stamp, TDateShape::Millis);
                st.stampStart = st.documentStart;
            }
            stamp = &st.stamp;
        } else {
            FormatDatePattern(Clock::Now(), kMillisPattern, now, TDateShape::Millis);
        }
        const QLatin1String tag("<FITID>");
        out += tag;
        out += QLatin1Char('R');
        out += *stamp;
        AppendUnsigned(out, ++st.referenceCounter);
        EndElement(out, tag, false);
    }

    if (profile == TOFXParser::ofxDominioContabil) {
        QString day;
        if (!FormatDatePattern(T->Date(), kDayPattern, day, TDateShape::Day))
            FormatDatePattern(Clock::Now(), kDayPattern, day, TDateShape::Day);
        Item(out, QLatin1String("<CHECKNUM>"), day + QString::number(T->Row()));
    } else if (isCheck) {
        Item(out, QLatin1String("<CHECKNUM>"), LeftChars(checkNum, 12));
    }

    if (!(profile == TOFXParser::ofxDominioContabil && memo.startsWith(name)))
        Item(out, QLatin1String("<NAME>"), name);
    Item(out, QLatin1String("<MEMO>"), memo);

    Line(out, QLatin1String("</STMTTRN>"));
    if (investment) {
        PlainElement(out, QLatin1String("<SUBACCTFUND>"), QLatin1String("CASH"));
        Line(out, QLatin1String("</INVBANKTRAN>"));
    }
}

// The statement kind a transaction is written under: an undetermined account
// follows the default account type, as its statement does.
std::uint8_t StatementTypeOf(const TParsedTransaction *T)
{
    return T->Account() ? TypeCode(T->Account()) : std::uint8_t(atUndetermined);
}

// The ledger balance counts a split transaction's whole amount, and importers
// add up the statement's transactions: when the parts, as they are written,
// leave some of that amount unassigned, the rest goes out as one more part so
// that the statement still adds up. Cents are compared, so the noise of adding
// binary fractions (0.1 + 0.2) makes no part.
void WriteSplitRest(QString &out, const TParsedTransaction *T, qint64 partsCents)
{
    const std::optional<qint64> totalCents = AmountCents(T->Amount());
    if (!totalCents || *totalCents == partsCents)
        return;
    TParsedTransaction rest;
    rest.SetSplitPart(true);
    rest.SetSplitAmount(static_cast<double>(*totalCents - partsCents) / 100);
    rest.SetDate(T->Date());
    rest.SetMappedPayee(T->RawCategory() + QLatin1String("- ") + T->MappedPayee());
    rest.SetMemo(QLatin1String("Unsplit rest of ") + TOFXParser::FormatAmount(T->Amount()));
    WriteStatementTransaction(out, &rest, StatementTypeOf(T));
}

void WriteTransaction(QString &out, TParsedTransaction *T)
{
    if (!T)
        return;

    if (T->SplitParent() && State().splitSeparate) {
        const QList<TParsedTransaction *> parts = T->Split();
        qint64 partsCents = 0;
        bool counted = true;
        for (TParsedTransaction *P : parts) {
            if (!P || P == T)
                continue;
            P->SetDate(T->Date());
            P->SetMappedPayee(P->RawCategory() + QLatin1String("- ") + T->MappedPayee());
            if (P->Memo().isEmpty()) {
                P->SetMemo(!P->RawCategory().isEmpty() ? P->RawCategory() + QLatin1String(" - ") + T->Memo()
                                                       : T->Memo());
            }
            // A part that is itself split reads as 0 here, so this never recurses
            // past one level.
            if (P->SplitAmount() != 0) {
                WriteTransaction(out, P);
                const std::optional<qint64> cents = AmountCents(P->SplitAmount());
                counted = counted && cents;
                partsCents += cents.value_or(0);
            }
        }
        // Amounts beyond what 64 bits of cents hold cannot be balanced.
        if (counted)
            WriteSplitRest(out, T, partsCents);
        return;
    }

    WriteStatementTransaction(out, T, StatementTypeOf(T));
}

void WriteSecurities(QString &out, const QList<TSecurity *> &LSecurities)
{
    Line(out, QLatin1String("<SECLISTMSGSRSV1>"));
    Line(out, QLatin1String("<SECLIST>"));
    for (const TSecurity *S : LSecurities) {
        if (!S)
            continue;
        Line(out, QLatin1String("<MFINFO>"));
        Line(out, QLatin1String("<SECINFO>"));
        Line(out, QLatin1String("<SECID>"));
        out += QLatin1String("<UNIQUEID>");
        AppendEscaped(out, S->ID);
        out += kLineEnd;
        out += QLatin1String("<UNIQUEIDTYPE>");
        AppendEscaped(out, S->TypeID);
        out += kLineEnd;
        Line(out, QLatin1String("</SECID>"));
        out += QLatin1String("<SECNAME>");
        AppendEscaped(out, LeftChars(S->Name, 255));
        out += kLineEnd;
        if (!S->Ticker.isEmpty()) {
            out += QLatin1String("<TICKER>");
            AppendEscaped(out, S->Ticker);
            out += kLineEnd;
        }
        Line(out, QLatin1String("</SECINFO>"));
        Line(out, QLatin1String("<MFTYPE>OTHER"));
        Line(out, QLatin1String("</MFINFO>"));
    }
    Line(out, QLatin1String("</SECLIST>"));
    Line(out, QLatin1String("</SECLISTMSGSRSV1>"));
}

} // namespace

void TOFXParser::AddOFXTag(QStringList &OFXLines, const QString &OFXTag, const QString &value,
                           bool CloseThisTag)
{
    IntoLines(OFXLines, [&](QString &out) { WriteOFXTag(out, OFXTag, value, CloseThisTag); });
}

void TOFXParser::AddOFXTag(TOFXText &OFXText, const QString &OFXTag, const QString &value, bool CloseThisTag)
{
    WriteOFXTag(OFXText.Text, OFXTag, value, CloseThisTag);
}

void TOFXParser::AddOFXHeader(QStringList &OFXLines, const QString &INTUBID)
{
    Q_UNUSED(INTUBID);
    IntoLines(OFXLines, [](QString &out) { WriteOFXHeader(out); });
}

void TOFXParser::AddOFXHeader(TOFXText &OFXText, const QString &INTUBID)
{
    Q_UNUSED(INTUBID);
    WriteOFXHeader(OFXText.Text);
}

void TOFXParser::AddAccountTypeHeader(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { OpenLine(out, KindOf(TypeCode(A)).messageSet); });
}

void TOFXParser::AddAccountTypeHeader(TOFXText &OFXText, const TParsedAccount *A)
{
    OpenLine(OFXText.Text, KindOf(TypeCode(A)).messageSet);
}

void TOFXParser::AddAccountTypeFooter(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { CloseLine(out, KindOf(TypeCode(A)).messageSet); });
}

void TOFXParser::AddAccountTypeFooter(TOFXText &OFXText, const TParsedAccount *A)
{
    CloseLine(OFXText.Text, KindOf(TypeCode(A)).messageSet);
}

void TOFXParser::AddAccountHeader(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { WriteAccountHeader(out, A); });
}

void TOFXParser::AddAccountHeader(TOFXText &OFXText, const TParsedAccount *A)
{
    WriteAccountHeader(OFXText.Text, A);
}

void TOFXParser::AddAccountFooter(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { WriteAccountFooter(out, A); });
}

void TOFXParser::AddAccountFooter(TOFXText &OFXText, const TParsedAccount *A)
{
    WriteAccountFooter(OFXText.Text, A);
}

void TOFXParser::AddOFXFooter(QStringList &OFXLines)
{
    IntoLines(OFXLines, [](QString &out) { WriteOFXFooter(out); });
}

void TOFXParser::AddOFXFooter(TOFXText &OFXText)
{
    WriteOFXFooter(OFXText.Text);
}

void TOFXParser::TransactionItemToOFX(QStringList &OFXLines, const QString &OFXType, const QString &OFXValue)
{
    IntoLines(OFXLines, [&](QString &out) { Item(out, QStringView(OFXType), OFXValue); });
}

void TOFXParser::TransactionItemToOFX(TOFXText &OFXText, const QString &OFXType, const QString &OFXValue)
{
    Item(OFXText.Text, QStringView(OFXType), OFXValue);
}

void TOFXParser::AddTransaction(QStringList &OFXLines, TParsedTransaction *T)
{
    IntoLines(OFXLines, [T](QString &out) { WriteTransaction(out, T); });
}

void TOFXParser::AddTransaction(TOFXText &OFXText, TParsedTransaction *T)
{
    WriteTransaction(OFXText.Text, T);
}

void TOFXParser::OFXSecurities(QStringList &OFXLines, const QList<TSecurity *> &LSecurities)
{
    IntoLines(OFXLines, [&](QString &out) { WriteSecurities(out, LSecurities); });
}

void TOFXParser::OFXSecurities(TOFXText &OFXText, const QList<TSecurity *> &LSecurities)
{
    WriteSecurities(OFXText.Text, LSecurities);
}
