#include "services/gui/AboutBox.h"

#include "i18n/gui/PlainTexts.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char *const kMaker = "Tamberlyn";

// The label has no parent yet; the layout it is added to gives it one. Both the href and the shown
// text are HTML-escaped, so an address holding quotes or angle brackets cannot break out of the
// attribute.
QLabel *Link(const QString &text, const QString &target, const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    // The shown text is the address itself; escaped, since it is no markup.
    label->setText(QStringLiteral("<a href=\"%1\"><b>%2</b></a>")
                       .arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // linkActivated hands over the href, that is the escaped-back target, which is then opened in
    // the desktop's default handler.
    QObject::connect(label, &QLabel::linkActivated,
                     [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    return label;
}

// The maker's site: the root of the product's page.
QString MakerSite(const QString &productURL)
{
    // Only the scheme and host are kept, so any port, user info, path, query and fragment are
    // dropped. An unparsable address, or one with no host, gives an empty string, and the caller
    // then shows no second link.
    const QUrl url(productURL);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    return url.scheme() + QStringLiteral("://") + url.host() + u'/';
}

} // namespace

QString TfmAbout::GetCopyright(int FirstYear)
{
    // When the current year is past FirstYear, the text holds both years joined by a comma and a
    // space. In the first year, or when the clock reads an earlier year, it holds FirstYear alone.
    const int year = DateTimeUtil::YearOf(Clock::Today());
    const QString years = year > FirstYear ? QStringLiteral("%1, %2").arg(FirstYear).arg(year)
                                           : QString::number(FirstYear);
    return QStringLiteral("Copyright \u00A9 %1 %2").arg(years, QLatin1String(kMaker));
}

QString TfmAbout::ProductTarget(const QString &ProductURL, const QString &ProductVersion)
{
    // Percent-encoding keeps the version a single query value; a version "2.1 beta" becomes
    // "2.1%20beta".
    return ProductURL + QStringLiteral("?version=") + QString::fromUtf8(QUrl::toPercentEncoding(ProductVersion));
}

TfmAbout::TfmAbout(QWidget *owner, const QString &ProductName, const QString &ProductVersion,
                   const QString &ProductURL, int FirstYear)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TfmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    image->setAlignment(Qt::AlignCenter);
    auto *name = PlainLabel(ProductName);
    name->setObjectName(QStringLiteral("laProductName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setAlignment(Qt::AlignCenter);
    // The version carries the origin tag of a file beside the program: no markup either.
    auto *version = PlainLabel(QStringLiteral("Version ") + ProductVersion);
    version->setObjectName(QStringLiteral("laVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto *copyright = PlainLabel(GetCopyright(FirstYear));
    copyright->setObjectName(QStringLiteral("laCopyright"));
    copyright->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(copyright);
    if (!ProductURL.isEmpty()) {
        // The shown text is the bare address; the target carries the running version.
        layout->addWidget(Link(ProductURL, ProductTarget(ProductURL, ProductVersion), "www"));
        const QString maker = MakerSite(ProductURL);
        if (!maker.isEmpty())
            layout->addWidget(Link(maker, maker, "laMakerSite"));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(334, 190);
    if (owner) {
        // adjustSize runs first so rect() reflects the laid-out size; otherwise the box would be
        // centred by its default size.
        adjustSize();
        move(owner->frameGeometry().center() - rect().center());
    }
}

void TfmAbout::ShowForm(QWidget *owner, const QString &ProductName, const QString &ProductVersion,
                        const QString &ProductURL, int FirstYear)
{
    // The dialog lives on the stack; exec blocks until OK or close, and the box is destroyed when
    // ShowForm returns.
    TfmAbout box(owner, ProductName, ProductVersion, ProductURL, FirstYear);
    box.exec();
}
