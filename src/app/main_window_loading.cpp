// Loading files into the workbench: the file-name box, Browse, and reading one
// file into transactions.

#include "app/main_window.h"
#include "i18n/TextFill.h"

#include "formats/ParseStrings.h"
#include "formats/csv/CsvProfile.h"
#include "i18n/Plural.h"
#include "i18n/Translator.h"
#include "platform/FileLines.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"
#include "recognition/DateHelper.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

namespace {

// Progress is worth a look only every so many callbacks: readers call back for
// every line.
constexpr int kProgressEvery = 4096;

QString FolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    return folder == u"." && !path.startsWith(u'.') ? QString() : folder;
}

// What ReadFileLines reads a file as: the encoding of its byte-order mark, else
// UTF-16 when its zero bytes show it, UTF-8 when its lines are (nearly all)
// UTF-8, else Windows-1252 or the code page guessed in its place. Empty when the
// file cannot be read.
QString DetectedEncodingOf(const QString &fileName)
{
    const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(fileName);
    if (!facts)
        return QString();
    switch (facts->Marked ? facts->Marked : facts->Guessed) {
    case TextCodec::kCodePageUtf16LE:
        return QStringLiteral("UTF-16LE");
    case TextCodec::kCodePageUtf16BE:
        return QStringLiteral("UTF-16BE");
    default:
        break;
    }
    // A UTF-8 file with a few lines of Windows-1252 is UTF-8: the load report
    // names those lines.
    switch (EncodedLines::EncodingFor(*facts)) {
    case EncodedLines::Encoding::Western:
        return QStringLiteral("windows-1252");
    case EncodedLines::Encoding::Guessed:
        return TextCodec::CodePageName(facts->Guessed).toLower();
    default:
        return QStringLiteral("UTF-8");
    }
}

} // namespace

bool TfmMain::LoadFile(const QString &aFileName)
{
    if (!QFileInfo::exists(aFileName))
        FUI.ShowMessage(RenameFileText);

    const TInputFormat format = InputFormatOfFile(aFileName);
    TFileReport report;
    report.FileName = aFileName;
    TCsvProfile profile;
    TCsvOptions csv;
    csv.ParseAsIs = ckNoBodyDetection;
    if (format == TInputFormat::CSV) {
        if (CurrentCsvProfile(profile, &report.ProfileError))
            csv.Profile = &profile;
    }

    // Each file is read in the order its own dates prove: the reader starts from
    // the base order and notes a date that proves another.
    const QString base = BaseDateOrder();
    TDateHelper::SetPreferredDateFormat(base);
    TDateHelper::SetConfirmedDateFormat(QString());
    std::optional<EncodedLines> lines;
    try {
        if (csv.Profile && profile.Encoding)
            lines = TCSVParser::ReadFileLinesAs(aFileName, *profile.Encoding);
        else
            lines = ReadFileLines(aFileName);
    } catch (...) {
        lines.reset();
    }
    if (!lines)
        return false;

    // The raw view shows the file as read; a conversion without a window has
    // none, and the lines of a large file weigh as much as its transactions.
    if (FKeepFileSource)
        meFileSource = lines->ToList();

    FProgressStep = FillText(ReadingText, QFileInfo(aFileName).fileName());
    FProgressTicks = 0;
    const qsizetype before = transactions.size();
    report.LooksBinary = lines->LooksBinary();
    if (report.LooksBinary) {
        // An image or an archive named ".qif" read as text gives a "No Payee
        // 0.00" row or worse: such a file gives no transaction, and the report
        // says why. A CSV file keeps its panels, whose encoding box can still
        // read it as text in a code page the detection does not know.
        if (format == TInputFormat::CSV)
            report.Csv = TCsvLayout();
        LoadReport.push_back(std::move(report));
        return true;
    }
    report.GuessedCodePage = lines->GuessedCodePage();
    report.WesternLines = lines->WesternLines();
    report.FirstWesternLine = lines->FirstWesternLine();
    // Only the window shows it, and it costs one more pass over the file.
    if (format == TInputFormat::CSV && FKeepFileSource && !(csv.Profile && profile.Encoding))
        report.DetectedEncoding = DetectedEncodingOf(aFileName);
    TCsvLayout layout;
    ParseStringsAs(
        format, *lines, aFileName, [this](int mode, int progress) { return LoadingProgress(mode, progress); },
        [this](TParsedTransaction *T) { AddTransactionCallback(T); }, TImportCategoryItemCallback(),
        TImportMemorizedItemCallback(), [this]() { ChangeDateFormat(); }, QString(), QString(), &report.Notes,
        &csv, &layout);
    if (format == TInputFormat::CSV) {
        report.Csv = layout;
        if (FKeepFileSource)
            CsvPreview = TCSVParser::Records(*lines, layout.Separator, layout.Quote, CsvPreviewRecords);
    }
    if (lines->ReadFailed()) {
        // The file could not be read to its end (it changed or its disk failed):
        // what came of it is incomplete, so none of it is kept.
        const qsizetype keep = qMin(before, transactions.size());
        const QList<TParsedTransaction *> partial = transactions.sliced(keep);
        transactions.resize(keep);
        for (TParsedTransaction *T : partial)
            delete T;
        FUI.ShowMessage(FillText(ReadFailedText, QFileInfo(aFileName).fileName()));
        return false;
    }
    lines.reset();
    report.First = before;
    report.Transactions = transactions.size() - before;

    const QString proved = TDateHelper::ConfirmedDateFormat();
    TDateHelper::SetPreferredDateFormat(base);
    report.ReadOrder = base;
    if (report.Csv && !report.Csv->DateOrder.isEmpty()) {
        // The CSV reader read the whole date column in the order it recognised.
        report.ProvedOrder = report.Csv->DateOrder;
        report.ReadOrder = report.ProvedOrder;
    } else if (!proved.isEmpty()) {
        report.ProvedOrder = TDateHelper::GetDateFormatByIndex(TDateHelper::GetDateFormatIndex(proved));
        // The dates before the one that proved the order were read in another.
        if (RedateFile(report, report.ProvedOrder, false))
            DatesChanged();
    }
    LoadReport.push_back(std::move(report));
    SettleDateOrders();
    return true;
}

QString TfmMain::BaseDateOrder() const
{
    const QString order = FDateOrderChosen ? cbInputDateFormatText() : FDefaultDateOrder;
    return TDateHelper::GetDateFormatByIndex(TDateHelper::GetDateFormatIndex(order));
}

bool TfmMain::RedateFile(TFileReport &report, const QString &order, bool mark)
{
    bool changed = false;
    const qsizetype end = qMin(report.First + report.Transactions, transactions.size());
    const QString confirmed = TDateHelper::ConfirmedDateFormat();
    for (qsizetype i = report.First; i < end; ++i) {
        TParsedTransaction *T = transactions[i];
        TDateTime d = 0;
        if (T->RawDate().isEmpty() || !TDateHelper::ConvertDate(T->RawDate(), d, order, 0) || d == T->Date())
            continue;
        T->SetDate(d);
        // Read back in the file's own order, a date needs no more look.
        if (mark)
            T->MarkGuessed(TParsedTransaction::gsDateOrder);
        else
            T->ClearGuessed(TParsedTransaction::gsDateOrder);
        changed = true;
    }
    TDateHelper::SetConfirmedDateFormat(confirmed);
    report.ReadOrder = order;
    return changed;
}

void TfmMain::SettleDateOrders()
{
    const QString base = BaseDateOrder();
    QString learned = base;
    const TFileReport *prover = nullptr;
    if (!FDateOrderChosen) {
        // The order most files prove; on a tie the base order, if tied, else the
        // one proved first, so that the order of the files rarely matters.
        QStringList orders;
        QList<int> votes;
        for (const TFileReport &r : LoadReport) {
            if (r.ProvedOrder.isEmpty() || r.Transactions == 0)
                continue;
            const qsizetype k = orders.indexOf(r.ProvedOrder);
            if (k < 0) {
                orders << r.ProvedOrder;
                votes << 1;
            } else {
                ++votes[k];
            }
        }
        int best = 0;
        for (qsizetype k = 0; k < orders.size(); ++k) {
            if (votes[k] > best || (votes[k] == best && orders[k] == base)) {
                best = votes[k];
                learned = orders[k];
            }
        }
        for (const TFileReport &r : LoadReport) {
            if (r.ProvedOrder == learned && r.Transactions > 0) {
                prover = &r;
                break;
            }
        }
    }
    bool changed = false;
    QStringList redated;
    for (TFileReport &r : LoadReport) {
        r.Redated.clear();
        r.RedatedOrder.clear();
        if (!r.ProvedOrder.isEmpty())
            continue;
        // A date that reads the same in both orders needs no look; one that the
        // other file's order changes does.
        if (r.ReadOrder != learned)
            changed = RedateFile(r, learned, learned != base) || changed;
        if (learned == base)
            continue;
        const qsizetype end = qMin(r.First + r.Transactions, transactions.size());
        for (qsizetype i = r.First; i < end; ++i) {
            if (transactions[i]->Guessed() & TParsedTransaction::gsDateOrder) {
                redated << r.FileName;
                break;
            }
        }
    }
    if (changed)
        DatesChanged();
    if (prover && !redated.isEmpty()) {
        TFileReport &p = LoadReport[static_cast<std::size_t>(prover - LoadReport.data())];
        p.Redated = redated;
        p.RedatedOrder = learned.toUpper();
    }
    if (!FDateOrderChosen) {
        // The box shows the order files that prove none were read in; showing
        // it chooses nothing.
        const int index = TDateHelper::GetDateFormatIndex(learned);
        if (index >= 0)
            cbInputDateFormatIndex = index;
    }
}

std::vector<std::vector<bool>> TfmMain::CheckMarksByFile() const
{
    QHash<const TParsedTransaction *, bool> checked;
    checked.reserve(static_cast<qsizetype>(lvImport.Items.size()));
    for (const TListRow &row : lvImport.Items) {
        if (row.Data)
            checked.insert(row.Data, row.Checked);
    }
    std::vector<std::vector<bool>> marks;
    marks.reserve(LoadReport.size());
    for (const TFileReport &r : LoadReport) {
        std::vector<bool> &file = marks.emplace_back();
        const qsizetype end = qMin(r.First + r.Transactions, transactions.size());
        file.reserve(static_cast<std::size_t>(qMax(qsizetype(0), end - r.First)));
        for (qsizetype i = r.First; i < end; ++i)
            file.push_back(checked.value(transactions[i], true));
    }
    return marks;
}

void TfmMain::RestoreCheckMarks(const QStringList &files, const std::vector<std::vector<bool>> &marks)
{
    QHash<const TParsedTransaction *, bool> checked;
    for (const TFileReport &r : LoadReport) {
        const qsizetype k = files.indexOf(r.FileName);
        if (k < 0 || static_cast<std::size_t>(k) >= marks.size())
            continue;
        const std::vector<bool> &file = marks[static_cast<std::size_t>(k)];
        // Read again in another layout, the file's rows may be others: then they
        // come in as new rows do.
        if (static_cast<qsizetype>(file.size()) != r.Transactions)
            continue;
        for (qsizetype i = 0; i < r.Transactions; ++i)
            checked.insert(transactions[r.First + i], file[static_cast<std::size_t>(i)]);
    }
    if (checked.isEmpty())
        return;
    for (TListRow &row : lvImport.Items) {
        const auto it = row.Data ? checked.constFind(row.Data) : checked.cend();
        if (it != checked.cend())
            row.Checked = *it;
    }
}

void TfmMain::DatesChanged()
{
    for (TParsedTransaction *T : std::as_const(transactions)) {
        // The writer dates split parts like their transaction; so must the
        // account's date range.
        for (TParsedTransaction *P : T->Split()) {
            if (P && P != T)
                P->SetDate(T->Date());
        }
    }
    // An account's date range only ever widens while dates are set; after
    // re-dating, the statement's DTSTART and DTEND must cover the new dates only.
    for (TParsedAccount *A : TAccountRegistry::Accounts())
        A->RefreshMinMaxDate();
}

void TfmMain::ReloadFile()
{
    QStringList files;
    for (const TFileReport &r : LoadReport)
        files << r.FileName;
    const std::vector<std::vector<bool>> marks = CheckMarksByFile();
    ClearListView();
    ApplyChosenDateOrder();
    LoadFile(edFileName);
    UpdateTransactionsView();
    RestoreCheckMarks(files, marks);
}

void TfmMain::ReloadFiles()
{
    QStringList files;
    for (const TFileReport &r : LoadReport)
        files << r.FileName;
    if (files.isEmpty() && !FileNameShowsPlaceholder() && QFileInfo(edFileName).isFile())
        files << edFileName;
    // The user's review survives reading the same files again.
    const std::vector<std::vector<bool>> marks = CheckMarksByFile();
    ClearListView();
    meFileSource.clear();
    ApplyChosenDateOrder();
    for (const QString &file : std::as_const(files))
        LoadFile(file);
    UpdateTransactionsView();
    RestoreCheckMarks(files, marks);
}

bool TfmMain::IsSupportedInput(const QString &aFileName)
{
    const QString extension = QFileInfo(aFileName).suffix().toUpper();
    if (extension == u"QBO" || extension == u"QIF" || extension == u"OFX" || extension == u"QFX" ||
        extension == u"CSV" || extension == u"TSV")
        return true;
    // Lists of memorized transactions and the older family members stay out; but
    // banks also name OFX files ".xml", ".sgml" or ".txt", and there what the
    // file holds decides.
    return InputFormatOfName(aFileName) == TInputFormat::Unknown &&
           InputFormatOfFile(aFileName) != TInputFormat::Unknown;
}

bool TfmMain::LoadFileIfSupported(const QString &aFileName)
{
    if (!QFileInfo(aFileName).isFile() || !IsSupportedInput(aFileName))
        return false;
    const bool read = LoadFile(aFileName);
    UpdateTransactionsView();
    return read;
}

void TfmMain::ClearListView()
{
    lvImport.Items.clear();
    LoadReport.clear();
    const QList<TParsedTransaction *> owned = std::move(transactions);
    transactions.clear();
    for (TParsedTransaction *T : owned)
        delete T;
}

void TfmMain::AddTransactionCallback(TParsedTransaction *T)
{
    if (T)
        transactions.append(T);
}

bool TfmMain::LoadingProgress(int mode, int progress)
{
    if (mode == 1 && ++FProgressTicks % kProgressEvery == 0)
        FUI.ShowProgress(FProgressStep, transactions.size() > progress ? transactions.size() : progress);
    return true;
}

void TfmMain::ChangeDateFormat()
{
    ClearListView();
}

void TfmMain::ApplyChosenDateOrder()
{
    // The readers detect the order themselves, but a file whose dates all have
    // days of 12 or less proves nothing: then the user's choice must decide. A
    // file that does prove an order still wins (the rescan after loading).
    if (FDateOrderChosen)
        TDateHelper::SetPreferredDateFormat(cbInputDateFormatText());
}

QStringList TfmMain::LoadReportLines() const
{
    QStringList lines;
    for (const TFileReport &r : LoadReport) {
        const QString name = QFileInfo(r.FileName).fileName();
        if (r.LooksBinary)
            lines << FillText(ReportNotTextText, name);
        if (r.Transactions == 0 && !r.LooksBinary)
            lines << FillText(ReportNoTransactionText, name);
        if (r.Notes.UnfinishedRecordLine > 0)
            lines << FillText(ReportUnfinishedText, name, r.Notes.UnfinishedRecordLine);
        if (r.Notes.DatesGuessed > 0)
            lines << FillText(ReportDatesText, name, r.Notes.DatesGuessed, r.Notes.FirstDateGuessedLine);
        if (r.Notes.AmountsGuessed > 0)
            lines << FillText(ReportAmountsText, name, r.Notes.AmountsGuessed,
                              r.Notes.FirstAmountGuessedLine);
        // A guess can be wrong where a mark cannot: the user is told what was
        // guessed, to check the letters and choose otherwise.
        if (r.GuessedCodePage != 0)
            lines << FillText(ReportReadAsText, name, TextCodec::CodePageName(r.GuessedCodePage));
        if (r.WesternLines > 0)
            lines << FillText(ReportWesternText, name, r.WesternLines, r.FirstWesternLine);
        if (!r.ProfileError.isEmpty())
            lines << FillText(ReportProfileText, name, r.ProfileError);
        if (!r.Redated.isEmpty()) {
            QStringList names;
            for (const QString &earlier : r.Redated)
                names << QFileInfo(earlier).fileName();
            lines << FillText(ReportRedatedText, name, r.RedatedOrder, names.join(QStringLiteral(", ")));
        }
        if (r.Notes.PendingRows > 0)
            lines << FillText(ReportPendingText, name, r.Notes.PendingRows, r.Notes.FirstPendingLine);
        if (r.Notes.RowsNotRead > 0)
            lines << FillText(ReportNotReadText, name, r.Notes.RowsNotRead, r.Notes.FirstRowNotReadLine);
    }
    return lines;
}

QString TfmMain::LoadReportSummary() const
{
    if (LoadReport.empty())
        return QString();
    const auto count = static_cast<double>(transactions.size());
    const auto files = static_cast<double>(LoadReport.size());
    const qsizetype notes = LoadReportLines().size();
    const QString language = ExistingTranslator() ? ExistingTranslator()->Language() : QStringLiteral("en");
    if (notes == 0)
        return FillText(ChoosePlurals(ReportSummaryText, language, {count, files}), transactions.size(),
                        LoadReport.size());
    return FillText(ChoosePlurals(ReportSummaryNotesText, language, {count, files, static_cast<double>(notes)}),
                    transactions.size(), LoadReport.size(), notes);
}

bool TfmMain::FileNameShowsPlaceholder() const
{
    return edFileName == PlaceholderText;
}

void TfmMain::BuildOpenDialogFilter()
{
    struct TFamily
    {
        const char *Label;
        const char *Patterns;
    };
    static const TFamily families[] = {
        {"(Quicken, MSMoney QIF)", "*.QIF;*.QMTF"},
        {"(OFX, QFX, QBO, OFC, ASO)", "*.OFX;*.QFX;*.QBO;*.OFC;*.ASO"},
        {"(CSV)", "*.CSV;*.TSV;*.TXT"},
    };
    // Banks also name OFX files ".xml" or ".sgml"; IsSupportedInput reads them
    // when their content is one of the formats, so the first entry offers them.
    QStringList supported;
    QString entries;
    for (const TFamily &f : families) {
        supported << QLatin1String(f.Patterns);
        entries += u'|' + QLatin1String(f.Label) + u'|' + QLatin1String(f.Patterns);
    }
    supported << QStringLiteral("*.XML;*.SGML");
    OpenDialog1.Filter = AllSupportedText + u'|' + supported.join(u';') + entries +
                         QStringLiteral("|%1 (*.*)|*.*").arg(AllFilesText);
    OpenDialog1.Title = OpenDialogTitle;
    OpenDialog1.MultiSelect = true;
}

void TfmMain::btReadFileClick()
{
    const QString boxText = edFileName.trimmed();
    if (boxText != PlaceholderText) {
        if (OpenDialog1.InitialDir.isEmpty()) {
            const QString folder = FolderOf(boxText);
            OpenDialog1.InitialDir =
                !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : Folders::Downloads();
        }
        OpenDialog1.FileName = QFileInfo(boxText).fileName();
    } else if (OpenDialog1.InitialDir.isEmpty()) {
        OpenDialog1.InitialDir = Folders::Downloads();
    }
    // Neither a download nor a documents folder may exist yet at the first Open.
    OpenDialog1.InitialDir = Folders::NearestExisting(OpenDialog1.InitialDir);

    const QStringList files = FUI.ExecuteOpenDialog(OpenDialog1);
    if (files.isEmpty())
        return;

    LoadFiles(files);
}

QStringList TfmMain::LoadFiles(const QStringList &files)
{
    // Changes made in the CSV panels belong to the files they were made on.
    CsvEdited.reset();
    ClearListView();
    meFileSource.clear();
    ApplyChosenDateOrder();
    QStringList skipped;
    for (const QString &file : files) {
        edFileName = file;
        OpenDialog1.InitialDir = FolderOf(file);
        edFileNameEnter();
        if (!LoadFileIfSupported(file))
            skipped << file;
        FUI.ProcessEvents();
    }
    return skipped;
}

void TfmMain::edFileNameEnter()
{
    if (FileNameShowsPlaceholder())
        edFileName.clear();
}

void TfmMain::edFileNameExit()
{
    if (edFileName.isEmpty())
        edFileName = PlaceholderText;
}

void TfmMain::edFileNameKeyPressEnter()
{
    if (!FileNameShowsPlaceholder() && QFileInfo(edFileName).isFile()) {
        CsvEdited.reset();
        ClearListView();
        ApplyChosenDateOrder();
        LoadFileIfSupported(edFileName);
    } else {
        btReadFileClick();
    }
}

void TfmMain::ckNoBodyDetectionClick(bool checked)
{
    ckNoBodyDetection = checked;
    // Every file loaded is read again, not only the last: the others would be lost.
    if (!LoadReport.empty() || (!FileNameShowsPlaceholder() && QFileInfo(edFileName).isFile()))
        ReloadFiles();
}

void TfmMain::cbInputDateFormatChange(int index)
{
    if (index < 0 || index >= InputDateFormatItems().size())
        return;
    cbInputDateFormatIndex = index;
    FDateOrderChosen = true;
    // With several files loaded, every one is read again: reading only the one in
    // the box would drop the others from the grid.
    if (LoadReport.size() > 1)
        ReloadFiles();
    else
        ReloadFile();
}

bool TfmMain::CurrentCsvProfile(TCsvProfile &profile, QString *error) const
{
    if (CsvEdited) {
        profile = *CsvEdited;
        return true;
    }
    if (cbProfilesIndex <= 0 || cbProfilesIndex >= cbProfilesItems.size())
        return false;
    QString why;
    if (!LoadCsvProfile(ProfilesFolder, cbProfilesItems[cbProfilesIndex], profile, &why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void TfmMain::cbProfilesChange(int index)
{
    if (index < 0 || index >= cbProfilesItems.size())
        return;
    cbProfilesIndex = index;
    CsvEdited.reset();
    if (LastCsvLayout())
        ReloadFiles();
}

void TfmMain::ApplyCsvLayout(const TCsvLayout &layout)
{
    TCsvProfile profile = ProfileOfLayout(layout);
    TCsvProfile current;
    if (CurrentCsvProfile(current))
        profile.Encoding = current.Encoding;
    CsvEdited = profile;
    ReloadFiles();
}

bool TfmMain::SaveCsvProfileAs(const QString &name)
{
    const TCsvLayout *layout = LastCsvLayout();
    if (!layout)
        return false;
    QString error;
    // Everything the file was read with, so that the profile reads it the same way
    // whatever recognition does with the next file.
    TCsvProfile profile = ProfileOfLayout(*layout);
    TCsvProfile current;
    if (CurrentCsvProfile(current))
        profile.Encoding = current.Encoding;
    if (!SaveCsvProfile(ProfilesFolder, name.trimmed(), profile, &error)) {
        FUI.ShowMessage(FillText(ProfileSaveFailedText, error));
        return false;
    }
    FillProfiles();
    const int index = IndexOfItem(cbProfilesItems, name.trimmed());
    if (index >= 0)
        cbProfilesIndex = index;
    CsvEdited.reset();
    return true;
}

const TCsvLayout *TfmMain::LastCsvLayout() const
{
    if (LoadReport.empty() || !LoadReport.back().Csv)
        return nullptr;
    return &*LoadReport.back().Csv;
}
