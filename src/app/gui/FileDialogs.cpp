/*
 * Prepares a file dialog's title, filters, starting folder and proposed name, falling back from a
 * missing folder to the nearest existing one.
 */
#include "app/gui/FileDialogs.h"

#include "platform/Folders.h"

#include <QFileDialog>

void PrepareFileDialog(QFileDialog &box, const TFileDialogState &dialog, const QStringList &nameFilters)
{
    box.setWindowTitle(dialog.Title);
    box.setNameFilters(nameFilters);
    const QString folder = Folders::NearestExisting(dialog.InitialDir);
    if (!folder.isEmpty())
        box.setDirectory(folder);
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
}
