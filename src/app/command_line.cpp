/*
 * Turns the program's arguments into one run and returns its exit code. ParseCommandLineOptions
 * separates options from positional arguments and checks option values, through TakesValue and
 * TakeValue, into the output overrides. RunVantorel first handles the "setup" form, then reports
 * parse errors, --help and --version, and then hands the parsed command line to TfmMain. When
 * TfmMain judges the run quiet, RunQuiet converts or lists under a display-less application object
 * and afterwards clears the account, security and storage registries. Otherwise a window is
 * started, but only if one was supplied and a display is named.
 */
#include "app/command_line.h"

#include "app/QuietMainWindowUI.h"
#include "app/settings/settings_helper.h"
#include "platform/AppIdentity.h"
#include "platform/TextHelpers.h"
#include "services/UpdateFolder.h"
#include "services/self_updater.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Prints text as it is: only for the program's own texts, where line breaks
// are meant. Anything taken from arguments or files goes through EscapeControls.
void Print(std::FILE *stream, const QString &text)
{
    // The UTF-8 bytes are written unchanged, and the flush makes the text appear before anything
    // the run writes afterwards.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The item of items that text names, ignoring letter case; empty when none.
QString FindItem(const QStringList &items, const QString &text)
{
    // The list's own spelling is returned, so "usd" becomes "USD" and "unicode" becomes "Unicode".
    for (const QString &item : items) {
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return item;
    }
    return QString();
}

// Matches a date order written with any separators and in any case. It keeps only the letters,
// upper-cased, and compares them with each item stripped of its slashes. For an item written
// "D/M/Y", "d-m-y" gives "DMY", which matches and returns "D/M/Y". The result is empty when
// nothing matches.
QString DateOrderItem(const QString &text)
{
    QString letters;
    for (QChar c : text) {
        if (c.isLetter())
            letters += c.toUpper();
    }
    for (const QString &item : TfmMain::InputDateFormatItems()) {
        if (QString(item).remove(u'/') == letters)
            return item;
    }
    return QString();
}

// Reads one option with its value; false with error set when it is unusable.
bool TakeValue(const QString &name, const QString &value, TOutputOverrides &o, QString &error)
{
    // Sets the message and yields false, so each branch can reject with a single return and the
    // caller sees a filled error.
    auto invalid = [&](const QString &valid) {
        error = QStringLiteral("invalid value \"%1\" for --%2; %3").arg(value, name, valid);
        return false;
    };
    if (name == u"target") {
        const QStringList items = TfmMain::TargetItems();
        const QString item = FindItem(items, value);
        if (item.isEmpty())
            return invalid(QStringLiteral("one of: ") + items.join(QStringLiteral(", ")));
        o.Target = item;
    } else if (name == u"encoding") {
        QString item = FindItem(TfmMain::EncodingItems(), value);
        // "UTF8" and "UTF-8" are only tried when no listed name matched, and both are mapped to
        // the "Unicode" item.
        if (item.isEmpty() && (value.compare(u"UTF8", Qt::CaseInsensitive) == 0 ||
                               value.compare(u"UTF-8", Qt::CaseInsensitive) == 0))
            item = QStringLiteral("Unicode");
        if (item.isEmpty())
            return invalid(QStringLiteral("one of: ") + TfmMain::EncodingItems().join(QStringLiteral(", ")));
        o.Encoding = item;
    } else if (name == u"account-type") {
        // The account type is not checked against the list. Any non-blank text is accepted after
        // trimming and upper-casing, so " checking " is stored as "CHECKING".
        if (value.trimmed().isEmpty())
            return invalid(QStringLiteral("an OFX account type such as ") +
                           TfmMain::AccountTypeItems().join(QStringLiteral(", ")));
        o.AccountType = value.trimmed().toUpper();
    } else if (name == u"account") {
        // Account, bank id and branch id are stored exactly as given, untrimmed and possibly
        // empty.
        o.AccountNumber = value;
    } else if (name == u"bank-id") {
        o.BankID = value;
    } else if (name == u"branch-id") {
        o.BranchID = value;
    } else if (name == u"currency") {
        const QString item = FindItem(TfmMain::CurrencyItems(), value.trimmed());
        if (item.isEmpty())
            return invalid(QStringLiteral("a three-letter currency code such as USD, EUR, GBP"));
        o.Currency = item;
    } else if (name == u"balance") {
        bool ok = false;
        const double balance = value.trimmed().toDouble(&ok);
        // Texts such as "inf" or "nan" can parse as numbers, so a value is also rejected when it
        // is not finite.
        if (!ok || !std::isfinite(balance))
            return invalid(QStringLiteral("a number with \".\" as decimal mark, such as 1234.56"));
        o.Balance = balance;
    } else if (name == u"date-order") {
        const QString item = DateOrderItem(value);
        if (item.isEmpty())
            return invalid(QStringLiteral("one of: ") +
                           TfmMain::InputDateFormatItems().join(QStringLiteral(", ")));
        o.DateOrder = item;
    } else {
        error = QStringLiteral("unknown option --%1").arg(name);
        return false;
    }
    return true;
}

// Must name exactly the options that TakeValue handles. A name listed here but missing there is
// reported as an unknown option.
bool TakesValue(const QString &name)
{
    static const QStringList names{
        QStringLiteral("target"),   QStringLiteral("encoding"), QStringLiteral("account-type"),
        QStringLiteral("account"),  QStringLiteral("bank-id"),  QStringLiteral("branch-id"),
        QStringLiteral("currency"), QStringLiteral("balance"),  QStringLiteral("date-order"),
    };
    return names.contains(name);
}

int RunQuietOrThrow(int &argc, char **argv, bool listOnly)
{
    // An application object without a display: the quiet path runs on machines
    // that have none.
    QCoreApplication app(argc, argv);
    TQuietMainWindowUI ui;
    int code = kExitFailed;
    {
        TfmMain fm(ui);
        const bool written = fm.FormCreate();
        if (listOnly) {
            QTextStream out(stdout);
            fm.WriteListing(out);
            out.flush();
            // A listing counts as a success when any input was read. A conversion also needs the
            // output to have been written.
            code = fm.CommandLineResult().InputsRead > 0 ? kExitOk : kExitFailed;
        } else {
            code = written && fm.CommandLineResult().InputsRead > 0 ? kExitOk : kExitFailed;
        }
        // An argument error found while starting up overrides any success or failure with the
        // usage exit code.
        if (!fm.CommandLineResult().ArgumentError.isEmpty()) {
            Print(stderr, QStringLiteral("vantorel: %1\nTry \"vantorel --help\".\n")
                              .arg(EscapeControls(fm.CommandLineResult().ArgumentError)));
            code = kExitUsage;
        }
        fm.FormDestroy();
    }
    TAccountRegistry::DestroyAll();
    TSecurityRegistry::Clear();
    TStorage::ResetStorages();
    return code;
}

int RunQuiet(int &argc, char **argv, bool listOnly)
{
    try {
        return RunQuietOrThrow(argc, argv, listOnly);
    } catch (const std::bad_alloc &) {
        // Whatever was being written is dropped with its temporary file while the
        // stack unwinds, so an existing output keeps its content. No allocation here.
        std::fputs("vantorel: the input is too large for the memory available; nothing was written\n",
                   stderr);
        // The throw skipped the cleanup in RunQuietOrThrow, so it is repeated here.
        TAccountRegistry::DestroyAll();
        TSecurityRegistry::Clear();
        TStorage::ResetStorages();
        return kExitFailed;
    }
}

} // namespace

QString CommandLineUsage()
{
    // The %1 placeholder receives the target names, joined with commas.
    return QStringLiteral(
               "Usage: vantorel [options] [profile] input... output.ofx\n"
               "       vantorel --list [options] input...\n"
               "       vantorel [--load] [input...]      (the window)\n"
               "Converts QIF, OFX-family (.qif, .ofx, .qfx, .qbo) and bank CSV files (.csv, .tsv)\n"
               "into one OFX 1.02 file.\n"
               "The output settings are those stored by the window; the options below change\n"
               "them for this run only and store nothing.\n"
               "\n"
               "  --target NAME              the program that imports the file: %1\n"
               "  --encoding NAME            Western, Unicode (UTF-8 with byte-order mark), Hebrew, "
               "Japanese\n"
               "  --account-type TYPE        account type of accounts whose file does not tell:\n"
               "                             CHECKING, SAVINGS, CREDIT CARD, CREDITLINE, INVESTMENT, ...\n"
               "  --account NUMBER           account number of accounts whose file does not tell\n"
               "  --bank-id ID               bank id (routing number)\n"
               "  --branch-id ID             branch id\n"
               "  --currency CODE            currency of accounts whose file does not tell (USD, EUR, ...)\n"
               "  --balance AMOUNT           end balance of every statement, such as 1234.56\n"
               "  --date-order ORDER         M/D/Y, D/M/Y or Y/M/D: how to read dates that fit more than "
               "one\n"
               "  --deterministic-reference  make each transaction's reference from its date, amount, payee, "
               "check\n"
               "  --no-payee-memo-duplicate  leave the memo empty when the file has none\n"
               "  --partial                  convert what could be read of an input that seems cut short\n"
               "                             (without it, nothing is written and the exit code is 1)\n"
               "  --list                     print the transactions of the inputs instead of converting\n"
               "  --load                     open the window with the inputs loaded\n"
               "  --help                     show this text\n"
               "  --version                  show the version\n"
               "\n"
               "A profile is the name of a mapping profile in the \"CSV Mappings\" folder: CSV inputs\n"
               "are read with it (without one their columns are recognised; --list tells how).\n"
               "The output \"-\" is standard output. What had to be guessed while reading (dates or\n"
               "amounts that could not be read, a file cut short) is told on standard error.\n"
               "The exit code is 0 when the output was written with at least one transaction.\n")
        .arg(TfmMain::TargetItems().join(QStringLiteral(", ")));
}

TCommandLineOptions ParseCommandLineOptions(const QStringList &arguments)
{
    TCommandLineOptions result;
    TOutputOverrides &o = result.CommandLine.Overrides;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // A lone "-" (standard output) and anything after "--" count as positional arguments, not
        // options.
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            result.CommandLine.Arguments << arg;
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = arg.mid(2);
        std::optional<QString> value;
        // The option is split at its first "=", so "--balance=1=2" gives the name "balance" and
        // the value "1=2".
        const qsizetype eq = name.indexOf(u'=');
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (TakesValue(name)) {
            if (!value) {
                // A value-taking option written without "=" consumes the next argument even if
                // that argument starts with "--": "--account --list" sets the account to "--list".
                if (i + 1 >= arguments.size()) {
                    result.Error = QStringLiteral("option --%1 needs a value").arg(name);
                    return result;
                }
                value = arguments[++i];
            }
            // Parsing stops at the first error, and the partly filled result is returned with
            // Error set.
            if (!TakeValue(name, *value, o, result.Error))
                return result;
            continue;
        }
        // A flag written as "--name=value" is rejected here, before its name is checked, so
        // "--foo=1" is reported as taking no value.
        if (value) {
            result.Error = QStringLiteral("option --%1 takes no value").arg(name);
            return result;
        }
        if (name == u"help")
            result.Help = true;
        else if (name == u"version")
            result.Version = true;
        else if (name == u"list")
            result.CommandLine.ListOnly = true;
        else if (name == u"load")
            result.CommandLine.LoadInputs = true;
        else if (name == u"deterministic-reference")
            o.DeterministicReference = true;
        else if (name == u"partial")
            result.CommandLine.Partial = true;
        else if (name == u"no-payee-memo-duplicate")
            o.PayeeMemoDuplicate = false;
        else {
            result.Error = QStringLiteral("unknown option %1").arg(arg);
            return result;
        }
    }
    // Checked only after all arguments are read, so the order in which the two options appear does
    // not matter.
    if (result.CommandLine.ListOnly && result.CommandLine.LoadInputs)
        result.Error = QStringLiteral("--list and --load cannot be used together");
    return result;
}

bool DisplayAvailable()
{
    // Any one of these variables being non-empty counts as a display.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

int RunVantorel(int &argc, char **argv, const QStringList &arguments, const TWindowStart &window)
{
    bool setupMode = false;
    // Recognised only when there are exactly two arguments. In setup mode the other arguments are
    // never parsed as options.
    if (arguments.size() == 2 && arguments[0] == u"setup") {
        // Started by the update of an older copy: replace it and start it. The
        // update's download folder has served its purpose either way.
        const QString self = TSelfUpdater::RunningExecutable();
        const bool installed = TSelfUpdater::IsInstalledProgram(arguments[1]);
        const bool replaced = installed && TSelfUpdater::CopyMe(self, arguments[1]);
        // The folder is removed whether or not the destination turns out to be installed.
        TUpdateFolder::RemoveProgramFolder(self);
        if (!installed) {
            Print(stderr, QStringLiteral("vantorel: setup: %1 is not an installed copy of the program; "
                                         "nothing was replaced\n")
                              .arg(EscapeControls(arguments[1])));
            return kExitUsage;
        }
        // When copying or restarting fails, the run continues to the window start with SetupMode
        // set.
        if (replaced && TSelfUpdater::StartMe(arguments[1]))
            return kExitOk;
        setupMode = true;
    }

    TCommandLineOptions options;
    if (!setupMode)
        options = ParseCommandLineOptions(arguments);
    options.CommandLine.SetupMode = setupMode;

    // The error is checked before --help and --version, so "--help --bogus" reports the bogus
    // option.
    if (!options.Error.isEmpty()) {
        Print(stderr, QStringLiteral("vantorel: %1\nTry \"vantorel --help\".\n").arg(EscapeControls(options.Error)));
        return kExitUsage;
    }
    if (options.Help) {
        Print(stdout, CommandLineUsage());
        return kExitOk;
    }
    if (options.Version) {
        Print(stdout, QStringLiteral("%1 %2\n").arg(AppIdentity::InternalName(), AppIdentity::VersionText()));
        return kExitOk;
    }

    // Must come before isCommandLineQuiet, which decides from the command line set here.
    TfmMain::SetCommandLine(options.CommandLine);
    if (TfmMain::isCommandLineQuiet())
        return RunQuiet(argc, argv, options.CommandLine.ListOnly);

    // Reaching this point with --list means the run was not judged quiet, so a listing cannot be
    // made.
    if (options.CommandLine.ListOnly) {
        Print(stderr, QStringLiteral("vantorel: --list needs at least one input\n"));
        return kExitUsage;
    }
    // A run with no window function, or with no display, ends with a hint about converting from
    // the command line.
    if (window && DisplayAvailable())
        return window(argc, argv);
    Print(stderr, QStringLiteral("vantorel: no display was found for the window; convert from the command line:\n"
                                 "  vantorel [options] [profile] input... output.ofx\n"
                                 "Try \"vantorel --help\".\n"));
    return kExitUsage;
}
