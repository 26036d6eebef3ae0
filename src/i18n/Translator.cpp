#include "i18n/Translator.h"

#include "platform/AppIdentity.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/LocaleId.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Folders compare as the file system compares names.
constexpr Qt::CaseSensitivity kPathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// The installer's file is a few lines; anything beyond this is not it.
constexpr qsizetype kMaxInstallerFileBytes = 64 * 1024;

const QString kInstallerLanguageKey = QStringLiteral("Installer Language");

bool NamesFileOrResource(const QString &code)
{
    return !code.isEmpty() && !code.contains(u'/') && !code.contains(u'\\') && !code.contains(u':') &&
           !code.contains(QChar(0));
}

// The value of key in section [main] of an INI file, by the rules of the settings
// files: names compare without regard to case, the first of two equal keys wins,
// the value loses its surrounding blanks.
std::optional<QString> ReadMainIniValue(const QString &fileName, const QString &key)
{
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = LanguageFileLines(file.read(kMaxInstallerFileBytes));
    bool inMain = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            inMain = close > 0 &&
                     trimmed.sliced(1, close - 1).trimmed().compare(u"main", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (inMain && equals > 0 && trimmed.first(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return trimmed.sliced(equals + 1).trimmed();
    }
    return std::nullopt;
}

// The name a language has in itself, without a regional variant: Qt's locale data
// gives en_CA "Canadian English" and es_ES "español de España", where the plain
// name is what most locales of the language (and script) give. Locale data never
// changes while the program runs, so each answer is kept.
QString PlainNativeLanguageName(const QLocale &locale)
{
    static QHash<QPair<int, int>, QString> known;
    const QPair<int, int> key(locale.language(), locale.script());
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    QHash<QString, int> counts;
    QString best;
    int bestCount = 0;
    for (const QLocale &variant :
         QLocale::matchingLocales(locale.language(), locale.script(), QLocale::AnyTerritory)) {
        const QString name = variant.nativeLanguageName();
        if (name.isEmpty())
            continue;
        // Strictly more: of names given equally often, the first in the locale data wins.
        if (const int count = ++counts[name]; count > bestCount) {
            best = name;
            bestCount = count;
        }
    }
    if (best.isEmpty())
        best = locale.nativeLanguageName();
    known.insert(key, best);
    return best;
}

} // namespace

TMorvaneTranslator::TMorvaneTranslator(const QString &AppName)
    : FLanguage(QStringLiteral("default")), FAppName(AppName)
{
}

QString TMorvaneTranslator::LanguageOrCurrent(const QString &aLanguage) const
{
    return aLanguage.isEmpty() ? FLanguage : aLanguage;
}

void TMorvaneTranslator::Translate(ITranslatable *O)
{
    if (O == nullptr)
        return;
    const QStringList lines = GetTranslateStrings(O->GetTranslateSectionName());
    for (const QString &line : lines) {
        const TLanguageEntry entry = ParseLanguageEntry(line);
        O->Translate(entry.Key, entry.Value);
    }
    O->PostTranslate();
    if (!FTranslatedForms.contains(O))
        FTranslatedForms.append(O);
}

void TMorvaneTranslator::RemoveForm(ITranslatable *O)
{
    FTranslatedForms.removeOne(O);
}

void TMorvaneTranslator::SetLanguage(const QString &value)
{
    FLanguage = value;
    // A window may close another (or itself) while it takes its texts: only the
    // windows still registered at their turn are translated.
    const QList<ITranslatable *> forms = FTranslatedForms;
    for (ITranslatable *form : forms) {
        if (FTranslatedForms.contains(form))
            Translate(form);
    }
}

bool TMorvaneTranslator::PickLanguage(const QString &code)
{
    if (code == FLanguage)
        return false;
    SetLanguage(code);
    return true;
}

void TMorvaneTranslator::AppendPath(const QString &folder)
{
    const QString path = Folders::WithTrailingSeparator(folder);
    if (!path.isEmpty() && !FPathList.contains(path, kPathCase))
        FPathList.append(path);
}

bool TMorvaneTranslator::InsertPath(const QString &folder)
{
    const QString path = Folders::WithTrailingSeparator(folder);
    if (path.isEmpty() || FPathList.contains(path, kPathCase))
        return false;
    FPathList.prepend(path);
    return true;
}

QString TMorvaneTranslator::GetPathToWrite() const
{
    return FPathList.isEmpty() ? QString() : FPathList.first();
}

void TMorvaneTranslator::LoadLanguageFile()
{
    FLanguageFileContent.clear();
    QStringList lines;
    GetLanguageFile(QString(), lines);
    FLanguageFileContent = ParseLanguageFile(lines);
}

bool TMorvaneTranslator::GetLanguageFile(const QString &aLanguage, QStringList &list) const
{
    std::optional<QStringList> lines = ReadLanguageFile(GetFileName(aLanguage));
    if (!lines && IsResourceLanguageFileAvailable(aLanguage))
        lines = ReadLanguageFile(GetResourcePath(aLanguage));
    if (!lines)
        return false;
    list = *std::move(lines);
    return true;
}

QStringList TMorvaneTranslator::GetTranslateStrings(const QString &Name)
{
    LoadLanguageFile();
    if (const TLanguageSection *section = FindLanguageSection(FLanguageFileContent, Name))
        return section->Lines;
    if (const TLanguageSection *section = FindLanguageSection(FLanguageFileContent, kDefaultSectionName))
        return section->Lines;
    return {};
}

TTranlationLanguageFileType TMorvaneTranslator::GetTranslationType(const QString &aLanguage) const
{
    if (QFileInfo(GetFileName(aLanguage)).isFile())
        return TTranlationLanguageFileType::tlftFile;
    if (IsResourceLanguageFileAvailable(aLanguage))
        return TTranlationLanguageFileType::tlftResource;
    return TTranlationLanguageFileType::tlftNotAvailable;
}

bool TMorvaneTranslator::IsTranslationAvailable(const QString &aLanguage) const
{
    return GetTranslationType(aLanguage) != TTranlationLanguageFileType::tlftNotAvailable;
}

QString TMorvaneTranslator::GetFileName(const QString &aLang, const QString &aPath) const
{
    const QString code = LanguageOrCurrent(aLang);
    if (!NamesFileOrResource(code))
        return QString();
    const QString fileName = code + QStringLiteral(".lng");
    if (!aPath.isEmpty())
        return aPath + fileName;
    QString candidate;
    for (const QString &folder : FPathList) {
        candidate = folder + fileName;
        // A folder (or a FIFO) of that name is no language file.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return candidate;
}

QString TMorvaneTranslator::GetResourceLanguageName(const QString &aLang)
{
    QString name = aLang.toUpper();
    name.replace(u'-', u'_');
    return name;
}

QString TMorvaneTranslator::GetResourceLanguageFileName(const QString &aLang) const
{
    return QStringLiteral("LNG_") + GetResourceLanguageName(LanguageOrCurrent(aLang));
}

QString TMorvaneTranslator::GetResourcePath(const QString &aLang) const
{
    return QStringLiteral(":/lng/") + GetResourceLanguageFileName(aLang);
}

bool TMorvaneTranslator::IsResourceLanguageFileAvailable(const QString &aLang) const
{
    return NamesFileOrResource(LanguageOrCurrent(aLang)) && QFileInfo(GetResourcePath(aLang)).isFile();
}

QString TMorvaneTranslator::GetDefaultLanguage() const
{
    return GetLanguageForLocale(LocaleInfo::UserLocale(), true);
}

QString TMorvaneTranslator::GetDefaultCountry() const
{
    return MyGetLocaleStr(LocaleInfo::UserLocale(), TLocaleStr::Iso3166Country, QString()).toLower();
}

QString TMorvaneTranslator::GetLanguageForLocale(const QLocale &Locale, bool AddCountry)
{
    const TMyLocaleInfo info = GetMyLocaleInfo(Locale, AddCountry);
    return info.Language.isEmpty() ? QString() : info.CountryLanguage;
}

QString TMorvaneTranslator::InstallerFileName() const
{
    const QString appData = Folders::WithTrailingSeparator(Folders::RoamingAppData());
    if (appData.isEmpty() || FAppName.isEmpty())
        return QString();
    const QString folder = QFileInfo::exists(appData + FAppName + QStringLiteral(".ini"))
                               ? appData
                               : appData + QStringLiteral("Tamberlyn/");
    return folder + FAppName + QStringLiteral("-installer.ini");
}

QLocale TMorvaneTranslator::GetInstallerLocale() const
{
    if (const std::optional<QString> value = ReadMainIniValue(InstallerFileName(), kInstallerLanguageKey)) {
        bool ok = false;
        const uint lcid = value->toUInt(&ok, 10);
        if (ok) {
            if (const std::optional<QLocale> locale = LocaleFromWindowsId(lcid))
                return *locale;
        }
    }
    return LocaleInfo::UserLocale();
}

QString TMorvaneTranslator::GetDefaultAvailableLanguage() const
{
    for (const QLocale &locale : {GetInstallerLocale(), LocaleInfo::UserLocale()}) {
        for (const bool addCountry : {true, false}) {
            // A locale without a language gives an empty code, which would mean
            // "the language in force".
            const QString code = GetLanguageForLocale(locale, addCountry);
            if (!code.isEmpty() && IsTranslationAvailable(code))
                return code;
        }
    }
    return QStringLiteral("default");
}

QString TMorvaneTranslator::MyGetLocaleStr(const QLocale &Locale, TLocaleStr LocaleType,
                                           const QString &Default)
{
    QString text;
    // The C locale stands for no language: its code "C" is none of ISO 639.
    if (Locale.language() != QLocale::C && Locale.language() != QLocale::AnyLanguage) {
        switch (LocaleType) {
        case TLocaleStr::Iso639Language:
            // Two letters where ISO 639-1 has the language, else three, as Windows gives it.
            text = QLocale::languageToCode(Locale.language());
            break;
        case TLocaleStr::Iso3166Country:
            text = QLocale::territoryToCode(Locale.territory());
            break;
        case TLocaleStr::NativeLanguage:
            text = PlainNativeLanguageName(Locale);
            break;
        case TLocaleStr::NativeCountry:
            text = Locale.nativeTerritoryName();
            break;
        }
    }
    return text.isEmpty() ? Default : text;
}

TMyLocaleInfo TMorvaneTranslator::GetMyLocaleInfo(const QLocale &locale, bool CaptionCountry)
{
    TMyLocaleInfo info;
    info.Language = MyGetLocaleStr(locale, TLocaleStr::Iso639Language, QString()).toLower();
    info.Country = MyGetLocaleStr(locale, TLocaleStr::Iso3166Country, QString()).toLower();
    const QString nativeLanguage = MyGetLocaleStr(locale, TLocaleStr::NativeLanguage, info.Language);
    // A locale without a country ("en_001" has a region number) cannot stand for
    // a language-country code; it gives the language alone.
    if (CaptionCountry && !info.Country.isEmpty()) {
        info.CountryLanguage = info.Language + u'-' + info.Country;
        info.Caption = QStringLiteral("%1 - %2 ( %3 )")
                           .arg(info.Language, nativeLanguage,
                                MyGetLocaleStr(locale, TLocaleStr::NativeCountry, info.Country));
    } else {
        info.CountryLanguage = info.Language;
        info.Caption = QStringLiteral("%1 - %2").arg(info.Language, nativeLanguage);
    }
    return info;
}

QList<TLanguageMenuItem> TMorvaneTranslator::GetLanguageMenuItems() const
{
    return GetLanguageMenuItems(LocaleInfo::InstalledLocales());
}

QList<TLanguageMenuItem>
TMorvaneTranslator::GetLanguageMenuItems(const QList<QLocale> &installedLocales) const
{
    // Many locales share a code ("en" for most English ones): ask the disk once per code.
    QHash<QString, bool> availability;
    const auto available = [&](const QString &code) {
        auto it = availability.find(code);
        if (it == availability.end())
            it = availability.insert(code, IsTranslationAvailable(code));
        return *it;
    };
    QList<TLanguageMenuItem> items;
    QStringList captions; // case-folded
    for (const QLocale &locale : installedLocales) {
        // A locale whose data has no name for its language (English in the
        // Deseret script) would make an item "en - en" beside "en - English".
        if (MyGetLocaleStr(locale, TLocaleStr::NativeLanguage, QString()).isEmpty())
            continue;
        TMyLocaleInfo info = GetMyLocaleInfo(locale, true);
        if (info.Language.isEmpty())
            continue;
        if (!available(info.CountryLanguage)) {
            info = GetMyLocaleInfo(locale, false);
            if (!available(info.CountryLanguage))
                continue;
        }
        const QString folded = info.Caption.toCaseFolded();
        if (captions.contains(folded))
            continue;
        captions.append(folded);
        items.append({info.Caption, info.CountryLanguage,
                      info.CountryLanguage.compare(FLanguage, Qt::CaseInsensitive) == 0});
    }
    QCollator collator(LocaleInfo::UserLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const TLanguageMenuItem &a, const TLanguageMenuItem &b) {
        return collator.compare(a.Caption, b.Caption) < 0;
    });
    return items;
}

namespace {

QString &StoredAppName()
{
    static QString name;
    return name;
}

std::unique_ptr<TMorvaneTranslator> &Instance()
{
    // Never destroyed: windows that live until the process ends (or objects
    // destroyed at exit) unregister themselves from it.
    static auto *instance = new std::unique_ptr<TMorvaneTranslator>;
    return *instance;
}

} // namespace

void SetTranslatorAppName(const QString &AppName)
{
    StoredAppName() = AppName;
}

TMorvaneTranslator &GetTranslator()
{
    auto &instance = Instance();
    if (!instance) {
        const QString name = StoredAppName().isEmpty() ? AppIdentity::InternalName() : StoredAppName();
        instance = std::make_unique<TMorvaneTranslator>(name);
        instance->AppendPath(Folders::Program());
        instance->SetLanguage(instance->GetDefaultAvailableLanguage());
    }
    return *instance;
}

TMorvaneTranslator *ExistingTranslator()
{
    return Instance().get();
}

TMorvaneTranslator &GetTranslatorWithPath(const QString &Path)
{
    TMorvaneTranslator &translator = GetTranslator();
    translator.InsertPath(Path);
    return translator;
}

void ResetTranslator()
{
    Instance().reset();
    StoredAppName().clear();
}

QString PrepareUserLanguageFolder(const QString &makerFolder, const QString &AppName)
{
    const QString base =
        Folders::WithTrailingSeparator(makerFolder.isEmpty() ? Folders::Documents() : makerFolder);
    // Without a known folder there is no per-user folder: a relative one would
    // put language files wherever the program happens to run.
    if (base.isEmpty())
        return QString();
    const QString folder = base + AppName + u'/';
    QDir().mkpath(folder);
    return folder;
}
