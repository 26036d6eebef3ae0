/*
 * Builds the modal first-start notice from six language-file lines. NoticeLine escapes each line
 * and then restores only the line-break tag, and the constructor lays out the text in a scroll
 * area above the guide and OK buttons.
 */
#include "app/gui/FirstNotice.h"

#include "app/gui/WindowTexts.h"
#include "i18n/gui/PlainTexts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

QString TConverterFirstNotice::NoticeLine(const QString &text)
{
    // The patterns match the tags in their escaped form, because escaping happens first. For
    // example, "a<br/>b" becomes "a&lt;br/&gt;b" and then "a<br>b".
    static const QRegularExpression lineBreak(QStringLiteral("&lt;br\\s*/?&gt;"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listItemEnd(QStringLiteral("&lt;/li&gt;"),
                                                QRegularExpression::CaseInsensitiveOption);
    return text.toHtmlEscaped().replace(lineBreak, QStringLiteral("<br>")).remove(listItemEnd);
}

QString TConverterFirstNotice::NoticeText(const TWindowTexts &texts)
{
    QStringList lines;
    // The keys from NoticeLine1 to NoticeLine6 are stepped through as consecutive integers.
    for (int key = WindowText::NoticeLine1; key <= WindowText::NoticeLine6; ++key)
        lines << NoticeLine(texts.Text(key));
    return lines.join(QStringLiteral("<br>"));
}

TConverterFirstNotice::TConverterFirstNotice(QWidget *owner, const QString &caption, const QString &helpURL,
                                             const TWindowTexts &texts)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TConverterFirstNotice"));
    setWindowTitle(caption);
    setModal(true);

    auto *text = new QLabel(NoticeText(texts));
    text->setObjectName(QStringLiteral("laNotice"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setOpenExternalLinks(true);
    text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    text->setContentsMargins(20, 12, 20, 12);
    auto *scroll = new QScrollArea;
    scroll->setWidget(text);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto *guide = new QPushButton(texts.Text(WindowText::OpenGuide));
    guide->setObjectName(QStringLiteral("btOpenGuide"));
    auto *ok = new QPushButton(texts.Text(WindowText::Ok));
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    const QString notAvailable = texts.Text(WindowText::GuideNotAvailable);
    connect(guide, &QPushButton::clicked, this, [this, helpURL, notAvailable] {
        // An empty help address, or a failure to open it, shows the "not available" message
        // instead.
        if (helpURL.isEmpty() || !QDesktopServices::openUrl(QUrl(helpURL)))
            ShowPlainMessage(this, QMessageBox::Information, windowTitle(), notAvailable);
    });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 8, 20, 12);
    bar->addWidget(guide);
    bar->addStretch(1);
    bar->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addLayout(bar);

    if (owner) {
        // The notice is sized at 70% by 80% of the owner; an owner of 1000×800 gives 700×640. It
        // is centred on the owner's frame after resizing, so the new size is used.
        resize(owner->width() * 7 / 10, owner->height() * 8 / 10);
        const QRect r = owner->frameGeometry();
        move(r.center() - rect().center());
    } else {
        resize(300, 200);
    }
}

void TConverterFirstNotice::Show(QWidget *owner, const QString &caption, const QString &helpURL,
                                 const TWindowTexts &texts)
{
    TConverterFirstNotice notice(owner, caption, helpURL, texts);
    // Blocks until the notice is closed. The dialog lives on the stack and is destroyed on return.
    notice.exec();
}
