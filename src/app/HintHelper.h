#pragma once

#include <QString>

#include <span>

// What the help pane shows for a control.
struct THintPackage
{
    QString Hint;
    // The address of the pane's "Help" button; empty hides the button.
    QString ButtonURL;
};

// The hints of the help pane. The window shows, for the control under the mouse,
// the hint found by the control's name instead of a tooltip. The texts belong to
// the program (the whole program shares them) and a language file may replace
// them by their keys.
class THintHelper
{
public:
    // The hint keys of a language file's window section; 10461 is the general
    // hint. 10448 and 10449 hold texts no control asks for, and none built in.
    static constexpr int FirstHintKey = 10439;
    static constexpr int LastHintKey = 10461;
    static constexpr int GeneralHintKey = 10461;

    // The hint for a control name (letter case, blanks and punctuation do not
    // matter); the general hint for an empty or unknown name. The product name
    // does not change the hint, and no hint has a help address.
    static THintPackage GetHint(const QString &s, const QString &product = QString());
    // The key of the hint GetHint gives for s.
    static int HintKey(const QString &s);

    static bool IsHintKey(int key);
    // The current text of a hint key (empty for a key that is no hint key).
    static QString HintText(int key);
    // The English text the program holds before a language file is applied.
    static QString BuiltInHintText(int key);
    // Replaces the text of a hint key; false, changing nothing, for any other key.
    static bool SetHintText(int key, const QString &text);
    static void RestoreBuiltInHintTexts();

    // The keyword lists in the order they are tried (in the matcher's form:
    // comma-separated, each keyword quoted), with the key of their hint.
    struct TKeywordHint
    {
        const char *Keywords;
        int Key;
    };
    static constexpr int KeywordHintCount = 20;
    static std::span<const TKeywordHint> KeywordHints();
};
