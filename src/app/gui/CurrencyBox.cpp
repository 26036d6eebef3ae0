/*
 * A combo box that draws each currency code with its description while storing the bare code as
 * item data, widening its drop-down list beyond the box.
 */
#include "app/gui/CurrencyBox.h"

#include "app/currencies.h"

#include <QAbstractItemView>

TCurrencyBox::TCurrencyBox(QWidget *parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void TCurrencyBox::SetCodes(const QStringList &codes)
{
    clear();
    // The code is the item data, and CurrentCode reads it back from there.
    for (const QString &code : codes)
        addItem(TCurrencyList::DisplayText(code), code);
}

QString TCurrencyBox::CurrentCode() const
{
    return currentData().toString();
}

void TCurrencyBox::showPopup()
{
    view()->setMinimumWidth(width() * 3);
    QComboBox::showPopup();
}
