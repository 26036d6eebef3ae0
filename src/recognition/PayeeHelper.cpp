#include "recognition/PayeeHelper.h"

#include "recognition/DateHelper.h"
#include "recognition/TextUtil.h"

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
    QString s = text;
    for (const QString &phrase : phrases)
        s.remove(phrase, Qt::CaseInsensitive);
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
        QString pattern = TrimControls(RecognitionText::UpperCase(line.left(eq)));
        if (pattern.isEmpty())
            continue;
        const QString replacement = line.mid(eq + 1);

        const bool leadingStar = pattern.startsWith(QLatin1Char('*'));
        if (leadingStar)
            pattern.remove(0, 1);
        const bool trailingStar = pattern.endsWith(QLatin1Char('*'));
        if (trailingStar)
            pattern.chop(1);
        if (pattern.isEmpty())
            return replacement;

        if (!upperDone) {
            // Same length as the payee, so positions carry over.
            upperPayee = RecognitionText::UpperCase(payee);
            upperDone = true;
        }
        const qsizetype at = upperPayee.indexOf(pattern);
        if (at < 0)
            continue;
        const qsizetype end = at + pattern.size();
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
