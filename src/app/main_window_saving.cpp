// Converting: the checked rows, in grid order, written as one OFX file.

#include "app/main_window.h"
#include "i18n/TextFill.h"

#include "formats/ofx/OFXParser.h"
#include "platform/OutputFile.h"
#include "platform/TextCodec.h"
#include "platform/TextHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The document is encoded and written in pieces of about this many characters
// (a few thousand transactions), so that a large conversion never holds its
// whole output in memory.
constexpr qsizetype kCharsPerPiece = 1 << 19;
constexpr qsizetype kProgressEvery = 65536;

TAccountTypeSet TypeSet(std::initializer_list<int> codes)
{
    TAccountTypeSet set;
    for (int code : codes)
        set.set(static_cast<std::size_t>(code));
    return set;
}

// Bank statements take every type that is neither a credit card nor an
// investment: also an account whose type stays unknown because the default
// account type names no type we know ("MONEYMRKT", "CD" are valid OFX bank
// account types), which the writer then writes with that ACCTTYPE. A checked
// transaction is never left out of the file.
TAccountTypeSet BankTypes()
{
    TAccountTypeSet set;
    set.set();
    set.reset(atCreditCard);
    set.reset(atInvestment);
    return set;
}

// Replaces what follows the last dot of the file name part by extension (which
// starts with its dot), or appends extension when the name has no dot.
QString ChangeFileExt(const QString &path, const QString &extension)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot >= FileNameStart(path))
        return path.left(dot) + extension;
    return path + extension;
}

bool AnyChecked(const TListView &view)
{
    for (const TListRow &row : view.Items) {
        if (row.Checked && row.Data)
            return true;
    }
    return false;
}

// Appends chars to bytes, one byte each; false when one of them is not ASCII
// (the bytes appended are then meaningless). Checking while copying reads the
// piece once, in a loop the compiler vectorises.
bool AppendAscii(QStringView chars, QByteArray &bytes)
{
    const qsizetype start = bytes.size();
    const qsizetype count = chars.size();
    bytes.resize(start + count);
    char *out = bytes.data() + start;
    const char16_t *in = chars.utf16();
    char16_t seen = 0;
    for (qsizetype i = 0; i < count; ++i) {
        seen |= in[i];
        out[i] = static_cast<char>(in[i]);
    }
    return seen < 0x80;
}

} // namespace

// Where SaveOFXFile's lines go while the passes run.
class TfmMain::TOFXOutput
{
public:
    TOFXOutput(const QString &fileName, const QString &encodingName)
        : FFile(fileName), FCodePage(TextCodec::CodePageForEncodingName(encodingName)),
          FByteOrderMark(TextCodec::ByteOrderMarkForEncodingName(encodingName))
    {
        FOk = FFile.Open();
    }

    // Encodes and writes the text and empties it.
    void Drain(TOFXParser::TOFXText &text)
    {
        if (FOk && !text.IsEmpty()) {
            const QStringView chars(text.Text);
            // Every code page we write agrees with ASCII, and the writer reduces
            // most text to ASCII anyway: only a piece that is not goes through
            // the converter.
            FBytes.resize(0);
            if (FByteOrderMark && FFirst)
                FBytes = TextCodec::Encode(QStringView(), FCodePage, true);
            if (!AppendAscii(chars, FBytes))
                FBytes = TextCodec::Encode(chars, FCodePage, FByteOrderMark && FFirst);
            FFirst = false;
            FOk = FFile.Write(FBytes);
        }
        text.Clear();
    }

    // Replaces the target with the written file; an existing file is untouched
    // when anything failed.
    bool Commit()
    {
        if (!FOk) {
            FFile.Cancel();
            return false;
        }
        return FFile.Commit();
    }

    bool Ok() const { return FOk; }
    TOutputFile::TError Error() const { return FFile.Error(); }

private:
    TOutputFile FFile;
    int FCodePage;
    bool FByteOrderMark;
    bool FFirst = true;
    bool FOk = false;
    // The bytes of the last piece, kept for the next one.
    QByteArray FBytes;
};

QList<TParsedTransaction *> TfmMain::PrepareTransactionList() const
{
    QList<TParsedTransaction *> list;
    for (const TListRow &row : lvImport.Items) {
        if (row.Checked && row.Data)
            list.append(row.Data);
    }
    return list;
}

bool TfmMain::NeedsReverse() const
{
    qint64 votes = 0;
    for (const TListRow &row : lvImport.Items) {
        if (row.Data)
            votes += row.Data->NeedReverse();
    }
    return votes > 0;
}

QString TfmMain::ForceOFXExtension(const QString &aFileName)
{
    return ChangeFileExt(aFileName, QStringLiteral(".ofx"));
}

bool TfmMain::IsLoadedInput(const QString &fileName) const
{
    for (const TFileReport &r : LoadReport) {
        if (TOutputFile::SameFile(r.FileName, fileName))
            return true;
    }
    return false;
}

QString TfmMain::ProposedOutputName() const
{
    QString name = edFileName.mid(FileNameStart(edFileName));
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (FileNameShowsPlaceholder() || name.isEmpty())
        name = QStringLiteral("file1.ofx");
    return ChangeFileExt(name, QStringLiteral(".ofx"));
}

void TfmMain::HandSettingsToWriter()
{
    TOFXParser::SetEncoding(cbOFXEncodingText());
    TOFXParser::SetBalance(edOFXBalance);
    // The box's 0 means "none given"; a balance given on the command line is
    // written as it is, 0 included.
    TOFXParser::SetBalanceGiven(FBalanceGiven);
    // Numbers are formatted with "." whatever the locale, so the process-wide
    // decimal separator is never switched.
    TOFXParser::SetPayeeMemoDuplicate(ckPayeeMemoDuplicate);
    TOFXParser::SetDefaultCurrency(edOFXCurrencyText());
    TOFXParser::SetDefaultBankID(edOFXBankID);
    TOFXParser::SetDefaultAccountID(edOFXAccountNumber);
    TOFXParser::SetDefaultAccountType(cbOFXAccountType);
    TOFXParser::SetNonNumericChecks(true);
    TOFXParser::SetOFXVersion(cbTargetIndex);
    TOFXParser::SetCloseAllTags(false);
    TOFXParser::SetBranchID(cbBranchID);
    TOFXParser::SetDeterministicReference(ckDeterministicReference);
    TOFXParser::MakeSplitTransactionsSeparate(true);
}

bool TfmMain::btSaveClick()
{
    if (!AnyChecked(lvImport)) {
        // Nothing is written and no dialog opens: an existing file stays as it is.
        FUI.ShowMessage(NothingCheckedText);
        return false;
    }

    if (SaveDialog1.InitialDir.isEmpty() && !FileNameShowsPlaceholder()) {
        const qsizetype start = FileNameStart(edFileName);
        if (start > 0)
            SaveDialog1.InitialDir = edFileName.left(start - 1);
    }
    SaveDialog1.FileName = ProposedOutputName();
    // Never propose the bank's own file (statement.ofx loaded, statement.ofx
    // proposed): one Enter would replace it.
    const QDir folder(SaveDialog1.InitialDir);
    const QString base = ChangeFileExt(SaveDialog1.FileName, QString());
    for (int n = 1; IsLoadedInput(folder.filePath(SaveDialog1.FileName)); ++n)
        SaveDialog1.FileName = base + (n == 1 ? QStringLiteral("-converted") : QStringLiteral("-converted-%1").arg(n)) +
                               QStringLiteral(".ofx");
    SaveDialog1.Filter = QStringLiteral("(*.ofx)|*.ofx");
    SaveDialog1.Title = SaveDialogTitle;
    SaveDialog1.MultiSelect = false;

    const QString chosen = FUI.ExecuteSaveDialog(SaveDialog1);
    if (chosen.isEmpty())
        return false;
    const QString fileName = ForceOFXExtension(chosen);
    if (IsLoadedInput(fileName)) {
        FUI.ShowMessage(FillText(OutputIsInputText, fileName));
        return false;
    }
    SaveDialog1.FileName = fileName;

    HandSettingsToWriter();
    if (!SaveOFXFile(fileName))
        return false;
    if (ckOpenAfterSave)
        FUI.OpenDocument(fileName);
    return true;
}

bool TfmMain::SaveOFXFile(const QString &aFileName)
{
    // A document without a transaction would replace yesterday's statement with
    // an empty one, which importers take without a word.
    if (!AnyChecked(lvImport)) {
        FUI.ShowMessage(FillText(NothingToConvertText, aFileName));
        return false;
    }
    TOFXOutput output(aFileName, cbOFXEncodingText());
    bool saved = false;
    if (output.Ok()) {
        FOutput = &output;
        FProgressStep = FillText(WritingText, QFileInfo(aFileName).fileName());
        FProgressTicks = 0;
        TOFXParser::TOFXText text;
        text.Text.reserve(kCharsPerPiece + kCharsPerPiece / 8);
        TOFXParser::AddOFXHeader(text, edINTUBID);
        PrepareOFXAccountType(text, BankTypes());
        PrepareOFXAccountType(text, TypeSet({atCreditCard}));
        PrepareOFXAccountType(text, TypeSet({atInvestment}));
        TOFXParser::AddOFXFooter(text);
        output.Drain(text);
        FOutput = nullptr;
        FUI.EndProgress();
        saved = output.Commit();
    }
    if (!saved) {
        switch (output.Error()) {
        case TOutputFile::TError::ForeignLink:
            FUI.ShowMessage(FillText(ForeignLinkText, aFileName));
            break;
        case TOutputFile::TError::DanglingLink:
            FUI.ShowMessage(FillText(DanglingLinkText, aFileName));
            break;
        default:
            FUI.ShowMessage(CannotSaveText);
            break;
        }
    }
    return saved;
}

void TfmMain::PrepareOFXAccountType(TOFXParser::TOFXText &OFXText, const TAccountTypeSet &ATypes)
{
    const std::uint8_t defaultType = TParsedAccount::GetAccountType(cbOFXAccountType);
    // One target wants every transaction in a statement of its own.
    const bool blockPerTransaction = cbTargetText() == u"Ariett";
    bool started = false;
    bool blockOpen = false;
    TParsedAccount *current = nullptr;
    bool investment = false;

    for (const TListRow &row : lvImport.Items) {
        TParsedTransaction *T = row.Data;
        if (!row.Checked || !T)
            continue;
        TParsedAccount *A = T->Account();
        const std::uint8_t own = A ? A->AccountType : std::uint8_t(atUndetermined);
        const std::uint8_t t = own == atUndetermined ? defaultType : own;
        if (!ATypes.test(t))
            continue;
        if (!started) {
            TOFXParser::AddAccountTypeHeader(OFXText, A);
            started = true;
            investment = t == atInvestment;
        }
        if (A != current || blockPerTransaction) {
            if (blockOpen)
                TOFXParser::AddAccountFooter(OFXText, current);
            TOFXParser::AddAccountHeader(OFXText, A);
            current = A;
            blockOpen = true;
        }
        TOFXParser::AddTransaction(OFXText, T);

        if (FOutput && OFXText.Text.size() >= kCharsPerPiece)
            FOutput->Drain(OFXText);
        if (++FProgressTicks % kProgressEvery == 0)
            FUI.ShowProgress(FProgressStep, FProgressTicks);
    }
    if (blockOpen)
        TOFXParser::AddAccountFooter(OFXText, current);
    if (started) {
        TOFXParser::AddAccountTypeFooter(OFXText, current);
        if (investment)
            TOFXParser::OFXSecurities(OFXText, QList<TSecurity *>());
    }
}
