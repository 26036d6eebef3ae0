#include "recognition/PayeeHelper.h"

QString StripPayeePrefixes(const QString &text)
{
    return text.trimmed();
}

QString MapPayee(const QString &payee, const QStringList &rules)
{
    Q_UNUSED(rules);
    return payee;
}
