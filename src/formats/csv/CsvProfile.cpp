/*
 * Reads and writes ".csvmap" mapping profiles, which are texts of "key = value" lines under
 * [file], [columns] and [account] sections, and turns a recognised layout into such a profile.
 * LoadCsvProfile checks the name and the file, bounds the file's size and requires UTF-8. It then
 * hands the text to ParseCsvProfile, which feeds each line in turn to a ProfileReader that tracks
 * the current section and fills a fresh profile; a damaged file therefore leaves the caller's
 * profile as it was. Keys the reader does not know are kept in Unknown as "section/key=value".
 * CsvProfileText splits these again with SplitUnknown and writes them back into their sections.
 * SaveCsvProfile writes that text through QSaveFile.
 */
#include "formats/csv/CsvProfile.h"

#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Larger files are refused before they are parsed. Reading one byte past this bound tells a file
// that is too large from one exactly at the bound.
constexpr qint64 kMaxProfileBytes = 256 * 1024;
// Counts and positions beyond this are typing errors, not bank files.
constexpr int kMaxNumber = 100000;

// The canonical section names. Line replaces any case variant of these names with these strings,
// so later comparisons use exact equality.
const QString kFile = QStringLiteral("file");
const QString kColumns = QStringLiteral("columns");
const QString kAccount = QStringLiteral("account");

// Shown in error messages; it lists the same words as kSeparators.
const QString kSeparatorWords = QStringLiteral("comma, semicolon, tab, pipe, space");

struct SeparatorWord
{
    const char *Word;
    char16_t Char;
};

// The words are matched without regard to case on reading and preferred on writing, so a tab
// separator is stored as "tab" and not as a raw tab character.
constexpr std::array<SeparatorWord, 5> kSeparators = {{
    {"comma", u','},
    {"semicolon", u';'},
    {"tab", u'\t'},
    {"pipe", u'|'},
    {"space", u' '},
}};

// The only date orders a profile stores. They are compared without regard to case and stored in
// lower case.
const QStringList kDateOrders = {QStringLiteral("d/m/y"), QStringLiteral("m/d/y"), QStringLiteral("y/m/d")};

bool Is(QStringView text, const char *word)
{
    return text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
}

// A value in double quotes keeps its spaces and a leading "#"; "" inside is one
// quote. A lone " is the character itself (quote = "). Nothing when a quoted
// value is not closed or holds a single quote.
std::optional<QString> Unquote(const QString &raw, bool *quoted = nullptr)
{
    if (quoted)
        *quoted = false;
    // A value shorter than two characters, or one not starting with a quote, is taken as written;
    // this is why a lone `"` is the quote character. Trace: `"a""b"` gives a"b, but `"a"b"` gives
    // nothing because its inner quote is not doubled.
    if (raw.size() < 2 || !raw.startsWith(u'"'))
        return raw;
    if (!raw.endsWith(u'"'))
        return std::nullopt;
    QString value;
    const qsizetype end = raw.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (raw[i] == u'"') {
            // The second quote of a pair must come before the closing quote. Trace: `"a""` is
            // rejected because its last quote cannot be both the pair's second half and the
            // closing quote.
            if (i + 1 >= end || raw[i + 1] != u'"')
                return std::nullopt;
            ++i;
        }
        value += raw[i];
    }
    if (quoted)
        *quoted = true;
    return value;
}

// The value as written: plain when reading it back gives it unchanged.
QString Quoted(const QString &value, bool quoteHash = false)
{
    // The value is plain only when Unquote and the trimming in Line give it back unchanged. That
    // means it is not empty, has no surrounding spaces, and starts with no quote unless it is the
    // lone quote character. For titles, it must also not start with "#": "#5" is written as `"#5"`
    // so that Columns does not read it as position 5.
    const bool plain = !value.isEmpty() && value == value.trimmed() &&
                       (!value.startsWith(u'"') || value.size() == 1) &&
                       !(quoteHash && value.startsWith(u'#'));
    if (plain)
        return value;
    QString escaped = value;
    // The doubling is what Unquote undoes: a"b is written as `"a""b"`.
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// One UTF-16 unit that is a character of its own (no half of a surrogate pair).
std::optional<QChar> OneChar(const QString &value)
{
    // Characters outside the Basic Multilingual Plane take two UTF-16 units, so they are rejected
    // as well.
    if (value.size() != 1 || value[0].isSurrogate())
        return std::nullopt;
    return value[0];
}

bool IsDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<int> Number(const QString &value)
{
    // At most nine digits always fit in an int, so toInt cannot overflow. "0100" gives 100;
    // "100001" is above kMaxNumber and is rejected.
    if (!IsDigits(value) || value.size() > 9)
        return std::nullopt;
    const int n = value.toInt();
    if (n > kMaxNumber)
        return std::nullopt;
    return n;
}

bool IsEncodingName(const QString &value)
{
    // Only ASCII letters and digits and - _ . : are allowed, so toLatin1 passes the name to ICU
    // unchanged.
    if (value.isEmpty() || value.size() > 64)
        return false;
    for (QChar c : value)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_' && c != u'.' && c != u':')
            return false;
    // A name no converter knows would leave the file unread: the profile is
    // damaged instead, and the file is read with the encoding recognised.
    UErrorCode err = U_ZERO_ERROR;
    // The converter is opened only to test the name and is closed at once; the name is accepted
    // only when the call succeeded and returned a converter.
    UConverter *converter = ucnv_open(value.toLatin1().constData(), &err);
    if (converter)
        ucnv_close(converter);
    return U_SUCCESS(err) && converter;
}

bool HasLineBreak(QStringView text)
{
    // A value with a line break would end its profile line part-way through, so such values are
    // never written.
    return text.contains(u'\n') || text.contains(u'\r');
}

// Whether a key is one this version reads; any other is kept as it is.
bool IsKnownKey(const QString &section, const QString &key)
{
    // Keys are compared without regard to case. A known key that appears in the wrong section
    // counts as unknown there and is kept as written.
    static const char *const fileKeys[] = {"separator",  "quote",        "encoding",
                                           "skip_top",   "skip_bottom",  "header_row",
                                           "date_order", "decimal_mark", "sign"};
    static const char *const accountKeys[] = {"id", "type", "currency"};
    const auto any = [&](const auto &keys) {
        return std::any_of(std::begin(keys), std::end(keys),
                           [&](const char *known) { return Is(key, known); });
    };
    if (section == kFile)
        return any(fileKeys);
    if (section == kColumns)
        return Is(key, "only_named") || CsvRoleOfName(key).has_value();
    if (section == kAccount)
        return any(accountKeys);
    // An unknown section has no known keys, so every line under it goes to Unknown.
    return false;
}

// Fills the profile it was given one line at a time. FSection carries the current section from one
// call to the next, so lines must be fed in file order.
class ProfileReader
{
public:
    explicit ProfileReader(TCsvProfile &profile) : FProfile(profile) {}

    // Empty when the line was understood, else why not (without the line number).
    QString Line(QStringView line);

private:
    QString File(const QString &key, const QString &value);
    QString Columns(const QString &key, const QString &value, bool quoted);
    QString Account(const QString &key, const QString &value);

    TCsvProfile &FProfile;
    // Empty until the first section line; any key that comes before that line is an error.
    std::optional<QString> FSection;
};

// Must("quote", "one character or none") gives `"quote" must be one character or none`.
QString Must(const QString &key, const QString &what)
{
    return QStringLiteral("\"%1\" must be %2").arg(key, what);
}

QString ProfileReader::Line(QStringView line)
{
    // Trimming also removes the CR of a CR LF line ending.
    const QString text = line.trimmed().toString();
    // ";" and "#" start a comment only at the start of a line. After "=", the same characters are
    // part of the value.
    if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#'))
        return {};
    if (text.startsWith(u'[')) {
        if (!text.endsWith(u']'))
            return QStringLiteral("a section name must end with \"]\"");
        // "[ Columns ]" becomes the canonical "columns". An unknown name is kept as written.
        const QString name = text.sliced(1, text.size() - 2).trimmed();
        FSection = name;
        for (const QString &known : {kFile, kColumns, kAccount})
            if (name.compare(known, Qt::CaseInsensitive) == 0)
                FSection = known;
        return {};
    }
    // The line is split at its first "=", so a key never holds "=" but a value may: "memo = a=b"
    // gives the key "memo" and the value "a=b".
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return QStringLiteral("the line is neither a comment, a section nor \"key = value\"");
    const QString key = text.first(equals).trimmed();
    const QString raw = text.sliced(equals + 1).trimmed();
    if (key.isEmpty())
        return QStringLiteral("the line has no key before \"=\"");
    if (!FSection)
        return QStringLiteral("a key comes before the first section, such as [file]");
    // An unknown entry is stored with its raw value, quotes included, and is never checked, so it
    // is written back exactly as it was read.
    if (!IsKnownKey(*FSection, key)) {
        FProfile.Unknown << *FSection + u'/' + key + u'=' + raw;
        return {};
    }
    bool quoted = false;
    // quoted records whether the value was in quotes, which is how Columns tells the position "#5"
    // from a title written `"#5"`.
    const std::optional<QString> value = Unquote(raw, &quoted);
    if (!value)
        return QStringLiteral("the value of \"%1\" must end with \" and double every \" inside").arg(key);
    if (*FSection == kFile)
        return File(key, *value);
    if (*FSection == kColumns)
        return Columns(key, *value, quoted);
    // IsKnownKey is false for any other section, so only [account] reaches this point.
    return Account(key, *value);
}

QString ProfileReader::File(const QString &key, const QString &value)
{
    if (Is(key, "separator")) {
        // The words are tried first, so "tab" gives a tab character. Any other single character,
        // such as ":", is taken as it is.
        for (const SeparatorWord &word : kSeparators)
            if (Is(value, word.Word)) {
                FProfile.Separator = QChar(word.Char);
                return {};
            }
        const std::optional<QChar> c = OneChar(value);
        if (!c)
            return Must(key, QStringLiteral("one character or ") + kSeparatorWords);
        FProfile.Separator = *c;
    } else if (Is(key, "quote")) {
        if (Is(value, "none")) {
            // A null QChar that is set means no quoting. This differs from an unset Quote, which
            // leaves the quote to be recognised from the file.
            FProfile.Quote = QChar();
            return {};
        }
        const std::optional<QChar> c = OneChar(value);
        if (!c)
            return Must(key, QStringLiteral("one character or none"));
        FProfile.Quote = *c;
    } else if (Is(key, "encoding")) {
        // "auto" unsets the encoding, which has the same effect as leaving the line out.
        if (Is(value, "auto"))
            FProfile.Encoding.reset();
        else if (IsEncodingName(value))
            FProfile.Encoding = value;
        else
            return Must(key,
                        QStringLiteral("auto or the name of an encoding, such as utf-8 or windows-1252"));
    } else if (Is(key, "skip_top") || Is(key, "skip_bottom") || Is(key, "header_row")) {
        const std::optional<int> n = Number(value);
        if (!n)
            return Must(key, QStringLiteral("a whole number from 0 to %1").arg(kMaxNumber));
        // The condition above admits only these three keys, so the last branch is header_row.
        std::optional<int> &field = Is(key, "skip_top")      ? FProfile.SkipTop
                                    : Is(key, "skip_bottom") ? FProfile.SkipBottom
                                                             : FProfile.HeaderRow;
        field = *n;
    } else if (Is(key, "date_order")) {
        if (Is(value, "auto"))
            FProfile.DateOrder.reset();
        else if (kDateOrders.contains(value, Qt::CaseInsensitive))
            FProfile.DateOrder = value.toLower();
        else
            return Must(key, QStringLiteral("d/m/y, m/d/y, y/m/d or auto"));
    } else if (Is(key, "decimal_mark")) {
        if (Is(value, "auto"))
            FProfile.DecimalMark.reset();
        else if (value == u"," || value == u".")
            FProfile.DecimalMark = value[0];
        else
            return Must(key, QStringLiteral("\",\", \".\" or auto"));
    } else {
        // Of the known [file] keys, only "sign" reaches this branch.
        if (Is(value, "normal"))
            FProfile.Sign = TCsvSign::Normal;
        else if (Is(value, "inverted"))
            FProfile.Sign = TCsvSign::Inverted;
        else
            return Must(key, QStringLiteral("normal or inverted"));
    }
    return {};
}

QString ProfileReader::Columns(const QString &key, const QString &value, bool quoted)
{
    if (Is(key, "only_named")) {
        // The words are matched without regard to case; yes, true and 1 all mean the same.
        if (Is(value, "yes") || Is(value, "true") || value == u"1")
            FProfile.OnlyNamedColumns = true;
        else if (Is(value, "no") || Is(value, "false") || value == u"0")
            FProfile.OnlyNamedColumns = false;
        else
            return Must(key, QStringLiteral("yes or no"));
        return {};
    }
    TCsvColumnRef ref;
    // "#5" is the fifth column; a title that looks so is written in quotes.
    if (!quoted && value.startsWith(u'#') && IsDigits(QStringView(value).sliced(1))) {
        const std::optional<int> position = Number(value.sliced(1));
        if (!position || *position == 0)
            return Must(key, QStringLiteral("a column title or a position from #1 to #%1").arg(kMaxNumber));
        ref.Position = *position;
    } else if (value.isEmpty()) {
        return Must(key, QStringLiteral("a column title or a position from #1 to #%1").arg(kMaxNumber));
    } else {
        ref.Header = value;
    }
    // IsKnownKey accepted the key and only_named was handled above, so the key is a role word and
    // the optional holds a value.
    const TCsvRole role = *CsvRoleOfName(key);
    // A single role may be named only once. Memo and category lines may repeat; they are kept in
    // file order.
    if (CsvRoleIsSingle(role)) {
        for (const auto &[named, earlier] : FProfile.Columns)
            if (named == role)
                return QStringLiteral("\"%1\" is given twice: one column has it").arg(key);
    }
    FProfile.Columns.emplace_back(role, ref);
    return {};
}

QString ProfileReader::Account(const QString &key, const QString &value)
{
    // The account keys are id, type and currency, so the last branch is currency.
    std::optional<QString> &field = Is(key, "id")     ? FProfile.AccountId
                                    : Is(key, "type") ? FProfile.AccountType
                                                      : FProfile.Currency;
    // A quoted `""` is empty as well and is refused here too.
    if (value.isEmpty())
        return QStringLiteral("\"%1\" is empty: give a value or leave the line out").arg(key);
    field = value;
    return {};
}

// "section/key=value" of an unknown entry, split where the reader joined it.
struct UnknownEntry
{
    QString Section;
    QString Line;
};

// Both the section's name and the key may hold "/" (and the section "="): the
// split taken is one that the reader reads back as the same entry.
bool ReadsBackAs(const QString &section, const QString &key, const QString &value)
{
    // The section must read back as itself. A name that differs only in case from a canonical name
    // would come back as that canonical name, so it cannot be the split.
    const bool sectionFits = section == section.trimmed() && !section.contains(u'\n') &&
                             (section == kFile || section == kColumns || section == kAccount ||
                              (section.compare(kFile, Qt::CaseInsensitive) != 0 &&
                               section.compare(kColumns, Qt::CaseInsensitive) != 0 &&
                               section.compare(kAccount, Qt::CaseInsensitive) != 0));
    // The key must survive trimming and must not read back as a section, a comment or a known key.
    const bool keyFits = !key.isEmpty() && key == key.trimmed() && !key.startsWith(u'[') &&
                         !key.startsWith(u';') && !key.startsWith(u'#') && !key.contains(u'\n') &&
                         !IsKnownKey(section, key);
    return sectionFits && keyFits && value == value.trimmed() && !value.contains(u'\n');
}

UnknownEntry SplitUnknown(const QString &entry)
{
    // Each "/" is tried from the left, and the first split that reads back as the same entry is
    // taken. If none fits, the first "/" is used; with no "/" at all, the section is empty and the
    // whole entry becomes the line.
    qsizetype slash = entry.indexOf(u'/');
    for (qsizetype at = slash; at >= 0; at = entry.indexOf(u'/', at + 1)) {
        const QString rest = entry.sliced(at + 1);
        const qsizetype equals = rest.indexOf(u'=');
        if (equals >= 0 && ReadsBackAs(entry.first(at), rest.first(equals), rest.sliced(equals + 1))) {
            slash = at;
            break;
        }
    }
    const QString section = slash < 0 ? QString() : entry.first(slash);
    // When slash is -1, sliced(0) keeps the whole entry.
    const QString rest = entry.sliced(slash + 1);
    const qsizetype equals = rest.indexOf(u'=');
    // An entry without "=" is written as "key =", which reads back as an empty value.
    if (equals < 0)
        return {section, rest + QStringLiteral(" =")};
    const QString value = rest.sliced(equals + 1);
    return {section,
            rest.first(equals) + (value.isEmpty() ? QStringLiteral(" =") : QStringLiteral(" = ") + value)};
}

// Uses the word for each of the five separators; any other character is quoted as needed. A quote
// character as separator stays plain, because Unquote reads a lone `"` as itself.
QString SeparatorText(QChar c)
{
    for (const SeparatorWord &word : kSeparators)
        if (c == QChar(word.Char))
            return QLatin1StringView(word.Word);
    return Quoted(QString(c));
}

// quoteHash makes a title such as "#5" be written in quotes, so that it reads back as a title and
// not as a position.
QString ColumnText(const TCsvColumnRef &ref)
{
    if (ref.Header.isEmpty())
        return u'#' + QString::number(ref.Position);
    return Quoted(ref.Header, true);
}

QString ProfilePath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + QStringLiteral(".csvmap"));
}

void SetError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// A value outside least..kMaxNumber becomes unset, so the profile leaves it to recognition and
// never stores a number that ParseCsvProfile would refuse.
std::optional<int> InRange(int n, int least = 0)
{
    if (n < least || n > kMaxNumber)
        return std::nullopt;
    return n;
}

} // namespace

// Refuses names that could reach outside the profiles' folder or hide the file: path separators, a
// drive colon, a leading dot and NUL.
bool IsCsvProfileName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(u':') && !name.contains(QChar(0));
}

bool ParseCsvProfile(const QString &text, TCsvProfile &profile, QString *error)
{
    // The text is parsed into a fresh profile that replaces the caller's only on success. Name is
    // carried over because the file does not store it.
    TCsvProfile read;
    read.Name = profile.Name;
    ProfileReader reader(read);
    QStringView rest(text);
    // A leading byte order mark is skipped.
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.sliced(1);
    qsizetype number = 0;
    // A last line with no newline is still read, and a text ending in "\n" yields no extra empty
    // line.
    while (!rest.isEmpty()) {
        ++number;
        const qsizetype end = rest.indexOf(u'\n');
        // The CR of a CR LF goes with the spaces around the line.
        const QStringView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        const QString damage = reader.Line(line);
        if (!damage.isEmpty()) {
            // Line numbers are counted from 1.
            SetError(error, QStringLiteral("line %1: %2").arg(number).arg(damage));
            return false;
        }
    }
    profile = std::move(read);
    return true;
}

QString CsvProfileText(const TCsvProfile &profile)
{
    QStringList lines;
    // The opening line starts with ";", so it reads back as a comment.
    lines << QStringLiteral("; CSV mapping profile: how the files of one bank are read");

    // Unknown entries go back into their sections in the order they were read:
    // into the known section when it is the next one written, else after the
    // known sections, under their own section line.
    qsizetype unknown = 0;
    // Takes Unknown entries from the front for as long as they belong to this section. At the
    // first entry of another section it stops, which keeps the order they were read in. A section
    // with no lines is not written, and a blank line comes before each section line.
    const auto section = [&](const QString &name, const QStringList &known) {
        QStringList body = known;
        while (unknown < profile.Unknown.size()) {
            const UnknownEntry entry = SplitUnknown(profile.Unknown[unknown]);
            if (entry.Section != name)
                break;
            body << entry.Line;
            ++unknown;
        }
        if (body.isEmpty())
            return;
        lines << QString() << u'[' + name + u']' << body;
    };

    QStringList file;
    if (profile.Separator)
        file << QStringLiteral("separator = ") + SeparatorText(*profile.Separator);
    if (profile.Quote)
        file << QStringLiteral("quote = ") +
                    (profile.Quote->isNull() ? QStringLiteral("none") : Quoted(QString(*profile.Quote)));
    if (profile.Encoding)
        file << QStringLiteral("encoding = ") + Quoted(*profile.Encoding);
    // The test is whether a value is set, so a count of 0 is written too.
    if (profile.SkipTop)
        file << QStringLiteral("skip_top = %1").arg(*profile.SkipTop);
    if (profile.SkipBottom)
        file << QStringLiteral("skip_bottom = %1").arg(*profile.SkipBottom);
    if (profile.HeaderRow)
        file << QStringLiteral("header_row = %1").arg(*profile.HeaderRow);
    if (profile.DateOrder)
        file << QStringLiteral("date_order = ") + Quoted(*profile.DateOrder);
    if (profile.DecimalMark)
        file << QStringLiteral("decimal_mark = ") + Quoted(QString(*profile.DecimalMark));
    if (profile.Sign)
        file << QStringLiteral("sign = ") + (*profile.Sign == TCsvSign::Inverted ? QStringLiteral("inverted")
                                                                                 : QStringLiteral("normal"));
    // The known sections are always written in the order file, columns, account.
    section(kFile, file);

    QStringList columns;
    for (const auto &[role, ref] : profile.Columns)
        columns << CsvRoleName(role) + QStringLiteral(" = ") + ColumnText(ref);
    if (profile.OnlyNamedColumns)
        columns << QStringLiteral("only_named = yes");
    section(kColumns, columns);

    QStringList account;
    if (profile.AccountId)
        account << QStringLiteral("id = ") + Quoted(*profile.AccountId);
    if (profile.AccountType)
        account << QStringLiteral("type = ") + Quoted(*profile.AccountType);
    if (profile.Currency)
        account << QStringLiteral("currency = ") + Quoted(*profile.Currency);
    section(kAccount, account);

    // A new section line is written each time the section changes. An entry with an empty section
    // is written under "[]", which reads back as the same empty section name.
    std::optional<QString> current;
    for (; unknown < profile.Unknown.size(); ++unknown) {
        const UnknownEntry entry = SplitUnknown(profile.Unknown[unknown]);
        if (entry.Section != current) {
            lines << QString() << u'[' + entry.Section + u']';
            current = entry.Section;
        }
        lines << entry.Line;
    }
    return lines.join(u'\n') + u'\n';
}

bool LoadCsvProfile(const QString &folder, const QString &name, TCsvProfile &profile, QString *error)
{
    const QString path = ProfilePath(folder, name);
    const QString shown = QDir::toNativeSeparators(path);
    // The name is checked before the file system is touched, and path is used only after this
    // check.
    if (!IsCsvProfileName(name)) {
        SetError(error, QStringLiteral("\"%1\" is not the name of a mapping profile").arg(name));
        return false;
    }
    // A FIFO would block the open, a device never end: only plain files are read.
    const QFileInfo info(path);
    if (!info.exists()) {
        SetError(error, QStringLiteral("The mapping profile \"%1\" does not exist").arg(shown));
        return false;
    }
    if (!info.isFile()) {
        SetError(error, QStringLiteral("The mapping profile \"%1\" is not a file").arg(shown));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error,
                 QStringLiteral("Cannot read the mapping profile \"%1\": %2").arg(shown, file.errorString()));
        return false;
    }
    // One byte past the bound is read, so a larger file is detected without reading all of it.
    QByteArray bytes = file.read(kMaxProfileBytes + 1);
    if (bytes.size() > kMaxProfileBytes) {
        SetError(error, QStringLiteral("The mapping profile \"%1\" is larger than %2 KiB")
                            .arg(shown, QString::number(kMaxProfileBytes / 1024)));
        return false;
    }
    qsizetype mark = 0;
    // Only a UTF-8 byte order mark is skipped here.
    if (TextCodec::DetectByteOrderMark(bytes, &mark) != TextCodec::kCodePageUtf8)
        mark = 0;
    const QByteArrayView content = QByteArrayView(bytes).sliced(mark);
    if (!TextCodec::IsValidUtf8(content)) {
        SetError(error, QStringLiteral("The mapping profile \"%1\" is not UTF-8 text").arg(shown));
        return false;
    }
    TCsvProfile read;
    QString damage;
    if (!ParseCsvProfile(QString::fromUtf8(content), read, &damage)) {
        SetError(error, QStringLiteral("The mapping profile \"%1\" is damaged: %2").arg(shown, damage));
        return false;
    }
    // The name comes from the file's name and not from its contents.
    read.Name = name;
    profile = std::move(read);
    return true;
}

bool SaveCsvProfile(const QString &folder, const QString &name, const TCsvProfile &profile, QString *error)
{
    if (!IsCsvProfileName(name)) {
        SetError(error,
                 QStringLiteral("\"%1\" cannot be the name of a mapping profile: it must not be empty, "
                                "start with \".\" or hold / \\ :")
                     .arg(name));
        return false;
    }
    const QString path = ProfilePath(folder, name);
    const QString shown = QDir::toNativeSeparators(path);
    // The profiles' folder is made at the first save.
    if (!QDir().mkpath(folder)) {
        SetError(
            error,
            QStringLiteral("Cannot write the mapping profile \"%1\": the folder cannot be made").arg(shown));
        return false;
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves the old profile in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(
            error,
            QStringLiteral("Cannot write the mapping profile \"%1\": %2").arg(shown, file.errorString()));
        return false;
    }
    const QByteArray bytes = CsvProfileText(profile).toUtf8();
    // A short write and a failed commit are both reported as errors.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        SetError(
            error,
            QStringLiteral("Cannot write the mapping profile \"%1\": %2").arg(shown, file.errorString()));
        return false;
    }
    return true;
}

TCsvProfile ProfileOfLayout(const TCsvLayout &layout)
{
    TCsvProfile profile;
    profile.Separator = layout.Separator;
    profile.Quote = layout.Quote;
    profile.SkipTop = InRange(layout.SkipTop);
    profile.SkipBottom = InRange(layout.SkipBottom);
    // HeaderRow counts from 1 after SkipTop. With SkipTop 2 and HeaderRecord 3 it gives 2; no
    // header gives 0. A header above SkipTop gives less than 1 and is left unset.
    profile.HeaderRow = layout.HeaderRecord < 0 ? 0 : InRange(layout.HeaderRecord - layout.SkipTop + 1, 1);
    // An empty or other date order leaves DateOrder unset, to be recognised again.
    if (kDateOrders.contains(layout.DateOrder, Qt::CaseInsensitive))
        profile.DateOrder = layout.DateOrder.toLower();
    if (layout.DecimalMark == u',' || layout.DecimalMark == u'.')
        profile.DecimalMark = layout.DecimalMark;
    profile.Sign = layout.Sign;

    // A title names its column only when no other title matches it as a
    // profile's reference does (case and surrounding spaces ignored) and it
    // fits on the profile's line.
    const QStringList titles = layout.HeaderRecord >= 0 ? layout.Headers : QStringList();
    // How often each title occurs, counted once rather than for every column.
    QHash<QString, int> occurrences;
    // Titles are trimmed and case-folded before counting, so "Amount" and " amount " count as 2,
    // and both of those columns are named by position.
    for (const QString &t : titles)
        ++occurrences[t.trimmed().toCaseFolded()];
    const auto title = [&](size_t column) -> QString {
        if (qsizetype(column) >= titles.size())
            return {};
        const QString text = titles[qsizetype(column)].trimmed();
        if (text.isEmpty() || HasLineBreak(text) || occurrences.value(text.toCaseFolded()) > 1)
            return {};
        return text;
    };
    // Positions beyond kMaxNumber would not read back, so the columns stop there.
    for (size_t column = 0; column < layout.Roles.size() && column < size_t(kMaxNumber); ++column) {
        if (layout.Roles[column] == TCsvRole::Ignore)
            continue;
        TCsvColumnRef ref;
        ref.Header = title(column);
        if (ref.Header.isEmpty())
            ref.Position = int(column) + 1;
        profile.Columns.emplace_back(layout.Roles[column], ref);
    }
    // Every column that is not ignored is listed above, so a file read with this profile gets
    // exactly these roles and no others.
    profile.OnlyNamedColumns = true;

    // Empty and multi-line values are left unset.
    const auto text = [](const QString &value) -> std::optional<QString> {
        if (value.isEmpty() || HasLineBreak(value))
            return std::nullopt;
        return value;
    };
    profile.AccountId = text(layout.AccountId);
    profile.AccountType = text(layout.AccountType);
    profile.Currency = text(layout.Currency);
    return profile;
}
