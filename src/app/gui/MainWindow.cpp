// The main window's widgets, and how they hand their events to the workbench.

#include "app/gui/MainWindow.h"
#include "app/gui/QtTranslations.h"
#include "i18n/Plural.h"

#include "app/gui/CurrencyBox.h"
#include "app/gui/FileDialogs.h"
#include "app/gui/FirstNotice.h"
#include "app/gui/Keyboard.h"
#include "app/gui/TransactionModel.h"
#include "app/gui/WindowPlacement.h"
#include "app/settings/settings_helper.h"
#include "app/view/ParsedTransactionView.h"
#include "formats/csv/CsvProfile.h"
#include "i18n/Translator.h"
#include "i18n/gui/PlainTexts.h"
#include "i18n/gui/SelfTranslate.h"
#include "model/ParsedTransaction.h"
#include "platform/AppIdentity.h"
#include "services/gui/AboutBox.h"
#include "services/gui/SelfUpdate.h"
#include "Version.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Rows measured when the columns are fitted to their texts: enough to see the
// usual width of a column, few enough for a million rows.
constexpr int kFitRows = 200;

// A page of the program's web site; empty when this build knows no site.
QString SitePage(const char *path)
{
    // The macro is fixed when the program is built. A trailing slash is added when it is missing,
    // so that "home" and "vantorel/help" join as "home/vantorel/help" rather than running
    // together.
    QString home = QStringLiteral(VANTOREL_HOME_URL);
    if (home.isEmpty())
        return QString();
    if (!home.endsWith(u'/'))
        home += u'/';
    return home + QLatin1String(path);
}

QString HelpPageURL()
{
    return SitePage("vantorel/help");
}

QString ProductPageURL()
{
    return SitePage("vantorel/");
}

// Gives a widget its object name and returns it, so that it can be created and named in one
// expression. Hints, ApplyTexts' menu lookup and CaptionOf all find widgets by these names.
template <typename W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// With a buddy, the label's Alt letter moves the focus to that control.
QLabel *Label(const QString &text, const char *name, QWidget *buddy = nullptr)
{
    auto *label = Named(PlainLabel(text), name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The caption of a label with its colon ("Bank ID" -> "Bank ID:").
QString WithColon(const QString &text)
{
    // A text that already ends in a colon is returned as it is, so a translation that brings its
    // own colon never gets a second one.
    return text.endsWith(u':') ? text : text + u':';
}

// A check box whose long caption wraps instead of widening the panel: the box
// and a label beside it; a click on the label clicks the box.
class TWrappingCaption : public QLabel
{
public:
    // The object name is the box's name plus "Caption". CaptionOf finds the label by exactly that
    // name, so both must change together.
    TWrappingCaption(const QString &text, QCheckBox *box) : FBox(box)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setObjectName(box->objectName() + QStringLiteral("Caption"));
        setBuddy(box);
    }

protected:
    // The click only counts when the button is released inside the label. A press that is dragged
    // off the label is dropped, as it would be on a real button.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            FBox->click();
    }

private:
    // The box this caption clicks. It is a sibling in the same row and is not owned by the label.
    QCheckBox *FBox;
};

// The box gets no text of its own; the caption carries it. The accessible name is set on the box
// so that it still has a name when read without the label.
QWidget *WrappingCheckBox(QCheckBox *box, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto *caption = new TWrappingCaption(text, box);
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(caption, 1);
    box->setAccessibleName(text);
    return row;
}

// The caption of a check box made by WrappingCheckBox.
QLabel *CaptionOf(QCheckBox *box)
{
    // Looks for the "<box name>Caption" label among the box's siblings. The result is null for a
    // box not made by WrappingCheckBox, and ApplyTexts uses it without checking.
    return box->parentWidget()->findChild<QLabel *>(box->objectName() + QStringLiteral("Caption"));
}

// Sets the wait cursor for its lifetime and restores it when it goes out of scope. Copies are
// deleted, so each set is undone exactly once.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// The separators the separator box offers besides "auto".
constexpr char16_t kSeparators[] = {u',', u';', u'\t', u'|'};

// The encodings the encoding box offers besides "auto": the ICU name a profile
// stores, the name shown, and the key of what the code page is for (0: the name
// says it all). Banks of Central and Eastern Europe export in these code pages
// without a byte-order mark.
struct TCsvEncoding
{
    const char *Name;
    const char *Text;
    // A text key passed to Text() by EncodingText. Only entries with a nonzero key get a suffix in
    // the list and a short text in the closed box.
    int Script;
};
// The order here is the order of the encoding box after its "auto" item. FitInputPanel measures
// every entry to size the panel.
constexpr TCsvEncoding kCsvEncodings[] = {
    {"UTF-8", "UTF-8", 0},
    // The reader drops a byte-order mark before decoding, and ICU takes "UTF-16"
    // without one as big-endian; Windows writes UTF-16 little-endian.
    {"UTF-16LE", "UTF-16", 0},
    {"windows-1250", "Windows-1250", WindowText::EncodingCentralEuropean},
    {"windows-1251", "Windows-1251", WindowText::EncodingCyrillic},
    {"windows-1252", "Windows-1252", WindowText::EncodingWestern},
    {"ISO-8859-2", "ISO-8859-2", 0},
    {"KOI8-R", "KOI8-R", 0},
    {"ibm-852", "IBM 852", 0},
};

// Whether two encoding names are the same name: a profile written by hand may
// say "Windows_1250" or "utf8". Aliases ("cp1250") are not matched.
bool SameEncodingName(const QString &a, const QString &b)
{
    // Keeps only letters and digits, lowercased. So "Windows_1250" and "windows-1250" both become
    // "windows1250", and "utf8" matches "UTF-8".
    const auto bare = [](const QString &name) {
        QString letters;
        for (QChar c : name) {
            if (c.isLetterOrNumber())
                letters += c.toLower();
        }
        return letters;
    };
    return bare(a) == bare(b);
}

// Searches the table in order and returns the first entry whose name matches. Callers get nullptr
// for an unlisted name and then show that name as it is.
const TCsvEncoding *FindCsvEncoding(const QString &name)
{
    for (const TCsvEncoding &e : kCsvEncodings) {
        if (SameEncodingName(QString::fromLatin1(e.Name), name))
            return &e;
    }
    return nullptr;
}

// A drop-down whose closed box shows the short text of the item chosen when it
// has one: the list names the encodings with what they are for, the box the
// encoding only, so that the input panel keeps its width.
class TShortTextComboBox : public QComboBox
{
public:
    // The item data role holding the short text. An item without data in this role paints its
    // normal text in the closed box.
    static constexpr int ShortTextRole = Qt::UserRole + 1;

protected:
    // Paints the way QComboBox does, with one change: the current text is swapped for the short
    // text. The popup list still shows the full item texts.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QVariant shortText = currentData(ShortTextRole);
        if (shortText.isValid())
            option.currentText = shortText.toString();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The width a drop-down needs to show text whole.
int ComboWidth(const QComboBox *box, const QString &text)
{
    // Asks the style for the full size of a combo box around the text's width, so the frame, the
    // arrow and the margins are counted too.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = text;
    const QSize size(box->fontMetrics().horizontalAdvance(text), box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, box).width();
}

} // namespace

// The column header of the CSV preview: a role drop-down over every column, so
// that the roles stay in sight while the rows scroll.
class TCsvRoleHeader : public QHeaderView
{
public:
    // Clicks on sections are turned off because the drop-downs on top of them take the clicks. Any
    // change of section size or geometry re-places the boxes.
    explicit TCsvRoleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        connect(this, &QHeaderView::sectionResized, this, &TCsvRoleHeader::PlaceBoxes);
        connect(this, &QHeaderView::geometriesChanged, this, &TCsvRoleHeader::PlaceBoxes);
    }

    // The drop-down of a column, made when first asked for.
    QComboBox *Box(int column)
    {
        // Boxes are made for every missing column up to the one asked for, so that FBoxes[i]
        // always belongs to column i. Names count from 1: column 0 gets "cbCsvRole1", and OwnHint
        // matches the prefix. The header is made at least as tall as a box.
        while (static_cast<int>(FBoxes.size()) <= column) {
            auto *box = new QComboBox(viewport());
            box->setObjectName(QStringLiteral("cbCsvRole%1").arg(FBoxes.size() + 1));
            box->setAttribute(Qt::WA_AlwaysShowToolTips);
            FBoxes.push_back(box);
            setMinimumHeight(box->sizeHint().height());
        }
        return FBoxes[static_cast<size_t>(column)];
    }

    void PlaceBoxes()
    {
        // Positions are in viewport coordinates, so they change when the preview scrolls sideways.
        // Boxes are never deleted: those of columns beyond count(), left over from a wider file,
        // are hidden.
        for (size_t i = 0; i < FBoxes.size(); ++i) {
            const int column = static_cast<int>(i);
            const bool shown = column < count() && !isSectionHidden(column);
            if (shown)
                FBoxes[i]->setGeometry(sectionViewportPosition(column), 0, sectionSize(column),
                                       viewport()->height());
            FBoxes[i]->setVisible(shown);
        }
    }

    // The width a column needs to show its drop-down's current text.
    int BoxWidth(int column) const
    {
        // Needs Box(column) to have been called before. ShowCsvPreview creates every column's box
        // before it asks for widths.
        const QComboBox *box = FBoxes[static_cast<size_t>(column)];
        return ComboWidth(box, box->currentText());
    }

protected:
    // The base class lays out the sections first. The boxes then follow the new viewport height.
    void resizeEvent(QResizeEvent *event) override
    {
        QHeaderView::resizeEvent(event);
        PlaceBoxes();
    }

private:
    // The drop-downs, indexed by column and owned by the viewport.
    std::vector<QComboBox *> FBoxes;
};

// The order matters. The model must exist before BuildPages hands it to the grid. BuildMenus
// attaches the Space action to the grid, so the widgets come first. ApplyTexts finds menus and
// actions by name, so it follows both. LetTabLeaveViews needs every view to exist already.
TMainWindow::TMainWindow(QWidget *parent) : QMainWindow(parent), FForm(*this)
{
    setObjectName(QStringLiteral("fmMain"));
    setAcceptDrops(true);
    FModel = new TTransactionModel(FForm, this);
    BuildWidgets();
    BuildMenus();
    ApplyTexts();
    ConnectControls();
    LetTabLeaveViews(this);
    // The help pane follows the mouse also while another window has the focus
    // (a file manager the user drags from, a dialog of another program).
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // This reaches only the children that exist now.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_AlwaysShowToolTips);
    // The application-wide filter sees the tooltip events of every widget, which the help pane
    // uses in eventFilter.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TMainWindow::FocusChanged);
}

TMainWindow::~TMainWindow()
{
    // The widgets go before the workbench they draw, and no signal of the
    // application reaches the half-destroyed window.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    // The translator may no longer exist at this point. Only when it does is the window
    // unregistered, so that no translation reaches the window being destroyed.
    if (TMorvaneTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
    // Deleting the scroll area takes the grid and every other view with it while the model they
    // show is still alive. The model goes next, and the workbench is shut down last.
    delete takeCentralWidget();
    delete FModel;
    FModel = nullptr;
    FForm.FormDestroy();
}

// ---------------------------------------------------------------------------
// Widgets

void TMainWindow::BuildWidgets()
{
    // Lays the window out as a top bar above three columns: input panel, pages and output panel.
    // Only the pages stretch with the window. There is no bottom margin because the status bar
    // sits directly below.
    auto *central = Named(new QWidget, "paClient");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(BuildTopBar());
    auto *body = new QHBoxLayout;
    body->addWidget(BuildInputPanel());
    body->addWidget(BuildPages(), 1);
    body->addWidget(BuildOutputPanel());
    layout->addLayout(body, 1);
    // The panels need their width to show every text; on a screen narrower
    // than that (a large scale factor) the window scrolls them instead of
    // growing past the screen.
    auto *client = Named(new QScrollArea, "sbClient");
    client->setWidget(central);
    client->setWidgetResizable(true);
    client->setFrameShape(QFrame::NoFrame);
    setCentralWidget(client);

    // The report and open-folder buttons start hidden. UpdateStatus shows them once there is a
    // report or a written file.
    FStatusText = Named(PlainLabel(), "laStatus");
    FStatusText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FReportButton = Named(new QToolButton, "btReport");
    FReportButton->setText(Text(WindowText::ReportButton));
    FReportButton->setAutoRaise(true);
    FReportButton->hide();
    FOpenFolderButton = Named(new QToolButton, "btOpenFolder");
    FOpenFolderButton->setText(Text(WindowText::OpenFolder));
    FOpenFolderButton->setAutoRaise(true);
    FOpenFolderButton->hide();
    FProgressText = Named(PlainLabel(), "laProgress");
    statusBar()->addWidget(FStatusText, 1);
    statusBar()->addWidget(FReportButton);
    statusBar()->addWidget(FOpenFolderButton);
    // A permanent widget stays at the right end, so the progress text is not pushed aside by the
    // status text.
    statusBar()->addPermanentWidget(FProgressText);
}

QWidget *TMainWindow::BuildTopBar()
{
    auto *bar = Named(new QWidget, "paTop");
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    edFileName = Named(new QLineEdit, "edFileName");
    edFileName->setClearButtonEnabled(true);
    // A file dropped on the box is loaded like one dropped on the window.
    edFileName->setAcceptDrops(false);
    btReadFile = Named(new QPushButton(Text(WindowText::Browse)), "btReadFile");
    btPasteFromClipboard = Named(new QPushButton(Text(WindowText::Paste)), "btPasteFromClipboard");
    // It has no action: a button that does nothing is not shown.
    btPasteFromClipboard->hide();
    layout->addWidget(edFileName, 1);
    layout->addWidget(btReadFile);
    layout->addWidget(btPasteFromClipboard);
    return bar;
}

// gbDates and gbReview are kept as members because FitInputPanel measures them and ApplyTexts
// retitles gbDates.
QWidget *TMainWindow::BuildInputPanel()
{
    auto *panel = Named(new QWidget, "paInput");
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *dates = Named(new QGroupBox(Text(WindowText::Dates)), "gbDates");
    gbDates = dates;
    cbInputDateFormat = Named(new QComboBox, "cbInputDateFormat");
    cbInputDateFormat->addItems(TfmMain::InputDateFormatItems());
    laInputDateFormat = Label(Text(WindowText::DateOrder), "laCSVDateFormat", cbInputDateFormat);
    edYear = Named(new QSpinBox, "edYear");
    // Without keyboard tracking, the value is only reported after Enter or when the box loses
    // focus. Typing "2023" therefore reloads the rows once rather than after each digit.
    edYear->setKeyboardTracking(false);
    // StrongFocus keeps the wheel from giving the box focus. eventFilter also swallows wheel
    // events on it, so scrolling the panel never changes the year.
    edYear->setFocusPolicy(Qt::StrongFocus);
    laYear = Label(Text(WindowText::SetYear), "laYear", edYear);
    auto *datesLayout = new QVBoxLayout(dates);
    datesLayout->addWidget(laInputDateFormat);
    datesLayout->addWidget(cbInputDateFormat);
    datesLayout->addWidget(laYear);
    datesLayout->addWidget(edYear);

    auto *review = Named(new QGroupBox, "gbReview");
    gbReview = review;
    btChangeAmountSign = Named(new QPushButton(Text(WindowText::ChangeAmountSign)), "btChangeAmountSign");
    ckSelectAll = Named(new QCheckBox(Text(WindowText::SelectAll)), "ckSelectAll");
    auto *reviewLayout = new QVBoxLayout(review);
    reviewLayout->addWidget(btChangeAmountSign);
    reviewLayout->addWidget(ckSelectAll);

    layout->addWidget(dates);
    layout->addWidget(BuildCsvPanel());
    layout->addWidget(review);
    layout->addStretch(1);
    return panel;
}

// The group starts hidden. ShowCsvPanels shows it only while the last load has a CSV layout.
QWidget *TMainWindow::BuildCsvPanel()
{
    auto *group = Named(new QGroupBox(Text(WindowText::CsvGroup)), "gbCsv");
    gbCsv = group;
    cbProfiles = Named(new QComboBox, "cbProfiles");
    // A long profile name is cut in the box rather than widening the panel.
    cbProfiles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbProfiles->setMinimumContentsLength(10);
    laProfiles = Label(Text(WindowText::Profile), "laProfiles", cbProfiles);
    btSaveProfile = Named(new QPushButton(Text(WindowText::SaveProfile)), "btSaveProfile");
    FieldSeparator = Named(new QComboBox, "FieldSeparator");
    FieldSeparator->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FieldSeparator->setMinimumContentsLength(10);
    laFieldSeparator = Label(Text(WindowText::Separator), "laFieldSeparator", FieldSeparator);
    // The closed box shows the short text of the chosen encoding, while its list shows the long
    // one.
    cbCsvEncoding = Named(new TShortTextComboBox, "cbCsvEncoding");
    cbCsvEncoding->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbCsvEncoding->setMinimumContentsLength(10);
    laCsvEncoding = Label(Text(WindowText::Encoding), "laCsvEncoding", cbCsvEncoding);
    ckNoBodyDetection = Named(new QCheckBox(Text(WindowText::ParseAsIs)), "ckNoBodyDetection");
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(laProfiles);
    layout->addWidget(cbProfiles);
    layout->addWidget(btSaveProfile);
    layout->addWidget(laFieldSeparator);
    layout->addWidget(FieldSeparator);
    layout->addWidget(laCsvEncoding);
    layout->addWidget(cbCsvEncoding);
    layout->addWidget(ckNoBodyDetection);
    group->hide();
    return group;
}

// Worked example: the CSV group hints 200 px. The separator box needs 180 px but hints 150, so it
// lacks 30. The encoding box needs 170 but hints 160, so it lacks 10. The width is 200 + 30 = 230,
// and the Dates or Review group may raise it further. The panel may grow at most 40 px beyond
// that.
void TMainWindow::FitInputPanel()
{
    // The input panel is the parent of all three groups.
    QWidget *panel = gbDates->parentWidget();
    // The separator box names what was recognised ("auto (semicolon)"): the
    // panel is wide enough for that with each usual separator.
    int separator = 0;
    for (const char16_t c : kSeparators)
        separator =
            qMax(separator, ComboWidth(FieldSeparator, Text(WindowText::SeparatorAuto, SeparatorText(c))));
    // So does the encoding box, which shows the encoding without what it is
    // for; its list names that too, as wide as it needs.
    int encoding = ComboWidth(cbCsvEncoding, FForm.AutoProfileText);
    int list = 0;
    for (const TCsvEncoding &e : kCsvEncodings) {
        const QString name = QString::fromLatin1(e.Name);
        encoding = qMax(encoding, ComboWidth(cbCsvEncoding, EncodingText(name, false)));
        encoding = qMax(
            encoding, ComboWidth(cbCsvEncoding, Text(WindowText::SeparatorAuto, EncodingText(name, false))));
        list = qMax(list, ComboWidth(cbCsvEncoding, EncodingText(name, true)));
    }
    // The list gets the width of its longest item, so the popup is not cut, while the closed box
    // stays as narrow as the short texts allow.
    cbCsvEncoding->view()->setMinimumWidth(list);
    // Only the largest shortfall is added, because both boxes sit in the same column and one extra
    // width serves both.
    int width = gbCsv->sizeHint().width() + std::max({0, separator - FieldSeparator->sizeHint().width(),
                                                      encoding - cbCsvEncoding->sizeHint().width()});
    for (QWidget *group : {gbDates, gbReview})
        width = qMax(width, group->sizeHint().width());
    panel->setMinimumWidth(width);
    panel->setMaximumWidth(width + 40);
}

void TMainWindow::FitPages()
{
    // Every tab readable, the CSV page's too while it is hidden, so that the
    // window keeps its size when a CSV file is loaded.
    const QTabBar *tabs = pcPages->tabBar();
    const QStyle *style = tabs->style();
    int width = 0;
    for (int i = 0; i < pcPages->count(); ++i) {
        // The log tab is left out of the sum.
        if (pcPages->widget(i) == tsLog)
            continue;
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.shape = tabs->shape();
        option.text = pcPages->tabText(i);
        // The text is measured with mnemonic handling, so an "&" does not count as a character.
        // The style's tab padding is added before the style sizes the whole tab.
        const QSize text = tabs->fontMetrics().size(Qt::TextShowMnemonic, option.text) +
                           QSize(style->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, tabs),
                                 style->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, tabs));
        width += style->sizeFromContents(QStyle::CT_TabBarTab, &option, text, tabs).width();
    }
    // Adds the tab bar's base overlap on both sides and 8 px of slack to the sum of the tab
    // widths.
    pcPages->setMinimumWidth(width + 2 * style->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, tabs) + 8);
}

QWidget *TMainWindow::BuildPages()
{
    pcPages = Named(new QTabWidget, "pcPages");

    tsTransactions = Named(new QWidget, "tsTransactions");
    lvImport = Named(new QTableView, "lvImport");
    lvImport->setModel(FModel);
    lvImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setShowGrid(true);
    lvImport->setWordWrap(false);
    lvImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvImport->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lvImport->verticalHeader()->hide();
    // Rows of one height: the view never measures a million of them.
    lvImport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 6 px, which is also used for the CSV preview.
    lvImport->verticalHeader()->setDefaultSectionSize(lvImport->fontMetrics().height() + 6);
    QHeaderView *header = lvImport->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    // FitColumns' resizeColumnsToContents measures only this many rows, so fitting a very large
    // file does not walk every row.
    header->setResizeContentsPrecision(kFitRows);
    header->setSectionsMovable(false);
    // The grid's own filter catches nothing more than the application-wide one. The viewport's
    // filter is where eventFilter turns wheel events into its own scrolling.
    lvImport->installEventFilter(this);
    lvImport->viewport()->installEventFilter(this);
    btSave = Named(new QPushButton(Text(WindowText::Convert)), "btSave");
    btSave->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btSave);
    auto *transactions = new QVBoxLayout(tsTransactions);
    transactions->setContentsMargins(4, 4, 4, 4);
    transactions->addWidget(lvImport, 1);
    transactions->addLayout(bottom);
    pcPages->addTab(tsTransactions, Text(WindowText::TransactionsPage));
    pcPages->addTab(BuildCsvColumnsPage(), Text(WindowText::CsvColumnsPage));
    // The CSV columns page stays hidden until ShowCsvPanels finds a CSV layout.
    pcPages->setTabVisible(pcPages->indexOf(tsCsvColumns), false);

    tsSource = Named(new QWidget, "tsSource");
    pcSource = Named(new QTabWidget, "pcSource");
    sgTableView = Named(new QTableWidget, "sgTableView");
    meFileSource = Named(new QPlainTextEdit, "meFileSource");
    meFileSource->setReadOnly(true);
    meFileSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Turning off drops on the raw view lets a dropped file reach the window's dropEvent instead.
    meFileSource->setAcceptDrops(false);
    // Lets eventFilter scroll the raw view by whole notches.
    meFileSource->viewport()->installEventFilter(this);
    pcSource->addTab(sgTableView, Text(WindowText::TableViewPage));
    pcSource->addTab(meFileSource, Text(WindowText::RawViewPage));
    auto *source = new QVBoxLayout(tsSource);
    source->setContentsMargins(4, 4, 4, 4);
    source->addWidget(pcSource);
    pcPages->addTab(tsSource, Text(WindowText::SourcePage));

    tsLog = Named(new QWidget, "tsLog");
    meLog = Named(new QPlainTextEdit, "meLog");
    meLog->setReadOnly(true);
    edLogSearch = Named(new QLineEdit, "edLogSearch");
    auto *log = new QVBoxLayout(tsLog);
    log->addWidget(edLogSearch);
    log->addWidget(meLog, 1);
    pcPages->addTab(tsLog, Text(WindowText::LogPage));
    pcPages->setTabVisible(pcPages->indexOf(tsLog), false);

    tsPayeeMapping = Named(new QWidget, "tsPayeeMapping");
    // Column 0 holds what to find and column 1 what replaces it. ShowPayeeMapping and
    // ApplyPayeeMapping convert between these rows and "original=new" rules.
    PayeeMapping = Named(new QTableWidget(0, 2), "PayeeMapping");
    PayeeMapping->setHorizontalHeaderLabels({Text(WindowText::OriginalColumn), Text(WindowText::NewValueColumn)});
    PayeeMapping->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    PayeeMapping->verticalHeader()->hide();
    PayeeMapping->setSelectionBehavior(QAbstractItemView::SelectRows);
    PayeeMapping->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Lets eventFilter catch the Delete key on the grid.
    PayeeMapping->installEventFilter(this);
    laPayeeMappingNote = Named(PlainLabel(Text(WindowText::SupportedForms)), "laPayeeMappingNote");
    laPayeeMappingNote->setWordWrap(true);
    btDeletePayeeRule = Named(new QPushButton(Text(WindowText::DeleteRule)), "btDeletePayeeRule");
    auto *noteBar = new QHBoxLayout;
    noteBar->addWidget(laPayeeMappingNote, 1);
    noteBar->addWidget(btDeletePayeeRule);
    auto *payees = new QVBoxLayout(tsPayeeMapping);
    payees->setContentsMargins(4, 4, 4, 4);
    payees->addWidget(PayeeMapping, 1);
    payees->addLayout(noteBar);
    pcPages->addTab(tsPayeeMapping, Text(WindowText::PayeeMappingPage));
    return pcPages;
}

QWidget *TMainWindow::BuildCsvColumnsPage()
{
    tsCsvColumns = Named(new QWidget, "tsCsvColumns");
    laCsvSummary = Named(PlainLabel(), "laCsvSummary");
    laCsvSummary->setWordWrap(true);
    laCsvSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sgCsvPreview = Named(new QTableWidget, "sgCsvPreview");
    // The role header replaces the standard header, so the preview's column sections carry the
    // role drop-downs.
    FRoleHeader = new TCsvRoleHeader(sgCsvPreview);
    sgCsvPreview->setHorizontalHeader(FRoleHeader);
    sgCsvPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCsvPreview->setWordWrap(false);
    sgCsvPreview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    sgCsvPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgCsvPreview->verticalHeader()->setDefaultSectionSize(sgCsvPreview->fontMetrics().height() + 6);
    // Scrolling sideways moves the sections without resizing them or changing the header's
    // geometry, so the boxes are re-placed on every scroll bar value.
    connect(sgCsvPreview->horizontalScrollBar(), &QScrollBar::valueChanged, FRoleHeader,
            &TCsvRoleHeader::PlaceBoxes);
    auto *layout = new QVBoxLayout(tsCsvColumns);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(laCsvSummary);
    layout->addWidget(sgCsvPreview, 1);
    return tsCsvColumns;
}

QWidget *TMainWindow::BuildOutputPanel()
{
    auto *panel = Named(new QWidget, "paOutput");
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *settings = Named(new QWidget, "paOutputSettings");
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);

    auto *target = Named(new QGroupBox, "paTarget");
    paTarget = target;
    cbTarget = Named(new QComboBox, "cbTarget");
    laTarget1 = Label(Text(WindowText::Target), "laTarget1", cbTarget);
    auto *targetLayout = new QVBoxLayout(target);
    targetLayout->addWidget(laTarget1);
    targetLayout->addWidget(cbTarget);
    settingsLayout->addWidget(target);

    // "OFX" is the same in every language, so this title is never translated.
    auto *ofx = Named(new QGroupBox(QStringLiteral("OFX")), "paOutputOFX");
    paOutputOFX = ofx;
    cbOFXAccountType = Named(new QComboBox, "cbOFXAccountType");
    // The account type is editable, so a type not in the list can be typed. currentTextChanged
    // then copies whatever text is shown into the workbench.
    cbOFXAccountType->setEditable(true);
    cbOFXAccountType->addItems(TfmMain::AccountTypeItems());
    edOFXAccountNumber = Named(new QLineEdit, "edOFXAccountNumber");
    edOFXBankID = Named(new QLineEdit, "edOFXBankID");
    cbBranchID = Named(new QLineEdit, "cbBranchID");
    edOFXBalance = Named(new QDoubleSpinBox, "edOFXBalance");
    // Allows balances of up to one trillion either way, with cents, and shows a group separator.
    edOFXBalance->setRange(-1e12, 1e12);
    edOFXBalance->setDecimals(2);
    edOFXBalance->setGroupSeparatorShown(true);
    edOFXBalance->setFocusPolicy(Qt::StrongFocus);
    edOFXCurrency = Named(new TCurrencyBox, "edOFXCurrency");
    edOFXCurrency->SetCodes(TfmMain::CurrencyItems());
    cbOFXEncoding = Named(new QComboBox, "cbOFXEncoding");
    cbOFXEncoding->addItems(TfmMain::EncodingItems());
    // Only the account type and bank ID captions get WithColon. The other captions go in as their
    // texts come.
    laOFXDefaultAccountType = Label(WithColon(Text(WindowText::AccountType)), "laOFXDefaultAccountType", cbOFXAccountType);
    laDefaultAccountNumber = Label(Text(WindowText::AccountNumber), "laDefaultAccountNumber", edOFXAccountNumber);
    laOFXBankID = Label(WithColon(Text(WindowText::BankID)), "laOFXBankID", edOFXBankID);
    laOFXBranchID = Label(Text(WindowText::BranchID), "laOFXBranchID", cbBranchID);
    laBalance = Label(Text(WindowText::EndBalance), "laBalance", edOFXBalance);
    laOFXDefaultCurrency = Label(Text(WindowText::Currency), "laOFXDefaultCurrency", edOFXCurrency);
    laOFXEncoding = Label(Text(WindowText::Encoding), "laOFXEncoding", cbOFXEncoding);
    ckPayeeMemoDuplicate = Named(new QCheckBox, "ckPayeeMemoDuplicate");
    ckDeterministicReference = Named(new QCheckBox, "ckDeterministicReference");
    auto *form = new QFormLayout(ofx);
    // A row whose label and field do not fit side by side puts the field below its label, instead
    // of widening the panel.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(laOFXDefaultAccountType, cbOFXAccountType);
    form->addRow(laDefaultAccountNumber, edOFXAccountNumber);
    form->addRow(laOFXBankID, edOFXBankID);
    form->addRow(laOFXBranchID, cbBranchID);
    form->addRow(laBalance, edOFXBalance);
    form->addRow(laOFXDefaultCurrency, edOFXCurrency);
    form->addRow(laOFXEncoding, cbOFXEncoding);
    form->addRow(WrappingCheckBox(ckPayeeMemoDuplicate, Text(WindowText::PayeeMemoDuplicate)));
    form->addRow(
        WrappingCheckBox(ckDeterministicReference, Text(WindowText::DeterministicReference)));
    settingsLayout->addWidget(ofx);

    auto *extras = Named(new QGroupBox, "paExtras");
    ckOpenAfterSave = Named(new QCheckBox(Text(WindowText::OpenAfterSave)), "ckOpenAfterSave");
    auto *extrasLayout = new QVBoxLayout(extras);
    extrasLayout->addWidget(ckOpenAfterSave);
    settingsLayout->addWidget(extras);
    settingsLayout->addStretch(1);

    auto *scroll = Named(new QScrollArea, "sbOutput");
    scroll->setWidget(settings);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The output panel never scrolls sideways. Too little height makes it scroll up and down,
    // which GrowToShowOutputSettings tries to avoid at the first start.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FOutputScroll = scroll;
    layout->addWidget(scroll, 1);

    auto *hint = Named(new QFrame, "paHint");
    hint->setFrameShape(QFrame::StyledPanel);
    laHelpHint = Named(PlainLabel(), "laHelpHint");
    laHelpHint->setWordWrap(true);
    laHelpHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserving five lines keeps the pane from changing height as hints of different lengths come
    // and go.
    laHelpHint->setMinimumHeight(laHelpHint->fontMetrics().lineSpacing() * 5);
    // The button shares its text with the Help menu, so the mnemonic is removed here.
    btHint = Named(new QPushButton(WithoutMnemonic(Text(WindowText::HelpMenu))), "btHint");
    btHint->hide();
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->addWidget(laHelpHint, 1);
    hintLayout->addWidget(btHint, 0, Qt::AlignRight);
    layout->addWidget(hint);
    // The width is 40 'x' characters, but at least 260 px. With a 7 px 'x' that is 280 px, and the
    // panel may then be 300 px wide at most.
    const int width = qMax(260, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    scroll->setMinimumWidth(width);
    panel->setMaximumWidth(width + 20);
    return panel;
}

void TMainWindow::BuildMenus()
{
    QMenu *file = Named(menuBar()->addMenu(Text(WindowText::FileMenu)), "miFile");
    // The Browse button and this menu item run the same loader.
    QAction *load = file->addAction(Text(WindowText::LoadItem), this, &TMainWindow::OnBrowse);
    load->setObjectName(QStringLiteral("miLoad"));
    load->setShortcut(QKeySequence::Open);
    QAction *save = file->addAction(Text(WindowText::SaveItem), this, &TMainWindow::OnConvert);
    save->setObjectName(QStringLiteral("miSave"));
    save->setShortcut(QKeySequence::Save);
    QAction *folder = file->addAction(Text(WindowText::OpenMappingFolderItem), this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(FForm.ProfilesFolder));
    });
    folder->setObjectName(QStringLiteral("miOpenMappingFolder"));
    file->addSeparator();
    QAction *exit = file->addAction(Text(WindowText::ExitItem), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("miExit"));
    exit->setShortcut(QKeySequence::Quit);

    QMenu *edit = Named(menuBar()->addMenu(Text(WindowText::EditMenu)), "miEdit");
    QAction *sign = edit->addAction(Text(WindowText::ChangeAmountSign), this, &TMainWindow::OnChangeAmountSign);
    sign->setObjectName(QStringLiteral("miChangeAmountSign"));
    QAction *toggle = edit->addAction(Text(WindowText::ToggleChecksItem), this,
                                      &TMainWindow::ToggleSelectedChecks);
    toggle->setObjectName(QStringLiteral("miToggleChecks"));
    // Space toggles the checks of the selected rows through ToggleSelectedChecks.
    toggle->setShortcut(Qt::Key_Space);
    // Space belongs to the grid alone: in a text box it is a space.
    toggle->setShortcutContext(Qt::WidgetShortcut);
    // A widget-context shortcut only fires while its widget has the focus, so the action has to
    // belong to the grid as well as to the menu.
    lvImport->addAction(toggle);
    QAction *report = edit->addAction(Text(WindowText::ReportItem), this, &TMainWindow::ShowReport);
    report->setObjectName(QStringLiteral("miReport"));

    FLanguageMenu = Named(menuBar()->addMenu(Text(WindowText::LanguageMenu)), "miLanguage");
    // aboutToShow rebuilds the menu every time it opens. The call here fills it once so that the
    // menu bar is complete before the first opening.
    connect(FLanguageMenu, &QMenu::aboutToShow, this, &TMainWindow::RebuildLanguageMenu);
    RebuildLanguageMenu();

    QMenu *help = Named(menuBar()->addMenu(Text(WindowText::HelpMenu)), "miHelp");
    help->addAction(Text(WindowText::OnlineHelpItem), this, &TMainWindow::OpenHelpPage)
        ->setObjectName(QStringLiteral("miOnlineHelp"));
    help->addAction(Text(WindowText::CheckForUpdatesItem), this, [this] { RunUpdateCheck(this); })
        ->setObjectName(QStringLiteral("miCheckForUpdates"));
    help->addSeparator();
    help->addAction(Text(WindowText::AboutItem), this, [this] {
            TfmAbout::ShowForm(this, AppIdentity::InternalName(), AppIdentity::VersionText(), ProductPageURL(),
                               2008);
        })
        ->setObjectName(QStringLiteral("miAbout"));
}

void TMainWindow::RebuildLanguageMenu()
{
    // Rebuilt at every opening: a language file saved since shows at once.
    FLanguageMenu->clear();
    // The editor is given the current language, the program's identity and the default home
    // address, and it returns the language it saved, or an empty text.
    QAction *edit = FLanguageMenu->addAction(Text(WindowText::AddEditTranslationItem), this, [this] {
        const QString language =
            TfmSelfTranslate::ShowSelfTranslate(GetTranslator().Language(), AppIdentity::InternalName(),
                                                AppIdentity::VersionText(), TfmSelfTranslate::DefaultUrlHome(), this);
        // The language the editor saved speaks at once; it is not stored as the
        // choice (the Language menu stores one).
        if (!language.isEmpty() && language != GetTranslator().Language())
            GetTranslator().SetLanguage(language);
    });
    edit->setObjectName(QStringLiteral("miAddEditTranslation"));
    QAction *submit = FLanguageMenu->addAction(Text(WindowText::SubmitTranslationItem), this, [this] {
        TMorvaneTranslator &translator = GetTranslator();
        TfmSelfTranslate::SendLanguageFile(translator.Language(), translator.GetFileName(QString()),
                                           AppIdentity::InternalName(), AppIdentity::VersionText(),
                                           TfmSelfTranslate::DefaultUrlHome(), this);
    });
    submit->setObjectName(QStringLiteral("miSubmitTranslation"));
    // Only a file of one's own can be sent: the built-in copies are the maker's.
    submit->setEnabled(GetTranslator().GetTranslationType(QString()) == TTranlationLanguageFileType::tlftFile);
    FLanguageMenu->addSeparator();
    for (const TLanguageMenuItem &item : GetTranslator().GetLanguageMenuItems()) {
        QAction *language = FLanguageMenu->addAction(item.Caption);
        language->setCheckable(true);
        language->setChecked(item.Checked);
        language->setData(item.Code);
        // The code is copied because the loop's item is gone by the time the action fires.
        const QString code = item.Code;
        connect(language, &QAction::triggered, this, [this, code] { PickLanguage(code); });
    }
}

void TMainWindow::PickLanguage(const QString &code)
{
    // The language is stored only when the translator reports the switch as done, so a failed pick
    // is not remembered for the next start.
    TBusyCursor busy;
    if (GetTranslator().PickLanguage(code))
        TStorage::AppStorage().WriteString(QStringLiteral("language"), code);
}

void TMainWindow::NotAvailable(const QString &what)
{
    ShowMessage(Text(WindowText::NotAvailable, what));
}

// A build without a web site, or a browser that fails to open, both end in the same "not
// available" message.
void TMainWindow::OpenHelpPage()
{
    const QString url = HelpPageURL();
    if (url.isEmpty() || !QDesktopServices::openUrl(QUrl(url)))
        NotAvailable(Text(WindowText::OnlineHelpFeature));
}

// ---------------------------------------------------------------------------
// Events of the controls

void TMainWindow::ConnectControls()
{
    // Drop-downs use activated, which fires only for the user's choice. Refilling a box from the
    // workbench therefore never reloads the file. edFileName uses textEdited for the same reason,
    // so ShowFileName's setText is not copied back into the workbench.
    connect(btReadFile, &QPushButton::clicked, this, &TMainWindow::OnBrowse);
    connect(edFileName, &QLineEdit::returnPressed, this, &TMainWindow::OnFileNameEnter);
    connect(edFileName, &QLineEdit::textEdited, this, [this](const QString &text) { FForm.edFileName = text; });
    connect(btSave, &QPushButton::clicked, this, &TMainWindow::OnConvert);
    connect(lvImport->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainWindow::OnColumnClicked);
    connect(lvImport, &QTableView::doubleClicked, this, &TMainWindow::OnRowDoubleClicked);
    connect(ckSelectAll, &QCheckBox::clicked, this, &TMainWindow::OnSelectAll);
    connect(btChangeAmountSign, &QPushButton::clicked, this, &TMainWindow::OnChangeAmountSign);
    connect(edYear, &QSpinBox::valueChanged, this, &TMainWindow::OnYearChanged);
    connect(cbInputDateFormat, &QComboBox::activated, this, &TMainWindow::OnDateFormatChanged);
    connect(cbProfiles, &QComboBox::activated, this, &TMainWindow::OnProfileChanged);
    connect(FieldSeparator, &QComboBox::activated, this, &TMainWindow::OnSeparatorChanged);
    connect(cbCsvEncoding, &QComboBox::activated, this, &TMainWindow::OnCsvEncodingChanged);
    connect(ckNoBodyDetection, &QCheckBox::clicked, this, &TMainWindow::OnParseAsIs);
    connect(btSaveProfile, &QPushButton::clicked, this, &TMainWindow::OnSaveProfile);
    // The raw text is filled only when its tab comes into view. ShowRawView skips the work when
    // nothing was loaded since.
    connect(pcPages, &QTabWidget::currentChanged, this, [this](int) {
        if (pcPages->currentWidget() == tsSource && pcSource->currentWidget() == meFileSource)
            ShowRawView();
    });
    connect(pcSource, &QTabWidget::currentChanged, this, [this](int) {
        if (pcSource->currentWidget() == meFileSource)
            ShowRawView();
    });
    // Each change of the search text selects its first match from the top of the log and moves the
    // focus there. Text with no match leaves the selection where it was.
    connect(edLogSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The first occurrence, in the exact letter case.
        const int at = meLog->toPlainText().indexOf(text, 0, Qt::CaseSensitive);
        if (text.isEmpty() || at < 0)
            return;
        QTextCursor cursor(meLog->document());
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
        meLog->setTextCursor(cursor);
        meLog->setFocus();
    });

    // Each edit may fill the empty last row, and PayeeMappingEdited then adds a new empty one.
    connect(PayeeMapping, &QTableWidget::itemChanged, this, [this] { PayeeMappingEdited(); });
    connect(btDeletePayeeRule, &QPushButton::clicked, this, &TMainWindow::DeletePayeeRules);

    // The output settings are copied into the workbench on every change. ShowControls blocks these
    // signals while it copies the other way.
    connect(cbTarget, &QComboBox::currentIndexChanged, this, [this](int i) { FForm.cbTargetIndex = i; });
    connect(cbOFXAccountType, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { FForm.cbOFXAccountType = text; });
    connect(edOFXAccountNumber, &QLineEdit::textChanged, this,
            [this](const QString &text) { FForm.edOFXAccountNumber = text; });
    connect(edOFXBankID, &QLineEdit::textChanged, this, [this](const QString &text) { FForm.edOFXBankID = text; });
    connect(cbBranchID, &QLineEdit::textChanged, this, [this](const QString &text) { FForm.cbBranchID = text; });
    connect(edOFXBalance, &QDoubleSpinBox::valueChanged, this, [this](double v) { FForm.edOFXBalance = v; });
    connect(edOFXCurrency, &QComboBox::currentIndexChanged, this, [this](int i) { FForm.edOFXCurrencyIndex = i; });
    connect(cbOFXEncoding, &QComboBox::currentIndexChanged, this, [this](int i) { FForm.cbOFXEncodingIndex = i; });
    connect(ckPayeeMemoDuplicate, &QCheckBox::toggled, this, [this](bool on) { FForm.ckPayeeMemoDuplicate = on; });
    connect(ckDeterministicReference, &QCheckBox::toggled, this,
            [this](bool on) { FForm.ckDeterministicReference = on; });
    connect(ckOpenAfterSave, &QCheckBox::toggled, this, [this](bool on) { FForm.ckOpenAfterSave = on; });
    connect(btHint, &QPushButton::clicked, this, [this] {
        if (!FForm.HintButtonURL.isEmpty())
            QDesktopServices::openUrl(QUrl(FForm.HintButtonURL));
    });
    connect(FReportButton, &QToolButton::clicked, this, &TMainWindow::ShowReport);
    // Opens the folder of the last written file. AfterLoading clears that name, and the button is
    // hidden whenever the name is empty.
    connect(FOpenFolderButton, &QToolButton::clicked, this, [this] {
        if (!FWrittenFile.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FWrittenFile).absolutePath()));
    });
}

// The blockers matter. For example, cbTarget->clear() emits currentIndexChanged(-1), which would
// otherwise overwrite FForm.cbTargetIndex before the next line reads it.
void TMainWindow::ShowControls()
{
    const QSignalBlocker b1(cbInputDateFormat), b2(edYear), b3(ckSelectAll), b4(cbTarget), b5(cbOFXAccountType),
        b6(edOFXAccountNumber), b7(edOFXBankID), b8(cbBranchID), b9(edOFXBalance), b10(edOFXCurrency),
        b11(cbOFXEncoding), b12(ckPayeeMemoDuplicate), b13(ckDeterministicReference), b14(ckOpenAfterSave);
    setWindowTitle(FForm.Caption);
    cbInputDateFormat->setCurrentIndex(FForm.cbInputDateFormatIndex);
    edYear->setRange(FForm.edYearMin, FForm.edYearMax);
    edYear->setValue(FForm.edYear);
    ckSelectAll->setChecked(FForm.ckSelectAll);
    cbTarget->clear();
    cbTarget->addItems(FForm.cbTargetItems);
    // At least one item stays visible even when the workbench asks for zero.
    cbTarget->setMaxVisibleItems(qMax(1, FForm.cbTargetDropDownCount));
    cbTarget->setCurrentIndex(FForm.cbTargetIndex);
    cbOFXAccountType->setCurrentText(FForm.cbOFXAccountType);
    edOFXAccountNumber->setText(FForm.edOFXAccountNumber);
    edOFXBankID->setText(FForm.edOFXBankID);
    cbBranchID->setText(FForm.cbBranchID);
    edOFXBalance->setValue(FForm.edOFXBalance);
    edOFXCurrency->setCurrentIndex(FForm.edOFXCurrencyIndex);
    cbOFXEncoding->setCurrentIndex(FForm.cbOFXEncodingIndex);
    ckPayeeMemoDuplicate->setChecked(FForm.ckPayeeMemoDuplicate);
    ckDeterministicReference->setChecked(FForm.ckDeterministicReference);
    ckOpenAfterSave->setChecked(FForm.ckOpenAfterSave);
    ShowFileName();
    ShowPayeeMapping();
    ShowCsvPanels();
    ShowHint();
}

// The text is set only when it differs, so a refresh while the user types keeps the cursor and any
// selection in place.
void TMainWindow::ShowFileName()
{
    // The placeholder is the box's grey hint, not a text the user has to delete.
    edFileName->setPlaceholderText(FForm.PlaceholderText);
    const QString text = FForm.FileNameShowsPlaceholder() ? QString() : FForm.edFileName;
    if (edFileName->text() != text)
        edFileName->setText(text);
}

void TMainWindow::ShowHint()
{
    laHelpHint->setText(FForm.laHelpHint);
    btHint->setVisible(FForm.btHintVisible);
}

// ---------------------------------------------------------------------------
// Start and close

void TMainWindow::Start()
{
    // The workbench is set up first. Its texts are then translated and shown in the widgets. The
    // empty reset lets the grid take the workbench's columns before their widths are fitted.
    FForm.FormCreate();
    GetTranslator().Translate(this);
    ShowControls();
    FModel->BeginRowsReset();
    FModel->EndRowsReset();
    lvImport->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    FitColumns();
    // The geometry is restored before show(), so that the window opens at its final place without
    // first appearing at a default one.
    RestoreGeometry();
    FOutputScroll->verticalScrollBar()->setValue(0);
    pcPages->setCurrentWidget(tsTransactions);
    pcSource->setCurrentIndex(0);
    if (TStorage::AppStorage().ReadBoolean(QStringLiteral("Maximized"), false))
        showMaximized();
    else
        show();
    // Both calls are queued with a zero delay, so they run only after the event loop has started
    // and the window has been laid out and shown.
    if (FFirstPlacement)
        QTimer::singleShot(0, this, &TMainWindow::GrowToShowOutputSettings);
    QTimer::singleShot(0, this, &TMainWindow::OnFirstIdle);
}

// Worked example: the settings need 80 px more than the viewport. The screen's usable height is
// 1040 px and the frame is 1000 px, so the window grows by min(80, 40) = 40 px and is centred
// again. A maximised window, or one with nothing missing, is left as it is.
void TMainWindow::GrowToShowOutputSettings()
{
    // At the first start the output settings should need no scrolling, which
    // would cut the last check box in half at first sight; the layout knows
    // the heights only once the window is shown.
    const int missing = static_cast<QScrollArea *>(FOutputScroll)->widget()->sizeHint().height() -
                        FOutputScroll->viewport()->height();
    const QScreen *screen = this->screen();
    if (missing <= 0 || isMaximized() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    const int grow = qMin(missing, area.height() - frame.height());
    if (grow <= 0)
        return;
    resize(width(), height() + grow);
    frame.setHeight(frame.height() + grow);
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

// A stored placement counts only when the width key exists and both sizes are positive. It is used
// when some screen still contains its centre; otherwise the window is centred on the primary
// screen.
void TMainWindow::RestoreGeometry()
{
    TStorage &store = TStorage::AppStorage();
    const bool stored = store.ValueStored(QStringLiteral("formwidth")) && FForm.FormWidth > 0 &&
                        FForm.FormHeight > 0;
    QRect wanted(FForm.FormLeft, FForm.FormTop, FForm.FormWidth, FForm.FormHeight);
    const QScreen *screen = stored ? QGuiApplication::screenAt(wanted.center()) : nullptr;
    if (!screen) {
        // First start, or the screen it was on is gone: centred on the primary screen.
        screen = QGuiApplication::primaryScreen();
        // Without any screen, a 1024×768 area is assumed.
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The classic size, unless the panels need more to show every text or
        // the screen has room for a grid that shows more than a few columns.
        // The scrolling client hints at less than its panels need: ask them.
        const QWidget *client = findChild<QWidget *>(QStringLiteral("paClient"));
        const QSize panels = client ? client->sizeHint() + QSize(0, menuBar()->sizeHint().height() +
                                                                      statusBar()->sizeHint().height())
                                    : sizeHint();
        // Worked example: on a 1920×1040 area with nothing stored, the size starts at 756×475,
        // grows to what the panels need, then to two thirds of the area (1280×693), and is finally
        // cut to the area itself.
        const QSize size =
            stored ? wanted.size() : QSize(756, 475).expandedTo(panels).expandedTo(area.size() * 2 / 3);
        // Only a window with nothing stored is grown afterwards by GrowToShowOutputSettings. A
        // stored size whose screen is gone keeps its size.
        FFirstPlacement = !stored;
        wanted = QRect(QPoint(0, 0), size.boundedTo(area.size()));
        wanted.moveCenter(area.center());
    } else {
        // A stored placement on a screen that still exists goes through FitIntoArea with that
        // screen's usable area.
        wanted = FitIntoArea(wanted, screen->availableGeometry());
    }
    resize(wanted.size());
    move(wanted.topLeft());
}

void TMainWindow::OnFirstIdle()
{
    // Runs once. FirstTime is cleared before anything that could show a dialog, so a nested event
    // loop cannot run it a second time.
    if (!FForm.FirstTime || !RunFirstIdle)
        return;
    FForm.FirstTime = false;
    if (FForm.FirstTimeRun)
        TConverterFirstNotice::Show(this, FForm.Caption, HelpPageURL(), FTexts);
    // Files named on the command line take the place of the file dialog.
    if (TfmMain::CommandLine().LoadInputs && !FForm.CommandLineInputs.isEmpty()) {
        LoadFiles(FForm.CommandLineInputs);
        return;
    }
    // Without a file name, or with only the placeholder, the first idle moment opens the Browse
    // dialog.
    if (FForm.edFileName.isEmpty() || FForm.FileNameShowsPlaceholder())
        OnBrowse();
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    // FClosing makes ApplyPayeeMapping store the rules without applying them to the rows again,
    // which would be wasted work on a closing window.
    FClosing = true;
    ApplyPayeeMapping();
    // The position is the frame's (what move() takes), the size the inside's
    // (what resize() takes), so that a window reopens exactly where it was.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    // A maximised or full-screen window stores its normal geometry, so it reopens at that size,
    // restored or maximised as before.
    const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    FForm.FormLeft = r.x() - frameOffset.x();
    FForm.FormTop = r.y() - frameOffset.y();
    FForm.FormWidth = r.width();
    FForm.FormHeight = r.height();
    FForm.Maximized = isMaximized();
    // The placement fields are filled before FormCloseQuery.
    FForm.FormCloseQuery();
    event->accept();
}

QString TMainWindow::Text(int key) const
{
    return FTexts.Text(key);
}

void TMainWindow::ApplyTexts()
{
    using namespace WindowText;
    // Tabs are found by their page, so their order in the tab widgets does not matter.
    auto tab = [](QTabWidget *pages, QWidget *page, int key, const TWindowTexts &texts) {
        pages->setTabText(pages->indexOf(page), texts.Text(key));
    };
    // A menu and its actions are both looked up by object name. Each name is used for either a
    // menu title or an action, so only one branch finds anything.
    auto menu = [this](const char *name, int key) {
        if (auto *m = findChild<QMenu *>(QLatin1String(name)))
            m->setTitle(Text(key));
        for (QAction *a : findChildren<QAction *>(QLatin1String(name)))
            a->setText(Text(key));
    };
    btReadFile->setText(Text(Browse));
    btPasteFromClipboard->setText(Text(Paste));
    static_cast<QGroupBox *>(gbDates)->setTitle(Text(Dates));
    laInputDateFormat->setText(Text(DateOrder));
    laYear->setText(Text(SetYear));
    btChangeAmountSign->setText(Text(ChangeAmountSign));
    ckSelectAll->setText(Text(SelectAll));
    static_cast<QGroupBox *>(gbCsv)->setTitle(Text(CsvGroup));
    laProfiles->setText(Text(Profile));
    btSaveProfile->setText(Text(SaveProfile));
    laFieldSeparator->setText(Text(Separator));
    laCsvEncoding->setText(Text(Encoding));
    ckNoBodyDetection->setText(Text(ParseAsIs));
    // FitInputPanel and FitPages measure the new texts, so each runs only after the texts it
    // measures have been set.
    FitInputPanel();
    tab(pcPages, tsTransactions, TransactionsPage, FTexts);
    tab(pcPages, tsCsvColumns, CsvColumnsPage, FTexts);
    tab(pcPages, tsSource, SourcePage, FTexts);
    tab(pcPages, tsLog, LogPage, FTexts);
    tab(pcPages, tsPayeeMapping, PayeeMappingPage, FTexts);
    tab(pcSource, sgTableView, TableViewPage, FTexts);
    tab(pcSource, meFileSource, RawViewPage, FTexts);
    FitPages();
    btSave->setText(Text(Convert));
    PayeeMapping->setHorizontalHeaderLabels({Text(OriginalColumn), Text(NewValueColumn)});
    laPayeeMappingNote->setText(Text(SupportedForms));
    btDeletePayeeRule->setText(Text(DeleteRule));
    laTarget1->setText(Text(Target));
    laOFXDefaultAccountType->setText(WithColon(Text(AccountType)));
    laDefaultAccountNumber->setText(Text(AccountNumber));
    laOFXBankID->setText(WithColon(Text(BankID)));
    laOFXBranchID->setText(Text(BranchID));
    laBalance->setText(Text(EndBalance));
    laOFXDefaultCurrency->setText(Text(Currency));
    laOFXEncoding->setText(Text(Encoding));
    // These check boxes keep their text in the caption label, so the caption is retitled rather
    // than the box.
    CaptionOf(ckPayeeMemoDuplicate)->setText(Text(PayeeMemoDuplicate));
    CaptionOf(ckDeterministicReference)->setText(Text(DeterministicReference));
    ckOpenAfterSave->setText(Text(OpenAfterSave));
    btHint->setText(WithoutMnemonic(Text(HelpMenu)));
    FReportButton->setText(Text(ReportButton));
    FOpenFolderButton->setText(Text(OpenFolder));
    menu("miFile", FileMenu);
    menu("miLoad", LoadItem);
    menu("miSave", SaveItem);
    menu("miOpenMappingFolder", OpenMappingFolderItem);
    menu("miExit", ExitItem);
    menu("miEdit", EditMenu);
    menu("miChangeAmountSign", ChangeAmountSign);
    menu("miToggleChecks", ToggleChecksItem);
    menu("miReport", ReportItem);
    menu("miLanguage", LanguageMenu);
    menu("miHelp", HelpMenu);
    menu("miOnlineHelp", OnlineHelpItem);
    menu("miCheckForUpdates", CheckForUpdatesItem);
    menu("miAbout", AboutItem);
    // The status text is rebuilt so that it also appears in the new language.
    UpdateStatus();
}

void TMainWindow::Translate(int iKey, const QString &value)
{
    // Applied together in PostTranslate, once the whole section was read.
    FTexts.Set(iKey, value);
}

// UseQtTranslations switches Qt's own texts, such as dialog buttons, to the same language as the
// program's.
void TMainWindow::PostTranslate()
{
    UseQtTranslations(GetTranslator().Language());
    // The workbench was translated first (it registered first) and rebuilt
    // its columns.
    ApplyTexts();
    ShowFileName();
    // The model hears of the rebuilt columns. The sort indicator goes back to the first column,
    // ascending.
    FModel->ColumnsChanged();
    lvImport->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ShowCsvPanels();
    // The hint is reset through the workbench, so the pane no longer shows a hint in the language
    // that was replaced.
    FForm.SetHint(QString(), false);
    ShowHint();
}

// ---------------------------------------------------------------------------
// The workbench's user interface

void TMainWindow::ShowMessage(const QString &text)
{
    // When MessageShown is set, it gets the text instead of a message box.
    if (MessageShown) {
        MessageShown(text);
        return;
    }
    ShowPlainMessage(this, QMessageBox::Information, AppIdentity::InternalName(), text);
}

// Converts an "a|b|c|d" filter into Qt's form. Worked example: "CSV files (*.csv)|*.csv|All files
// (*.*)|*.*" becomes "CSV files (*.csv)" and "All files (*)". A last label without its patterns is
// ignored.
QStringList TMainWindow::QtFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // A label that already lists its patterns, joined with commas, loses that list, because
        // the patterns are appended again joined by spaces. This way they are not shown twice.
        const QString listed = u'(' + patterns.join(u',') + u')';
        if (label.endsWith(listed))
            label = label.chopped(listed.size()).trimmed();
        for (QString &p : patterns) {
            // "*.*" means every file, also those without a dot in their name.
            if (p == u"*.*")
                p = QStringLiteral("*");
        }
        const QString joined = patterns.join(u' ');
        result << (label.isEmpty() ? joined : label) + QStringLiteral(" (") + joined + u')';
    }
    return result;
}

QStringList TMainWindow::ExecuteOpenDialog(const TFileDialogState &dialog)
{
    // When OpenDialogAnswer is set, it answers instead of the dialog.
    if (OpenDialogAnswer)
        return OpenDialogAnswer(dialog);
    QFileDialog box(this);
    box.setObjectName(QStringLiteral("OpenDialog1"));
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(dialog.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    PrepareFileDialog(box, dialog, QtFilters(dialog.Filter));
    // A cancelled dialog returns an empty list.
    if (box.exec() != QDialog::Accepted)
        return QStringList();
    return box.selectedFiles();
}

QString TMainWindow::ExecuteSaveDialog(const TFileDialogState &dialog)
{
    QString chosen;
    // SaveDialogAnswer replaces the dialog in the same way, but its answer still goes through the
    // replace check below.
    if (SaveDialogAnswer) {
        chosen = SaveDialogAnswer(dialog);
    } else {
        QFileDialog box(this);
        box.setObjectName(QStringLiteral("SaveDialog1"));
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
        // The dialog asks before replacing the file that will really be written.
        box.setDefaultSuffix(QStringLiteral("ofx"));
        PrepareFileDialog(box, dialog, QtFilters(dialog.Filter));
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
            return QString();
        chosen = box.selectedFiles().constFirst();
    }
    // The workbench forces ".ofx" on the chosen name: when that names another,
    // existing file, the dialog did not ask about it.
    const QString written = TfmMain::ForceOFXExtension(chosen);
    // When MessageShown is set, the question is only reported, and the answer counts as no.
    if (!chosen.isEmpty() && written != chosen && QFileInfo::exists(written)) {
        const QString question = Text(WindowText::ReplaceQuestion, written);
        if (MessageShown) {
            MessageShown(question);
            return QString();
        }
        if (!AskPlainQuestion(this, AppIdentity::InternalName(), question))
            return QString();
    }
    return chosen;
}

void TMainWindow::ProcessEvents()
{
    // The window repaints, but no click or key starts another action in the
    // middle of this one; they run when it is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainWindow::OpenDocument(const QString &fileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// The first call always shows, because the timer starts invalid. After that, at most one update is
// shown every 100 ms. The count also picks the plural form of the progress text in the current
// language.
void TMainWindow::ShowProgress(const QString &step, qint64 count)
{
    // Every tenth of a second is enough to see it move; more would slow the work.
    if (FProgressShown.isValid() && FProgressShown.elapsed() < 100)
        return;
    FProgressShown.start();
    FProgressText->setText(FillText(ChoosePlurals(Text(WindowText::Progress), GetTranslator().Language(),
                                                  {0, static_cast<double>(count)}),
                                    step, QLocale().toString(count)));
    // The label is repainted during the work, without taking user input.
    ProcessEvents();
}

void TMainWindow::EndProgress()
{
    // The timer is invalidated, so the next run's first step shows at once.
    FProgressShown.invalidate();
    FProgressText->clear();
}

// The window shows no command-line notes.
void TMainWindow::CommandLineNote(const QString &) {}

// ---------------------------------------------------------------------------
// Loading

void TMainWindow::OnBrowse()
{
    // Rules still being typed are stored before loading, so that the new rows get them.
    ApplyPayeeMapping();
    ChangeRows([this] { FForm.btReadFileClick(); }, true);
    AfterLoading();
}

void TMainWindow::LoadFiles(const QStringList &files)
{
    ApplyPayeeMapping();
    QStringList skipped;
    // The list of files that were not loaded is captured by reference, because ChangeRows runs the
    // action before returning.
    ChangeRows([&] { skipped = FForm.LoadFiles(files); }, true);
    AfterLoading(skipped);
}

void TMainWindow::OnFileNameEnter()
{
    // The box's text is copied first, because a text set by ShowFileName never reaches the
    // workbench through textEdited.
    FForm.edFileName = edFileName->text();
    ApplyPayeeMapping();
    ChangeRows([this] { FForm.edFileNameKeyPressEnter(); }, true);
    AfterLoading();
}

void TMainWindow::OnDateFormatChanged(int index)
{
    ChangeRows([this, index] { FForm.cbInputDateFormatChange(index); }, true);
    AfterLoading();
}

void TMainWindow::AfterLoading(const QStringList &skipped)
{
    EndProgress();
    // The raw view is marked stale and refilled only if it is on screen. Otherwise the next tab
    // switch refills it.
    FRawViewStale = true;
    if (pcPages->currentWidget() == tsSource && pcSource->currentWidget() == meFileSource)
        ShowRawView();
    ShowFileName();
    const QSignalBlocker block(ckSelectAll);
    ckSelectAll->setChecked(FForm.ckSelectAll);
    // The written file is forgotten, so the status shows the summary of the new load and the
    // open-folder button hides.
    FWrittenFile.clear();
    UpdateStatus();
    ShowCsvPanels();
    if (!skipped.isEmpty()) {
        QStringList names;
        for (const QString &file : skipped)
            names << QFileInfo(file).fileName();
        // Only base names are shown, joined by commas, for example "a.csv, b.qif".
        ShowMessage(Text(WindowText::NotLoaded, names.join(QStringLiteral(", "))));
    }
}

void TMainWindow::ShowRawView()
{
    // Refilling the text of a large file is slow, so it happens only after a load has made the
    // view stale.
    if (!FRawViewStale)
        return;
    FRawViewStale = false;
    TBusyCursor busy;
    // The source lines are joined with newlines.
    meFileSource->setPlainText(FForm.meFileSource.join(u'\n'));
}

// The status text is the path written, in native form, while there is one; otherwise it is the
// load summary. The report button shows only while the report has lines.
void TMainWindow::UpdateStatus()
{
    FOpenFolderButton->setVisible(!FWrittenFile.isEmpty());
    FStatusText->setText(FWrittenFile.isEmpty()
                             ? FForm.LoadReportSummary()
                             : Text(WindowText::Written, QDir::toNativeSeparators(FWrittenFile)));
    FReportButton->setVisible(!FForm.LoadReportLines().isEmpty());
}

void TMainWindow::ShowReport()
{
    const QStringList lines = FForm.LoadReportLines();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("fmReport"));
    dialog.setWindowTitle(Text(WindowText::ReportTitle));
    auto *list = Named(new QListWidget, "lbReport");
    if (lines.isEmpty())
        list->addItem(Text(WindowText::ReportNothing));
    else
        list->addItems(lines);
    list->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // "Select guessed" is offered only when some row's transaction reports a nonzero Guessed().
    const bool anyGuessed = std::any_of(FForm.lvImport.Items.begin(), FForm.lvImport.Items.end(),
                                        [](const TListRow &row) { return row.Data && row.Data->Guessed() != 0; });
    if (anyGuessed) {
        QPushButton *show = buttons->addButton(Text(WindowText::SelectGuessed), QDialogButtonBox::AcceptRole);
        show->setObjectName(QStringLiteral("btSelectGuessed"));
        // The dialog is closed before the rows are selected, so the selection is made on the main
        // window after the modal loop ends.
        connect(show, &QPushButton::clicked, &dialog, [this, &dialog] {
            dialog.accept();
            SelectGuessedRows();
        });
    }
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(Named(PlainLabel(FForm.LoadReportSummary()), "laReportSummary"));
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    // The dialog is as wide as the window, but never more than 720 px.
    dialog.resize(qMin(width(), 720), 300);
    dialog.exec();
}

// Returns the number of guessed transactions, which is not necessarily the number of rows
// selected. When something is selected, the first selected row is scrolled into view and made
// current without changing the selection.
int TMainWindow::SelectGuessedRows()
{
    std::unordered_set<const TParsedTransaction *> guessed;
    for (const TListRow &row : FForm.lvImport.Items) {
        if (row.Data && row.Data->Guessed() != 0)
            guessed.insert(row.Data);
    }
    pcPages->setCurrentWidget(tsTransactions);
    SelectTransactions(guessed);
    const QModelIndexList rows = lvImport->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        lvImport->scrollTo(rows.constFirst());
        lvImport->selectionModel()->setCurrentIndex(rows.constFirst(), QItemSelectionModel::NoUpdate);
        lvImport->setFocus();
    }
    return static_cast<int>(guessed.size());
}

// ---------------------------------------------------------------------------
// Reviewing

void TMainWindow::ChangeRows(const std::function<void()> &action, bool fitColumns)
{
    // The selection is kept as transaction pointers, not row numbers, because the action may
    // reorder the rows. For example, after sorting, row 3's transaction may sit at row 10.
    const auto selected = SelectedTransactions();
    FModel->BeginRowsReset();
    action();
    FModel->EndRowsReset();
    // Only the first column with a sort direction gets the header's indicator.
    for (std::size_t c = 0; c < FForm.lvImport.Columns.size(); ++c) {
        const TSortDirection d = FForm.lvImport.Columns[c].SortDirection;
        if (d != TSortDirection::None) {
            lvImport->horizontalHeader()->setSortIndicator(
                static_cast<int>(c), d == TSortDirection::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
        }
    }
    // A reload fits the columns and leaves the selection empty. A re-sort or recount keeps its
    // objects and gets the old selection back.
    if (fitColumns)
        FitColumns();
    else
        SelectTransactions(selected);
}

void TMainWindow::FitColumns()
{
    // With no rows, resizing to contents would leave only the titles to measure. Instead, each
    // column gets its title's width plus 24 px.
    if (FForm.lvImport.Items.empty()) {
        // Each title is readable before anything is loaded.
        QHeaderView *header = lvImport->horizontalHeader();
        for (int c = 0; c < FModel->columnCount(); ++c)
            header->resizeSection(c, header->fontMetrics().horizontalAdvance(
                                         FModel->headerData(c, Qt::Horizontal).toString()) +
                                         24);
        return;
    }
    lvImport->resizeColumnsToContents();
}

std::unordered_set<const TParsedTransaction *> TMainWindow::SelectedTransactions() const
{
    std::unordered_set<const TParsedTransaction *> result;
    const auto &items = FForm.lvImport.Items;
    // Rows outside the list, or without a transaction, are skipped.
    for (const QItemSelectionRange &range : lvImport->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            if (r >= 0 && static_cast<std::size_t>(r) < items.size() && items[static_cast<std::size_t>(r)].Data)
                result.insert(items[static_cast<std::size_t>(r)].Data);
        }
    }
    return result;
}

void TMainWindow::SelectTransactions(const std::unordered_set<const TParsedTransaction *> &selected)
{
    // An empty set leaves the current selection as it is.
    if (selected.empty())
        return;
    QItemSelection selection;
    const auto &items = FForm.lvImport.Items;
    const int columns = FModel->columnCount();
    int runStart = -1;
    // Consecutive selected rows become one range. For example, selected rows 2, 3, 4 and 7 give
    // the ranges 2–4 and 7–7, rather than four single rows. Closing a run when none is open does
    // nothing.
    auto close = [&](int end) {
        if (runStart >= 0)
            selection.select(FModel->index(runStart, 0), FModel->index(end, columns - 1));
        runStart = -1;
    };
    for (int r = 0; r < static_cast<int>(items.size()); ++r) {
        if (selected.count(items[static_cast<std::size_t>(r)].Data) > 0) {
            if (runStart < 0)
                runStart = r;
        } else {
            close(r - 1);
        }
    }
    // The last run may reach the final row, so it is closed after the loop.
    close(static_cast<int>(items.size()) - 1);
    lvImport->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QList<int> TMainWindow::SelectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : lvImport->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    }
    return rows;
}

void TMainWindow::OnColumnClicked(int column)
{
    TBusyCursor busy;
    // Sorting keeps the selection (fitColumns is false), and the wait cursor covers long sorts.
    ChangeRows([this, column] { FForm.lvImportColumnClick(column); }, false);
}

void TMainWindow::OnRowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    FForm.lvImportDblClick(index.row());
    // Only the double-clicked row is repainted.
    FModel->RowsChanged(index.row(), index.row());
}

void TMainWindow::OnSelectAll(bool checked)
{
    FForm.ckSelectAllClick(checked);
    // Only the check marks are refreshed, not the whole rows.
    FModel->ChecksChanged();
}

void TMainWindow::OnChangeAmountSign()
{
    TBusyCursor busy;
    FForm.btChangeAmountSignClick();
    // Every row is repainted, since any amount may have changed.
    FModel->RowsChanged(0, FModel->rowCount() - 1);
}

void TMainWindow::OnYearChanged(int year)
{
    // The year already in the workbench is ignored, so setting the box to the current year does
    // not re-read the rows.
    if (year == FForm.edYear)
        return;
    TBusyCursor busy;
    ChangeRows([this, year] { FForm.edYearChange(year); }, false);
    const QSignalBlocker block(ckSelectAll);
    // The change of year may change the checks, so "Select all" is updated without firing its own
    // click handler.
    ckSelectAll->setChecked(FForm.ckSelectAll);
}

void TMainWindow::ToggleSelectedChecks()
{
    const QList<int> rows = SelectedRows();
    auto &items = FForm.lvImport.Items;
    if (rows.isEmpty())
        return;
    // All selected rows take the opposite of the current row's mark, so that a
    // mixed selection becomes one state.
    const int current = lvImport->currentIndex().isValid() ? lvImport->currentIndex().row() : rows.first();
    const bool check = current >= 0 && static_cast<std::size_t>(current) < items.size()
                           ? !items[static_cast<std::size_t>(current)].Checked
                           : true;
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (int r : rows) {
        // Rows outside the list or without a transaction are skipped, and they do not widen the
        // span reported below.
        if (r < 0 || static_cast<std::size_t>(r) >= items.size() || !items[static_cast<std::size_t>(r)].Data)
            continue;
        items[static_cast<std::size_t>(r)].Checked = check;
        first = qMin(first, r);
        last = qMax(last, r);
    }
    // One signal covers the first to the last changed row in column 0, with only the check state
    // role. Rows in between that were not toggled are repainted too.
    if (last >= 0)
        emit FModel->dataChanged(FModel->index(first, 0), FModel->index(last, 0), {Qt::CheckStateRole});
}

// ---------------------------------------------------------------------------
// CSV files

QString TMainWindow::RoleText(TCsvRole role) const
{
    // Relies on the role texts' keys following RoleIgnore in the order of TCsvRole.
    return Text(WindowText::RoleIgnore + static_cast<int>(role));
}

QString TMainWindow::SeparatorText(QChar separator) const
{
    switch (separator.unicode()) {
    case u',':
        return Text(WindowText::SeparatorComma);
    case u';':
        return Text(WindowText::SeparatorSemicolon);
    case u'\t':
        return Text(WindowText::SeparatorTab);
    case u'|':
        return Text(WindowText::SeparatorPipe);
    case u' ':
        return Text(WindowText::SeparatorSpace);
    default:
        // Any other character is shown in quotes, for example ":" as "\":\"".
        return QStringLiteral("\"%1\"").arg(separator);
    }
}

QString TMainWindow::OwnHint(const QString &name) const
{
    // Returns the window's own hint for these CSV controls, matched by object name, and an empty
    // text for every other name. eventFilter then asks the workbench for that name's hint.
    if (name == u"cbProfiles" || name == u"laProfiles")
        return Text(WindowText::HintProfiles);
    if (name == u"btSaveProfile")
        return Text(WindowText::HintSaveProfile);
    if (name == u"cbCsvEncoding" || name == u"laCsvEncoding")
        return Text(WindowText::HintCsvEncoding);
    if (name.startsWith(QLatin1String("cbCsvRole")) || name == u"sgCsvPreview" || name == u"laCsvSummary")
        return Text(WindowText::HintColumns);
    return QString();
}

void TMainWindow::ShowCsvPanels()
{
    // The profile list and "Parse as is" are refreshed even without a layout. The separator,
    // encoding, summary and preview need one.
    const TCsvLayout *layout = FForm.LastCsvLayout();
    gbCsv->setVisible(layout != nullptr);
    pcPages->setTabVisible(pcPages->indexOf(tsCsvColumns), layout != nullptr);
    ShowCsvProfiles();
    {
        const QSignalBlocker block(ckNoBodyDetection);
        ckNoBodyDetection->setChecked(FForm.ckNoBodyDetection);
    }
    if (!layout)
        return;
    ShowCsvSeparator(*layout);
    ShowCsvEncoding();
    laCsvSummary->setText(CsvSummary(*layout));
    ShowCsvPreview(*layout);
}

void TMainWindow::ShowCsvProfiles()
{
    // The workbench lists no "[auto]" while the folder holds no profile; the
    // box shows it all the same, in the language in force.
    QStringList items = FForm.cbProfilesItems;
    // The first entry is always "[auto]" in the current language, replacing whatever the workbench
    // put there.
    const QString automatic = u'[' + FForm.AutoProfileText + u']';
    if (items.isEmpty())
        items << automatic;
    else
        items[0] = automatic;
    const QSignalBlocker block(cbProfiles);
    cbProfiles->clear();
    cbProfiles->addItems(items);
    // The index is clamped to the list. For example, an index of 3 with one item shows item 0.
    cbProfiles->setCurrentIndex(qBound(0, FForm.cbProfilesIndex, static_cast<int>(items.size()) - 1));
}

void TMainWindow::ShowCsvSeparator(const TCsvLayout &layout)
{
    // "auto" names what was recognised; a separator the profile or the box fixed
    // is shown as chosen.
    std::optional<QChar> fixed;
    TCsvProfile profile;
    if (FForm.CurrentCsvProfile(profile))
        fixed = profile.Separator;
    const QSignalBlocker block(FieldSeparator);
    FieldSeparator->clear();
    // An invalid QVariant marks "auto". OnSeparatorChanged tells it apart from a fixed separator
    // by isValid().
    FieldSeparator->addItem(Text(WindowText::SeparatorAuto, SeparatorText(layout.Separator)), QVariant());
    for (const char16_t c : kSeparators)
        FieldSeparator->addItem(SeparatorText(c), QVariant(QChar(c)));
    if (!fixed) {
        FieldSeparator->setCurrentIndex(0);
        return;
    }
    // A fixed separator outside the four offered, such as ':', is appended as an item of its own
    // so that it can be shown as chosen.
    int index = FieldSeparator->findData(QVariant(*fixed));
    if (index < 0) {
        FieldSeparator->addItem(SeparatorText(*fixed), QVariant(*fixed));
        index = FieldSeparator->count() - 1;
    }
    FieldSeparator->setCurrentIndex(index);
}

QString TMainWindow::EncodingText(const QString &encoding, bool withScript) const
{
    // Unlisted names come back unchanged. With withScript, a listed name that has a script key
    // gets the script's text in parentheses, for example "Windows-1250 (…)".
    const TCsvEncoding *e = FindCsvEncoding(encoding);
    if (!e)
        return encoding;
    const QString text = QString::fromLatin1(e->Text);
    return withScript && e->Script ? QStringLiteral("%1 (%2)").arg(text, Text(e->Script)) : text;
}

void TMainWindow::ShowCsvEncoding()
{
    // "auto" names what was detected, when it was; the encoding of the profile
    // in use is shown as chosen.
    std::optional<QString> fixed;
    TCsvProfile profile;
    if (FForm.CurrentCsvProfile(profile))
        fixed = profile.Encoding;
    // The detected encoding comes from the last load's report. Without a report, or without a
    // detection, the first item shows the plain "auto" text.
    const QString detected = FForm.LoadReport.empty() ? QString() : FForm.LoadReport.back().DetectedEncoding;
    const QSignalBlocker block(cbCsvEncoding);
    cbCsvEncoding->clear();
    cbCsvEncoding->addItem(detected.isEmpty()
                               ? FForm.AutoProfileText
                               : Text(WindowText::SeparatorAuto, EncodingText(detected, false)),
                           QVariant());
    for (const TCsvEncoding &e : kCsvEncodings) {
        const QString name = QString::fromLatin1(e.Name);
        cbCsvEncoding->addItem(EncodingText(name, true), name);
        // Only items with a script key get a short text, which the closed TShortTextComboBox
        // paints.
        if (e.Script)
            cbCsvEncoding->setItemData(cbCsvEncoding->count() - 1, EncodingText(name, false),
                                       TShortTextComboBox::ShortTextRole);
    }
    if (!fixed) {
        cbCsvEncoding->setCurrentIndex(0);
        return;
    }
    const TCsvEncoding *known = FindCsvEncoding(*fixed);
    // The profile's encoding is matched with SameEncodingName, so "utf8" selects the "UTF-8" item.
    // An unlisted one is appended under its own name.
    int index = known ? cbCsvEncoding->findData(QString::fromLatin1(known->Name)) : -1;
    if (index < 0) {
        cbCsvEncoding->addItem(*fixed, *fixed);
        index = cbCsvEncoding->count() - 1;
    }
    cbCsvEncoding->setCurrentIndex(index);
}

QString TMainWindow::CsvSummary(const TCsvLayout &layout) const
{
    using namespace WindowText;
    QStringList parts;
    parts << Text(SummarySeparator, SeparatorText(layout.Separator));
    // HeaderRecord counts from 0 and is shown counting from 1. A negative value means there is no
    // header.
    parts << (layout.HeaderRecord >= 0 ? Text(SummaryHeader, layout.HeaderRecord + 1)
                                       : Text(SummaryNoHeader));
    // "Parse as is" reads the records above the titles as rows too.
    const int dataStart =
        FForm.ckNoBodyDetection || layout.HeaderRecord < 0 ? layout.SkipTop : layout.HeaderRecord + 1;
    // Worked example: with the titles in record 2 and no "Parse as is", the data start at 3, and
    // the records above the titles (2 of them) are reported as skipped. Without titles, SkipTop is
    // reported as it is.
    const int skippedTop = dataStart - (layout.HeaderRecord >= 0 ? 1 : 0);
    // Rows skipped at the top show grey in the preview; those at the end,
    // which a profile gives, may lie beyond it.
    if (layout.SkipBottom > 0)
        parts << Text(SummarySkipped, skippedTop, layout.SkipBottom);
    // No order of its own: the dates were read in the order of the "Dates:" box.
    parts << Text(SummaryDateOrder,
                  layout.DateOrder.isEmpty() ? FForm.cbInputDateFormatText() : layout.DateOrder.toUpper());
    parts << Text(SummaryDecimalMark, layout.DecimalMark);
    if (layout.Sign == TCsvSign::Inverted)
        parts << Text(SummaryInverted);
    if (layout.CreditCard)
        parts << Text(SummaryCreditCard);
    // The line wraps between the facts only, never inside one ("D/M/" and "Y").
    for (QString &part : parts)
        part.replace(u' ', QChar(0x00A0)).replace(u'/', QStringLiteral("/\u2060"));
    QStringList lines{parts.join(QStringLiteral(" \u00B7 "))};
    if (FForm.CsvEdited)
        lines << Text(SummaryEdited);
    // Expects LoadReport to hold at least one entry. ShowCsvPanels calls this only while a CSV
    // layout exists.
    const TFileReport &report = FForm.LoadReport.back();
    if (!report.ProfileError.isEmpty())
        lines << FillText(FForm.ReportProfileText, QFileInfo(report.FileName).fileName(),
                          report.ProfileError);
    return lines.join(u'\n');
}

void TMainWindow::ShowCsvPreview(const TCsvLayout &layout)
{
    const std::vector<QStringList> &records = FForm.CsvPreview;
    const int rows = static_cast<int>(records.size());
    // The grid has as many columns as the widest record or the layout's role list, whichever is
    // more.
    int columns = static_cast<int>(layout.Roles.size());
    for (const QStringList &record : records)
        columns = qMax(columns, static_cast<int>(record.size()));

    // Which records are no transactions: those above the rows (the titles
    // among them) and, when the preview reaches the end of the file, those the
    // layout leaves at the bottom.
    // "Parse as is" reads the records above the titles as rows too.
    const int dataStart =
        FForm.ckNoBodyDetection || layout.HeaderRecord < 0 ? layout.SkipTop : layout.HeaderRecord + 1;
    // When fewer records than CsvPreviewRecords came back, the preview holds the whole file. Only
    // then can the bottom records be greyed. For example, with 10 records, titles in record 0 and
    // SkipBottom 2, the data are records 1 to 7.
    const bool wholeFile = rows < TfmMain::CsvPreviewRecords;
    const int dataEnd = wholeFile ? rows - layout.SkipBottom : rows;
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    QFont italic = sgCsvPreview->font();
    italic.setItalic(true);

    sgCsvPreview->clearContents();
    sgCsvPreview->setRowCount(rows);
    sgCsvPreview->setColumnCount(columns);
    QStringList numbers;
    for (int c = 0; c < columns; ++c)
        numbers << QString::number(c + 1);
    sgCsvPreview->setHorizontalHeaderLabels(numbers);
    const QFontMetrics metrics(sgCsvPreview->font());
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    bool measured = false;
    for (int r = 0; r < rows; ++r) {
        const QStringList &record = records[static_cast<size_t>(r)];
        const bool blank =
            std::all_of(record.begin(), record.end(), [](const QString &f) { return f.trimmed().isEmpty(); });
        const bool data = r >= dataStart && r < dataEnd && r != layout.HeaderRecord && !blank &&
                          !std::binary_search(layout.NotRead.begin(), layout.NotRead.end(), r);
        measured = measured || data;
        for (int c = 0; c < static_cast<int>(record.size()); ++c) {
            auto *item = new QTableWidgetItem(record[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!data) {
                item->setForeground(grey);
                item->setFont(italic);
            }
            sgCsvPreview->setItem(r, c, item);
            // A bank's title line above the table is one long field: the columns
            // are as wide as the rows and the titles, the rest is cut.
            if (data || r == layout.HeaderRecord)
                widths[static_cast<size_t>(c)] =
                    qMax(widths[static_cast<size_t>(c)], metrics.horizontalAdvance(record[c]));
        }
    }

    const std::vector<TCsvRole> &roles = CsvRoles();
    for (int c = 0; c < columns; ++c) {
        QComboBox *box = FRoleHeader->Box(c);
        const QSignalBlocker block(box);
        // A fresh box has no items, so each box's handler is connected once. Later refills are
        // already filled at this point and connect nothing more.
        if (box->count() == 0)
            connect(box, &QComboBox::activated, this, [this, c](int index) { OnRoleChanged(c, index); });
        box->clear();
        for (TCsvRole role : roles)
            box->addItem(RoleText(role), static_cast<int>(role));
        const TCsvRole role = c < static_cast<int>(layout.Roles.size()) ? layout.Roles[static_cast<size_t>(c)]
                                                                        : TCsvRole::Ignore;
        // A column beyond the layout's roles shows "Ignore".
        box->setCurrentIndex(box->findData(static_cast<int>(role)));
        box->setAccessibleName(FillText(u"%1 %2", Text(WindowText::CsvColumnsPage), c + 1));
    }

    // Every column as wide as its texts (within reason) and its drop-down; a
    // file without a single row is measured whole.
    constexpr int kWidestColumn = 320;
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sgCsvPreview) + 8;
    // When there is no data row at all, Qt measures every cell, and the resulting section sizes
    // are used in place of the measured widths.
    if (!measured)
        sgCsvPreview->resizeColumnsToContents();
    for (int c = 0; c < columns; ++c) {
        const int text = measured ? widths[static_cast<size_t>(c)] + margin : FRoleHeader->sectionSize(c);
        // The text width is capped at 320 px but never below the drop-down's own width. For
        // example, text of 500 px with a box of 140 px gives 320 px, and text of 60 px gives 140
        // px.
        FRoleHeader->resizeSection(c, qMax(qMin(text, kWidestColumn), FRoleHeader->BoxWidth(c)));
    }
    FRoleHeader->PlaceBoxes();
}

// Pending payee rules are stored first. The rows are then reloaded with their columns fitted, and
// every panel is refreshed.
void TMainWindow::ReadCsvAgain(const std::function<void()> &action)
{
    ApplyPayeeMapping();
    TBusyCursor busy;
    ChangeRows(action, true);
    AfterLoading();
}

void TMainWindow::OnProfileChanged(int index)
{
    ReadCsvAgain([this, index] {
        if (!FForm.cbProfilesItems.isEmpty()) {
            FForm.cbProfilesChange(index);
        } else if (FForm.CsvEdited) {
            // Without profiles "[auto]" alone is listed: picking it drops the
            // changes made in the panels.
            FForm.CsvEdited.reset();
            // A reload happens only when the last load was a CSV file.
            if (FForm.LastCsvLayout())
                FForm.ReloadFiles();
        }
    });
}

void TMainWindow::OnSeparatorChanged(int index)
{
    const QVariant chosen = FieldSeparator->itemData(index);
    ReadCsvAgain([this, chosen] {
        // A separator changes every column: all but the separator and the
        // encoding is recognised again. "auto" recognises everything else, also
        // over a profile chosen.
        TCsvProfile current;
        std::optional<QString> encoding;
        if (FForm.CurrentCsvProfile(current))
            encoding = current.Encoding;
        TCsvProfile profile;
        profile.Encoding = encoding;
        if (chosen.isValid())
            profile.Separator = chosen.toChar();
        // The edit is kept when it holds a separator or an encoding, or when a profile is chosen,
        // so that "auto" can override the profile. Example: profile "Bank" with windows-1250 and a
        // chosen ';' gives CsvEdited = {windows-1250, ';'}.
        if (chosen.isValid() || encoding || FForm.cbProfilesIndex > 0)
            FForm.CsvEdited = profile;
        else
            FForm.CsvEdited.reset();
        if (FForm.LastCsvLayout())
            FForm.ReloadFiles();
    });
}

void TMainWindow::OnCsvEncodingChanged(int index)
{
    const QVariant chosen = cbCsvEncoding->itemData(index);
    const std::optional<QString> encoding =
        chosen.isValid() ? std::optional(chosen.toString()) : std::nullopt;
    TCsvProfile profile;
    if (!FForm.CurrentCsvProfile(profile))
        profile = TCsvProfile();
    // Choosing the encoding already in force does nothing, so there is no reload.
    if (profile.Encoding == encoding)
        return;
    // References are safe here because ChangeRows runs the action before this method returns.
    ReadCsvAgain([this, &profile, &encoding] {
        // Only the encoding changes: the panels' changes and the profile chosen
        // stay. Nothing left to keep is no change.
        profile.Encoding = encoding;
        if (profile == TCsvProfile() && FForm.cbProfilesIndex <= 0)
            FForm.CsvEdited.reset();
        else
            FForm.CsvEdited = profile;
        if (FForm.LastCsvLayout())
            FForm.ReloadFiles();
    });
}

void TMainWindow::OnParseAsIs(bool checked)
{
    ReadCsvAgain([this, checked] { FForm.ckNoBodyDetectionClick(checked); });
}

void TMainWindow::OnRoleChanged(int column, int index)
{
    const TCsvLayout *last = FForm.LastCsvLayout();
    QComboBox *box = FRoleHeader->Box(column);
    if (!last || index < 0)
        return;
    // The role is read from the item's data, not its index, so the order of the items does not
    // matter.
    const auto role = static_cast<TCsvRole>(box->itemData(index).toInt());
    TCsvLayout layout = *last;
    // A column beyond the layout's list extends it with "Ignore" up to that column.
    if (static_cast<int>(layout.Roles.size()) <= column)
        layout.Roles.resize(static_cast<size_t>(column) + 1, TCsvRole::Ignore);
    if (layout.Roles[static_cast<size_t>(column)] == role)
        return;
    // A role that may belong to one column only is taken from every other column first. For
    // example, moving "Date" from column 1 to column 3 leaves column 1 as "Ignore".
    if (CsvRoleIsSingle(role))
        std::replace(layout.Roles.begin(), layout.Roles.end(), role, TCsvRole::Ignore);
    layout.Roles[static_cast<size_t>(column)] = role;
    ReadCsvAgain([this, &layout] { FForm.ApplyCsvLayout(layout); });
}

void TMainWindow::OnSaveProfile()
{
    if (!FForm.LastCsvLayout())
        return;
    // The proposal is the chosen profile's name, or else the loaded file's name without its last
    // extension, for example "bank.export" for "bank.export.csv".
    const QString proposed = FForm.cbProfilesIndex > 0 ? FForm.cbProfilesItems.value(FForm.cbProfilesIndex)
                                                       : QFileInfo(FForm.edFileName).completeBaseName();
    QString name;
    // When ProfileNameAnswer is set, it supplies the name instead of the input box.
    if (ProfileNameAnswer) {
        name = ProfileNameAnswer(proposed);
    } else {
        bool ok = false;
        name = AskPlainText(this, Text(WindowText::ProfileNameTitle), Text(WindowText::ProfileNamePrompt),
                            proposed, &ok);
        if (!ok)
            return;
    }
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // A profile is a ".csvmap" file in the profiles folder. An existing one is replaced only after
    // a yes; with MessageShown set, the answer counts as no.
    if (QFileInfo::exists(QDir(FForm.ProfilesFolder).filePath(name + QStringLiteral(".csvmap")))) {
        const QString question = Text(WindowText::ReplaceQuestion, name);
        if (MessageShown) {
            MessageShown(question);
            return;
        }
        if (!AskPlainQuestion(this, AppIdentity::InternalName(), question))
            return;
    }
    FForm.SaveCsvProfileAs(name);
    ShowCsvPanels();
}

// ---------------------------------------------------------------------------
// Payee mapping

void TMainWindow::ShowPayeeMapping()
{
    const QSignalBlocker block(PayeeMapping);
    PayeeMapping->setRowCount(0);
    // A rule splits at its first '=': "A=B=C" becomes "A" and "B=C". A rule without '=' is all
    // original and gets an empty new value.
    for (const QString &rule : std::as_const(FForm.PayeeMapping)) {
        const qsizetype eq = rule.indexOf(u'=');
        const int row = PayeeMapping->rowCount();
        PayeeMapping->insertRow(row);
        PayeeMapping->setItem(row, 0, new QTableWidgetItem(eq < 0 ? rule : rule.left(eq)));
        PayeeMapping->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : rule.mid(eq + 1)));
    }
    // The empty last row is where a new rule is typed.
    PayeeMapping->insertRow(PayeeMapping->rowCount());
    // ApplyPayeeMapping reads the table only after it has been filled once, so an unfilled table
    // never erases the workbench's rules.
    FPayeeMappingShown = true;
}

void TMainWindow::PayeeMappingEdited()
{
    // Keeps exactly one empty row at the end. As soon as either cell of the last row holds text, a
    // new empty row is added below it.
    const int last = PayeeMapping->rowCount() - 1;
    bool lastUsed = false;
    for (int c = 0; c < 2 && last >= 0; ++c) {
        const QTableWidgetItem *item = PayeeMapping->item(last, c);
        lastUsed = lastUsed || (item && !item->text().isEmpty());
    }
    if (last < 0 || lastUsed) {
        const QSignalBlocker block(PayeeMapping);
        PayeeMapping->insertRow(last + 1);
    }
}

void TMainWindow::DeletePayeeRules()
{
    QList<int> rows;
    for (const QModelIndex &index : PayeeMapping->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && PayeeMapping->currentRow() >= 0)
        rows << PayeeMapping->currentRow();
    // Rows are removed from the bottom up, so each removal leaves the indexes still to be removed
    // unchanged.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    {
        const QSignalBlocker block(PayeeMapping);
        for (int r : rows) {
            // The empty last row, where new rules are typed, is never removed.
            if (r < PayeeMapping->rowCount() - 1)
                PayeeMapping->removeRow(r);
        }
    }
    ApplyPayeeMapping();
}

void TMainWindow::ApplyPayeeMapping()
{
    if (!FPayeeMappingShown)
        return;
    if (EditingPayeeRule()) {
        // A rule still being typed (Ctrl+S, closing the window) counts: moving
        // the current cell hands the editor's text to the table.
        PayeeMapping->setCurrentIndex(QModelIndex());
        PayeeMappingEdited();
    }
    QStringList rules;
    for (int r = 0; r < PayeeMapping->rowCount(); ++r) {
        const QTableWidgetItem *original = PayeeMapping->item(r, 0);
        const QTableWidgetItem *value = PayeeMapping->item(r, 1);
        const QString o = original ? original->text() : QString();
        const QString v = value ? value->text() : QString();
        // Rows with nothing in them are no rules; a rule with an original only
        // still is one (it erases what it finds).
        if (o.isEmpty() && v.isEmpty())
            continue;
        // Rules go back in the form ShowPayeeMapping splits, "original=new".
        rules << o + u'=' + v;
    }
    // An unchanged rule list does not touch the rows.
    if (rules == FForm.PayeeMapping)
        return;
    FForm.PayeeMapping = rules;
    if (FClosing)
        return;
    TBusyCursor busy;
    FForm.PayeeMappingExit();
    // Every row is repainted because any payee may have changed.
    FModel->RowsChanged(0, FModel->rowCount() - 1);
}

bool TMainWindow::EditingPayeeRule() const
{
    // A cell's editor is a child of the table with the focus.
    const QWidget *focus = QApplication::focusWidget();
    // The table itself having the focus means no editor is open.
    return focus && focus != PayeeMapping && PayeeMapping->isAncestorOf(focus);
}

void TMainWindow::FocusChanged(QWidget *old, QWidget *now)
{
    // The grid counts together with everything inside it, so moving between its cells does not
    // store the rules.
    const auto inEditor = [this](QWidget *w) { return w && (w == PayeeMapping || PayeeMapping->isAncestorOf(w)); };
    if (inEditor(old) && !inEditor(now)) {
        // The cell being edited hands its text to the table when it loses the
        // focus, after this signal: the rules are read once that happened.
        QTimer::singleShot(0, this, &TMainWindow::ApplyPayeeMapping);
    }
}

// ---------------------------------------------------------------------------
// Converting

void TMainWindow::OnConvert()
{
    ApplyPayeeMapping();
    // Only a save that succeeds shows the written path and the open-folder button.
    if (FForm.btSaveClick())
        ShowWritten(FForm.SaveDialog1.FileName);
}

void TMainWindow::ShowWritten(const QString &fileName)
{
    FWrittenFile = fileName;
    UpdateStatus();
}

// ---------------------------------------------------------------------------
// Window events

bool TMainWindow::ScrollByWheel(QAbstractScrollArea *area, QWheelEvent *event)
{
    // One notch is 120 units of angle delta. Smaller deltas, as from some touchpads, round to 0
    // and are left to the view. Each notch moves by one single step, so two notches up move two
    // steps back.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->value() - notches * bar->singleStep());
    return true;
}

bool TMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only widgets of this window are handled; tooltips of other windows pass through.
        if (!widget || widget->window() != this)
            break;
        // The help pane shows the hint of the control under the mouse, found by
        // its name; parts of a control (a grid's viewport) have the control's.
        QString name;
        // Climbs from the widget under the mouse to the first ancestor with a name of its own. For
        // example, a grid's viewport reports the grid's name.
        for (QWidget *w = widget; w && w != this && name.isEmpty(); w = w->parentWidget()) {
            // Qt names the inner parts of its widgets ("qt_spinbox_lineedit").
            if (!w->objectName().startsWith(QLatin1String("qt_")))
                name = w->objectName();
        }
        const QString own = OwnHint(name);
        if (own.isEmpty())
            FForm.SetHint(name, false);
        else
            FForm.SetHint(own, true);
        ShowHint();
        // The event is consumed, so no tooltip bubble appears. The hint shows in the pane instead.
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (watched == edYear)
            return true;
        if (watched == lvImport->viewport())
            return ScrollByWheel(lvImport, wheel);
        if (watched == meFileSource->viewport())
            return ScrollByWheel(meFileSource, wheel);
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Delete removes rules only while no cell is being edited. Inside an editor, it deletes
        // text as usual.
        if (watched == PayeeMapping && key->key() == Qt::Key_Delete &&
            !EditingPayeeRule()) {
            DeletePayeeRules();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // A drag is accepted only when every URL is a local file. A single remote URL refuses the
    // whole drop.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            return;
    }
    event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent *event)
{
    QStringList files;
    // Remote URLs are ignored, so that a mixed drop still loads its local files.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Loading may show a message box: not while the drag still holds the mouse.
    QTimer::singleShot(0, this, [this, files] { LoadFiles(files); });
}

int RunMainWindow(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vantorel.svg")));
    int code = 0;
    {
        // The window lives in its own scope, so it is destroyed before the registries and storages
        // are cleared below and before the application object ends.
        TMainWindow window;
        window.Start();
        code = QApplication::exec();
    }
    TAccountRegistry::DestroyAll();
    TSecurityRegistry::Clear();
    TStorage::ResetStorages();
    return code;
}
