/*
 * Checks RecognitionText::NormaliseMatchText, and the start-with route of TMatchHelper::Match,
 * against ReferenceNormalise, a plain sequence of Qt string calls. Fixed ASCII texts and seeded
 * random texts must normalise exactly as the reference does. Random texts, some with a keyword
 * prefix, must give the same start-with answer as testing the whole reference-normalised text.
 * Non-ASCII upper-casing and equal list copies are checked separately.
 */
#include "recognition/MatchHelper.h"
#include "recognition/TextUtil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {

// The normalisation as its steps read, with Qt's general string operations.
QString ReferenceNormalise(QString t)
{
    // Signs go first, so the replacement below sees text already joined across them: "pay.ment s"
    // becomes "payment s" and then "PAYMENT_S".
    for (QChar c : QStringLiteral("():/$\u20AC\u00A3\u00A5\u00C2\u2122\u00AE*&\\|.=#"))
        t.remove(c);
    // Runs before blanks are removed, so it needs exactly one blank: "Payment  Sent" (two blanks)
    // is not replaced and ends as "PAYMENTSENT".
    t.replace(QStringLiteral("payment s"), QStringLiteral("payment_s"), Qt::CaseInsensitive);
    t.remove(QLatin1Char(' '));
    // Upper-casing comes last, after every removal and the replacement.
    return t.toUpper();
}

TEST(MatchNormalise, AsciiTextsAgreeWithTheStepByStepForm)
{
    const QString cases[] = {
        QStringLiteral("Payment Sent"),     QStringLiteral("PAYMENT SENT payment s"),
        QStringLiteral("paymentpayment s"), QStringLiteral("Payment  Sent"),
        QStringLiteral("Acct. No.: #12"),   QStringLiteral(""),
        QStringLiteral("payment s"),        QStringLiteral("PAYMENT S"),
        QStringLiteral("xpayment(s)"),      QStringLiteral("pay.ment s"),
    };
    for (const QString &s : cases)
        EXPECT_EQ(RecognitionText::NormaliseMatchText(s), ReferenceNormalise(s)) << s.toStdString();

    // Random texts over the letters that matter.
    const QString alphabet = QStringLiteral("paymentsPAYMENTS ().#-x1");
    // The fixed seed makes every run draw the same texts, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (int round = 0; round < 20000; ++round) {
        QString s;
        // bounded(0, 24) excludes 24, so lengths run from 0 to 23, empty text included.
        const int len = rng.bounded(0, 24);
        for (int i = 0; i < len; ++i)
            s += alphabet.at(rng.bounded(alphabet.size()));
        // ASSERT stops at the first mismatch instead of reporting thousands of failures.
        ASSERT_EQ(RecognitionText::NormaliseMatchText(s), ReferenceNormalise(s)) << s.toStdString();
    }
}

// Matching at the start reads only as much of the text as the longest keyword
// needs; the answer must be the one the whole normalised text gives, blanks,
// dropped signs, «payment s» across the cut and non-ASCII text after it included.
TEST(MatchNormalise, StartsWithAnswersAgreeWithTheWholeText)
{
    const QString list = QStringLiteral("PAYMENT_SENT,POS,\"CHECK CARD\",ACH DEBIT,DEBIT");
    // The normalised forms of the list entries: the blanks in "CHECK CARD" and "ACH DEBIT" are
    // removed, just as they are in text.
    const QStringList keywords = {u"PAYMENT_SENT"_qs, u"POS"_qs, u"CHECKCARD"_qs, u"ACHDEBIT"_qs, u"DEBIT"_qs};
    const QString alphabet = QStringLiteral("paymentsPAYMENTSposdebitach cCkK ().#-x1\u00e9");
    QRandomGenerator rng(7);
    for (int round = 0; round < 30000; ++round) {
        QString s;
        const int len = rng.bounded(0, 40);
        for (int i = 0; i < len; ++i)
            s += alphabet.at(rng.bounded(alphabet.size()));
        // Every third round starts with a lower-cased keyword, so true answers are common and not
        // only chance hits.
        if (round % 3 == 0)
            s.prepend(keywords.at(rng.bounded(keywords.size())).toLower());
        const QString whole = ReferenceNormalise(s);
        // The expected answer comes from the whole reference-normalised text, whatever length
        // Match itself reads.
        bool expected = false;
        for (const QString &k : keywords)
            expected = expected || whole.startsWith(k);
        ASSERT_EQ(TMatchHelper::Match(s, list, false, true), expected) << s.toStdString();
    }
    // Blanks beyond what the quick route holds.
    EXPECT_TRUE(TMatchHelper::Match(QString(300, u' ') + u"pos 1"_qs, list, false, true));
    // "po 1" normalises to "PO1", which starts with none of the keywords.
    EXPECT_FALSE(TMatchHelper::Match(QString(300, u' ') + u"po 1"_qs, list, false, true));
}

TEST(MatchNormalise, NonAsciiTextsKeepLocaleAwareUpperCase)
{
    // "é" upper-cases to "É", while "£" and the blanks are removed.
    EXPECT_EQ(RecognitionText::NormaliseMatchText(QStringLiteral("caf\u00e9 \u00a3 5")),
              QStringLiteral("CAF\u00c95"));
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Caf\u00e9 Paris"), QStringLiteral("\"CAF\u00c9\""), false, true));
}

TEST(MatchNormalise, SameListObjectAndEqualCopiesGiveTheSameAnswer)
{
    const QString list = QStringLiteral("\"STARBUCKS\",\"DONALDS\"");
    QString copy = list;
    // detach gives the copy its own storage, so Match sees an equal list held in a distinct
    // buffer.
    copy.detach();
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Starbucks #1"), list, false, false));
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("McDonalds"), copy, false, false));
    QString other = QStringLiteral("\"SHELL\"");
    // A different list between the two calls; the original list must still give its own answer
    // afterwards.
    EXPECT_FALSE(TMatchHelper::Match(QStringLiteral("Starbucks #1"), other, false, false));
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Starbucks #1"), list, false, false));
}

}  // namespace
