#pragma once

#include <QString>
#include <QStringList>

// Cuts bank phrases («DIRECT DEBIT PAYMENT TO» ...), a leading date and a trailing
// date off a transaction description, so that what remains can serve as payee.
// The date tests go through TDateHelper::IsDate and may therefore change the
// confirmed date order, like any date test.
QString StripPayeePrefixes(const QString &text);

// Applies the first matching payee mapping rule. Each rule is a line
// "pattern=replacement"; the pattern is compared upper-cased and trimmed, the
// replacement is used as written. "*X*" replaces the whole payee, "X*" the payee
// from X on, "*X" the payee up to the end of X, "X" the first X, "*" everything.
// Lines with an empty pattern are skipped; without a match the payee is returned.
QString MapPayee(const QString &payee, const QStringList &rules);
