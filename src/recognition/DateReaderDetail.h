#pragma once

// Inside the date reader (not part of the public API).

#include "platform/DateTime.h"

#include <QString>

namespace RecognitionDetail {

// TDateHelper::ConvertDate without its shortcut for texts made of digits and
// separators. The two give the same answers and leave the same confirmed order;
// the tests and the date fuzzer hold them against each other.
bool ConvertDateGeneral(const QString &s, TDateTime &aDate, const QString &aDateFormat, int YearToUse);

} // namespace RecognitionDetail
