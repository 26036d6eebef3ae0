/*
 * Sends the first-start installation report as a form POST to the address from the settings or the
 * build, and reports only whether a 2xx answer came.
 */
#include "services/InstallReport.h"

#include "Version.h"
#include "app/settings/settings_helper.h"
#include "services/HttpClient.h"

#include <QSysInfo>
#include <QUrlQuery>

QString InstallationReportURL()
{
    const QString url = TStorage::AppStorage().ReadString(QStringLiteral("ReportURL"));
    return url.isEmpty() ? QStringLiteral(VANTOREL_REPORT_URL) : url;
}

bool SendInstallationReport(const QString &appName, const QString &version, int timeoutMs)
{
    const QString url = InstallationReportURL();
    if (url.isEmpty())
        return false;
    QUrlQuery fields;
    fields.addQueryItem(QStringLiteral("app"), appName);
    fields.addQueryItem(QStringLiteral("version"), version);
    fields.addQueryItem(QStringLiteral("installed"), QStringLiteral("1"));
    fields.addQueryItem(QStringLiteral("os"), QSysInfo::productType());
    // Ok is false on a refused address, a network error, a timeout or a non-2xx status.
    return Http::PostForm(QUrl(url), fields, timeoutMs).Ok;
}
