// The OFX writer alone: a statement of n transactions written into the text a
// conversion encodes, the way the workbench calls it (header, one account,
// every transaction, footer), emptied in pieces as the output does. The time
// per transaction must stay flat from 10^4 to 10^6.
#include "formats/ofx/OFXParser.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

const char *const kPayees[] = {
    "CORNER GROCERY #1182", "City Power & Light",   "ACME INSURANCE CO", "Payroll Deposit ACME INC",
    "POS PURCHASE",         "STARBUCKS STORE 0442", "Shell Oil 57442",   "Caf\u00e9 M\u00fcller",
};
const char *const kMemos[] = {"Card 4412 purchase", "Monthly bill", "", "Ref 22918 direct debit", "Fuel"};

enum Mode
{
    kWestern,       // the default: ASCII output, time-stamped references
    kUnicode,       // UTF-8 output: texts are written as they are
    kDeterministic, // references made from date, amount and payee
};

// A bank account of n transactions as a reader leaves them: about forty a day,
// payees from a short list with store numbers, a third with a check number, a
// tenth with the bank's own reference.
struct Statement
{
    std::unique_ptr<TParsedAccount> account;
    std::vector<TParsedTransaction *> rows;

    explicit Statement(int n) : account(std::make_unique<TParsedAccount>(QStringLiteral("bench.qif")))
    {
        account->AccountName = QStringLiteral("Everyday");
        account->AccountType = atBank;
        rows.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto *t = new TParsedTransaction(account.get());
            t->SetRow(i + 1);
            t->SetDate(
                DateTimeUtil::EncodeDate(2015 + (i / 13440) % 10, 1 + (i / 1120) % 12, 1 + (i / 40) % 28));
            t->SetAmount((i % 5 == 0 ? 1 : -1) * (1 + (i * 7919) % 250000) / 100.0);
            QString payee = QString::fromUtf8(kPayees[i % 8]);
            if (i % 2)
                payee += QLatin1Char(' ') + QString::number(i % 500);
            t->SetPayee(payee);
            t->SetMappedPayee(payee);
            t->SetMemo(QString::fromLatin1(kMemos[i % 5]));
            if (i % 3 == 0)
                t->SetCheckNum(QString::number(1000 + i % 9000));
            if (i % 10 == 0)
                t->SetReference(QStringLiteral("20150101-%1").arg(i));
            rows.push_back(t);
        }
    }
};

// Made once per size and kept for the life of the process: destroying them at
// exit would run after the account registry is gone.
Statement &StatementOf(int n)
{
    static auto *made = new std::vector<std::pair<int, Statement *>>;
    for (auto &entry : *made) {
        if (entry.first == n)
            return *entry.second;
    }
    made->emplace_back(n, new Statement(n));
    return *made->back().second;
}

void Configure(Mode mode)
{
    TOFXParser::ResetWriterSettings();
    QStringList items;
    TOFXParser::FillOFXVersions(items);
    TOFXParser::SetOFXVersion(TOFXParser::ofxRegular);
    TOFXParser::SetEncoding(mode == kUnicode ? QStringLiteral("Unicode") : QStringLiteral("Western"));
    TOFXParser::SetDeterministicReference(mode == kDeterministic);
}

void BM_WriteStatement(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const Mode mode = static_cast<Mode>(state.range(1));
    Statement &statement = StatementOf(n);
    Configure(mode);
    // Pieces of the size the output encodes at a time.
    constexpr qsizetype kPiece = 1 << 19;
    qint64 chars = 0;
    for (auto _ : state) {
        TOFXParser::TOFXText text;
        text.Text.reserve(kPiece + kPiece / 8);
        TOFXParser::AddOFXHeader(text, QString());
        TOFXParser::AddAccountTypeHeader(text, statement.account.get());
        TOFXParser::AddAccountHeader(text, statement.account.get());
        for (TParsedTransaction *t : statement.rows) {
            TOFXParser::AddTransaction(text, t);
            if (text.Text.size() >= kPiece) {
                chars += text.Text.size();
                benchmark::DoNotOptimize(text.Text.constData());
                text.Clear();
            }
        }
        TOFXParser::AddAccountFooter(text, statement.account.get());
        TOFXParser::AddAccountTypeFooter(text, statement.account.get());
        TOFXParser::AddOFXFooter(text);
        chars += text.Text.size();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // UTF-16 units written, as bytes of ASCII output.
    state.SetBytesProcessed(chars);
    TOFXParser::ResetWriterSettings();
}

// The list form the tests use, for comparison: one string per line.
void BM_WriteStatementAsLines(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Statement &statement = StatementOf(n);
    Configure(kWestern);
    for (auto _ : state) {
        QStringList lines;
        TOFXParser::AddOFXHeader(lines, QString());
        TOFXParser::AddAccountHeader(lines, statement.account.get());
        for (TParsedTransaction *t : statement.rows) {
            TOFXParser::AddTransaction(lines, t);
            if (lines.size() >= 16384)
                lines.clear();
        }
        TOFXParser::AddAccountFooter(lines, statement.account.get());
        TOFXParser::AddOFXFooter(lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
    TOFXParser::ResetWriterSettings();
}

} // namespace

BENCHMARK(BM_WriteStatement)
    ->ArgsProduct({{10000, 100000, 1000000}, {kWestern, kUnicode, kDeterministic}})
    ->ArgNames({"n", "mode"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStatementAsLines)->Arg(100000)->Unit(benchmark::kMillisecond);
