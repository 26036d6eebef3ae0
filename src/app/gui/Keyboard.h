#pragma once

#include <QString>

class QWidget;

// Tab and Shift+Tab move the focus out of every grid and text pane of the
// window, as they do out of its other controls: a grid would otherwise walk its
// cells and hold the focus, and the keyboard could not reach what follows it.
void LetTabLeaveViews(QWidget *window);

// text without its mnemonic marker, for a second control showing the same
// text: two controls of one window with one Alt letter make the letter
// ambiguous, and Qt then activates neither. A literal "&" ("&&") stays.
QString WithoutMnemonic(const QString &text);
