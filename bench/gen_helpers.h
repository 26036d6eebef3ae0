#pragma once

#include <QByteArray>

// Large statement files for the reader benchmarks: bank statements with payees,
// memos, check numbers and (in QIF) some split transactions. The same seed gives
// the same bytes.
namespace BenchFiles {

// A QIF bank account of n transactions (every tenth one split in two parts).
QByteArray MakeQif(int n, unsigned seed = 1);
// An OFX 1.02 SGML bank statement of n transactions, without end tags on
// elements, as most banks write it; with xml, the OFX 2 form with end tags.
QByteArray MakeOfx(int n, bool xml = false, unsigned seed = 1);
// A bank's CSV export of n transactions in UTF-8, as German banks write it: a
// header, ";" between fields, dates dd.mm.yyyy, amounts with a decimal comma and
// thousands dots, the payee in quotes (now and then holding a ";" or doubled
// quotes), a memo and the balance after each transaction.
QByteArray MakeCsv(int n, unsigned seed = 1);

} // namespace BenchFiles
