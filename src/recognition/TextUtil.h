#pragma once

// Small text primitives shared by the recognisers (not part of the public API).

#include <QString>
#include <QStringView>

namespace RecognitionText {

// Upper-cases every letter by its simple Unicode mapping, one code point for one,
// so positions in the result are positions in the input (full mappings such as
// "ß" → "SS" would shift them). ASCII texts take a fast path.
QString UpperCase(const QString &s);
// Upper-cases the ASCII letters a-z only.
QString UpperAscii(const QString &s);

// Removes blanks and control characters (everything up to U+0020) at both ends.
QString TrimControls(const QString &s);
QStringView TrimControls(QStringView s);

// The text, after optional leading blanks, is an optional sign followed by decimal
// digits and nothing else: that value; otherwise (or when it leaves the int range)
// def.
int ToIntDef(QStringView s, int def);

// Whether the text holds any letter (a month word needs one).
bool HasLetter(QStringView s);

// Case-folds every UTF-16 unit by its simple mapping, one for one, so that a
// case-ignoring search is an exact search in folded texts and the positions found
// are positions in the original.
QString FoldCase(QStringView s);

// A cheap filter for searches: bit n (0..25) set for each ASCII letter a-z/A-Z
// present, bit 26 for any character beyond ASCII. A word can only occur in a text
// whose mask covers the word's mask.
quint32 LetterMask(QStringView s);

// The text as the tolerant keyword test compares it: without brackets, money
// signs, trademark signs and most punctuation, «payment s» kept apart as
// «payment_s», without blanks, upper-cased (TMatchHelper::Match).
QString NormaliseMatchText(const QString &s);

} // namespace RecognitionText
