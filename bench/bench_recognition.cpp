// Cost per call of the recognisers on typical bank texts.
#include "platform/Locale.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"
#include "recognition/MatchHelper.h"
#include "recognition/PayeeHelper.h"

#include <QLocale>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Every benchmark that reads dates, amounts or payees calls this first. It runs under US English
// whatever the machine's locale, and TDateHelper's state is reset rather than carried over from a
// previous benchmark.
void PinUsLocale()
{
    LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
    TDateHelper::ResetState();
}

void BM_ConvertDate(benchmark::State &state, const char *text)
{
    PinUsLocale();
    const QString s = QString::fromUtf8(text);
    // Every captured text is converted against this one format, including day-first, ISO,
    // word-month and non-date texts. Each case shows the cost of its text under "m/d/y".
    const QString format = QStringLiteral("m/d/y");
    for (auto _ : state) {
        // d starts at 0 in every iteration, so no value from an earlier call is carried over.
        // Passing both the result and d to DoNotOptimize keeps the call from being dropped.
        TDateTime d = 0;
        benchmark::DoNotOptimize(TDateHelper::ConvertDate(s, d, format, 0));
        benchmark::DoNotOptimize(d);
    }
}
// Each capture adds its name to the benchmark's name and passes the text as the argument.
BENCHMARK_CAPTURE(BM_ConvertDate, numeric, "03/15/2021");
BENCHMARK_CAPTURE(BM_ConvertDate, numeric_day_first, "15/03/2021");
BENCHMARK_CAPTURE(BM_ConvertDate, numeric_dots, "15.03.21");
BENCHMARK_CAPTURE(BM_ConvertDate, quicken, "1/ 2'05");
BENCHMARK_CAPTURE(BM_ConvertDate, iso_time, "2021-03-15T10:22:00");
BENCHMARK_CAPTURE(BM_ConvertDate, compact, "20210315");
BENCHMARK_CAPTURE(BM_ConvertDate, month_word, "15 MAR 2021");
BENCHMARK_CAPTURE(BM_ConvertDate, ordinal, "March 15th, 2021");
BENCHMARK_CAPTURE(BM_ConvertDate, long_words, "Monday, March 15th, 2021");
BENCHMARK_CAPTURE(BM_ConvertDate, french, "15 mars 2021");
// This text holds no date, so the time is what a payee-like field costs the date recogniser.
BENCHMARK_CAPTURE(BM_ConvertDate, not_a_date, "STARBUCKS STORE 1234");

void BM_MonthToEnglish(benchmark::State &state, const char *text)
{
    PinUsLocale();
    const QString s = QString::fromUtf8(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(TDateHelper::MonthToEnglish(s));
}
BENCHMARK_CAPTURE(BM_MonthToEnglish, digits_only, "03/15/2021");
// One case with a French month word and one with digits only, so the two timings can be compared.
BENCHMARK_CAPTURE(BM_MonthToEnglish, with_words, "15 DECEMBRE 2021");

void BM_LocateMonth(benchmark::State &state)
{
    PinUsLocale();
    const QString s = QStringLiteral("DEC");
    for (auto _ : state)
        benchmark::DoNotOptimize(TDateHelper::LocateMonth(s));
}
BENCHMARK(BM_LocateMonth);

// The four cases are a plain amount, a thousands separator, European separators, and a currency
// and "DR" mark around the number.
void BM_ParseAmount(benchmark::State &state, const char *text)
{
    PinUsLocale();
    const QString s = QString::fromUtf8(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseAmount(s));
}
BENCHMARK_CAPTURE(BM_ParseAmount, plain, "-45.00");
BENCHMARK_CAPTURE(BM_ParseAmount, thousands, "1,234.56");
BENCHMARK_CAPTURE(BM_ParseAmount, european, "1.234,56");
BENCHMARK_CAPTURE(BM_ParseAmount, marked, "EUR 45.00 DR");

// No locale is pinned here: only the list and the two flags from the captures change. contains is
// (false, false), starts_with is (false, true) and exact is (true, false).
void BM_Match(benchmark::State &state, bool exact, bool startWith)
{
    // The list holds nine quoted phrases separated by commas. The text below starts with a phrase
    // that differs from one entry only in letter case.
    const QString list =
        QStringLiteral("\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\","
                       "\"DEBIT PIN PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\","
                       "\"ACH ELECTRONIC CREDIT\",\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"");
    const QString s = QStringLiteral("Debit Card Purchase - STARBUCKS #1234 SEATTLE WA");
    for (auto _ : state)
        benchmark::DoNotOptimize(TMatchHelper::Match(s, list, exact, startWith));
}
BENCHMARK_CAPTURE(BM_Match, contains, false, false);
BENCHMARK_CAPTURE(BM_Match, starts_with, false, true);
BENCHMARK_CAPTURE(BM_Match, exact, true, false);

void BM_StripPayeePrefixes(benchmark::State &state, const char *text)
{
    PinUsLocale();
    const QString s = QString::fromUtf8(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(StripPayeePrefixes(s));
}
BENCHMARK_CAPTURE(BM_StripPayeePrefixes, phrase_and_date, "DIRECT DEBIT PAYMENT TO ACME LTD 15/03/2021");
BENCHMARK_CAPTURE(BM_StripPayeePrefixes, plain, "STARBUCKS STORE SEATTLE");

void BM_MapPayee(benchmark::State &state)
{
    // There are twenty rules, one per i, such as "*SHOP3*=Shop 3" for i of 3, and the Amazon rule
    // is placed last. The payee holds no "SHOP" text.
    QStringList rules;
    for (int i = 0; i < 20; ++i)
        rules << QStringLiteral("*SHOP%1*=Shop %1").arg(i);
    rules << QStringLiteral("*AMAZON*=Amazon");
    const QString payee = QStringLiteral("AMAZON MKTPLACE PMTS");
    for (auto _ : state)
        benchmark::DoNotOptimize(MapPayee(payee, rules));
}
BENCHMARK(BM_MapPayee);

} // namespace
