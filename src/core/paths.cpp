/*
 * Builds the program folder from VUMO_HOME or the executable's folder, made absolute and ending in
 * a slash, so that relative parts can be appended directly.
 */
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace vumo
{

QString programFolder()
{
    QString dir = qEnvironmentVariable("VUMO_HOME");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir = QDir(dir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString programPath(const QString& relative)
{
    return programFolder() + relative;
}

QString sixDigits(qint64 n)
{
    // Only the digits are padded: -42 gives "-000042".
    if (n < 0)
        return QLatin1Char('-') + QString::number(-n).rightJustified(6, QLatin1Char('0'));
    // Longer numbers are not cut: 1234567 stays "1234567".
    return QString::number(n).rightJustified(6, QLatin1Char('0'));
}

} // namespace vumo
