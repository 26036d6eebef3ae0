#pragma once

#include <QString>

// A window whose texts come from a language file. It passes itself to the
// translator's Translate when it is created (which applies the texts and
// registers it for every later language change) and to RemoveForm before it is
// destroyed: the translator keeps a plain pointer and never owns the window.
class ITranslatable
{
public:
    // Sets the text of one key of the window's section (0 to 65535); a key the
    // window does not know, and key 0, are ignored.
    virtual void Translate(int iKey, const QString &value) = 0;
    // The window's section in the language file: its class name ("TfmMain").
    virtual QString GetTranslateSectionName() const = 0;
    // Once after every pass of Translate calls, also when there was none: the
    // window rebuilds what is made from its texts (the grid's column titles).
    virtual void PostTranslate() = 0;

protected:
    ITranslatable() = default;
    ITranslatable(const ITranslatable &) = default;
    ITranslatable &operator=(const ITranslatable &) = default;
    ~ITranslatable() = default;
};
