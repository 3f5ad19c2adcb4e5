// What opening a webmark hands to the desktop: the stored address completed with a scheme
// where it has none, the proxy prefix in front, and only web and FTP addresses let through
// (anything else would open local files or run programs through the desktop's handlers).
#pragma once

#include <QString>
#include <QUrl>

namespace vumo
{

// The address without its outer blanks; one without a scheme gets "ftp://" when it begins
// with "ftp." and "http://" otherwise. An address that begins with a scheme and "://"
// (a letter, then letters, digits, "+", "-" or "."; any case) or with "mailto:" is kept.
QString completeWebmarkAddress(const QString& address);

struct WebmarkTarget {
    QUrl url;        // what to open; empty when refused
    QString refusal; // the message that says why not, naming the address
    bool ok() const { return refusal.isEmpty(); }
};

// The proxy text (its outer blanks ignored, none when blank) in front of the completed
// address; refused unless both that and the completed address are http, https or ftp
// addresses with a host.
WebmarkTarget webmarkTarget(const QString& address, const QString& proxy);

} // namespace vumo
