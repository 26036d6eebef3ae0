#pragma once

#include "app/IMainWindowUI.h"

class QFileDialog;

// Gives a file dialog the workbench's folder, name and filters. The folder is
// set apart from the proposed name: a folder that does not exist, handed to the
// dialog's constructor, would appear as the name in the file-name box.
void PrepareFileDialog(QFileDialog &box, const TFileDialogState &dialog, const QStringList &nameFilters);
