/*
 * Implements a modal editor in which a user builds or edits a language file. Two combo boxes list
 * installed locales, and the target language's file, or the base language's when the target has
 * none, is loaded into a two-column grid. The edited lines are written back as UTF-8 with CRLF
 * line ends. TSelfTranslateTexts holds the window's own captions, which the translator's section
 * for this window may replace. The FFilling flag marks changes the code makes itself, so that they
 * neither set FDirty nor trigger a reload, and FDirty stops a language change from discarding
 * edits. Message boxes, the question, the save dialog and the send timeout go through one static
 * hook table; after a save the user may post the file as a multipart form and see the server's
 * answer.
 */
#include "i18n/gui/SelfTranslate.h"

#include "Version.h"
#include "app/settings/settings_helper.h"
#include "i18n/TextFill.h"
#include "i18n/Translator.h"
#include "i18n/gui/PlainTexts.h"
#include "platform/AppIdentity.h"
#include "platform/Locale.h"

#include <QCollator>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QLabel>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSectionName = QStringLiteral("TfmSelfTranslate");
const QString kSaveDialogTitle = QStringLiteral("Save the language file");
const QString kHomeUrlKey = QStringLiteral("homeurl");

QString WithSlash(const QString &url)
{
    // Gives a base that a relative path can be appended to. For example, "x/app" becomes "x/app/"
    // and "x/app/" stays as it is; an empty URL stays empty.
    return url.isEmpty() || url.endsWith(u'/') ? url : url + u'/';
}

bool IsLoopbackHost(const QString &host)
{
    // QHostAddress cannot parse a name such as "localhost", so that name is matched as text first;
    // numeric loopback addresses are caught by isLoopback.
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QHttpPart TextPart(const char *name, const QString &value)
{
    QHttpPart part;
    // The name goes into the header unescaped, so only the fixed field names used below are
    // passed.
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
    part.setBody(value.toUtf8());
    return part;
}

// The file name as a quoted header parameter: a quote or a line break in a name
// would end the parameter or the header, so they are percent-encoded as browsers do.
QString QuotedFileName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("%22"))
        .replace(u'\r', QStringLiteral("%0D"))
        .replace(u'\n', QStringLiteral("%0A"));
    // For example, the name a"b.lng becomes "a%22b.lng", quotes included.
    return u'"' + quoted + u'"';
}

QString MimeTypeOf(const QString &fileName)
{
    // Matching by extension never reads the file. An unknown extension yields the default type,
    // which is sent as application/octet-stream.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

} // namespace

// ---------------------------------------------------------------------------
// Texts

TSelfTranslateTexts::TSelfTranslateTexts()
{
    // These are the English defaults. Only keys present here can later be replaced by Set.
    FTexts = {
        {Caption, QStringLiteral("Translate yourself! (Thank you in advance!)")},
        {CreateNewTranslation, QStringLiteral("Create New Translation")},
        {EditExistingTranslation, QStringLiteral("Edit Existing Translation")},
        {TranslationLabel, QStringLiteral("Translation:")},
        {LoadButton, QStringLiteral("Load")},
        {OriginalColumn, QStringLiteral("Original")},
        {TranslationColumn, QStringLiteral("Translation")},
        {SaveButton, QStringLiteral("Save")},
        {SaveFailed, QStringLiteral("Could not save the language file. Please select another location")},
        {ReceivedResponse, QStringLiteral("Received response:")},
        {UnableToSend, QStringLiteral("Unable to send the file.")},
        {SendQuestion,
         QStringLiteral(
             "Would you like to send the language file to us to be included on the official release?")},
        {BasedOn, QStringLiteral("Based on:")},
        {SendByMail, QStringLiteral("Please send the file by e-mail to %1.")},
    };
}

bool TSelfTranslateTexts::Set(int key, const QString &value)
{
    const auto it = FTexts.find(key);
    // An unknown key from a language file is ignored rather than added, so the map keeps exactly
    // the keys above.
    if (it == FTexts.end())
        return false;
    *it = value;
    return true;
}

QString TSelfTranslateTexts::SendFailedMessage(const QString &supportAddress) const
{
    const QString message = Text(UnableToSend);
    if (supportAddress.isEmpty())
        return message;
    // Gives two lines: the failure text, then the SendByMail text filled with the address by
    // FillText.
    return message + u'\n' + FillText(Text(SendByMail), supportAddress);
}

TSelfTranslateTexts TSelfTranslateTexts::Current()
{
    TSelfTranslateTexts texts;
    // Reads the texts for the language in force without needing a window, which the static
    // SendLanguageFile relies on; each line of this window's section is parsed into a key and a
    // value, and Set drops unknown keys.
    for (const QString &line : GetTranslator().GetTranslateStrings(kSectionName)) {
        const TLanguageEntry entry = ParseLanguageEntry(line);
        texts.Set(entry.Key, entry.Value);
    }
    return texts;
}

// ---------------------------------------------------------------------------
// The window

TfmSelfTranslate::TfmSelfTranslate(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfmSelfTranslate"));
    setModal(true);
    setSizeGripEnabled(true);
    // The order matters: the widgets must exist before the lists are filled, and the lists must be
    // filled before the first load reads their selections. The translator runs last, after
    // ApplyTexts has set the defaults.
    BuildWidgets();
    FillLanguageLists();
    btLoadClick();
    GetTranslator().Translate(this);
}

TfmSelfTranslate::~TfmSelfTranslate()
{
    // Paired with the Translate(this) call in the constructor.
    GetTranslator().RemoveForm(this);
}

void TfmSelfTranslate::BuildWidgets()
{
    rbCreateNewTranslation = new QRadioButton;
    rbCreateNewTranslation->setObjectName(QStringLiteral("rbCreateNewTranslation"));
    // Create mode is the default. ShowSelfTranslate switches to edit mode when the language in
    // force is the default one.
    rbCreateNewTranslation->setChecked(true);
    rbEditExistingTranslation = new QRadioButton;
    rbEditExistingTranslation->setObjectName(QStringLiteral("rbEditExistingTranslation"));
    cbLanguageLocale = new QComboBox;
    cbLanguageLocale->setObjectName(QStringLiteral("cbLanguageLocale"));
    laBasedOn = PlainLabel();
    laBasedOn->setObjectName(QStringLiteral("laBasedOn"));
    cbExistingLanguageLocale = new QComboBox;
    cbExistingLanguageLocale->setObjectName(QStringLiteral("cbExistingLanguageLocale"));
    btLoad = new QPushButton;
    btLoad->setObjectName(QStringLiteral("btLoad"));
    laStep3 = PlainLabel();
    laStep3->setObjectName(QStringLiteral("laStep3"));
    // Two columns: the base text, which is read-only, and the translation, which is editable on
    // text rows only.
    listTranslation = new QTableWidget(0, 2);
    listTranslation->setObjectName(QStringLiteral("listTranslation"));
    listTranslation->verticalHeader()->hide();
    listTranslation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    listTranslation->setSelectionMode(QAbstractItemView::SingleSelection);
    laStep3->setBuddy(listTranslation);
    btSave = new QPushButton;
    btSave->setObjectName(QStringLiteral("btSave"));
    // With neither button auto-default, pressing Enter while editing a cell presses neither Save
    // nor Load.
    btSave->setAutoDefault(false);
    btLoad->setAutoDefault(false);

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbCreateNewTranslation);
    modes->addWidget(rbEditExistingTranslation);
    modes->addStretch();
    auto *languages = new QHBoxLayout;
    languages->addWidget(cbLanguageLocale, 1);
    languages->addWidget(laBasedOn);
    languages->addWidget(cbExistingLanguageLocale, 1);
    languages->addWidget(btLoad);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btSave);
    // Setting this layout on the dialog reparents every widget added to it, so the unparented
    // widgets created above end up owned by the dialog.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addLayout(languages);
    layout->addWidget(laStep3);
    layout->addWidget(listTranslation, 1);
    layout->addLayout(bottom);
    resize(760, 560);

    // Toggling the mode only shows or hides the base controls. The grid is not reloaded until a
    // language changes or Load is pressed.
    connect(rbCreateNewTranslation, &QRadioButton::toggled, this,
            &TfmSelfTranslate::rbCreateNewTranslationToggled);
    connect(cbLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::LanguageChange);
    connect(cbExistingLanguageLocale, &QComboBox::currentIndexChanged, this,
            &TfmSelfTranslate::LanguageChange);
    connect(btLoad, &QPushButton::clicked, this, &TfmSelfTranslate::btLoadClick);
    connect(btSave, &QPushButton::clicked, this, &TfmSelfTranslate::btSaveClick);
    connect(listTranslation, &QTableWidget::itemChanged, this, &TfmSelfTranslate::listTranslationItemChanged);
    // Sets the English defaults; the translator may replace them later through Translate.
    ApplyTexts();
}

void TfmSelfTranslate::ApplyTexts()
{
    using K = TSelfTranslateTexts;
    setWindowTitle(FTexts.Text(K::Caption));
    rbCreateNewTranslation->setText(FTexts.Text(K::CreateNewTranslation));
    rbEditExistingTranslation->setText(FTexts.Text(K::EditExistingTranslation));
    laStep3->setText(FTexts.Text(K::TranslationLabel));
    btLoad->setText(FTexts.Text(K::LoadButton));
    listTranslation->setHorizontalHeaderLabels(
        {FTexts.Text(K::OriginalColumn), FTexts.Text(K::TranslationColumn)});
    btSave->setText(FTexts.Text(K::SaveButton));
    laBasedOn->setText(FTexts.Text(K::BasedOn));
}

void TfmSelfTranslate::Translate(int iKey, const QString &value)
{
    // A known key replaces its text, and every caption is then reapplied; unknown keys change
    // nothing.
    if (FTexts.Set(iKey, value))
        ApplyTexts();
}

QString TfmSelfTranslate::GetTranslateSectionName() const
{
    return kSectionName;
}

// Nothing is left to do here, because Translate has already applied each accepted text.
void TfmSelfTranslate::PostTranslate() {}

void TfmSelfTranslate::FillLanguageLists()
{
    const TMorvaneTranslator &translator = GetTranslator();
    // The existing-language list offers only codes that have a language file and preselects the
    // language in force. The new-language list offers every installed code and preselects the
    // default language.
    FillList(cbExistingLanguageLocale, true, translator.Language());
    FillList(cbLanguageLocale, false, translator.GetDefaultLanguage());
}

void TfmSelfTranslate::FillList(QComboBox *cb, bool availableOnly, const QString &select)
{
    const TMorvaneTranslator &translator = GetTranslator();
    // Hundreds of locales share a few dozen codes: the disk is asked once per code.
    QHash<QString, bool> availability;
    // Memoizes IsTranslationAvailable, so each code is checked at most once per fill.
    const auto available = [&](const QString &code) {
        auto it = availability.find(code);
        if (it == availability.end())
            it = availability.insert(code, translator.IsTranslationAvailable(code));
        return *it;
    };
    QList<TMyLocaleInfo> entries;
    QSet<QString> captions; // case-folded
    QSet<QString> codes;
    for (const QLocale &locale : LocaleInfo::InstalledLocales()) {
        // Each locale is tried twice, once without and once with its country, so both a general
        // code and a regional code can be offered.
        for (const bool withCountry : {false, true}) {
            const TMyLocaleInfo info = TMorvaneTranslator::GetMyLocaleInfo(locale, withCountry);
            // The C locale has no language: its empty code would mean the language in force.
            if (info.Language.isEmpty())
                continue;
            // One entry per code too: Qt also knows English in the Deseret script
            // (en_Dsrt_US), which has no native names, so its caption "en - en ( us )"
            // would stand beside "en - English ( United States )" for the same code
            // and sort before it. The platform lists the usual script first.
            const QString folded = info.Caption.toCaseFolded();
            // The first locale to produce a caption or a code wins, and later duplicates are
            // skipped. In the existing list, codes without a file are also dropped.
            if (captions.contains(folded) || codes.contains(info.CountryLanguage) ||
                (availableOnly && !available(info.CountryLanguage)))
                continue;
            captions.insert(folded);
            codes.insert(info.CountryLanguage);
            entries.append(info);
        }
    }
    // Captions are sorted in the user's locale order, ignoring case. stable_sort keeps the
    // platform order among captions the collator counts as equal.
    QCollator collator(LocaleInfo::UserLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&](const TMyLocaleInfo &a, const TMyLocaleInfo &b) {
        return collator.compare(a.Caption, b.Caption) < 0;
    });

    // FFilling is saved and restored rather than cleared, so a nested fill does not end an outer
    // one. While it is set, the index changes caused by clear, addItem and setCurrentIndex do not
    // reload the grid.
    const bool filling = FFilling;
    FFilling = true;
    cb->clear();
    int selected = -1;
    for (const TMyLocaleInfo &info : entries) {
        // The index of the matching entry is the count of items added before it.
        if (selected < 0 && info.CountryLanguage == select)
            selected = cb->count();
        cb->addItem(info.Caption, QVariant::fromValue(TLanguageItem{info.CountryLanguage}));
    }
    // A combo box selects its first item by itself; with no entry of that
    // language, none is selected.
    cb->setCurrentIndex(selected);
    FFilling = filling;
}

QString TfmSelfTranslate::GetSelectedLanguage(const QComboBox *cb)
{
    // A null box or no selection gives an empty string, which btSaveClick reads as the language in
    // force.
    if (cb == nullptr || cb->currentIndex() < 0)
        return QString();
    return cb->currentData().value<TLanguageItem>().Language;
}

void TfmSelfTranslate::ShowBasedOnControls(bool show)
{
    laBasedOn->setVisible(show);
    cbLanguageLocale->setVisible(show);
}

QString TfmSelfTranslate::TargetLanguage() const
{
    // In create mode the target comes from the new-language box. In edit mode the existing box is
    // both the target and the base.
    return GetSelectedLanguage(rbCreateNewTranslation->isChecked() ? cbLanguageLocale
                                                                   : cbExistingLanguageLocale);
}

QString TfmSelfTranslate::BaseLanguage() const
{
    return GetSelectedLanguage(cbExistingLanguageLocale);
}

void TfmSelfTranslate::rbCreateNewTranslationToggled(bool checked)
{
    ShowBasedOnControls(checked);
}

void TfmSelfTranslate::LanguageChange()
{
    // Once FDirty is set, switching languages no longer reloads, so edits are not thrown away;
    // only Load can replace them.
    if (!FFilling && !FDirty)
        btLoadClick();
}

void TfmSelfTranslate::listTranslationItemChanged(QTableWidgetItem *)
{
    // The items set by SetGridLines arrive while FFilling is set, so they do not count as edits.
    if (!FFilling)
        FDirty = true;
}

void TfmSelfTranslate::btLoadClick()
{
    // The dirty flag is saved and put back unchanged, so a load neither sets it nor clears it.
    const bool dirty = FDirty;
    const TMorvaneTranslator &translator = GetTranslator();
    const QString base = BaseLanguage();
    const QString target = TargetLanguage();
    const bool baseAvailable = translator.IsTranslationAvailable(base);
    QStringList baseLines;
    if (baseAvailable)
        translator.GetLanguageFile(base, baseLines);
    QStringList lines;
    bool replace = false;
    // The target's own file wins. When it is missing or yields no lines, the base file's lines are
    // shown instead. For example, creating language T on base B with no file for T loads B's
    // lines, which a save then writes as T's file.
    if (translator.IsTranslationAvailable(target))
        replace = translator.GetLanguageFile(target, lines);
    if (lines.isEmpty() && baseAvailable) {
        lines = baseLines;
        replace = true;
    }
    // When neither file gives anything, the grid keeps its previous rows.
    if (replace)
        SetGridLines(lines, baseLines);
    FDirty = dirty;
}

void TfmSelfTranslate::SetGridLines(const QStringList &lines, const QStringList &baseLines)
{
    // The base file's text of each key, from its first line with that key in
    // whatever section. Keys are compared as the translator reads them (trimmed),
    // so "10003 = Browse" describes "10003=Parcourir".
    QHash<QString, QString> baseTexts;
    for (const QString &line : baseLines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // Lines without "=", such as section headers, carry no key. Keys are compared case-folded,
        // and the first line with a given key wins.
        const QString key = line.first(equals).trimmed().toCaseFolded();
        if (!baseTexts.contains(key))
            baseTexts.insert(key, ParseLanguageEntry(line).Value);
    }

    const bool filling = FFilling;
    FFilling = true;
    // clearContents deletes the old items, and the row count becomes one row per line, headers and
    // empty lines included.
    listTranslation->clearContents();
    listTranslation->setRowCount(static_cast<int>(lines.size()));
    // FRows runs parallel to the table: row i and FRows[i] both describe lines[i], which GridLines
    // relies on.
    FRows.clear();
    FRows.reserve(lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        const QString &line = lines[row];
        const qsizetype equals = line.indexOf(u'=');
        auto *original = new QTableWidgetItem;
        auto *translation = new QTableWidgetItem;
        // The original column is never editable.
        original->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (equals < 0) {
            // A section header (or an empty line) is no text to translate.
            FRows.append({line, -1, QString()});
            original->setText(line);
            translation->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        } else {
            // The value as the translator reads it: the blanks around "=" are layout.
            const QString own = ParseLanguageEntry(line).Value;
            // Shown keeps the value as first displayed, so that GridLines can tell an edited cell
            // from an untouched one.
            FRows.append({line, equals, own});
            const QString based = baseTexts.value(line.first(equals).trimmed().toCaseFolded());
            // Falls back to the line's own value when the base has no text for the key or that
            // text is empty.
            original->setText(based.isEmpty() ? own : based);
            translation->setText(own);
            translation->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
        listTranslation->setItem(row, 0, original);
        listTranslation->setItem(row, 1, translation);
    }
    FFilling = filling;
}

QStringList TfmSelfTranslate::GridLines() const
{
    QStringList lines;
    lines.reserve(FRows.size());
    for (int row = 0; row < FRows.size(); ++row) {
        const TGridRow &gridRow = FRows[row];
        // Text rows always have an item in column 1, set by SetGridLines; header rows yield an
        // empty value.
        const QString value = gridRow.Equals < 0 ? QString() : listTranslation->item(row, 1)->text();
        // A line keeps its own layout ("10003 = Browse") unless its text changed.
        if (gridRow.Equals < 0 || value == gridRow.Shown) {
            lines.append(gridRow.Line);
            continue;
        }
        // A line break in a value would split the entry into two lines of the file.
        QString oneLine = value;
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        // The text before "=" is kept as it was, and the new value follows "=" directly. For
        // example, "10003 = Browse" edited to "Parcourir" becomes "10003 =Parcourir".
        lines.append(gridRow.Line.first(gridRow.Equals) + u'=' + oneLine);
    }
    return lines;
}

bool TfmSelfTranslate::WriteLanguageFile(const QString &fileName) const
{
    // Three leading bytes are written first, then each line in UTF-8 followed by CRLF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : GridLines()) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    // Written whole or not at all: a translation that was there stays readable.
    QSaveFile file(fileName);
    // A failed open, a short write or a failed commit each give false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void TfmSelfTranslate::btSaveClick()
{
    // No entry selected (a user locale without a language) means the language in
    // force, as the grid was loaded; a bare ".lng" would be no language's file.
    const QString target = TargetLanguage().isEmpty() ? GetTranslator().Language() : TargetLanguage();
    const QString folder = GetTranslator().GetPathToWrite();
    // Without a per-user folder a bare name would land wherever the program runs:
    // the dialog asks where instead.
    QString fileName = target + QStringLiteral(".lng");
    // With a per-user folder the file is written there first. Otherwise the save dialog comes up
    // straight away.
    bool tryWrite = !folder.isEmpty();
    if (tryWrite)
        fileName = folder + fileName;
    for (;;) {
        if (tryWrite && !FRows.isEmpty()) {
            if (WriteLanguageFile(fileName))
                break;
            // After a failure the dialog proposes the name that failed. Cancelling it returns
            // without closing the window.
            ShowMessage(this, QMessageBox::Critical, FTexts.Text(TSelfTranslateTexts::SaveFailed));
        }
        const QString chosen = ExecuteSaveDialog(fileName);
        if (chosen.isEmpty())
            return;
        fileName = chosen;
        tryWrite = true;
    }
    // Sending is offered only when the file exists at the path it was saved to. The save is
    // already done, whatever the answer.
    if (QFileInfo::exists(fileName) && Ask(FTexts.Text(TSelfTranslateTexts::SendQuestion)))
        SendLanguageFile(target, fileName, AppName, AppVer, UrlHome, this);
    // ShowSelfTranslate returns this language, so the caller can switch to it.
    FSavedLanguage = target;
    accept();
}

// ---------------------------------------------------------------------------
// Message boxes and the save dialog

TfmSelfTranslate::THooks &TfmSelfTranslate::Hooks()
{
    // There is one table per process, shared by every form and by the static send functions. A set
    // hook replaces the real dialog.
    static THooks hooks;
    return hooks;
}

void TfmSelfTranslate::ResetHooks()
{
    // Assigning a default-constructed THooks clears every callback and brings back THooks' own
    // SubmitTimeoutMs.
    Hooks() = THooks();
}

void TfmSelfTranslate::ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    if (Hooks().MessageShown) {
        // The hook receives the icon and the text, but not the parent.
        Hooks().MessageShown(icon, text);
        return;
    }
    // The server's answer is shown here too, and it is no markup of ours either.
    ShowPlainMessage(parent, icon, AppIdentity::InternalName(), text);
}

bool TfmSelfTranslate::Ask(const QString &question)
{
    if (Hooks().QuestionAnswer)
        return Hooks().QuestionAnswer(question);
    // Yes gives true. The box's caption is the program's internal name.
    return AskPlainQuestion(this, AppIdentity::InternalName(), question);
}

QString TfmSelfTranslate::ExecuteSaveDialog(const QString &proposed)
{
    if (Hooks().SaveDialogAnswer)
        return Hooks().SaveDialogAnswer(kSaveDialogTitle, proposed);
    // QFileDialog asks before replacing an existing file.
    return QFileDialog::getSaveFileName(this, kSaveDialogTitle, proposed);
}

// ---------------------------------------------------------------------------
// Running the editor and sending a file

QString TfmSelfTranslate::ShowSelfTranslate(const QString &aLanguage, const QString &AppInternalName,
                                            const QString &AppVersion, const QString &aUrlHome,
                                            QWidget *owner)
{
    // Unless a save is accepted, the caller gets its own language back.
    QString result = aLanguage;
    TfmSelfTranslate form(owner);
    // The constructor has already loaded the grid, so these fields matter only when the file is
    // saved and sent.
    form.UrlHome = aUrlHome;
    form.AppName = AppInternalName;
    form.AppVer = AppVersion;
    const TMorvaneTranslator &translator = GetTranslator();
    if (translator.Language() == translator.GetDefaultLanguage())
        form.rbEditExistingTranslation->setChecked(true);
    if (form.exec() == QDialog::Accepted)
        result = form.FSavedLanguage;
    return result;
}

bool TfmSelfTranslate::SendLanguageFile(const QString &aLanguage, const QString &aFileName,
                                        const QString &AppInternalName, const QString &AppVersion,
                                        const QString &aUrlHome, QWidget *owner)
{
    const TSubmitResult result =
        PostLanguageFile(aLanguage, aFileName, AppInternalName, AppVersion, aUrlHome);
    // The texts are read from the translator here, because this static method may run with an
    // owner that is not this form.
    const TSelfTranslateTexts texts = TSelfTranslateTexts::Current();
    if (result.Answered) {
        QString response = result.Response;
        if (result.Truncated)
            response += QStringLiteral("\u2026");
        ShowMessage(owner, QMessageBox::Information,
                    texts.Text(TSelfTranslateTexts::ReceivedResponse) + u'\n' + response);
    } else {
        // Every failure, a refused address included, shows the same message; result.Error is not
        // shown.
        ShowMessage(owner, QMessageBox::Information, texts.SendFailedMessage(SupportAddress()));
    }
    return result.Answered;
}

QUrl TfmSelfTranslate::SubmissionUrl(const QString &aUrlHome)
{
    // An empty home gives the relative URL lib/translate.php, which has no host, so
    // IsAllowedTarget refuses it.
    return QUrl(WithSlash(aUrlHome.trimmed()) + QStringLiteral("lib/translate.php"));
}

bool TfmSelfTranslate::IsAllowedTarget(const QUrl &url)
{
    // A missing host rejects relative and malformed URLs.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    // Plain HTTP only where nothing leaves the machine: the tests' own server.
    return url.scheme() == u"http" && IsLoopbackHost(url.host());
}

TSubmitResult TfmSelfTranslate::PostLanguageFile(const QString &aLanguage, const QString &aFileName,
                                                 const QString &AppInternalName, const QString &AppVersion,
                                                 const QString &aUrlHome)
{
    TSubmitResult result;
    const QUrl url = SubmissionUrl(aUrlHome);
    // A refused address sends nothing.
    if (!IsAllowedTarget(url)) {
        result.Error = QStringLiteral("not an HTTPS address: ") + url.toString();
        return result;
    }

    QHttpMultiPart multiPart(QHttpMultiPart::FormDataType);
    // The QFile is parented to the multipart, so it is closed and deleted with it on every return
    // path.
    auto *file = new QFile(aFileName, &multiPart);
    // A directory or an unreadable path fails before any request is made.
    if (!QFileInfo(aFileName).isFile() || !file->open(QIODevice::ReadOnly)) {
        result.Error = QStringLiteral("cannot read ") + aFileName;
        return result;
    }
    multiPart.append(TextPart("type", AppInternalName));
    multiPart.append(TextPart("version", AppVersion));
    multiPart.append(TextPart("language", aLanguage));
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, MimeTypeOf(aFileName));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=") +
                           QuotedFileName(QFileInfo(aFileName).fileName()));
    // The body is streamed from the open file rather than read into memory first.
    filePart.setBodyDevice(file);
    multiPart.append(filePart);

    // Declared after the body, so that the reply goes before the body it reads.
    QNetworkAccessManager manager;
    // A loopback target bypasses any configured proxy, so the request goes straight to the local
    // server.
    if (IsLoopbackHost(url.host()))
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    // A redirect would send the file somewhere this check never saw.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.post(request, &multiPart);

    QByteArray answer;
    bool timedOut = false;
    const auto readAnswer = [&] {
        // Reads only what still fits under kMaxResponseBytes. For example, when the answer is 10
        // bytes short of the limit, 10 bytes at most are read; anything still waiting then marks
        // the answer truncated and aborts the transfer.
        answer += reply->read(kMaxResponseBytes - answer.size());
        if (reply->bytesAvailable() > 0 && !result.Truncated) {
            result.Truncated = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // The abort emits finished, which ends the loop.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, readAnswer);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A timeout set through the hooks applies here.
    deadline.start(Hooks().SubmitTimeoutMs);
    // A reply that has already finished will not emit finished again, so entering the loop would
    // wait out the whole deadline.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up data that arrived after the last readyRead. A truncated answer is not read again.
    if (!result.Truncated && reply->isOpen())
        readAnswer();

    // A missing status reads as 0, which the range check below counts as a failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        result.Error = QStringLiteral("no answer in time");
    } else if (!result.Truncated && reply->error() != QNetworkReply::NoError) {
        result.Error = reply->errorString();
    } else if (status < 200 || status > 299) {
        result.Error = QStringLiteral("HTTP status %1").arg(status);
    } else {
        // Only a 2xx status that was neither timed out nor failed counts as an answer.
        result.Answered = true;
        result.Response = QString::fromUtf8(answer);
    }
    return result;
}

QString TfmSelfTranslate::DefaultUrlHome()
{
    // A stored home URL takes priority. An empty or blank one falls back to the build-time site
    // with its fixed subfolder appended.
    const QString stored = TStorage::AppStorage().ReadString(kHomeUrlKey).trimmed();
    if (!stored.isEmpty())
        return WithSlash(stored);
    const QString site = QStringLiteral(VANTOREL_HOME_URL);
    if (site.isEmpty())
        return QString();
    return WithSlash(site) + QStringLiteral("vantorel/");
}

QString TfmSelfTranslate::SupportAddress()
{
    // When this is empty, SendFailedMessage leaves out the e-mail line.
    return QStringLiteral(VANTOREL_SUPPORT_EMAIL);
}
