#pragma once

#include <QString>

// Reads a bank's amount text («1,234.56», «1.234,56», «(45.00)», «45.00 DR»,
// «EUR 12,00», «â‚¬5,00» ...) as a signed number, deciding by itself whether ","
// or "." is the decimal mark. A debit marker, a trailing minus or brackets give a
// negative number. Returns 0 for any text that is not an amount (also for texts
// longer than 120 characters and for values above 999999999999.99); never throws.
double ParseAmount(const QString &text);
