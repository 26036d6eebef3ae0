// The command line as the window's start-up sees it: a preset file name, or a
// whole conversion with no window on screen.

#include "app/main_window.h"

#include "app/view/ParsedTransactionView.h"
#include "formats/ParseStrings.h"
#include "formats/csv/CsvProfile.h"
#include "formats/ofx/OFXParser.h"
#include "platform/OutputFile.h"
#include "platform/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

TCommandLine &State()
{
    static TCommandLine state;
    return state;
}

// An output argument: a name ending in ".ofx", or "-" for standard output.
bool IsOFXName(const QString &name)
{
    return name == u"-" || QFileInfo(name).suffix().toLower() == u"ofx";
}

// Extensions of inputs besides the families' own: banks name OFX files so, and
// a missing "march.txt" is a missing input, not a mistyped profile.
const QStringList kOtherInputExtensions = {QStringLiteral("txt"), QStringLiteral("xml"),
                                           QStringLiteral("sgml"), QStringLiteral("tsv")};

} // namespace

void TfmMain::SetCommandLine(const TCommandLine &commandLine)
{
    State() = commandLine;
}

const TCommandLine &TfmMain::CommandLine()
{
    return State();
}

void TfmMain::ResetCommandLine()
{
    State() = TCommandLine();
}

bool TfmMain::isCommandLineQuiet()
{
    const TCommandLine &cl = State();
    // Files opened from the desktop are all inputs: the last one being an OFX
    // file must not make it the output of a conversion that overwrites it.
    if (cl.SetupMode || cl.LoadInputs)
        return false;
    if (cl.ListOnly)
        return !cl.Arguments.isEmpty();
    return cl.Arguments.size() >= 2 && IsOFXName(cl.Arguments.last());
}

void TfmMain::ApplyOverrides(const TOutputOverrides &o)
{
    if (o.Target)
        cbTargetIndex = qMax(0, IndexOfItem(cbTargetItems, *o.Target));
    if (o.Encoding)
        cbOFXEncodingIndex = qMax(0, IndexOfItem(EncodingItems(), *o.Encoding));
    if (o.AccountType)
        cbOFXAccountType = *o.AccountType;
    if (o.AccountNumber)
        edOFXAccountNumber = *o.AccountNumber;
    if (o.BankID)
        edOFXBankID = *o.BankID;
    if (o.BranchID)
        cbBranchID = *o.BranchID;
    if (o.Currency)
        edOFXCurrencyIndex = qMax(0, IndexOfItem(CurrencyItems(), *o.Currency));
    if (o.Balance) {
        edOFXBalance = *o.Balance;
        FBalanceGiven = true;
    }
    if (o.DateOrder) {
        const int index = IndexOfItem(InputDateFormatItems(), *o.DateOrder);
        if (index >= 0) {
            cbInputDateFormatIndex = index;
            FDateOrderChosen = true;
        }
    }
    if (o.DeterministicReference)
        ckDeterministicReference = *o.DeterministicReference;
    if (o.PayeeMemoDuplicate)
        ckPayeeMemoDuplicate = *o.PayeeMemoDuplicate;
}

bool TfmMain::LoadFromCommandLine()
{
    FCommandLineResult = TCommandLineResult();
    const TCommandLine &cl = State();
    const QStringList &args = cl.Arguments;

    // Positions count from 1, as arguments do.
    qsizetype first = 1;
    qsizetype last = 0;
    QString output;
    if (!cl.SetupMode && !args.isEmpty()) {
        last = args.size();
        const std::optional<bool> profile = TakeCommandLineProfile(args);
        if (!profile)
            return false;
        if (*profile)
            first = 2;
    }
    if (!cl.ListOnly && !cl.LoadInputs && first < last && IsOFXName(args[last - 1])) {
        output = args[last - 1];
        --last;
    }

    QStringList inputs;
    CommandLineInputs.clear();
    for (qsizetype i = first; i <= last; ++i) {
        const QString &name = args[i - 1];
        const QFileInfo info(name);
        if (info.isFile()) {
            edFileName = name;
            inputs << name;
        } else if (isCommandLineQuiet()) {
            FUI.CommandLineNote((info.exists() ? QStringLiteral("not a regular file, skipped: %1")
                                               : QStringLiteral("input not found, skipped: %1"))
                                    .arg(name));
        }
    }
    if (!output.isEmpty() && output != u"-") {
        // "vantorel s.ofx s.ofx" would replace the bank's file with our own.
        for (const QString &input : std::as_const(inputs)) {
            if (TOutputFile::SameFile(input, output)) {
                FCommandLineResult.ArgumentError =
                    QStringLiteral("the output %1 is also an input (%2): nothing was read or written")
                        .arg(output, input);
                return false;
            }
        }
    }

    if (!isCommandLineQuiet())
        CommandLineInputs = inputs;
    if (output.isEmpty() && !cl.ListOnly) {
        // Only a profile and one ".ofx" argument: that argument is an input.
        if (isCommandLineQuiet())
            FUI.CommandLineNote(
                QStringLiteral("no output file: after a profile, give an input and then the output"));
        return false;
    }

    ApplyOverrides(cl.Overrides);
    ClearListView();
    ApplyChosenDateOrder();
    FKeepFileSource = !isCommandLineQuiet();
    for (const QString &input : std::as_const(inputs)) {
        if (!IsSupportedInput(input)) {
            FUI.CommandLineNote(
                QStringLiteral("not a supported input (QIF, OFX, QFX, QBO or CSV), skipped: %1").arg(input));
            continue;
        }
        if (!LoadFileIfSupported(input)) {
            FUI.CommandLineNote(QStringLiteral("cannot read, skipped: %1").arg(input));
            continue;
        }
        ++FCommandLineResult.InputsRead;
    }
    FKeepFileSource = true;
    FUI.EndProgress();
    for (const QString &line : LoadReportLines())
        FUI.CommandLineNote(line);
    if (cl.ListOnly) {
        // What was recognised in each CSV file, so that a profile can be written
        // for what was not.
        for (const TFileReport &r : LoadReport)
            if (r.Csv)
                FUI.CommandLineNote(QStringLiteral("%1: read as CSV: %2")
                                        .arg(QFileInfo(r.FileName).fileName(), r.Csv->Describe()));
    }

    if (cl.ListOnly)
        return false;
    // Without a single input read there is nothing to convert, and an existing
    // output (yesterday's statement) must not be replaced by an empty document.
    if (FCommandLineResult.InputsRead == 0) {
        FUI.CommandLineNote(QStringLiteral("no input could be read; %1 was not written").arg(output));
        return false;
    }

    if (!cl.Partial) {
        // An input that stops inside a record is most often a download that broke
        // off: converting it would replace a complete output with part of it.
        for (const TFileReport &r : LoadReport) {
            if (r.Notes.UnfinishedRecordLine > 0) {
                FUI.CommandLineNote(
                    QStringLiteral("%1 was not written: %2 seems cut short (give --partial to convert what "
                                   "could be read)")
                        .arg(output, QFileInfo(r.FileName).fileName()));
                return false;
            }
        }
    }

    // The rows a bank lists before booking them come again, booked, in its next
    // file; the window loads them unchecked, and a conversion here leaves them out.
    for (const TFileReport &r : LoadReport) {
        if (r.Notes.PendingRows > 0)
            FUI.CommandLineNote(QStringLiteral("%1: rows not yet booked, left out of the conversion: %2")
                                    .arg(QFileInfo(r.FileName).fileName())
                                    .arg(r.Notes.PendingRows));
    }

    HandSettingsToWriter();
    FCommandLineResult.OutputWritten = SaveOFXFile(output);
    return FCommandLineResult.OutputWritten;
}

std::optional<bool> TfmMain::TakeCommandLineProfile(const QStringList &args)
{
    const QString &name = args[0];
    const bool quiet = isCommandLineQuiet();
    const TCommandLine &cl = State();
    const QString path = ProfilesFolder + name + QStringLiteral(".csvmap");
    const QFileInfo info(name);
    const bool profileFile = !name.isEmpty() && QFileInfo::exists(path);
    if (IsCsvProfileName(name) && profileFile) {
        QString why;
        TCsvProfile profile;
        const int index = IndexOfItem(cbProfilesItems, name);
        if (index > 0 && (!quiet || LoadCsvProfile(ProfilesFolder, name, profile, &why))) {
            cbProfilesIndex = index;
            return true;
        }
        if (!quiet)
            return QFileInfo(path).isFile();
        if (why.isEmpty())
            why = QStringLiteral("it is not a file");
        FCommandLineResult.ArgumentError = QStringLiteral("the profile %1 cannot be used: %2").arg(name, why);
        return std::nullopt;
    }
    // With inputs after it, a first argument that is no input file was meant as
    // a profile: converting without it would read the CSV inputs in another
    // layout than the user asked for.
    const qsizetype roomForProfile = cl.ListOnly ? 2 : 3;
    if (!quiet || info.isFile() || args.size() < roomForProfile)
        return false;
    const QString folder = QDir::toNativeSeparators(ProfilesFolder);
    if (profileFile) {
        FCommandLineResult.ArgumentError =
            QStringLiteral("%1 is no profile name: a profile is named by its file name in %2, without "
                           "\".csvmap\"")
                .arg(name, folder);
    } else if (info.exists()) {
        FCommandLineResult.ArgumentError =
            QStringLiteral("%1 is not a regular file, nor a profile of %2").arg(name, folder);
    } else if (IsCsvProfileName(name) && InputFormatOfName(name) == TInputFormat::Unknown &&
               !kOtherInputExtensions.contains(info.suffix(), Qt::CaseInsensitive)) {
        FCommandLineResult.ArgumentError =
            QStringLiteral("%1 is no file, nor a profile of %2").arg(name, folder);
    } else {
        // A missing input ("march.csv", "../bank/march.qif"): skipped and named
        // like every other.
        return false;
    }
    return std::nullopt;
}

void TfmMain::WriteListing(QTextStream &out) const
{
    // A payee holding an escape sequence must not reach the terminal raw.
    const auto ListingCells = [this](const TParsedTransaction *T) {
        QStringList cells = PrepareTransactionView(T, true);
        for (QString &cell : cells)
            cell = EscapeControls(cell);
        return cells;
    };
    // Two passes, formatting every row twice, so that a long listing never holds
    // the texts of all its rows: the first measures the columns.
    const qsizetype columns = static_cast<qsizetype>(lvImport.Columns.size());
    std::vector<qsizetype> width(static_cast<std::size_t>(columns), 0);
    std::vector<bool> used(static_cast<std::size_t>(columns), false);
    // A split row shows 0.00 for its parts that do not exist; only as many split
    // columns as the most parts of a transaction are worth a column.
    qsizetype parts = 0;
    for (const TListRow &row : lvImport.Items) {
        if (row.Data)
            parts = qMax(parts, row.Data->Split().size());
    }
    const qsizetype shown = qMin(columns, vcSplit1 + 2 * parts);
    for (const TListRow &row : lvImport.Items) {
        if (!row.Data)
            continue;
        const QStringList cells = ListingCells(row.Data);
        for (qsizetype c = 0; c < shown && c < cells.size(); ++c) {
            const auto k = static_cast<std::size_t>(c);
            used[k] = used[k] || !cells[c].isEmpty();
            width[k] = qMax(width[k], cells[c].size());
        }
    }
    if (columns > 0)
        used[vcRow] = true;
    for (qsizetype c = 0; c < columns; ++c) {
        const auto k = static_cast<std::size_t>(c);
        width[k] = qMax(width[k], lvImport.Columns[k].Caption.size());
    }

    auto writeLine = [&](const QStringList &texts) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            const auto k = static_cast<std::size_t>(c);
            if (!used[k])
                continue;
            if (!line.isEmpty())
                line += QLatin1String("  ");
            const QString text = c < texts.size() ? texts[c] : QString();
            line += lvImport.Columns[k].RightAligned ? text.rightJustified(width[k])
                                                     : text.leftJustified(width[k]);
        }
        while (line.endsWith(u' '))
            line.chop(1);
        out << line << '\n';
    };

    QStringList titles;
    for (const TListColumn &column : lvImport.Columns)
        titles << column.Caption;
    writeLine(titles);
    for (const TListRow &row : lvImport.Items) {
        if (row.Data)
            writeLine(ListingCells(row.Data));
    }
}
