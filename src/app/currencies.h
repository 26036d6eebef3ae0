#pragma once

#include <QString>
#include <QStringList>

// The currencies the output panel offers, each code with its description. One
// list for the whole program, filled on first use and kept until it ends.
// Code lookups ignore letter case. It is filled and changed without a lock: use it
// from one thread.
class TCurrencyList
{
public:
    // "code=description", one per code, in the order the codes were first added.
    static const QStringList &GetList();
    // The description of a code, or empty for a code that is not listed.
    static QString GetDescription(const QString &Currency);
    // Adds a code at the end, or replaces the description of a listed one in place.
    static void AddCurrency(const QString &Currency, const QString &Description);
    // Makes the list the built-in one again (codes added since are dropped); the
    // list fills itself so on first use.
    static void InitCurrencyList();

    static bool Contains(const QString &Currency);
    // What the currency box draws for a code: "USD - United States Dollar"; a code
    // that is not listed keeps the separator with no description ("XYZ - ").
    static QString DisplayText(const QString &Currency);
    // The codes of the built-in additions in their order, repeats included: the
    // items of the currency box, whose most used codes come first and then again
    // at their alphabetical place.
    static const QStringList &BoxCodes();
};
