#include "recognition/PayeeHelper.h"

#include "recognition/DateHelper.h"
#include "recognition/TextUtil.h"

#include <vector>

using RecognitionText::TrimControls;

QString StripPayeePrefixes(const QString &text)
{
    // Phrases UK and US banks put in front of the party's name.
    static const QString phrases[] = {
        QStringLiteral("On-line Banking bill payment to"),
        QStringLiteral("DIRECT DEBIT PAYMENT TO"),
        QStringLiteral("BILL PAYMENT TO"),
        QStringLiteral("TRANSFER REFERENCE"),
        QStringLiteral("CARD PAYMENT TO"),
        QStringLiteral("BILL PAYMENT VIA FASTER PAYMENT TO"),
        QStringLiteral("Direct Debit to"),
        QStringLiteral("Credit Payment to"),
        QStringLiteral("Debit Card Purchase at"),
        QStringLiteral("Debit Card Purchase,"),
        QStringLiteral("Online Bill Payment,"),
    };
    struct FoldedPhrase
    {
        QString folded;
        quint32 mask;
    };
    static const std::vector<FoldedPhrase> folded = [] {
        std::vector<FoldedPhrase> v;
        for (const QString &phrase : phrases) {
            const QString f = RecognitionText::FoldCase(phrase);
            v.push_back({f, RecognitionText::LetterMask(f)});
        }
        return v;
    }();

    // Case-ignoring removal, searched in a folded copy that keeps positions.
    QString s = text;
    QString foldedText = RecognitionText::FoldCase(s);
    const quint32 mask = RecognitionText::LetterMask(foldedText);
    for (const FoldedPhrase &phrase : folded) {
        if ((phrase.mask & ~mask) != 0)
            continue;
        qsizetype i = foldedText.indexOf(phrase.folded);
        if (i < 0)
            continue;
        // Every occurrence of the text as it stands; text that comes together
        // where one was cut out is not searched again.
        QString keptText;
        QString keptFolded;
        qsizetype from = 0;
        for (; i >= 0; i = foldedText.indexOf(phrase.folded, from)) {
            keptText += QStringView(s).sliced(from, i - from);
            keptFolded += QStringView(foldedText).sliced(from, i - from);
            from = i + phrase.folded.size();
        }
        keptText += QStringView(s).sliced(from);
        keptFolded += QStringView(foldedText).sliced(from);
        s = keptText;
        foldedText = keptFolded;
    }
    s.remove(QLatin1Char('^'));
    s.replace(QLatin1Char('#'), QLatin1Char(' '));
    s = TrimControls(s);

    // «03/15/2021 STARBUCKS»: a leading date of eight characters or more.
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space >= 8 && TDateHelper::IsDate(s.left(space)))
        s = s.mid(space + 1);

    // «STARBUCKS 03/15/2021»: a trailing date of ten characters.
    if (s.size() >= 12 && s[s.size() - 11] == QLatin1Char(' ') && TDateHelper::IsDate(s.right(10)))
        s.chop(11);

    return TrimControls(s);
}

QString MapPayee(const QString &payee, const QStringList &rules)
{
    QString upperPayee;
    bool upperDone = false;
    for (const QString &line : rules) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" has no pattern.
        if (eq < 0)
            continue;
        // Upper-casing maps one character to one, so it may follow the trim.
        QStringView pattern = TrimControls(QStringView(line).first(eq));
        if (pattern.isEmpty())
            continue;
        const bool leadingStar = pattern.startsWith(QLatin1Char('*'));
        if (leadingStar)
            pattern = pattern.sliced(1);
        const bool trailingStar = pattern.endsWith(QLatin1Char('*'));
        if (trailingStar)
            pattern.chop(1);
        if (pattern.isEmpty())
            return line.mid(eq + 1);

        if (!upperDone) {
            // Same length as the payee, so positions carry over.
            upperPayee = RecognitionText::UpperCase(payee);
            upperDone = true;
        }
        const QString upperPattern = RecognitionText::UpperCase(pattern.toString());
        const qsizetype at = upperPayee.indexOf(upperPattern);
        if (at < 0)
            continue;
        const QString replacement = line.mid(eq + 1);
        const qsizetype end = at + upperPattern.size();
        if (leadingStar && trailingStar)
            return replacement;
        if (trailingStar)
            return payee.left(at) + replacement;
        if (leadingStar)
            return replacement + payee.mid(end);
        return payee.left(at) + replacement + payee.mid(end);
    }
    return payee;
}
