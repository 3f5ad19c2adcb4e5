// Unit conversion without a window: the five measures, their unit lists, the factor tables and
// the temperature formulas, and the general number format of the result.
#pragma once

#include <QString>
#include <QStringList>

namespace vumo
{

enum class Measure { Area, Distance, Temperature, Volume, Weight };

class UnitConverter
{
public:
    // The units of a measure in list order.
    static QStringList units(Measure m);
    // The value converted between two units given by their list indexes. The same unit, or a
    // pair the tables do not hold (such as -1 for an empty list), gives the value unchanged.
    static double convert(Measure m, int from, int to, double value);
    // The factor of a pair of a factor measure (both multiplications of a two-part factor);
    // 0 for temperature, the same unit or a pair out of range.
    static double factor(Measure m, int from, int to);
};

// The general format with `precision` significant digits: the shortest decimal form, or
// scientific ("2.471044E-8", "1E20") below 0.00001 in magnitude or when the whole digits
// exceed the precision.
QString formatGeneral(double v, int precision = 15);

} // namespace vumo
