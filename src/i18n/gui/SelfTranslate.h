#pragma once

#include "i18n/Translatable.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

// What an entry of the editor's language lists stands for: its language code.
struct TLanguageItem
{
    QString Language;
};
Q_DECLARE_METATYPE(TLanguageItem)

// The texts of the translation editor and of the submission, by language-file key
// (section "TfmSelfTranslate"), with their built-in English texts.
class TSelfTranslateTexts
{
public:
    enum Key
    {
        Caption = 32001,
        CreateNewTranslation = 32002,
        EditExistingTranslation = 32003,
        TranslationLabel = 32005,
        LoadButton = 32007,
        OriginalColumn = 32008,
        TranslationColumn = 32009,
        SaveButton = 32010,
        SaveFailed = 32011,
        ReceivedResponse = 32012,
        UnableToSend = 32013,
        SendQuestion = 32014,
        BasedOn = 32020,
        SendByMail = 32021, // "%1": the support address
    };

    TSelfTranslateTexts();
    // False for a key that is none of the above (nothing changes).
    bool Set(int key, const QString &value);
    QString Text(Key key) const { return FTexts.value(key); }
    // The message of a failed submission: key 32013, and on a second line the
    // request to mail the file to supportAddress (no second line without one).
    QString SendFailedMessage(const QString &supportAddress) const;
    // The texts of the language in force (the translator's section of the editor).
    static TSelfTranslateTexts Current();

private:
    QHash<int, QString> FTexts;
};

// The outcome of posting a language file.
struct TSubmitResult
{
    bool Answered = false; // the server answered with a 2xx status
    QString Response;      // its answer, at most kMaxResponseBytes, as text
    bool Truncated = false;
    QString Error; // why it failed (for tests and debugging; the user sees 32013)
};

// The translation editor: a new translation of any language the system knows,
// based on an existing one, or an existing translation edited; every line of the
// language file in a two-column grid ("Original": the base language's text of the
// key, "Translation": the editable value). Saves the file as UTF-8 with a
// byte-order mark and CR LF into the translator's per-user folder, and offers to
// send it to the program's web site.
//
// The window asks no question of its own in tests: the hooks of Hooks() answer
// the message boxes and the save dialog in place of the user.
class TfmSelfTranslate : public QDialog, public ITranslatable
{
    Q_OBJECT

public:
    // The answer of a submission is shown up to this many bytes: it is a short
    // acknowledgement, and a misconfigured server could send anything.
    static constexpr qsizetype kMaxResponseBytes = 4096;

    // The form's creation: both language lists filled, the grid loaded, the texts
    // of the language in force applied.
    explicit TfmSelfTranslate(QWidget *owner = nullptr);
    ~TfmSelfTranslate() override;

    // Runs the editor modally, centred on owner. The target language when a file
    // was saved, else aLanguage. Opens in edit mode when the language in force is
    // the user's own language-country code.
    static QString ShowSelfTranslate(const QString &aLanguage, const QString &AppInternalName,
                                     const QString &AppVersion, const QString &aUrlHome,
                                     QWidget *owner = nullptr);
    // Posts a language file to aUrlHome + "lib/translate.php" and shows the
    // server's answer (key 32012) or the failure message (32013). True when the
    // server answered.
    static bool SendLanguageFile(const QString &aLanguage, const QString &aFileName,
                                 const QString &AppInternalName, const QString &AppVersion,
                                 const QString &aUrlHome, QWidget *owner = nullptr);

    // The post behind SendLanguageFile, without any message: multipart form data
    // "type", "version", "language" and "file" in this order. Only an HTTPS URL
    // with a host is contacted, or plain HTTP to the loopback address (a test
    // server); anything else fails without a connection.
    static TSubmitResult PostLanguageFile(const QString &aLanguage, const QString &aFileName,
                                          const QString &AppInternalName, const QString &AppVersion,
                                          const QString &aUrlHome);
    // Whether a submission may go to url (see PostLanguageFile).
    static bool IsAllowedTarget(const QUrl &url);
    // The submission's address: aUrlHome (a "/" added when it lacks one) +
    // "lib/translate.php".
    static QUrl SubmissionUrl(const QString &aUrlHome);

    // The program's home page, ending with "/": the setting "homeurl" of the
    // program's settings store when it is set (a test server, a mirror), else the
    // build's web site (VANTOREL_HOME_URL) + "vantorel/"; empty when neither is
    // known, and then a submission fails with its message.
    static QString DefaultUrlHome();
    // The support address of the failure message (VANTOREL_SUPPORT_EMAIL).
    static QString SupportAddress();

    // In place of the user (tests); unset, the real message boxes and dialog show.
    struct THooks
    {
        std::function<void(QMessageBox::Icon icon, const QString &text)> MessageShown;
        // The answer to a Yes/No question: true for Yes.
        std::function<bool(const QString &question)> QuestionAnswer;
        // The file chosen in the save dialog; empty to cancel.
        std::function<QString(const QString &title, const QString &proposed)> SaveDialogAnswer;
        // How long a submission may take before it counts as failed.
        int SubmitTimeoutMs = 30000;
    };
    static THooks &Hooks();
    static void ResetHooks();

    // The selected language of a list: its entry's language code, empty when no
    // entry is selected (which the translator reads as the language in force).
    static QString GetSelectedLanguage(const QComboBox *cb);
    // Shows or hides the controls of create mode (laBasedOn, cbLanguageLocale).
    void ShowBasedOnControls(bool show);

    // The language of the translation (create mode: cbLanguageLocale, edit mode:
    // cbExistingLanguageLocale) and the language it is based on.
    QString TargetLanguage() const;
    QString BaseLanguage() const;
    bool Dirty() const { return FDirty; }
    // The grid's lines as they would be saved.
    QStringList GridLines() const;

    // ITranslatable
    void Translate(int iKey, const QString &value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    QString UrlHome;
    QString AppName;
    QString AppVer;

private:
    // One grid row: a line of the language file as loaded.
    struct TGridRow
    {
        QString Line;
        qsizetype Equals; // where its first "=" stands; -1: no entry (a header, an empty line)
        QString Shown;    // the value as the translator reads it, trimmed: the cell's first text
    };

    void BuildWidgets();
    void ApplyTexts();
    void FillLanguageLists();
    void FillList(QComboBox *cb, bool availableOnly, const QString &select);
    void SetGridLines(const QStringList &lines, const QStringList &baseLines);
    static void ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);
    bool Ask(const QString &question);
    QString ExecuteSaveDialog(const QString &proposed);
    // Writes the grid's lines to fileName; false when it cannot be written.
    bool WriteLanguageFile(const QString &fileName) const;

    void btLoadClick();
    void btSaveClick();
    void rbCreateNewTranslationToggled(bool checked);
    void LanguageChange();
    void listTranslationItemChanged(QTableWidgetItem *item);

    bool FDirty = false;
    bool FFilling = false;
    QString FSavedLanguage; // the language of the file written
    QList<TGridRow> FRows;
    TSelfTranslateTexts FTexts;

    QRadioButton *rbCreateNewTranslation = nullptr;
    QRadioButton *rbEditExistingTranslation = nullptr;
    QComboBox *cbLanguageLocale = nullptr;
    QLabel *laBasedOn = nullptr;
    QComboBox *cbExistingLanguageLocale = nullptr;
    QPushButton *btLoad = nullptr;
    QLabel *laStep3 = nullptr;
    QTableWidget *listTranslation = nullptr;
    QPushButton *btSave = nullptr;
};
