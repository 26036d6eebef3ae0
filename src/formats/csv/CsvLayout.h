#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What a column of a bank's CSV file holds.
enum class TCsvRole : std::uint8_t
{
    Ignore,
    Date,       // the booking (transaction) date
    ValueDate,  // a second date: value, posting or processing date
    Payee,
    Memo,       // description, details, purpose; several columns are joined with " "
    Amount,     // one signed amount (or unsigned, with an Indicator column)
    Debit,      // money out: the amount is -|value|
    Credit,     // money in: the amount is the value as written
    Indicator,  // D/C, DR/CR, +/-, Af/Bij, S/H, debit/credit words beside an unsigned Amount
    CheckNumber,
    Reference,
    Balance,
    Currency,
    Category,
    Account,    // the account of the row (own account number or IBAN)
};

// The profile-file word of each role ("date", "valuedate", "payee", "memo",
// "amount", "debit", "credit", "indicator", "checknumber", "reference",
// "balance", "currency", "category", "account", "ignore"), and back (case
// ignored; nothing for an unknown word).
QString CsvRoleName(TCsvRole role);
std::optional<TCsvRole> CsvRoleOfName(QStringView name);
// Every role in the order above.
const std::vector<TCsvRole> &CsvRoles();
// Roles that one column at most can have; memo and category parts may come
// from several columns, and any number are ignored.
inline bool CsvRoleIsSingle(TCsvRole role)
{
    return role != TCsvRole::Ignore && role != TCsvRole::Memo && role != TCsvRole::Category;
}

// How the amounts of a file are signed.
enum class TCsvSign : std::uint8_t
{
    Normal,   // money out is negative (or in a Debit column / marked as a debit)
    Inverted, // a credit card's list: purchases positive, payments negative
};

// Which column a profile means: a header's text (case and surrounding spaces
// ignored) or a 1-based position. A reference names a column by header when
// Header is not empty, else by Position.
struct TCsvColumnRef
{
    QString Header;
    int Position = 0;
    bool operator==(const TCsvColumnRef &) const = default;
};

// A mapping profile: what the user fixed for one bank's files. Every field that
// is not set is recognised from the file ("[auto]"). Stored as a ".csvmap" file
// (CsvProfile.h).
struct TCsvProfile
{
    QString Name;                         // the file's base name; not stored inside
    std::optional<QChar> Separator;       // ',', ';', '\t', '|' or any other character
    std::optional<QChar> Quote;           // '"' or '\''
    std::optional<QString> Encoding;      // "utf-8", "windows-1252", "windows-1250", "utf-16" ...
    std::optional<int> SkipTop;           // records before the header (or the first row)
    std::optional<int> SkipBottom;        // records at the end that are not transactions
    std::optional<int> HeaderRow;         // 1-based record of the header after SkipTop; 0: none
    std::optional<QString> DateOrder;     // "d/m/y", "m/d/y", "y/m/d"
    std::optional<QChar> DecimalMark;     // '.' or ','
    std::optional<TCsvSign> Sign;
    // Roles given; columns not named keep their recognised role unless
    // OnlyNamedColumns is set, which makes every other column Ignore.
    std::vector<std::pair<TCsvRole, TCsvColumnRef>> Columns;
    bool OnlyNamedColumns = false;
    // Account values for rows without an Account column.
    std::optional<QString> AccountId;
    std::optional<QString> AccountType;   // "CHECKING", "SAVINGS", "CREDITCARD" ...
    std::optional<QString> Currency;
    // Lines of the file this program does not know, kept as they were so that
    // saving the profile again loses nothing: "section/key=value".
    QStringList Unknown;

    bool operator==(const TCsvProfile &) const = default;
};

// Columns a file is recognised on, and that the preview shows. Bank exports have
// fewer than a hundred; a row of a million separators is no bank's, and judging
// that many columns cost minutes. Fields past this bound are read as ignored
// columns: the row itself is read as any other.
inline constexpr int kMaxCsvColumns = 1024;

// Everything the reader needs to know about one file, recognised or taken from
// a profile.
struct TCsvLayout
{
    QChar Separator = u',';
    QChar Quote = u'"';
    // Records (not lines: a quoted field may span lines) before the header.
    int SkipTop = 0;
    int SkipBottom = 0;
    // The header's record index counted from the first record (0-based), or -1.
    int HeaderRecord = -1;
    // Header texts (empty without a header) and one role per column.
    QStringList Headers;
    std::vector<TCsvRole> Roles;
    // Empty: the order the date reader prefers.
    QString DateOrder;
    QChar DecimalMark = u'.';
    TCsvSign Sign = TCsvSign::Normal;
    // True when the file looks like a credit card's list (card column, card words).
    bool CreditCard = false;
    // From the preamble or the profile; empty when not known.
    QString AccountId;
    QString AccountType;
    QString Currency;
    // Set from the profile; false for a layout recognised with no profile.
    bool FromProfile = false;
    // After reading: the records (0-based, among the first thousand) that were
    // read as no transaction — blank lines, balances, totals, summaries.
    std::vector<int> NotRead;

    int ColumnOf(TCsvRole role) const;
    // A one-line description for the user: separator, header line, roles by
    // header, date order, decimal mark, sign.
    QString Describe() const;
};
