#pragma once

#include "model/ParsedTransaction.h"
#include "model/ReadNotes.h"
#include "platform/EncodedLines.h"

#include <QString>
#include <QStringList>

// Reader and writer of OFX-family files: one class of class-level operations
// with process-wide settings. OFXParserRead.cpp reads; the OFXWriter*.cpp files
// write (settings, text clean-up, dates and amounts, the document).
class TOFXParser
{
public:
    // --- reading ---
    // Reads the lines of an OFX-family file (SGML with or without end tags, XML,
    // OFC) from the first line holding "<OFX>" or "<OFC>". Every statement becomes
    // an account (the file name part of filename as its FileName); after the whole
    // text, each account gets its running balances and its transactions go to
    // ViewCallback, account by account. LoadCallback gets 0 at the start, 1 before
    // each tag with the count of transactions read and after each reported one with
    // its index in its account (false stops the reading, or the reporting of that
    // account), and 2 at the end. Accounts left without transactions are destroyed.
    // Returns the number of transactions read. The list is not changed. Notes,
    // when given, counts what had to be guessed.
    static qint32 ParseStrings(const QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                               const TImportItemCallback &ViewCallback, TReadNotes *Notes = nullptr);
    // The same over the lines of a file as it was read.
    static qint32 ParseStrings(const EncodedLines &lines, const QString &filename,
                               const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                               TReadNotes *Notes = nullptr);
    // Reads the file as the workbench does (ReadFileLines: a byte-order mark, else
    // UTF-8 when nearly all of it is, with its other lines in the ANSI code page)
    // and parses it; any failure, also one raised by a callback, gives 0.
    static qint32 ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                            const TImportItemCallback &ViewCallback);
    // «YYYYMMDDHHMMSS.XXX[gmt offset:tz name]» as local date and time (the zone is
    // not applied); 0 when the text is no valid date.
    static TDateTime OFXStrToDate(QStringView s);
    // --- end of reading ---

    // --- writing ---
    // The writer appends the lines of an OFX 1.02 SGML document to a caller's list;
    // the caller orders the blocks and encodes the lines. Settings are process-wide
    // and keep their last value.

    // Target profiles, in the order FillOFXVersions lists them.
    enum TOFXProfile : int {
        ofxRegular = 0,
        ofxQBOnline,
        ofxYNAB,
        ofxIBank,
        ofxAriett,
        ofxMSMoney99,
        ofxGoDaddyOutright,
        ofxPeachTree,
        ofxDominioContabil,
        ofxXero,
        ofxSimplyAccounting,
        ofxProfileCount
    };

    static void FillOFXVersions(QStringList &list);
    static void FillQFXVersions(QStringList &list);
    static void FillOFXEncoding(QStringList &list);

    static void SetEncoding(const QString &encoding);
    static QString GetEncoding();
    static void SetOFXVersion(int OFXVersion);
    static int GetOFXVersion();
    static void SetQFXVersion(int QFXVersion);
    static int GetQFXVersion();
    static void SetDefaultCurrency(const QString &s);
    static QString GetDefaultCurrency();
    static void SetForceCurrency(bool Force, const QString &Currency);
    static bool GetForceCurrency();
    static void SetDefaultBankID(const QString &s);
    static QString GetDefaultBankID();
    static void SetDefaultAccountID(const QString &s);
    static QString GetDefaultAccountID();
    static void SetDefaultAccountType(const QString &s);
    static QString GetDefaultAccountType();
    static void SetBranchID(const QString &value);
    static QString GetBranchID();
    static void SetKeepAsInSource(bool value);
    static bool GetKeepAsInSource();
    static void SetCloseAllTags(bool value);
    static bool GetCloseAllTags();
    // Every statement's end balance (LEDGERBAL) is the balance set here, when
    // one has been set and is not 0, otherwise the account's own balance.
    static void SetBalance(double value);
    static double GetBalance();
    static bool GetBalanceSet();
    // On, a set balance is written as it was given, 0 included (the command
    // line's end balance); off, as at first, 0 means "not given" (the window's).
    static void SetBalanceGiven(bool value);
    static bool GetBalanceGiven();
    static void MakeSplitTransactionsSeparate(bool value);
    static bool GetSplitTransactionsSeparate();
    static void SetNonNumericChecks(bool value);
    static bool GetNonNumericChecks();
    static void SetSwitchPayeeDescription(bool value);
    static bool GetSwitchPayeeDescription();
    static void SetAddDescriptionToPayee(bool value);
    static bool GetAddDescriptionToPayee();
    static void SetPayeeMemoDuplicate(bool Value);
    static bool GetPayeeMemoDuplicate();
    // The limit always becomes limit; value does not switch the limit off.
    static void SetLimitMemo(bool value, int limit);
    static int GetLimitMemo();
    static void SetGenerateUniqueReference(bool value);
    static bool GetGenerateUniqueReference();
    static void SetDeterministicReference(bool value);
    static bool GetDeterministicReference();
    // How many time-stamped references this run has generated.
    static quint64 GetReferenceCounter();

    // The profile whose recorded index is the stored target profile, or -1.
    static int CurrentProfile();

    // The lines of a document being written, in one text: each line is followed
    // by CR LF, as in the file. Clear keeps the memory for the next piece.
    struct TOFXText
    {
        QString Text;
        void Clear() { Text.resize(0); }
        bool IsEmpty() const { return Text.isEmpty(); }
    };

    // Every operation that writes lines has two forms: one appends to a list of
    // lines, the other to a TOFXText, the document as one text (what a conversion
    // uses: a million transactions never become fifteen million strings). Both
    // give the same lines.
    static void AddOFXTag(QStringList &OFXLines, const QString &OFXTag, const QString &value, bool CloseThisTag);
    static void AddOFXTag(TOFXText &OFXText, const QString &OFXTag, const QString &value, bool CloseThisTag);
    // INTUBID is accepted and not written. Also starts a new document: repeated
    // deterministic references are counted per document, and until AddOFXFooter
    // the time-zone suffix and time-stamped references use the moment it began.
    static void AddOFXHeader(QStringList &OFXLines, const QString &INTUBID);
    static void AddOFXHeader(TOFXText &OFXText, const QString &INTUBID);
    static void AddAccountTypeHeader(QStringList &OFXLines, const TParsedAccount *A);
    static void AddAccountTypeHeader(TOFXText &OFXText, const TParsedAccount *A);
    static void AddAccountTypeFooter(QStringList &OFXLines, const TParsedAccount *A);
    static void AddAccountTypeFooter(TOFXText &OFXText, const TParsedAccount *A);
    static void AddAccountHeader(QStringList &OFXLines, const TParsedAccount *A);
    static void AddAccountHeader(TOFXText &OFXText, const TParsedAccount *A);
    static void AddAccountFooter(QStringList &OFXLines, const TParsedAccount *A);
    static void AddAccountFooter(TOFXText &OFXText, const TParsedAccount *A);
    static void AddOFXFooter(QStringList &OFXLines);
    static void AddOFXFooter(TOFXText &OFXText);

    static QString OFXDateToStr(TDateTime d, const QString &ADateFormat);
    static QString OFXDateToStrShort(TDateTime d);
    static QString NormalizeASCII(const QString &s);
    // An amount with two decimals, "." as decimal mark and no grouping, rounded
    // the way its shortest decimal text reads (2.675 gives "2.68").
    static QString FormatAmount(double value);

    static void AddTransaction(QStringList &OFXLines, TParsedTransaction *T);
    static void AddTransaction(TOFXText &OFXText, TParsedTransaction *T);
    static void TransactionItemToOFX(QStringList &OFXLines, const QString &OFXType, const QString &OFXValue);
    static void TransactionItemToOFX(TOFXText &OFXText, const QString &OFXType, const QString &OFXValue);
    static QString GetInvestmentAction(const QString &RawAction);
    // Null entries are skipped.
    static void OFXSecurities(QStringList &OFXLines, const QList<TSecurity *> &LSecurities);
    static void OFXSecurities(TOFXText &OFXText, const QList<TSecurity *> &LSecurities);

    // Every writer setting, the recorded profile indexes, the reference counter
    // and the per-document reference memory back to their initial state (tests).
    static void ResetWriterSettings();
    // --- end of writing ---
};
