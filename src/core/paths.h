// Where the suite keeps its files: every path is the program folder plus a relative part.
#pragma once

#include <QString>

namespace vumo
{

// The folder of the running program, or VUMO_HOME when set; ends with "/".
QString programFolder();
// programFolder() + relative ("Data/", "Mail/jm000042", "proxies.txt").
QString programPath(const QString& relative);

// "%.6d": at least six digits, zero-padded (jm000042, BK000001).
QString sixDigits(qint64 n);

} // namespace vumo
