#include "app/gui/FirstNotice.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

QString TConverterFirstNotice::NoticeText()
{
    const QStringList lines{
        QStringLiteral("IMPORTANT! Please read below."),
        QStringLiteral("<br>Before converting, make sure to set the following:"),
        QStringLiteral("- Account Type - Checking or Credit Card, make sure to select it before converting"),
        QStringLiteral("- Account # - Enter actual account number, change for different accounts"),
        QStringLiteral("- Bank ID - Leave empty unless you know you need to set it</li>"),
        QStringLiteral("- Backup your accounting software data file before importing"),
    };
    return lines.join(QStringLiteral("<br>"));
}

TConverterFirstNotice::TConverterFirstNotice(QWidget *owner, const QString &caption, const QString &helpURL)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TConverterFirstNotice"));
    setWindowTitle(caption);
    setModal(true);

    auto *text = new QLabel(NoticeText());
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

    auto *guide = new QPushButton(tr("Open guide"));
    guide->setObjectName(QStringLiteral("btOpenGuide"));
    auto *ok = new QPushButton(tr("Ok"));
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(guide, &QPushButton::clicked, this, [this, helpURL] {
        if (helpURL.isEmpty() || !QDesktopServices::openUrl(QUrl(helpURL)))
            QMessageBox::information(this, windowTitle(),
                                     tr("The guide is not available in this version of the program."));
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
        resize(owner->width() * 7 / 10, owner->height() * 8 / 10);
        const QRect r = owner->frameGeometry();
        move(r.center() - rect().center());
    } else {
        resize(300, 200);
    }
}

void TConverterFirstNotice::Show(QWidget *owner, const QString &caption, const QString &helpURL)
{
    TConverterFirstNotice notice(owner, caption, helpURL);
    notice.exec();
}
