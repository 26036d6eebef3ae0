#include "recognition/DateHelper.h"

#include "platform/Clock.h"

namespace {

struct State
{
    bool started = false;
    QString preferred = QStringLiteral("M/D/Y");
    QString confirmed = QStringLiteral("M/D/Y");
    int currentYear = 0;
    QStringList formats;
    QStringList separators;
};

State &S()
{
    static State state;
    if (!state.started) {
        state.started = true;
        state.currentYear = DateTimeUtil::YearOf(Clock::Today());
    }
    return state;
}

}  // namespace

int TDateHelper::DefaultYear = DateTimeUtil::YearOf(Clock::Today());

bool TDateHelper::ConvertDate(const QString &s, TDateTime &aDate, const QString &aDateFormat, int YearToUse)
{
    Q_UNUSED(s);
    Q_UNUSED(aDateFormat);
    Q_UNUSED(YearToUse);
    aDate = 0;
    return false;
}

bool TDateHelper::ConvertDate(const QString &s, TDateTime &aDate, int YearToUse)
{
    return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

int TDateHelper::LocateMonth(const QString &) { return 0; }
QString TDateHelper::MonthToEnglish(const QString &s) { return s; }

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    State &st = S();
    if (st.formats.isEmpty())
        st.formats = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")};
    return st.formats;
}

const QStringList &TDateHelper::GetDateSeparators()
{
    State &st = S();
    if (st.separators.isEmpty())
        st.separators = {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."), QStringLiteral("'")};
    return st.separators;
}

int TDateHelper::GetDateFormatIndex(const QString &) { return 0; }
QString TDateHelper::GetDateFormatByIndex(int i, const QStringList *list)
{
    const QStringList &l = list ? *list : GetDefaultDateFormats();
    if (i < 0)
        i = 0;
    return i < l.size() ? l[i] : QString();
}
QString TDateHelper::GetCurrentDateFormat() { return GetDateFormatByIndex(GetDateFormatIndex(QString())); }
QString TDateHelper::NormalizeDateFormat(const QString &s) { return s; }
void TDateHelper::SetCurrentYear(int y) { S().currentYear = y; }
void TDateHelper::InitCurrentYear() { S().currentYear = DateTimeUtil::YearOf(Clock::Today()); }
int TDateHelper::CurrentYear() { return S().currentYear; }
void TDateHelper::SetPreferredDateFormat(const QString &s) { S().preferred = S().confirmed = s; }
void TDateHelper::SetConfirmedDateFormat(const QString &s) { S().confirmed = s; }
QString TDateHelper::PreferredDateFormat() { return S().preferred; }
QString TDateHelper::ConfirmedDateFormat() { return S().confirmed; }
bool TDateHelper::RescanNeeded() { return false; }
void TDateHelper::SetConfirmedAsPreferredDateFormat() { S().preferred = S().confirmed; }
bool TDateHelper::IsDate(const QString &s, bool)
{
    TDateTime d = 0;
    return ConvertDate(s, d, 0);
}
void TDateHelper::ResetState() { S() = State(); }
