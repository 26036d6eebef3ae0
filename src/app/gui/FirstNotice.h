#pragma once

#include <QDialog>

class TWindowTexts;

// The notice shown once, at the first start on a machine: what to set before the
// first conversion. Its links open in the browser; "Open guide" opens the help
// page.
class TConverterFirstNotice : public QDialog
{
    Q_OBJECT

public:
    // owner: the main window it is centred on and sized after (may be null).
    TConverterFirstNotice(QWidget *owner, const QString &caption, const QString &helpURL,
                          const TWindowTexts &texts);
    // The notice's text as rich text, in the window's current language: its six
    // lines joined by line breaks.
    static QString NoticeText(const TWindowTexts &texts);
    // One line of the notice as rich text that shows the line's characters. The
    // lines come from language files, so nothing in them is taken as markup but
    // the two tags the notice's own texts have always carried: "<br>", a line
    // break, and a stray "</li>", which never showed and is dropped.
    static QString NoticeLine(const QString &text);
    // Shows the notice modally.
    static void Show(QWidget *owner, const QString &caption, const QString &helpURL, const TWindowTexts &texts);
};
