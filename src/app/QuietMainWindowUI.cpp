/*
 * Implements the window-less interface by writing to a C stream. Messages and notes each become
 * one prefixed line, dialogs return empty results as if cancelled, and opening documents or
 * processing events does nothing. Progress is one terminal line that is redrawn in place and
 * throttled by a timer. WriteLine ends any progress first, so a message never shares a line with a
 * progress display.
 */
#include "app/QuietMainWindowUI.h"

#include "i18n/TextFill.h"
#include "platform/AppIdentity.h"
#include "platform/TextHelpers.h"

#include <unistd.h>

namespace {

// A step shorter than this shows no progress at all.
constexpr qint64 kQuietMs = 700;
// The shortest gap between two progress redraws once the quiet period has passed.
constexpr qint64 kRefreshMs = 200;

} // namespace

// Progress is on only when there is a stream and it is a terminal, so output sent to a file or
// pipe gets no carriage-return redraws.
TQuietMainWindowUI::TQuietMainWindowUI(std::FILE *stream)
    : TQuietMainWindowUI(stream, stream && isatty(fileno(stream)))
{
}

TQuietMainWindowUI::TQuietMainWindowUI(std::FILE *stream, bool showProgress)
    : FStream(stream), FShowProgress(showProgress)
{
}

void TQuietMainWindowUI::WriteLine(const QString &text)
{
    if (!FStream)
        return;
    // Erases a progress line on screen and resets the timer, so the message starts on a clean line
    // and the next step waits through the quiet period again.
    EndProgress();
    // Each line gets the lower-cased internal name as a prefix, and the text passes through
    // EscapeControls.
    const QByteArray line =
        (AppIdentity::InternalName().toLower() + QStringLiteral(": ") + EscapeControls(text)).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), FStream);
    std::fflush(FStream);
}

void TQuietMainWindowUI::ShowMessage(const QString &text)
{
    WriteLine(text);
}

QStringList TQuietMainWindowUI::ExecuteOpenDialog(const TFileDialogState &)
{
    return QStringList();
}

QString TQuietMainWindowUI::ExecuteSaveDialog(const TFileDialogState &)
{
    return QString();
}

void TQuietMainWindowUI::ProcessEvents() {}

void TQuietMainWindowUI::OpenDocument(const QString &) {}

void TQuietMainWindowUI::ShowProgress(const QString &step, qint64 count)
{
    if (!FShowProgress || !FStream)
        return;
    // The first call of a step only starts the clock and shows nothing.
    if (!FSince.isValid()) {
        FSince.start();
        return;
    }
    const qint64 now = FSince.elapsed();
    // Example: calls at 100 ms and 600 ms show nothing, and one at 750 ms draws the line and sets
    // FLastShown to 750. After that, nothing is drawn before 950 ms.
    if (now < kQuietMs || (FLastShown >= 0 && now - FLastShown < kRefreshMs))
        return;
    FLastShown = now;
    // The carriage return goes back to the line start, and the ESC [K sequence erases what remains
    // of the older, longer text. There is no newline, so the next redraw overwrites this one.
    const QByteArray text = FillText(u"\r%1: %2 transactions\x1b[K", EscapeControls(step), count).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), FStream);
    std::fflush(FStream);
    FProgressOnScreen = true;
}

void TQuietMainWindowUI::EndProgress()
{
    if (FProgressOnScreen && FStream) {
        // Progress is cleared only if it was actually drawn, so a step too short to show anything
        // leaves the stream untouched.
        std::fputs("\r\x1b[K", FStream);
        std::fflush(FStream);
    }
    FProgressOnScreen = false;
    FSince.invalidate();
    FLastShown = -1;
}

void TQuietMainWindowUI::CommandLineNote(const QString &text)
{
    WriteLine(text);
}
