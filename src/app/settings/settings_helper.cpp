#include "app/settings/settings_helper.h"

#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "platform/TextHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

const QString kMainSection = QStringLiteral("main");

// A settings file this large was not written by us: it is treated as damaged
// and read as empty rather than loaded into memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// A damaged count must not make a list reader fill memory with empty entries:
// beyond the entries the section holds, at most this many missing ones are read.
constexpr int kMaxMissingListEntries = 1024;

// Leading blanks do not make a line a header or a comment.
QChar FirstVisible(const QString &line)
{
    for (QChar c : line) {
        if (c != u' ' && c != u'\t')
            return c;
    }
    return QChar();
}

// The name of a section header line, or nothing. A "[" without a closing "]" is
// no header: what follows stays in the section before it.
std::optional<QString> SectionNameOf(const QString &line)
{
    if (FirstVisible(line) != u'[')
        return std::nullopt;
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close < 0)
        return std::nullopt;
    return line.mid(open + 1, close - open - 1).trimmed();
}

// Position of the "=" of a key line, or -1 for a line that holds no key
// (blank, comment, header, text without "=", "=" with nothing before it).
qsizetype EqualsOf(const QString &line)
{
    const QChar first = FirstVisible(line);
    if (first.isNull() || first == u';' || first == u'[' || first == u'=')
        return -1;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || QStringView(line).left(eq).trimmed().isEmpty())
        return -1;
    return eq;
}

QString Folded(QStringView name)
{
    return name.trimmed().toString().toCaseFolded();
}

// Names we write must read back as the same name.
bool IsWritableName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || t.startsWith(u'[') || t.startsWith(u';'))
        return false;
    return !t.contains(u'=') && !t.contains(u']') && !t.contains(u'\r') && !t.contains(u'\n');
}

// A line break inside a value would start a new line of the file, and with it a
// key or a section nobody wrote.
QString CleanValue(const QString &value)
{
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    return v.trimmed();
}

std::optional<int> ParseInteger(const QString &text)
{
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    int base = 10;
    if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.sliced(2);
    }
    // Qt would also take blanks, a second sign or prefix; the stored text may not.
    if (s.isEmpty())
        return std::nullopt;
    for (QChar c : s) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hexLetter))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong magnitude = s.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

// The parsed file: its lines grouped by section, with an index from folded names
// to the first section and the first key of each name.
class TStorage::TIniFile
{
public:
    struct Section
    {
        QString name;
        bool hasHeader = true;
        std::vector<QString> lines;
        QHash<QString, qsizetype> keys; // folded key -> index of its first line
    };

    void Load(const QString &path)
    {
        FSections.clear();
        FSectionIndex.clear();
        FDirty = false;
        FUnreadable = false;
        FSections.push_back(Section{QString(), false, {}, {}});
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                // Replacing a file we could not read would destroy it unseen.
                FUnreadable = true;
            } else if (file.size() <= kMaxFileSize) {
                Parse(TextCodec::Decode(file.readAll()));
            }
        }
        RememberDiskState(path);
    }

    bool ChangedOnDisk(const QString &path) const
    {
        const QFileInfo info(path);
        return info.exists() != FDiskExists || info.size() != FDiskSize ||
               info.lastModified() != FDiskModified;
    }

    bool Save(const QString &path)
    {
        if (FUnreadable)
            return false;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes = Serialize().toUtf8();
        if (file.write(bytes) != bytes.size() || !file.commit())
            return false;
        FDirty = false;
        RememberDiskState(path);
        return true;
    }

    bool Dirty() const { return FDirty; }

    const Section *FindSection(const QString &name) const
    {
        const auto it = FSectionIndex.constFind(Folded(name));
        return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
    }

    std::optional<QString> Read(const QString &section, const QString &key) const
    {
        const Section *s = FindSection(section);
        if (!s)
            return std::nullopt;
        const auto it = s->keys.constFind(Folded(key));
        if (it == s->keys.constEnd())
            return std::nullopt;
        const QString &line = s->lines[*it];
        return line.mid(EqualsOf(line) + 1).trimmed();
    }

    qsizetype KeyCount(const QString &section) const
    {
        const Section *s = FindSection(section);
        return s ? s->keys.size() : 0;
    }

    void Write(const QString &section, const QString &key, const QString &value)
    {
        if (!IsWritableName(section) || !IsWritableName(key))
            return;
        Section &s = SectionForWriting(section);
        const QString cleanValue = CleanValue(value);
        const QString folded = Folded(key);
        const auto it = s.keys.constFind(folded);
        FDirty = true;
        if (it != s.keys.constEnd()) {
            QString &line = s.lines[*it];
            line = line.left(EqualsOf(line)).trimmed() + u'=' + cleanValue;
            return;
        }
        // A new key goes after the section's last non-blank line, as the profile
        // functions place it.
        qsizetype pos = static_cast<qsizetype>(s.lines.size());
        while (pos > 0 && s.lines[pos - 1].trimmed().isEmpty())
            --pos;
        s.lines.insert(s.lines.begin() + pos, key.trimmed() + u'=' + cleanValue);
        if (pos + 1 == static_cast<qsizetype>(s.lines.size()))
            s.keys.insert(folded, pos);
        else
            IndexKeys(s);
    }

    // Removes every line of the key, so that a duplicate does not take its place.
    void Delete(const QString &section, const QString &key)
    {
        const auto sit = FSectionIndex.constFind(Folded(section));
        if (sit == FSectionIndex.constEnd())
            return;
        Section &s = FSections[*sit];
        const QString folded = Folded(key);
        if (!s.keys.contains(folded))
            return;
        std::erase_if(s.lines, [&](const QString &line) {
            const qsizetype eq = EqualsOf(line);
            return eq >= 0 && Folded(QStringView(line).left(eq)) == folded;
        });
        IndexKeys(s);
        FDirty = true;
    }

    // Removes every section of the name.
    void EraseSection(const QString &section)
    {
        const QString folded = Folded(section);
        if (!FSectionIndex.contains(folded))
            return;
        std::erase_if(FSections, [&](const Section &s) { return s.hasHeader && Folded(s.name) == folded; });
        IndexSections();
        FDirty = true;
    }

private:
    void Parse(const QString &text)
    {
        const QStringList lines = TextCodec::SplitLines(text);
        for (const QString &line : lines) {
            if (std::optional<QString> name = SectionNameOf(line)) {
                FSections.push_back(Section{std::move(*name), true, {}, {}});
                continue;
            }
            FSections.back().lines.push_back(line);
        }
        for (Section &s : FSections)
            IndexKeys(s);
        IndexSections();
    }

    QString Serialize() const
    {
        QString out;
        for (const Section &s : FSections) {
            if (s.hasHeader) {
                out += u'[';
                out += s.name;
                out += QLatin1String("]\r\n");
            }
            for (const QString &line : s.lines) {
                out += line;
                out += QLatin1String("\r\n");
            }
        }
        return out;
    }

    Section &SectionForWriting(const QString &name)
    {
        const auto it = FSectionIndex.constFind(Folded(name));
        if (it != FSectionIndex.constEnd())
            return FSections[*it];
        FSections.push_back(Section{name.trimmed(), true, {}, {}});
        FSectionIndex.insert(Folded(name), static_cast<qsizetype>(FSections.size()) - 1);
        return FSections.back();
    }

    static void IndexKeys(Section &s)
    {
        s.keys.clear();
        for (qsizetype i = 0; i < static_cast<qsizetype>(s.lines.size()); ++i) {
            const qsizetype eq = EqualsOf(s.lines[i]);
            if (eq < 0)
                continue;
            QString folded = Folded(QStringView(s.lines[i]).left(eq));
            if (!s.keys.contains(folded)) // the first of equal keys wins
                s.keys.insert(std::move(folded), i);
        }
    }

    void IndexSections()
    {
        FSectionIndex.clear();
        for (qsizetype i = 0; i < static_cast<qsizetype>(FSections.size()); ++i) {
            if (!FSections[i].hasHeader)
                continue;
            QString folded = Folded(FSections[i].name);
            if (!FSectionIndex.contains(folded)) // the first of equal sections wins
                FSectionIndex.insert(std::move(folded), i);
        }
    }

    void RememberDiskState(const QString &path)
    {
        const QFileInfo info(path);
        FDiskExists = info.exists();
        FDiskSize = info.size();
        FDiskModified = info.lastModified();
    }

    std::vector<Section> FSections;          // the first holds the lines before any header
    QHash<QString, qsizetype> FSectionIndex; // folded name -> first section of that name
    bool FDirty = false;
    bool FUnreadable = false;
    bool FDiskExists = false;
    qint64 FDiskSize = 0;
    QDateTime FDiskModified;
};

TStorage::TStorage() = default;

TStorage::~TStorage()
{
    Flush();
}

void TStorage::AssignFile(const QString &aFileName)
{
    Flush();
    FIniFileName = aFileName;
    FIni = std::make_unique<TIniFile>();
    FIni->Load(aFileName);
    Flush();
}

QString TStorage::StorageFolder() const
{
    return FIniFileName.left(FileNameStart(FIniFileName));
}

template <typename Change> void TStorage::Modify(Change change)
{
    if (!FIni)
        return;
    // Another running copy of the program may have written the file since; apply
    // this change to what is on disk now rather than overwrite its settings.
    if (!FIni->Dirty() && FIni->ChangedOnDisk(FIniFileName))
        FIni->Load(FIniFileName);
    change(*FIni);
    Flush();
}

QString TStorage::ReadString(const QString &key, const QString &defaultValue) const
{
    if (!FIni)
        return defaultValue;
    return FIni->Read(kMainSection, key).value_or(defaultValue);
}

void TStorage::WriteString(const QString &key, const QString &value)
{
    Modify([&](TIniFile &ini) { ini.Write(kMainSection, key, value); });
}

int TStorage::ReadInteger(const QString &key, int defaultValue) const
{
    if (!FIni)
        return defaultValue;
    const std::optional<QString> text = FIni->Read(kMainSection, key);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

void TStorage::WriteInteger(const QString &key, int value)
{
    WriteString(key, QString::number(value));
}

bool TStorage::ReadBoolean(const QString &key, bool defaultValue) const
{
    return ReadInteger(key, defaultValue ? 1 : 0) != 0;
}

void TStorage::WriteBoolean(const QString &key, bool value)
{
    WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TStorage::ReadFloat(const QString &key, double defaultValue) const
{
    if (!FIni)
        return defaultValue;
    const std::optional<QString> text = FIni->Read(kMainSection, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    double value = text->toDouble(&ok);
    // Files written by older versions hold the number in the user's own format.
    if (!ok)
        value = LocaleInfo::UserLocale().toDouble(*text, &ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

void TStorage::WriteFloat(const QString &key, double value)
{
    WriteString(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

TDateTime TStorage::ReadDate(const QString &key, TDateTime defaultValue) const
{
    if (!FIni)
        return defaultValue;
    const std::optional<QString> text = FIni->Read(kMainSection, key);
    if (!text)
        return defaultValue;
    QDate date = QDate::fromString(*text, Qt::ISODate);
    // Files written by older versions hold the date in the user's short format,
    // whose year Windows writes with four digits where Qt's pattern has two.
    if (!date.isValid()) {
        const QLocale locale = LocaleInfo::UserLocale();
        QString pattern = locale.dateFormat(QLocale::ShortFormat);
        date = locale.toDate(*text, pattern);
        if (!date.isValid() && !pattern.contains(QLatin1String("yyyy"))) {
            pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
            date = locale.toDate(*text, pattern);
        }
    }
    return date.isValid() ? DateTimeUtil::FromQDate(date) : defaultValue;
}

void TStorage::WriteDate(const QString &key, TDateTime value)
{
    WriteString(key, DateTimeUtil::ToQDate(value).toString(Qt::ISODate));
}

void TStorage::ReadStringList(const QString &key, QStringList &list) const
{
    if (!FIni)
        return;
    list.clear();
    const QString section = kMainSection + u'_' + key;
    const qsizetype present = FIni->KeyCount(section);
    const qsizetype count = std::min<qsizetype>(ReadInteger(key, 0), present + kMaxMissingListEntries);
    list.reserve(std::max<qsizetype>(count, 0));
    for (qsizetype i = 0; i < count; ++i)
        list.append(FIni->Read(section, QString::number(i)).value_or(QString()));
}

void TStorage::WriteStringList(const QString &key, const QStringList &list)
{
    Modify([&](TIniFile &ini) {
        if (!list.isEmpty())
            ini.Write(kMainSection, key, QString::number(list.size()));
        else
            ini.Delete(kMainSection, key);
        const QString section = kMainSection + u'_' + key;
        // A shorter list must leave no stale entry behind.
        ini.EraseSection(section);
        for (qsizetype i = 0; i < list.size(); ++i)
            ini.Write(section, QString::number(i), list[i]);
    });
}

void TStorage::DeleteValue(const QString &key)
{
    Modify([&](TIniFile &ini) { ini.Delete(kMainSection, key); });
}

bool TStorage::ValueStored(const QString &key) const
{
    return FIni && FIni->Read(kMainSection, key).has_value();
}

void TStorage::Flush()
{
    if (FIni && FIni->Dirty())
        FIni->Save(FIniFileName);
}

void TStorage::Reload()
{
    if (!FIni)
        return;
    Flush();
    FIni->Load(FIniFileName);
}

namespace {

std::unique_ptr<TStorage> &AppInstance()
{
    static std::unique_ptr<TStorage> instance;
    return instance;
}

std::unique_ptr<TStorage> &MakerInstance()
{
    static std::unique_ptr<TStorage> instance;
    return instance;
}

// The folder of a store's file: APPDATA itself when the old-style file is there,
// otherwise the shared "Tamberlyn" folder, created when missing.
QString StoreFolder(const QString &appData, const QString &fileName)
{
    if (QFileInfo::exists(appData + fileName))
        return appData;
    const QString folder = appData + QStringLiteral("Tamberlyn/");
    QDir().mkpath(folder); // when it fails, the writes are lost, as with any unwritable file
    return folder;
}

} // namespace

TStorage &TStorage::AppStorage()
{
    auto &instance = AppInstance();
    if (!instance)
        instance = std::make_unique<TStorage>();
    return *instance;
}

TStorage &TStorage::MakerStorage()
{
    auto &instance = MakerInstance();
    if (!instance)
        instance = std::make_unique<TStorage>();
    return *instance;
}

void TStorage::InitStorages(const QString &appName)
{
    const QString appData = Folders::WithTrailingSeparator(Folders::RoamingAppData());
    // Without a known folder the stores stay without a file: a relative path
    // would scatter settings files into whatever folder the program runs in.
    if (appData.isEmpty())
        return;
    const QString appFile = appName + QStringLiteral(".ini");
    const QString makerFile = QStringLiteral("tamberlyn.ini");
    AppStorage().AssignFile(StoreFolder(appData, appFile) + appFile);
    MakerStorage().AssignFile(StoreFolder(appData, makerFile) + makerFile);
}

void TStorage::ResetStorages()
{
    AppInstance().reset();
    MakerInstance().reset();
}
