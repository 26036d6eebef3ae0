#pragma once

#include <QDialog>

// The About box: the program's icon, name and version, the years and the maker,
// and links to the product's page and the maker's site.
class TfmAbout : public QDialog
{
    Q_OBJECT

public:
    // Fills and shows the box modally, centred on owner. productURL may be empty
    // (a build that knows no web site): then no link is shown.
    static void ShowForm(QWidget *owner, const QString &ProductName, const QString &ProductVersion,
                         const QString &ProductURL, int FirstYear);
    // "Copyright © 2008, 2026 Tamberlyn": one year while the clock is still in
    // the first one.
    static QString GetCopyright(int FirstYear);
    // Where the product link leads: the page with the running version asked for.
    static QString ProductTarget(const QString &ProductURL, const QString &ProductVersion);

    TfmAbout(QWidget *owner, const QString &ProductName, const QString &ProductVersion, const QString &ProductURL,
             int FirstYear);
};
