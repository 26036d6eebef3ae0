#pragma once

#include <QString>

#include <initializer_list>

// Counted texts in every language: a translated text may write the words that
// depend on a number as "{N:form|form|...}", N being the placeholder (%N) whose
// number decides. The forms follow the language's plural categories in the
// order zero, one, two, few, many, other, leaving out those the language does
// not have: English and German "{1:file|files}", Polish and Russian
// "{1:plik|pliki|plików|pliku}" (one, few, many, other). A category past the
// forms given takes the last form. Text outside the braces is left as it is.
QString ChoosePlurals(const QString &text, const QString &language, std::initializer_list<double> numbers);
