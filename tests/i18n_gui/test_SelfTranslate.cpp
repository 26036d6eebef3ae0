// The translation editor driven through its widgets under the offscreen platform,
// and the submission of a language file to a loopback HTTP server of the test.

#include "app/settings/settings_helper.h"
#include "i18n/Translator.h"
#include "i18n/gui/SelfTranslate.h"
#include "platform/Folders.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Lets gtest print a QString in a failure message as quoted UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns one QApplication for the whole process; it is created on the first call and never
// deleted.
QApplication &App()
{
    // These are static because QApplication keeps the argc reference and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "vantorel-editor-tests";
    static char *argv[] = {name, nullptr};
    // Offscreen is used only when the environment names no platform, and it must be set before the
    // QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// The three bytes that each saved language file is expected to begin with.
const QByteArray kBom = "\xEF\xBB\xBF";

// German in the program's folder, as the program's own files lie beside it. Key
// 10003 stands twice: the first line with a key describes it, whatever its section.
const QByteArray kGerman = "[credits]\r\n"
                           "1=Hans Muster\r\n"
                           "\r\n"
                           "[TfmMain]\r\n"
                           "10003=Durchsuchen\r\n"
                           "10011=\r\n"
                           "[TfmSelfUpdate]\r\n"
                           "10003=Anderswo\r\n"
                           "31001=Aktualisieren\r\n"
                           "[TfmSelfTranslate]\r\n"
                           "32007=Laden\r\n"
                           "32012=Antwort erhalten:\r\n"
                           "32013=Senden fehlgeschlagen.\r\n";

// French in the per-user folder, with blanks around "=" as hand-edited files have.
const QByteArray kFrench = "[credits]\n"
                           "1=Jean Dupont\n"
                           "[TfmSelfUpdate]\n"
                           "10003 = Parcourir\n"
                           "10011=Tout s\xC3\xA9lectionner\n"
                           "10099=Seulement en fran\xC3\xA7"
                           "ais\n";

// One message the editor showed, recorded by the MessageShown hook in SetUp instead of being
// displayed.
struct TMessage
{
    QMessageBox::Icon Icon;
    QString Text;
};

// A part of a multipart/form-data body.
struct TFormPart
{
    // The value of the name parameter of the part's Content-Disposition header.
    QByteArray Name;
    QByteArray FileName; // empty for a plain field
    QByteArray ContentType;
    QByteArray Body;
};

// Returns the trimmed value after the first colon of the first line whose name matches without
// regard to case, or an empty array; trimming also drops the CR of a CR LF line, so
// "Content-Length: 42\r" gives "42". A line with nothing before its colon is skipped, and a
// request line such as "POST ... HTTP/1.1" has no colon and never matches.
QByteArray HeaderValue(const QByteArray &headers, const QByteArray &name)
{
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed();
    }
    return QByteArray();
}

// Finds name=value at the start of the header or after a semicolon, with optional quotes; the
// value ends at the first quote or semicolon. For 'form-data; name="file"; filename="nl.lng"',
// filename gives nl.lng, and name gives file, because "filename=" does not directly follow "; ".
QByteArray Parameter(const QByteArray &header, const char *name)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=\"?([^\";]*)\"?").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = re.match(QString::fromUtf8(header));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

// Splits a body at its boundary lines; a malformed body fails the test.
QList<TFormPart> ParseFormData(const QByteArray &body, const QByteArray &boundary)
{
    const QByteArray delimiter = "--" + boundary;
    QList<TFormPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // A delimiter followed by "--" is the closing one, and it is the only way this function
        // returns without recording a failure; a body with no delimiter at all never enters the
        // loop.
        if (body.sliced(pos).startsWith("--"))
            return parts;
        // The two bytes are skipped without being checked, so the parser assumes CR LF line ends.
        pos += 2; // the line break after the boundary
        // The CR LF in front of the next delimiter belongs to that delimiter, not to the part, so
        // a file body that itself ends in CR LF keeps those bytes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray part = body.sliced(pos, next - pos);
        // Headers and body are split at the first blank line; everything after it, binary bytes
        // included, is the body.
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split < 0)
            break;
        const QByteArray headers = part.first(split);
        const QByteArray disposition = HeaderValue(headers, "Content-Disposition");
        parts.append({Parameter(disposition, "name"), Parameter(disposition, "filename"),
                      HeaderValue(headers, "Content-Type"), part.sliced(split + 4)});
        // next points at the CR LF before the delimiter, so adding 2 puts pos on the delimiter
        // that the top of the loop expects to find there.
        pos = next + 2;
    }
    ADD_FAILURE() << "malformed multipart body";
    return parts;
}

// An HTTP server on the loopback address that answers every request alike.
class TLoopbackServer
{
public:
    TLoopbackServer()
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] { Accept(); });
    }

    // Submissions go to this home with lib/translate.php appended, which is the path
    // FieldsGoInOrderWithTheFileAsItIs checks for.
    QString HomeUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/vantorel/").arg(FServer.serverPort());
    }
    quint16 Port() const { return FServer.serverPort(); }

    // The text after "HTTP/1.1 " in the status line of every answer.
    QByteArray Status = "200 OK";
    QByteArray Answer = "Thank you, we got it.";
    // Raw header lines put just before the blank line; each must end in CR LF.
    QByteArray ExtraHeaders;
    bool Silent = false; // reads the request, never answers

    // The number of connections accepted, counted whether or not a full request arrives.
    int Connections = 0;
    // Holds only the last complete request; each new one overwrites it.
    QByteArray RequestHead; // request line and headers
    QByteArray RequestBody;

private:
    // Drains every pending connection. Each socket gets its own heap buffer, which is freed when
    // the socket is destroyed; that happens after the disconnect, through deleteLater.
    void Accept()
    {
        while (QTcpSocket *socket = FServer.nextPendingConnection()) {
            ++Connections;
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            // A request can arrive in pieces, so the handler waits first for the blank line that
            // ends the headers, then for Content-Length bytes of body. A missing Content-Length
            // reads as 0, an empty body.
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->first(end);
                const qsizetype length = HeaderValue(head, "Content-Length").toLongLong();
                // With the blank line at offset 120 and a length of 300, the handler waits until
                // the buffer holds 424 bytes.
                if (buffer->size() < end + 4 + length)
                    return;
                RequestHead = head;
                RequestBody = buffer->sliced(end + 4, length);
                // Cleared so that any later bytes on this socket start a new request.
                buffer->clear();
                // A silent server keeps the connection open and never answers, so only the
                // client's own time limit ends the exchange.
                if (Silent)
                    return;
                // The answer carries its own length and asks for the connection to be closed;
                // ExtraHeaders, for example a Location line, goes before the blank line.
                socket->write("HTTP/1.1 " + Status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(Answer.size()) + "\r\nConnection: close\r\n" + ExtraHeaders +
                              "\r\n" + Answer);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer FServer;
};

class SelfTranslateTest : public ::testing::Test
{
protected:
    // Builds the single QApplication before any widget of the suite is created.
    static void SetUpTestSuite() { App(); }

    // Each test gets a fresh temporary directory with its own user and program folders. The
    // overrides point the program-folder and roaming lookups into that directory and make the
    // user's locale en-US.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        userFolder = dir.path() + "/user/";
        programFolder = dir.path() + "/program/";
        ASSERT_TRUE(QDir().mkpath(userFolder));
        ASSERT_TRUE(QDir().mkpath(programFolder));
        Folders::SetOverride(Folders::Kind::RoamingAppData, dir.path() + "/config");
        Folders::SetOverride(Folders::Kind::Program, programFolder);
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        // German lies in the program folder and French in the user folder, so the lists draw their
        // entries from both places.
        Write(programFolder + "de.lng", kGerman);
        Write(userFolder + "fr.lng", kFrench);
        // The translator is rebuilt only after the files exist, and the user folder is passed to
        // it as its path.
        ResetTranslator();
        GetTranslatorWithPath(userFolder);
        // These hooks stand in for the editor's dialogs: messages are recorded, each question gets
        // the answer in AnswerYes, and each save dialog gets the next entry of SaveAnswers, or an
        // empty name once they run out.
        auto &hooks = TfmSelfTranslate::Hooks();
        hooks.MessageShown = [this](QMessageBox::Icon icon, const QString &text) {
            Messages.append({icon, text});
        };
        hooks.QuestionAnswer = [this](const QString &question) {
            Questions.append(question);
            return AnswerYes;
        };
        hooks.SaveDialogAnswer = [this](const QString &title, const QString &proposed) {
            SaveDialogs.append({title, proposed});
            return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
        };
    }

    // Every override, hook, storage and the application proxy is undone, so the next test starts
    // from the state SetUp builds.
    void TearDown() override
    {
        TfmSelfTranslate::ResetHooks();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ResetTranslator();
        TStorage::ResetStorages();
        Folders::Reset();
        LocaleInfo::Reset();
    }

    // An ASSERT here ends only this helper, not the calling test.
    static void Write(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A missing or unreadable file gives an empty array, so a comparison against it fails instead
    // of throwing.
    static QByteArray Read(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A missing widget records a failure that names it and then returns null.
    template <typename W> static W *Find(QWidget &form, const char *name)
    {
        W *w = form.findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static QTableWidget *Grid(QWidget &form) { return Find<QTableWidget>(form, "listTranslation"); }

    // The grid as "original | translation" lines.
    static QStringList GridRows(QWidget &form)
    {
        QStringList rows;
        QTableWidget *grid = Grid(form);
        for (int row = 0; row < grid->rowCount(); ++row)
            rows << grid->item(row, 0)->text() + " | " + grid->item(row, 1)->text();
        return rows;
    }

    // Picks the entry of a language list as a user does, by its code.
    static void Choose(QWidget &form, const char *list, const QString &code)
    {
        // Entries are matched by the code held in their item data, not by their shown text;
        // setCurrentIndex emits the same change signals as a pick by the user.
        auto *cb = Find<QComboBox>(form, list);
        for (int i = 0; i < cb->count(); ++i) {
            if (cb->itemData(i).value<TLanguageItem>().Language == code) {
                cb->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << code.toStdString() << " in " << list;
    }

    // Types text into a cell of the translation column: F2 opens its editor, the
    // text replaces the selected old one as an input method enters it (QTest
    // types ASCII only), Return ends the edit.
    static void TypeInto(QWidget &form, int row, const QString &text)
    {
        QTableWidget *grid = Grid(form);
        // The grid needs the focus and a current cell in the translation column before F2 reaches
        // that cell.
        grid->setFocus();
        grid->setCurrentCell(row, 1);
        QTest::keyClick(grid, Qt::Key_F2);
        // An opened editor takes the focus; if it is not a line edit, the helper stops at the
        // ASSERT.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the cell did not open an editor";
        // Ctrl+A selects the old text, so the insert replaces it instead of adding to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view takes the text from its editor in a queued call.
        QCoreApplication::processEvents();
    }

    // Returns the first row whose Original column equals original; on a miss it records a failure
    // and returns 0.
    static int RowOf(QWidget &form, const QString &original)
    {
        QTableWidget *grid = Grid(form);
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == original)
                return row;
        }
        ADD_FAILURE() << "no row " << original.toStdString();
        return 0;
    }

    // Runs ShowSelfTranslate and hands the shown editor to drive; the editor is
    // closed as by Escape when drive leaves it open.
    QString RunEditor(const std::function<void(TfmSelfTranslate &)> &drive,
                      const QString &urlHome = QString())
    {
        bool driven = false;
        // The zero-delay timer fires only once control is back in an event loop, which is inside
        // ShowSelfTranslate; at that point it looks among the top-level widgets for the visible
        // editor.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TfmSelfTranslate *>(w);
                if (form == nullptr || !form->isVisible())
                    continue;
                driven = true;
                // QApplication::focusWidget, which TypeInto reads, follows the active window.
                QApplication::setActiveWindow(form);
                drive(*form);
                // Rejecting stands in for Escape when drive has left the editor open.
                if (form->isVisible())
                    form->reject();
                return;
            }
        });
        // The language in force is passed in, and the result is whatever language the editor hands
        // back once it closes.
        const QString result = TfmSelfTranslate::ShowSelfTranslate(GetTranslator().Language(), "Vantorel",
                                                                   "3.0.9.0-test", urlHome);
        // False means no visible editor was found while ShowSelfTranslate was running.
        EXPECT_TRUE(driven);
        return result;
    }

    QTemporaryDir dir;
    QString userFolder;
    QString programFolder;
    QList<TMessage> Messages;
    QStringList Questions;
    // False by default, so each question the editor asks is answered No.
    bool AnswerYes = false;
    QList<QPair<QString, QString>> SaveDialogs; // title, proposed name
    // Consumed from the front, one entry for each save dialog.
    QStringList SaveAnswers;
};

TEST_F(SelfTranslateTest, NewTranslationBasedOnGermanIsSavedAndBecomesTheResult)
{
    GetTranslator().SetLanguage("de");
    const QString result = RunEditor([&](TfmSelfTranslate &form) {
        // Create mode: the user's own language-country pair as the new language,
        // the language in force as its base, and the window in that language.
        EXPECT_TRUE(Find<QRadioButton>(form, "rbCreateNewTranslation")->isChecked());
        EXPECT_TRUE(Find<QComboBox>(form, "cbLanguageLocale")->isVisible());
        EXPECT_TRUE(Find<QLabel>(form, "laBasedOn")->isVisible());
        // en-us comes from the locale override in SetUp, and the base is de because German is the
        // language in force.
        EXPECT_EQ(TfmSelfTranslate::GetSelectedLanguage(Find<QComboBox>(form, "cbLanguageLocale")), "en-us");
        EXPECT_EQ(TfmSelfTranslate::GetSelectedLanguage(Find<QComboBox>(form, "cbExistingLanguageLocale")),
                  "de");
        EXPECT_EQ(Find<QPushButton>(form, "btLoad")->text(), "Laden");
        // Each language once, under the name it has in itself.
        EXPECT_EQ(Find<QComboBox>(form, "cbLanguageLocale")->currentText(), "en - English ( United States )");
        EXPECT_EQ(Find<QComboBox>(form, "cbExistingLanguageLocale")->currentText(), "de - Deutsch");
        for (const char *list : {"cbLanguageLocale", "cbExistingLanguageLocale"}) {
            const QComboBox *cb = Find<QComboBox>(form, list);
            QSet<QString> codes;
            for (int i = 0; i < cb->count(); ++i) {
                const QString code = cb->itemData(i).value<TLanguageItem>().Language;
                EXPECT_FALSE(codes.contains(code)) << list << ": " << code.toStdString();
                codes.insert(code);
            }
        }
        // German comes from the program folder and French from the user folder.
        EXPECT_EQ(Find<QComboBox>(form, "cbExistingLanguageLocale")->count(), 2) << "de and fr have files";

        Choose(form, "cbLanguageLocale", "nl");
        EXPECT_EQ(form.TargetLanguage(), "nl");
        // nl has no file yet: the grid holds the German lines, German as "Original".
        EXPECT_EQ(GridRows(form), QStringList({"[credits] | ", "Hans Muster | Hans Muster", " | ",
                                               "[TfmMain] | ", "Durchsuchen | Durchsuchen", " | ",
                                               "[TfmSelfUpdate] | ", "Durchsuchen | Anderswo",
                                               "Aktualisieren | Aktualisieren", "[TfmSelfTranslate] | ",
                                               "Laden | Laden", "Antwort erhalten: | Antwort erhalten:",
                                               "Senden fehlgeschlagen. | Senden fehlgeschlagen."}));
        EXPECT_FALSE(form.Dirty());
        // Row 4 is 10003 under TfmMain and row 5 is 10011.
        TypeInto(form, 4, "Bladeren");
        TypeInto(form, 5, "Alles selecteren");
        EXPECT_TRUE(form.Dirty());
        QTest::mouseClick(Find<QPushButton>(form, "btSave"), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible()) << "a save closes the editor";
    });
    EXPECT_EQ(result, "nl");
    // The one question is whether to send the saved file; it gets No, so nothing is sent.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Messages.isEmpty());
    // The saved file starts with the three leading bytes and ends every line in CR LF; only the
    // two typed values differ from the German file.
    EXPECT_EQ(Read(userFolder + "nl.lng"), kBom +
                                               "[credits]\r\n1=Hans Muster\r\n\r\n[TfmMain]\r\n"
                                               "10003=Bladeren\r\n10011=Alles selecteren\r\n"
                                               "[TfmSelfUpdate]\r\n10003=Anderswo\r\n31001=Aktualisieren\r\n"
                                               "[TfmSelfTranslate]\r\n32007=Laden\r\n"
                                               "32012=Antwort erhalten:\r\n32013=Senden fehlgeschlagen.\r\n");
    // The saved file is the one the translator now finds for nl.
    EXPECT_EQ(GetTranslator().GetTranslationType("nl"), TTranlationLanguageFileType::tlftFile);
    GetTranslator().SetLanguage("nl");
    EXPECT_EQ(GetTranslator().GetTranslateStrings("TfmMain"),
              QStringList({"10003=Bladeren", "10011=Alles selecteren"}));

    // Opened again, the editor loads the saved file for nl and shows the edit.
    Questions.clear();
    const QString again = RunEditor([&](TfmSelfTranslate &form) {
        Choose(form, "cbExistingLanguageLocale", "de");
        Choose(form, "cbLanguageLocale", "nl");
        // Rows 3 to 5 cover the TfmMain section. Key 10011 is empty in German, so its Original
        // column falls back to the text from the nl file.
        EXPECT_EQ(GridRows(form).mid(3, 3), QStringList({"[TfmMain] | ", "Durchsuchen | Bladeren",
                                                         "Alles selecteren | Alles selecteren"}));
    });
    // It was opened with nl in force and closed without a save, so nl comes back.
    EXPECT_EQ(again, "nl") << "closed without saving: the language it was given";
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(SelfTranslateTest, EditingTheUsersOwnLanguageKeepsTheFilesLayout)
{
    // The locale and the renamed file make fr-fr both the user's own language and the language in
    // force, which starts the editor in edit mode.
    LocaleInfo::SetOverride(QLocale(QLocale::French, QLocale::France));
    ASSERT_TRUE(QFile::rename(userFolder + "fr.lng", userFolder + "fr-fr.lng"));
    GetTranslator().SetLanguage("fr-fr");
    const QString result = RunEditor([&](TfmSelfTranslate &form) {
        EXPECT_TRUE(Find<QRadioButton>(form, "rbEditExistingTranslation")->isChecked());
        EXPECT_FALSE(Find<QComboBox>(form, "cbLanguageLocale")->isVisible());
        EXPECT_FALSE(Find<QLabel>(form, "laBasedOn")->isVisible());
        EXPECT_EQ(form.TargetLanguage(), "fr-fr");
        // Its own base: both columns show the same texts.
        const QTableWidget *grid = Grid(form);
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Only entry rows are editable; header rows are left out of the comparison.
            if (grid->item(row, 1)->flags() & Qt::ItemIsEditable) {
                EXPECT_EQ(grid->item(row, 0)->text(), grid->item(row, 1)->text()) << row;
            }
        }
        // Row 3 holds key 10003 of the French file; row 5, typed into next, holds 10099.
        EXPECT_EQ(grid->item(3, 1)->text(), "Parcourir");
        TypeInto(form, 5, "Rien qu'en fran\u00E7ais");
        // Back to create mode, the controls of a new translation show again.
        QTest::mouseClick(Find<QRadioButton>(form, "rbCreateNewTranslation"), Qt::LeftButton);
        EXPECT_TRUE(Find<QComboBox>(form, "cbLanguageLocale")->isVisible());
        QTest::mouseClick(Find<QRadioButton>(form, "rbEditExistingTranslation"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(form, "btSave"), Qt::LeftButton);
    });
    EXPECT_EQ(result, "fr-fr");
    // Untouched lines keep their blanks; line ends become CR LF.
    EXPECT_EQ(Read(userFolder + "fr-fr.lng"),
              kBom + "[credits]\r\n1=Jean Dupont\r\n[TfmSelfUpdate]\r\n10003 = Parcourir\r\n"
                     "10011=Tout s\xC3\xA9lectionner\r\n10099=Rien qu'en fran\xC3\xA7"
                     "ais\r\n");
}

TEST_F(SelfTranslateTest, OriginalColumnShowsTheBaseTextOfEachKey)
{
    GetTranslator().SetLanguage("de");
    // Built and shown directly, without ShowSelfTranslate, so the test drives it between its own
    // calls.
    TfmSelfTranslate form;
    form.show();
    Choose(form, "cbLanguageLocale", "fr");
    // French exists: its lines fill the grid; German (the base) describes each key
    // by its first line, whatever the section; a key German lacks, or has empty,
    // shows its own text.
    EXPECT_EQ(GridRows(form),
              QStringList({"[credits] | ", "Hans Muster | Jean Dupont", "[TfmSelfUpdate] | ",
                           "Durchsuchen | Parcourir", "Tout s\u00E9lectionner | Tout s\u00E9lectionner",
                           "Seulement en fran\u00E7ais | Seulement en fran\u00E7ais"}));

    // Neither column of a header row, nor the original of an entry, can be edited.
    QTableWidget *grid = Grid(form);
    QApplication::setActiveWindow(&form);
    // These are the translation column of the credits header, both columns of the TfmSelfUpdate
    // header, and the original column of the 10003 entry.
    const std::pair<int, int> cells[] = {{0, 1}, {2, 0}, {2, 1}, {3, 0}};
    for (const auto &[row, column] : cells) {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        // No editor opened, so the focus stays on the grid.
        EXPECT_EQ(QApplication::focusWidget(), grid) << row << "," << column;
    }
    EXPECT_FALSE(form.Dirty());
}

TEST_F(SelfTranslateTest, AfterAnEditOnlyLoadReplacesTheGrid)
{
    GetTranslator().SetLanguage("de");
    TfmSelfTranslate form;
    form.show();
    QApplication::setActiveWindow(&form);
    Choose(form, "cbLanguageLocale", "nl");
    // Not edited yet: a change of either list loads again.
    Choose(form, "cbExistingLanguageLocale", "fr");
    // With French as the base, row 1 is the credits line of the French file.
    EXPECT_EQ(GridRows(form).value(1), "Jean Dupont | Jean Dupont");
    TypeInto(form, 1, "Jan de Vries");
    EXPECT_TRUE(form.Dirty());
    Choose(form, "cbExistingLanguageLocale", "de");
    Choose(form, "cbLanguageLocale", "it");
    // Once an edit is made, neither list change reloads the grid, whatever base or target is
    // picked.
    EXPECT_EQ(GridRows(form).value(1), "Jean Dupont | Jan de Vries") << "a list change kept the edit";

    QTest::mouseClick(Find<QPushButton>(form, "btLoad"), Qt::LeftButton);
    // Load rebuilds the grid from de for it, which has no file, so the typed text is lost.
    EXPECT_EQ(GridRows(form).value(1), "Hans Muster | Hans Muster") << "Load drops the edit";
    EXPECT_TRUE(form.Dirty()) << "never cleared while the window lives";
    Choose(form, "cbExistingLanguageLocale", "fr");
    // Dirty is still set, so this list change does not reload either, even though nothing was
    // edited after Load.
    EXPECT_EQ(GridRows(form).value(1), "Hans Muster | Hans Muster");

    // Neither language available any more: Load keeps the grid as it is.
    const QStringList rows = GridRows(form);
    ASSERT_TRUE(QFile::remove(programFolder + "de.lng"));
    ASSERT_TRUE(QFile::remove(userFolder + "fr.lng"));
    QTest::mouseClick(Find<QPushButton>(form, "btLoad"), Qt::LeftButton);
    // With both files gone Load finds nothing to read and the rows stay the same.
    EXPECT_EQ(GridRows(form), rows);
}

TEST_F(SelfTranslateTest, AFailedSaveAsksWhereUntilWrittenOrCancelled)
{
    GetTranslator().SetLanguage("de");
    // A folder in the way of nl.lng: the per-user folder cannot take the file.
    ASSERT_TRUE(QDir().mkpath(userFolder + "nl.lng"));
    const QString elsewhere = dir.path() + "/elsewhere.lng";

    // Cancelled: the editor stays open and nothing is written.
    RunEditor([&](TfmSelfTranslate &form) {
        Choose(form, "cbLanguageLocale", "nl");
        QTest::mouseClick(Find<QPushButton>(form, "btSave"), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
    });
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Icon, QMessageBox::Critical);
    // The text is English while German is in force; it is the editor's built-in text, since the
    // German file has no line for it.
    EXPECT_EQ(Messages[0].Text, "Could not save the language file. Please select another location");
    ASSERT_EQ(SaveDialogs.size(), 1);
    EXPECT_EQ(SaveDialogs[0].first, "Save the language file");
    // The dialog proposes the path that just failed.
    EXPECT_EQ(SaveDialogs[0].second, userFolder + "nl.lng");
    EXPECT_TRUE(Questions.isEmpty());

    // A chosen place that fails too, then one that works.
    Messages.clear();
    SaveDialogs.clear();
    // The first chosen place fails because its folder does not exist; the second can be written.
    SaveAnswers = {dir.path() + "/missing/folder/nl.lng", elsewhere};
    const QString result = RunEditor([&](TfmSelfTranslate &form) {
        Choose(form, "cbLanguageLocale", "nl");
        QTest::mouseClick(Find<QPushButton>(form, "btSave"), Qt::LeftButton);
    });
    EXPECT_EQ(result, "nl");
    // One message after the user folder fails and one after the missing folder fails.
    EXPECT_EQ(Messages.size(), 2);
    ASSERT_EQ(SaveDialogs.size(), 2);
    EXPECT_EQ(SaveDialogs[1].second, dir.path() + "/missing/folder/nl.lng") << "the last name tried";
    EXPECT_TRUE(Read(elsewhere).startsWith(kBom + "[credits]\r\n1=Hans Muster\r\n"));
    // The only question comes after the successful write.
    EXPECT_EQ(Questions.size(), 1);
}

TEST_F(SelfTranslateTest, AnEmptyGridIsNeverWritten)
{
    // No language file at all: the grid stays empty.
    ASSERT_TRUE(QFile::remove(programFolder + "de.lng"));
    ASSERT_TRUE(QFile::remove(userFolder + "fr.lng"));
    // With no language files left, the grid has nothing to load and stays empty.
    GetTranslator().SetLanguage("default");
    const QString chosen = dir.path() + "/chosen.lng";
    SaveAnswers = {chosen};
    const QString result = RunEditor([&](TfmSelfTranslate &form) {
        EXPECT_EQ(Grid(form)->rowCount(), 0);
        QTest::mouseClick(Find<QPushButton>(form, "btSave"), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_EQ(result, "default");
    // Nothing is written and no error message is shown, so the save dialog is simply asked again.
    EXPECT_EQ(SaveDialogs.size(), 2) << "at once, and again after the attempt";
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(chosen));
    // en-us is the target that the locale proposes; no file was created for it either.
    EXPECT_FALSE(QFileInfo::exists(userFolder + "en-us.lng"));
}

TEST_F(SelfTranslateTest, TextsFollowTheLanguageWhileOpenAndNotAfter)
{
    GetTranslator().SetLanguage("de");
    {
        TfmSelfTranslate form;
        // The 32xxx keys that the Italian file below sets belong to this section.
        EXPECT_EQ(form.GetTranslateSectionName(), "TfmSelfTranslate");
        EXPECT_EQ(Find<QPushButton>(form, "btLoad")->text(), "Laden");
        // Each language once, under the name it has in itself.
        EXPECT_EQ(Find<QComboBox>(form, "cbLanguageLocale")->currentText(), "en - English ( United States )");
        EXPECT_EQ(Find<QComboBox>(form, "cbExistingLanguageLocale")->currentText(), "de - Deutsch");
        for (const char *list : {"cbLanguageLocale", "cbExistingLanguageLocale"}) {
            const QComboBox *cb = Find<QComboBox>(form, list);
            QSet<QString> codes;
            for (int i = 0; i < cb->count(); ++i) {
                const QString code = cb->itemData(i).value<TLanguageItem>().Language;
                EXPECT_FALSE(codes.contains(code)) << list << ": " << code.toStdString();
                codes.insert(code);
            }
        }
        EXPECT_EQ(Find<QComboBox>(form, "cbExistingLanguageLocale")->count(), 2) << "de and fr have files";
        // German is in force, but the German file has no key for the title, so the built-in text
        // shows.
        EXPECT_EQ(form.windowTitle(), "Translate yourself! (Thank you in advance!)");
        Write(userFolder + "it.lng",
              "[TfmSelfTranslate]\n32001=Traduci!\n32008=Originale\n32020=Basato su:\n");
        // Changing the language retranslates the open form at once, without a reload.
        GetTranslator().SetLanguage("it");
        EXPECT_EQ(form.windowTitle(), "Traduci!");
        EXPECT_EQ(Grid(form)->horizontalHeaderItem(0)->text(), "Originale");
        EXPECT_EQ(Find<QLabel>(form, "laBasedOn")->text(), "Basato su:");
        EXPECT_EQ(Find<QPushButton>(form, "btLoad")->text(), "Laden")
            << "a key the file lacks keeps its text";
    }
    // The closed editor is no longer translated (the sanitizer sees a stale window).
    GetTranslator().SetLanguage("de");
}

TEST(SelfTranslateTexts, FailureMessageNamesTheSupportAddressWhenThereIsOne)
{
    TSelfTranslateTexts texts;
    // With no address only the first sentence is given; an address adds a second line.
    EXPECT_EQ(texts.SendFailedMessage(QString()), "Unable to send the file.");
    EXPECT_EQ(texts.SendFailedMessage("help@example.org"),
              "Unable to send the file.\nPlease send the file by e-mail to help@example.org.");
    // Set takes only keys of its own set: 32021 is accepted, while 10003 and 0 are refused.
    EXPECT_TRUE(texts.Set(32021, "Mail it to %1, please."));
    EXPECT_FALSE(texts.Set(10003, "Browse"));
    EXPECT_FALSE(texts.Set(0, "x"));
    // The %1 in the replacement text is filled with the address.
    EXPECT_EQ(texts.SendFailedMessage("a@b.example"),
              "Unable to send the file.\nMail it to a@b.example, please.");
}

// ---------------------------------------------------------------------------
// Submission

class SubmitTest : public SelfTranslateTest
{
protected:
    // Writes the file in the temporary directory, outside the translator's folders, and returns
    // its path.
    QString LanguageFile(const QString &name, const QByteArray &bytes)
    {
        const QString fileName = dir.path() + u'/' + name;
        Write(fileName, bytes);
        return fileName;
    }
};

TEST_F(SubmitTest, FieldsGoInOrderWithTheFileAsItIs)
{
    TLoopbackServer server;
    // Every byte value, a byte-order mark and CR LF: the file goes as it is.
    QByteArray bytes = kBom + "[TfmMain]\r\n10003=Bladeren\r\n";
    // All 256 byte values follow the text, so any recoding, line-end change or dropped zero byte
    // would show in the body compared below.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    const QString fileName = LanguageFile("nl.lng", bytes);
    EXPECT_TRUE(
        TfmSelfTranslate::SendLanguageFile("nl", fileName, "Vantorel", "3.0.9.0-test", server.HomeUrl()));

    EXPECT_TRUE(server.RequestHead.startsWith("POST /vantorel/lib/translate.php HTTP/1.1\r\n"))
        << server.RequestHead.toStdString();
    const QByteArray contentType = HeaderValue(server.RequestHead, "Content-Type");
    EXPECT_TRUE(contentType.startsWith("multipart/form-data;")) << contentType.toStdString();
    // The declared length has to equal the body the server actually received.
    EXPECT_EQ(HeaderValue(server.RequestHead, "Content-Length").toLongLong(), server.RequestBody.size());
    const QByteArray boundary = Parameter(contentType, "boundary");
    ASSERT_FALSE(boundary.isEmpty());
    const QList<TFormPart> parts = ParseFormData(server.RequestBody, boundary);
    // Four fields in a fixed order: the program, its version, the language code and then the file.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].Name, "type");
    EXPECT_EQ(parts[0].Body, "Vantorel");
    EXPECT_EQ(parts[1].Name, "version");
    EXPECT_EQ(parts[1].Body, "3.0.9.0-test");
    EXPECT_EQ(parts[2].Name, "language");
    EXPECT_EQ(parts[2].Body, "nl");
    EXPECT_EQ(parts[3].Name, "file");
    EXPECT_EQ(parts[3].FileName, "nl.lng");
    EXPECT_EQ(parts[3].ContentType, "application/octet-stream");
    EXPECT_EQ(parts[3].Body, bytes);

    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Icon, QMessageBox::Information);
    // A successful answer appears as an information message: a prefix line followed by the
    // server's body.
    EXPECT_EQ(Messages[0].Text, "Received response:\nThank you, we got it.");
}

TEST_F(SubmitTest, FilePartCarriesTheTypeOfItsExtension)
{
    TLoopbackServer server;
    const struct
    {
        const char *name;
        const char *type;
    } cases[] = {{"nl.lng", "application/octet-stream"},
                 {"notes.txt", "text/plain"},
                 {"no-extension", "application/octet-stream"},
                 {"say \"hi\".txt", "text/plain"}};
    // One server serves every case; after each post it holds that post's request.
    for (const auto &c : cases) {
        const QString fileName = LanguageFile(c.name, "10003=x\r\n");
        const TSubmitResult result =
            TfmSelfTranslate::PostLanguageFile("nl", fileName, "Vantorel", "1", server.HomeUrl());
        EXPECT_TRUE(result.Answered) << c.name << ": " << result.Error.toStdString();
        const QList<TFormPart> parts = ParseFormData(
            server.RequestBody, Parameter(HeaderValue(server.RequestHead, "Content-Type"), "boundary"));
        ASSERT_EQ(parts.size(), 4) << c.name;
        EXPECT_EQ(parts[3].ContentType, c.type) << c.name;
        // A quote in the name cannot end the header parameter.
        EXPECT_EQ(parts[3].FileName, QByteArray(c.name).replace("\"", "%22")) << c.name;
    }
}

TEST_F(SubmitTest, OnlyA2xxAnswerCounts)
{
    const QString fileName = LanguageFile("nl.lng", "10003=x\r\n");
    const struct
    {
        QByteArray status;
        QByteArray extraHeaders;
        bool answered;
    } cases[] = {
        {"200 OK", "", true},
        {"201 Created", "", true},
        {"404 Not Found", "", false},
        {"500 Internal Server Error", "", false},
        // A redirect is not followed: the file would go where no check looked.
        {"302 Found", "Location: http://example.org/elsewhere\r\n", false},
    };
    for (const auto &c : cases) {
        // A fresh server for each case keeps the count of connections per case.
        TLoopbackServer server;
        server.Status = c.status;
        server.ExtraHeaders = c.extraHeaders;
        Messages.clear();
        EXPECT_EQ(TfmSelfTranslate::SendLanguageFile("nl", fileName, "Vantorel", "1", server.HomeUrl()),
                  c.answered)
            << c.status.toStdString();
        // Exactly one connection: a failure is neither retried nor redirected.
        EXPECT_EQ(server.Connections, 1) << c.status.toStdString();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages[0].Icon, QMessageBox::Information);
        // A failure is shown with the information icon too, and its text is the failure message
        // built from the support address.
        EXPECT_EQ(Messages[0].Text,
                  c.answered ? "Received response:\nThank you, we got it."
                             : TSelfTranslateTexts().SendFailedMessage(TfmSelfTranslate::SupportAddress()))
            << c.status.toStdString();
    }
}

TEST_F(SubmitTest, FailureMessageIsInTheLanguageInForce)
{
    GetTranslator().SetLanguage("de");
    quint16 port = 0;
    {
        // The server closes its port when the block ends, and the test keeps the port number.
        TLoopbackServer closed;
        port = closed.Port();
    }
    const QString fileName = LanguageFile("nl.lng", "10003=x\r\n");
    // Nobody listens on the port any more: the connection is refused.
    EXPECT_FALSE(TfmSelfTranslate::SendLanguageFile(
        "nl", fileName, "Vantorel", "1", QStringLiteral("http://127.0.0.1:%1/vantorel/").arg(port)));
    ASSERT_EQ(Messages.size(), 1);
    const QString support = TfmSelfTranslate::SupportAddress();
    // The first line comes from the German file (key 32013); the German file has no 32021, so the
    // address line stays English.
    EXPECT_EQ(Messages[0].Text,
              support.isEmpty()
                  ? "Senden fehlgeschlagen."
                  : "Senden fehlgeschlagen.\nPlease send the file by e-mail to " + support + ".");
}

TEST_F(SubmitTest, OnlyHttpsLeavesTheMachine)
{
    // Every request would reach this server as a proxy: a refused address never does.
    TLoopbackServer proxy;
    // Any request that left the machine would reach this proxy, so a count of 0 shows that none
    // was even attempted.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.Port()));
    const QString fileName = LanguageFile("nl.lng", "10003=x\r\n");
    // Refused homes: plain http to a remote host in either case of scheme, other schemes, an empty
    // or relative home, https with no host, and hosts that only begin like loopback names.
    for (const char *home : {"http://example.org/vantorel/", "HTTP://example.org/vantorel/",
                             "ftp://127.0.0.1/", "file:///tmp/", "", "/vantorel/", "https:///vantorel/",
                             "http://127.0.0.1.example.org/", "http://localhost.example.org/"}) {
        Messages.clear();
        EXPECT_FALSE(TfmSelfTranslate::SendLanguageFile("nl", fileName, "Vantorel", "1", home)) << home;
        EXPECT_EQ(Messages.size(), 1) << home;
    }
    // Pending connections are accepted only here, so the count below reflects every attempt.
    QCoreApplication::processEvents();
    EXPECT_EQ(proxy.Connections, 0);

    for (const char *url : {"https://example.org/vantorel/lib/translate.php", "http://127.0.0.1:8080/x",
                            "http://[::1]/x", "http://localhost/x", "http://LocalHost:1/x"})
        EXPECT_TRUE(TfmSelfTranslate::IsAllowedTarget(QUrl(url))) << url;
    for (const char *url :
         {"http://example.org/x", "http://192.168.1.1/x", "ftp://127.0.0.1/x", "", "lib/translate.php"})
        EXPECT_FALSE(TfmSelfTranslate::IsAllowedTarget(QUrl(url))) << url;
    // A slash is added to the home before lib/translate.php is appended.
    EXPECT_EQ(TfmSelfTranslate::SubmissionUrl("https://example.org/vantorel"),
              QUrl("https://example.org/vantorel/lib/translate.php"));
}

TEST_F(SubmitTest, AnswerIsBoundedAndTimeIsLimited)
{
    const QString fileName = LanguageFile("nl.lng", "10003=x\r\n");
    {
        TLoopbackServer server;
        // One MiB of answer; the result keeps only the first kMaxResponseBytes of it and sets
        // Truncated.
        server.Answer = QByteArray(1024 * 1024, 'a');
        const TSubmitResult result =
            TfmSelfTranslate::PostLanguageFile("nl", fileName, "Vantorel", "1", server.HomeUrl());
        EXPECT_TRUE(result.Answered) << result.Error.toStdString();
        EXPECT_TRUE(result.Truncated);
        EXPECT_EQ(result.Response, QString(TfmSelfTranslate::kMaxResponseBytes, u'a'));
    }
    {
        TLoopbackServer server;
        server.Silent = true;
        // With the time limit at 300 ms, the upper bound of 10 seconds proves the silent server
        // did not hold the call open.
        TfmSelfTranslate::Hooks().SubmitTimeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(TfmSelfTranslate::SendLanguageFile("nl", fileName, "Vantorel", "1", server.HomeUrl()));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(server.Connections, 1);
    }
    // A file that cannot be read gives a result that is not answered.
    EXPECT_FALSE(TfmSelfTranslate::PostLanguageFile("nl", dir.path() + "/missing.lng", "Vantorel", "1",
                                                    "https://example.org/")
                     .Answered);
}

TEST_F(SubmitTest, AnswerIsShownAsPlainText)
{
    TLoopbackServer server;
    server.Answer = "<b>saved</b> <img src=\"http://example.org/x.png\">";
    // Without the hook, a real message box opens, and the timer finds and accepts it.
    TfmSelfTranslate::Hooks().MessageShown = nullptr;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                shown = box->text();
                format = box->textFormat();
                box->accept();
            }
        }
    });
    poll.start(10);
    EXPECT_TRUE(TfmSelfTranslate::SendLanguageFile("nl", LanguageFile("nl.lng", "1=x\r\n"), "Vantorel", "1",
                                                   server.HomeUrl()));
    EXPECT_EQ(format, Qt::PlainText);
    // The HTML answer is shown character for character and set as plain text.
    EXPECT_EQ(shown, "Received response:\n" + QString::fromUtf8(server.Answer));
}

TEST_F(SubmitTest, SavedFileIsSentWhenTheUserSaysYes)
{
    TLoopbackServer server;
    GetTranslator().SetLanguage("de");
    // Answering Yes to the question after the save sends the saved file to the server.
    AnswerYes = true;
    const QString result = RunEditor(
        [&](TfmSelfTranslate &form) {
            Choose(form, "cbLanguageLocale", "nl");
            QTest::mouseClick(Find<QPushButton>(form, "btSave"), Qt::LeftButton);
        },
        server.HomeUrl());
    EXPECT_EQ(result, "nl");
    const QList<TFormPart> parts = ParseFormData(
        server.RequestBody, Parameter(HeaderValue(server.RequestHead, "Content-Type"), "boundary"));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[1].Body, "3.0.9.0-test");
    EXPECT_EQ(parts[2].Body, "nl");
    // The file part carries exactly the bytes that were saved in the user folder.
    EXPECT_EQ(parts[3].Body, Read(userFolder + "nl.lng"));
    ASSERT_EQ(Messages.size(), 1);
    // The prefix comes from the German file (key 32012) because German is in force.
    EXPECT_EQ(Messages[0].Text, "Antwort erhalten:\nThank you, we got it.");
}

TEST_F(SubmitTest, HomeUrlComesFromTheSettingWhenSet)
{
    TStorage::AppStorage().AssignFile(dir.path() + "/Vantorel.ini");
    TStorage::AppStorage().WriteString("homeurl", "http://127.0.0.1:8080/mirror");
    // A trailing slash is added to the setting when it lacks one.
    EXPECT_EQ(TfmSelfTranslate::DefaultUrlHome(), "http://127.0.0.1:8080/mirror/");
    TStorage::AppStorage().WriteString("homeurl", "https://example.org/vantorel/");
    EXPECT_EQ(TfmSelfTranslate::DefaultUrlHome(), "https://example.org/vantorel/");
}

} // namespace
