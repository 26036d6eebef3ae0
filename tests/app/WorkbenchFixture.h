#pragma once

#include "app/HintHelper.h"
#include "app/IMainWindowUI.h"
#include "app/currencies.h"
#include "app/main_window.h"
#include "app/settings/settings_helper.h"
#include "app/view/ParsedTransactionView.h"
#include "formats/ofx/OFXParser.h"
#include "i18n/Translator.h"
#include "platform/AppIdentity.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A user interface driven by the test: it answers dialogs from queues (an empty
// queue cancels) and records everything it was asked to do.
class TFakeMainWindowUI : public IMainWindowUI
{
public:
    std::deque<QStringList> OpenAnswers;
    std::deque<QString> SaveAnswers;
    std::vector<TFileDialogState> OpenShown;
    std::vector<TFileDialogState> SaveShown;
    QStringList Messages;
    QStringList Notes;
    QStringList Opened;
    int EventsProcessed = 0;

    void ShowMessage(const QString &text) override { Messages << text; }
    QStringList ExecuteOpenDialog(const TFileDialogState &dialog) override
    {
        OpenShown.push_back(dialog);
        if (OpenAnswers.empty())
            return QStringList();
        QStringList answer = OpenAnswers.front();
        OpenAnswers.pop_front();
        return answer;
    }
    QString ExecuteSaveDialog(const TFileDialogState &dialog) override
    {
        SaveShown.push_back(dialog);
        if (SaveAnswers.empty())
            return QString();
        QString answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    void ProcessEvents() override { ++EventsProcessed; }
    void OpenDocument(const QString &fileName) override { Opened << fileName; }
    // Called on each progress report, for tests that act in the middle of a load.
    std::function<void()> OnProgress;
    void ShowProgress(const QString &, qint64) override
    {
        if (OnProgress)
            OnProgress();
    }
    void EndProgress() override {}
    void CommandLineNote(const QString &text) override { Notes << text; }
};

// Pins everything the workbench reads from outside (clock, locale, folders, the
// settings stores, the process-wide state of the date reader and the writer) and
// gives each test a private configuration folder and a scratch folder.
class WorkbenchTest : public ::testing::Test
{
protected:
    static constexpr int kThisYear = 2025;

    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
        ASSERT_TRUE(FScratch.isValid());
        Clock::SetNow(DateTimeUtil::EncodeDate(kThisYear, 6, 15) + DateTimeUtil::EncodeTime(10, 0));
        Clock::SetUtcOffsetMinutes(0);
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        Folders::SetOverride(Folders::Kind::RoamingAppData, FConfig.path());
        Folders::SetOverride(Folders::Kind::Documents, FScratch.filePath(QStringLiteral("docs")));
        Folders::SetOverride(Folders::Kind::Downloads, FScratch.filePath(QStringLiteral("downloads")));
        ResetProcessState();
    }

    void TearDown() override
    {
        FForm.reset();
        ResetProcessState();
        Folders::Reset();
        LocaleInfo::Reset();
        Clock::Reset();
        TDateHelper::ResetState();
    }

    static void ResetProcessState()
    {
        TAccountRegistry::DestroyAll();
        TSecurityRegistry::Clear();
        TStorage::ResetStorages();
        TOFXParser::ResetWriterSettings();
        TParsedTransactionView::Reset();
        TfmMain::ResetCommandLine();
        TDateHelper::ResetState();
        AppIdentity::Reset();
        THintHelper::RestoreBuiltInHintTexts();
        TCurrencyList::InitCurrencyList();
        ResetTranslator();
    }

    // A window object started as the program starts it.
    TfmMain &Form(const QStringList &arguments = QStringList(), bool listOnly = false)
    {
        TCommandLine cl;
        cl.Arguments = arguments;
        cl.ListOnly = listOnly;
        TfmMain::SetCommandLine(cl);
        FForm = std::make_unique<TfmMain>(UI);
        FForm->FormCreate();
        return *FForm;
    }

    static QString Data(const char *name)
    {
        return QStringLiteral(VANTOREL_TEST_DATA "/") + QLatin1String(name);
    }

    QString Scratch(const QString &name) const { return FScratch.filePath(name); }

    QString WriteScratch(const QString &name, const QByteArray &bytes) const
    {
        const QString path = Scratch(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The program store's file, where settings live between runs.
    QString SettingsFile() const { return FConfig.filePath(QStringLiteral("Tamberlyn/Vantorel.ini")); }

    // Column texts of the rows in grid order.
    static QStringList Column(const TfmMain &fm, int column)
    {
        QStringList texts;
        for (const TListRow &row : fm.lvImport.Items)
            texts << fm.Cells(row).value(column);
        return texts;
    }

    // A transaction of a new or given account, owned by the workbench of fm.
    static TParsedTransaction *AddTransaction(TfmMain &fm, TParsedAccount *account, const QString &payee,
                                              double amount, TDateTime date)
    {
        auto *T = new TParsedTransaction(account);
        T->SetPayee(payee);
        T->SetAmount(amount);
        T->SetDate(date);
        fm.AddTransactionCallback(T);
        return T;
    }

    static TParsedAccount *Account(const QString &id, std::uint8_t type)
    {
        auto *A = new TParsedAccount(QStringLiteral("test"));
        A->AccountID = id;
        A->AccountType = type;
        return A;
    }

    static TDateTime Day(int y, int m, int d)
    {
        return DateTimeUtil::EncodeDate(y, m, d) + DateTimeUtil::EncodeTime(13, 0);
    }

    TFakeMainWindowUI UI;
    std::unique_ptr<TfmMain> FForm;

private:
    QTemporaryDir FConfig;
    QTemporaryDir FScratch;
};
