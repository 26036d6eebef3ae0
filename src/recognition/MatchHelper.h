#pragma once

#include <QString>

// Tolerant keyword test. A keyword list is one text of comma-separated keywords,
// each usually double-quoted («"DATE","DATUM","POST"»); inside quotes a comma
// belongs to the keyword and "" stands for one double quote. Both the text and
// the keywords are compared without blanks, most punctuation and letter case, so
// «Acct. No.», «ACCT NO» and «AcctNo» are the same.
class TMatchHelper
{
public:
    // Whether s matches any keyword of MatchesAsString: equals it (HasToBeExact),
    // begins with it (HastoStartWith) or contains it. HastoStartWith has no effect
    // when HasToBeExact is set. An empty s or an empty list never matches, except
    // that an empty keyword equals, in exact mode, a text that normalises to nothing.
    static bool Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact,
                      bool HastoStartWith);
};
