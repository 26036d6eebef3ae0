#pragma once

#include <QComboBox>

// The currency box of the output panel: each item is a code drawn with its
// description ("USD - United States Dollar"); the list drops down three times
// as wide as the box, so that long descriptions stay readable.
class TCurrencyBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TCurrencyBox(QWidget *parent = nullptr);
    // Replaces the items by codes, in order (repeats kept).
    void SetCodes(const QStringList &codes);
    QString CurrentCode() const;
    void showPopup() override;
};
