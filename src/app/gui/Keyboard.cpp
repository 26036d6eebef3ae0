/*
 * Strips the mnemonic marker from a caption and lets Tab leave grids and text panes. For example,
 * "&Save && Quit" becomes "Save && Quit". A lone "&" at the end is dropped.
 */
#include "app/gui/Keyboard.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QWidget>

void LetTabLeaveViews(QWidget *window)
{
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        view->setTabKeyNavigation(false);
    for (QPlainTextEdit *pane : window->findChildren<QPlainTextEdit *>())
        pane->setTabChangesFocus(true);
}

QString WithoutMnemonic(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            result += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            result += QStringLiteral("&&");
            ++i;
        }
    }
    return result;
}
