/*
 * Maps each column role to its profile word and back through one table, lists every role in that
 * table's order, and finds and describes a layout's columns. CsvRoleName, CsvRoleOfName and
 * CsvRoles all read kRoleNames, so a role added to the table is known to all three at once.
 * Describe joins the layout's settings into one "; "-separated line and names each used column by
 * its trimmed header text or, failing that, by its 1-based position.
 */
#include "formats/csv/CsvLayout.h"

namespace {

struct RoleName
{
    TCsvRole Role;
    const char *Name;
};

// The order here is the order CsvRoles returns. Each role and each word appears once, so the
// linear search gives one answer in either direction.
constexpr RoleName kRoleNames[] = {
    {TCsvRole::Ignore, "ignore"},         {TCsvRole::Date, "date"},
    {TCsvRole::ValueDate, "valuedate"},   {TCsvRole::Payee, "payee"},
    {TCsvRole::Memo, "memo"},             {TCsvRole::Amount, "amount"},
    {TCsvRole::Debit, "debit"},           {TCsvRole::Credit, "credit"},
    {TCsvRole::Indicator, "indicator"},   {TCsvRole::CheckNumber, "checknumber"},
    {TCsvRole::Reference, "reference"},   {TCsvRole::Balance, "balance"},
    {TCsvRole::Currency, "currency"},     {TCsvRole::Category, "category"},
    {TCsvRole::Account, "account"},
};

// Spells out the five separators that would be invisible or hard to read in a description; any
// other character is shown as itself.
QString SeparatorName(QChar c)
{
    switch (c.unicode()) {
    case u',':
        return QStringLiteral("comma");
    case u';':
        return QStringLiteral("semicolon");
    case u'\t':
        return QStringLiteral("tab");
    case u'|':
        return QStringLiteral("pipe");
    case u' ':
        return QStringLiteral("space");
    default:
        return QString(c);
    }
}

} // namespace

QString CsvRoleName(TCsvRole role)
{
    for (const RoleName &r : kRoleNames)
        if (r.Role == role)
            return QLatin1StringView(r.Name);
    // Reached only for a role that is not in the table.
    return QStringLiteral("ignore");
}

std::optional<TCsvRole> CsvRoleOfName(QStringView name)
{
    for (const RoleName &r : kRoleNames)
        if (name.trimmed().compare(QLatin1StringView(r.Name), Qt::CaseInsensitive) == 0)
            return r.Role;
    return std::nullopt;
}

const std::vector<TCsvRole> &CsvRoles()
{
    // Built once, on the first call, and returned by reference, so the reference a caller keeps
    // stays valid for the rest of the program.
    static const std::vector<TCsvRole> roles = [] {
        std::vector<TCsvRole> all;
        for (const RoleName &r : kRoleNames)
            all.push_back(r.Role);
        return all;
    }();
    return roles;
}

// Returns the leftmost column with the role, or -1. For Memo or Category, which several columns
// may hold, only the first of them is found.
int TCsvLayout::ColumnOf(TCsvRole role) const
{
    for (size_t i = 0; i < Roles.size(); ++i)
        if (Roles[i] == role)
            return int(i);
    return -1;
}

QString TCsvLayout::Describe() const
{
    QStringList parts;
    parts << QStringLiteral("separator %1").arg(SeparatorName(Separator));
    // The default quote is left out of the description. A null QChar means quoting is off and is
    // shown as "none".
    if (Quote != u'"')
        parts << QStringLiteral("quote %1").arg(Quote.isNull() ? QStringLiteral("none") : QString(Quote));
    if (SkipTop > 0)
        parts << QStringLiteral("%1 lines skipped at the top").arg(SkipTop);
    if (SkipBottom > 0)
        parts << QStringLiteral("%1 at the bottom").arg(SkipBottom);
    // HeaderRecord is 0-based and is shown 1-based: record 0 gives "header on record 1".
    parts << (HeaderRecord >= 0 ? QStringLiteral("header on record %1").arg(HeaderRecord + 1)
                                : QStringLiteral("no header"));
    QStringList columns;
    for (size_t i = 0; i < Roles.size(); ++i) {
        if (Roles[i] == TCsvRole::Ignore)
            continue;
        // Headers may be shorter than Roles, and it is empty without a header. A missing or blank
        // title falls back to the position: column index 3 gives "#4".
        const QString title = int(i) < Headers.size() && !Headers[int(i)].trimmed().isEmpty()
                                  ? Headers[int(i)].trimmed()
                                  : QStringLiteral("#%1").arg(i + 1);
        columns << QStringLiteral("%1=%2").arg(CsvRoleName(Roles[i]), title);
    }
    parts << QStringLiteral("columns %1").arg(columns.isEmpty() ? QStringLiteral("none")
                                                                : columns.join(QStringLiteral(", ")));
    // An empty DateOrder is shown as "auto"; "d/m/y" is shown as "D/M/Y".
    parts << QStringLiteral("dates %1").arg(DateOrder.isEmpty() ? QStringLiteral("auto") : DateOrder.toUpper());
    parts << QStringLiteral("decimal mark %1").arg(DecimalMark);
    if (Sign == TCsvSign::Inverted)
        parts << QStringLiteral("signs inverted");
    if (CreditCard)
        parts << QStringLiteral("credit card");
    if (!AccountId.isEmpty())
        parts << QStringLiteral("account %1").arg(AccountId);
    if (!Currency.isEmpty())
        parts << QStringLiteral("currency %1").arg(Currency);
    return parts.join(QStringLiteral("; "));
}
