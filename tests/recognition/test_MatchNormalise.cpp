#include "recognition/MatchHelper.h"
#include "recognition/TextUtil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The normalisation as its steps read, with Qt's general string operations.
QString ReferenceNormalise(QString t)
{
    for (QChar c : QStringLiteral("():/$\u20AC\u00A3\u00A5\u00C2\u2122\u00AE*&\\|.=#"))
        t.remove(c);
    t.replace(QStringLiteral("payment s"), QStringLiteral("payment_s"), Qt::CaseInsensitive);
    t.remove(QLatin1Char(' '));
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
    QRandomGenerator rng(42);
    for (int round = 0; round < 20000; ++round) {
        QString s;
        const int len = rng.bounded(0, 24);
        for (int i = 0; i < len; ++i)
            s += alphabet.at(rng.bounded(alphabet.size()));
        ASSERT_EQ(RecognitionText::NormaliseMatchText(s), ReferenceNormalise(s)) << s.toStdString();
    }
}

TEST(MatchNormalise, NonAsciiTextsKeepLocaleAwareUpperCase)
{
    EXPECT_EQ(RecognitionText::NormaliseMatchText(QStringLiteral("caf\u00e9 \u00a3 5")),
              QStringLiteral("CAF\u00c95"));
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Caf\u00e9 Paris"), QStringLiteral("\"CAF\u00c9\""), false, true));
}

TEST(MatchNormalise, SameListObjectAndEqualCopiesGiveTheSameAnswer)
{
    const QString list = QStringLiteral("\"STARBUCKS\",\"DONALDS\"");
    QString copy = list;
    copy.detach();
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Starbucks #1"), list, false, false));
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("McDonalds"), copy, false, false));
    QString other = QStringLiteral("\"SHELL\"");
    EXPECT_FALSE(TMatchHelper::Match(QStringLiteral("Starbucks #1"), other, false, false));
    EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Starbucks #1"), list, false, false));
}

}  // namespace
