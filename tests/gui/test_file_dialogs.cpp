// The file dialogs as the window prepares them, read back from Qt's own dialog
// without showing it.

#include "gui/OffscreenApp.h"
#include "app/gui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text of the dialog's file-name box.
QString NameBox(const QFileDialog &box)
{
    // Qt's widget-based dialog holds its name box as a QLineEdit with this object name, so
    // findChild finds it only in the non-native dialog; the fallback text makes a missing box fail
    // the comparison with a readable value instead of dereferencing null.
    const auto *edit = box.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QStringLiteral("<no file-name box>");
}

TEST(FileDialogs, TheNameBoxHoldsOnlyTheProposedName)
{
    // A QApplication must exist before any QFileDialog is built, so the shared offscreen one is
    // made first.
    OffscreenApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only Downloads is created inside the fresh temporary folder, so the Documents and
    // gone/deeper cases point at folders that do not exist.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Downloads")));
    const struct
    {
        const char *name;
        QString initialDir;
        QString fileName;
        QString folder;
        QString nameBox;
    } cases[] = {
        // No download or documents folder yet: the dialog once showed "Documents".
        {"missing folder", dir.path() + "/Documents", QString(), dir.path(), QString()},
        {"existing folder", dir.path() + "/Downloads", QString(), dir.path() + "/Downloads", QString()},
        {"proposed name", dir.path() + "/Downloads", QStringLiteral("in.qif"), dir.path() + "/Downloads",
         QStringLiteral("in.qif")},
        {"missing folder and a name", dir.path() + "/gone/deeper", QStringLiteral("out.ofx"), dir.path(),
         QStringLiteral("out.ofx")},
    };
    for (const auto &c : cases) {
        QFileDialog box;
        // Forcing the widget dialog gives the dialog a child widget tree that NameBox and
        // directory() can read without showing anything.
        box.setOption(QFileDialog::DontUseNativeDialog);
        TFileDialogState state;
        state.Title = QStringLiteral("Open");
        state.InitialDir = c.initialDir;
        state.FileName = c.fileName;
        PrepareFileDialog(box, state, {QStringLiteral("All supported files (*.QIF *.OFX)")});
        EXPECT_EQ(NameBox(box).toStdString(), c.nameBox.toStdString()) << c.name;
        // For a missing folder the expected folder is the nearest existing ancestor:
        // dir/gone/deeper does not exist, nor does dir/gone, so the dialog is expected to sit at
        // dir.
        EXPECT_EQ(box.directory().absolutePath().toStdString(), c.folder.toStdString()) << c.name;
        EXPECT_EQ(box.windowTitle().toStdString(), "Open") << c.name;
        EXPECT_EQ(box.nameFilters(), QStringList{QStringLiteral("All supported files (*.QIF *.OFX)")}) << c.name;
    }
}

} // namespace
