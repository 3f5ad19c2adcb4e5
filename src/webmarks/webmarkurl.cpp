/*
 * Turns a stored webmark address into the URL handed to the desktop. completeWebmarkAddress adds a
 * scheme where the text has none. webmarkTarget then checks the result twice, first alone and then
 * with the proxy text in front, and refuses with a message naming whichever string failed.
 */
#include "webmarks/webmarkurl.h"

#include <QRegularExpression>

namespace vumo
{

namespace
{

bool hasScheme(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    return scheme.match(address).hasMatch() ||
           address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("ftp"));
}

QString refusal(const QString& address)
{
    return QStringLiteral("Cannot open %1\nOnly http, https and ftp addresses are opened.")
        .arg(address);
}

} // namespace

QString completeWebmarkAddress(const QString& address)
{
    const QString a = address.trimmed();
    if (hasScheme(a))
        return a;
    // Letter case counts here: "FTP.example.org" gets "http://" like any other name.
    if (a.startsWith(QLatin1String("ftp.")))
        return QLatin1String("ftp://") + a;
    return QLatin1String("http://") + a;
}

WebmarkTarget webmarkTarget(const QString& address, const QString& proxy)
{
    if (address.trimmed().isEmpty())
        return {{}, QStringLiteral("This webmark has no address.")};
    const QString completed = completeWebmarkAddress(address);
    // Checking before the proxy goes on makes the refusal name the webmark's own address;
    // "mailto:a@b" keeps its scheme through completion and is refused here.
    if (!isWebAddress(QUrl(completed, QUrl::TolerantMode)))
        return {{}, refusal(completed)};
    const QString full = proxy.trimmed() + completed;
    const QUrl url(full, QUrl::TolerantMode);
    if (!isWebAddress(url))
        return {{}, refusal(full)};
    return {url, {}};
}

} // namespace vumo
