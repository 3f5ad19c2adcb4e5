/*
 * Converts a value between two units of one of five measures, where each unit is named by its
 * index in the list units() returns. Area, distance, volume and weight read a square table of
 * listed factors indexed [from][to]; temperature uses offset formulas, since no single factor fits
 * it. convert() and factor() pick the table by measure, so each table's row and column order must
 * match its units() list. formatGeneral() then turns a result into text with a set count of
 * significant digits, in decimal or E notation, using the locale's decimal point.
 */
#include "utilities/converter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QLocale>
#include <string>

namespace vumo
{

namespace
{

// A factor as listed: a cell showing a product is applied as two multiplications.
struct Factor {
    // The first multiplier; for most cells it is the whole factor.
    double a;
    // The second multiplier, 1 unless the cell shows a product; Kilometers (SQ) to Centimeters
    // (SQ) is {10000000, 1000}, so a value is multiplied by 1E10 in two steps.
    double b;
};
// Fills the diagonal only; lookup() and factorOf() return before reading a cell whose from equals
// to, so these values never take part.
constexpr Factor Same{1, 1};

// The factors as the conversion tables list them, each to about seven digits. They are not
// derived from one base unit, so a pair and its reverse need not be exact reciprocals.
// Area: rows from, columns to.
constexpr Factor kArea[9][9] = {
    // 1 "Acres"
    {Same,
     {40468560, 1},
     {43559.66, 1},
     {0.4046863, 1},
     {6272591, 1},
     {0.004046859, 1},
     {4046.825, 1},
     {0.0015625, 1},
     {4839.963, 1}},
    // 2 "Centimeters (SQ)"
    {{2.471044E-8, 1},
     Same,
     {0.001076391, 1},
     {1E-8, 1},
     {0.1550003, 1},
     {1E-10, 1},
     {1E-4, 1},
     {3.861022E-11, 1},
     {1.19599E-4, 1}},
    // 3 "Feet (SQ)"
    {{2.295675E-5, 1},
     {929.0304, 1},
     Same,
     {9.290304E-6, 1},
     {144, 1},
     {9.290304E-8, 1},
     {0.09290304, 1},
     {3.587006E-8, 1},
     {1.0 / 9, 1}},
    // 4 "Hectares"
    {{2.471044, 1},
     {100000000, 1},
     {107639.1, 1},
     Same,
     {15500030, 1},
     {0.01, 1},
     {10000, 1},
     {0.003861022, 1},
     {11959.9, 1}},
    // 5 "Inch (SQ)"
    {{1.594219E-7, 1},
     {6.4516, 1},
     {0.006944444, 1},
     {6.4516E-8, 1},
     Same,
     {6.4516E-10, 1},
     {6.4516E-4, 1},
     {2.490977E-10, 1},
     {7.716049E-4, 1}},
    // 6 "Kilometers (SQ)"
    {{247.1044, 1},
     {10000000, 1000},
     {10763910, 1},
     {100, 1},
     {1550003000, 1},
     Same,
     {1000000, 1},
     {0.3861022, 1},
     {1195990, 1}},
    // 7 "Meters (SQ)"
    {{2.471044E-4, 1},
     {10000, 1},
     {10.76391, 1},
     {1E-4, 1},
     {1550.003, 1},
     {1E-6, 1},
     Same,
     {3.861022E-7, 1},
     {1.19599, 1}},
    // 8 "Miles (SQ)"
    {{639.9974, 1},
     {25899880, 1000},
     {27878400, 1},
     {258.9988, 1},
     {4014490, 1000},
     {2.589988, 1},
     {2589988, 1},
     Same,
     {3097600, 1}},
    // 9 "Yards (SQ)"
    {{2.066107E-4, 1},
     {8361.274, 1},
     {9, 1},
     {8.361274E-5, 1},
     {1296, 1},
     {8.361274E-7, 1},
     {0.8361274, 1},
     {3.228306E-7, 1},
     Same},
};
// Distance: rows from, columns to.
constexpr Factor kDistance[8][8] = {
    // 1 "Centimeters"
    {Same,
     {0.0328084, 1},
     {0.3937008, 1},
     {1E-5, 1},
     {0.01, 1},
     {6.213712E-6, 1},
     {5.399568E-6, 1},
     {0.01093613, 1}},
    // 2 "Feet"
    {{30.48, 1},
     Same,
     {12, 1},
     {3.048E-4, 1},
     {0.3048, 1},
     {1.0 / 5280, 1},
     {1.645788E-4, 1},
     {1.0 / 3, 1}},
    // 3 "Inches"
    {{2.54, 1},
     {1.0 / 12, 1},
     Same,
     {2.54E-5, 1},
     {0.0254, 1},
     {1.578283E-5, 1},
     {1.37149E-5, 1},
     {1.0 / 36, 1}},
    // 4 "Kilometers"
    {{100000, 1},
     {3280.84, 1},
     {39370.08, 1},
     Same,
     {1000, 1},
     {0.6213712, 1},
     {0.5399568, 1},
     {1093.613, 1}},
    // 5 "Meters"
    {{100, 1},
     {3.28084, 1},
     {39.37008, 1},
     {0.001, 1},
     Same,
     {6.213712E-4, 1},
     {5.399568E-4, 1},
     {1.093613, 1}},
    // 6 "Miles"
    {{160934.4, 1},
     {5280, 1},
     {63360, 1},
     {1.609344, 1},
     {1609.344, 1},
     Same,
     {0.8689762, 1},
     {1760, 1}},
    // 7 "Miles (Nautical)"
    {{185200, 1},
     {6076.115, 1},
     {72913.39, 1},
     {1.852, 1},
     {1852, 1},
     {1.150779, 1},
     Same,
     {2025.372, 1}},
    // 8 "Yards"
    {{91.44, 1},
     {3, 1},
     {36, 1},
     {9.144E-4, 1},
     {0.9144, 1},
     {1.0 / 1760, 1},
     {4.937365E-4, 1},
     Same},
};
// Volume: rows from, columns to.
constexpr Factor kVolume[14][14] = {
    // 1 "Centimeters (Cubic)"
    {Same,
     {0.004226753, 1},
     {3.531467E-5, 1},
     {2.641721E-4, 1},
     {2.199692E-4, 1},
     {0.06102374, 1},
     {0.001, 1},
     {1E-6, 1},
     {0.03381402, 1},
     {0.002113376, 1},
     {0.001056688, 1},
     {0.06762805, 1},
     {0.2028841, 1},
     {1.307951E-6, 1}},
    // 2 "Cups"
    {{236.5882, 1},
     Same,
     {0.008355035, 1},
     {0.0625, 1},
     {0.05204211, 1},
     {14.4375, 1},
     {0.2365882, 1},
     {2.365882E-4, 1},
     {8, 1},
     {0.5, 1},
     {0.25, 1},
     {16, 1},
     {48, 1},
     {3.094457E-4, 1}},
    // 3 "Feet (Cubic)"
    {{28316.85, 1},
     {119.6883, 1},
     Same,
     {7.480519, 1},
     {6.228833, 1},
     {1728, 1},
     {28.31685, 1},
     {0.02831685, 1},
     {957.5065, 1},
     {59.84416, 1},
     {29.92208, 1},
     {1915.013, 1},
     {5745.039, 1},
     {0.03703704, 1}},
    // 4 "Gallons (US)"
    {{3785.412, 1},
     {16, 1},
     {0.1336806, 1},
     Same,
     {0.8326738, 1},
     {231, 1},
     {3.785412, 1},
     {0.003785412, 1},
     {128, 1},
     {8, 1},
     {4, 1},
     {256, 1},
     {768, 1},
     {0.004951132, 1}},
    // 5 "Gallons (UK)"
    {{4546.092, 1},
     {19.21521, 1},
     {0.1605437, 1},
     {1.20095, 1},
     Same,
     {277.4196, 1},
     {4.546092, 1},
     {0.004546092, 1},
     {153.7217, 1},
     {9.607604, 1},
     {4.803802, 1},
     {307.4433, 1},
     {922.3299, 1},
     {0.005946064, 1}},
    // 6 "Inches (Cubic)"
    {{16.38706, 1},
     {0.06926407, 1},
     {5.787037E-4, 1},
     {0.004329004, 1},
     {0.003604649, 1},
     Same,
     {0.01638706, 1},
     {1.638706E-5, 1},
     {0.5541126, 1},
     {0.03463203, 1},
     {0.01731602, 1},
     {1.108225, 1},
     {3.324675, 1},
     {2.143347E-5, 1}},
    // 7 "Liters"
    {{1000, 1},
     {4.226753, 1},
     {0.03531467, 1},
     {0.2641721, 1},
     {0.2199692, 1},
     {61.02374, 1},
     Same,
     {0.001, 1},
     {33.81402, 1},
     {2.113376, 1},
     {1.056688, 1},
     {67.62805, 1},
     {202.8841, 1},
     {0.001307951, 1}},
    // 8 "Meters (Cubic)"
    {{1000000, 1},
     {4226.753, 1},
     {35.31467, 1},
     {264.1721, 1},
     {219.9692, 1},
     {61023.74, 1},
     {1000, 1},
     Same,
     {33814.02, 1},
     {2113.376, 1},
     {1056.688, 1},
     {67628.05, 1},
     {202884.1, 1},
     {1.307951, 1}},
    // 9 "Ounces (oz)(US)"
    {{29.57353, 1},
     {0.125, 1},
     {0.001044379, 1},
     {0.0078125, 1},
     {0.006505264, 1},
     {1.804688, 1},
     {0.02957353, 1},
     {2.957353E-5, 1},
     Same,
     {0.0625, 1},
     {0.03125, 1},
     {2, 1},
     {6, 1},
     {3.868072E-5, 1}},
    // 10 "Pints"
    {{473.1765, 1},
     {2, 1},
     {0.01671007, 1},
     {0.125, 1},
     {0.1040842, 1},
     {28.875, 1},
     {0.4731765, 1},
     {4.731765E-4, 1},
     {16, 1},
     Same,
     {0.5, 1},
     {32, 1},
     {96, 1},
     {6.188915E-4, 1}},
    // 11 "Quarts"
    {{946.3529, 1},
     {4, 1},
     {0.03342014, 1},
     {0.25, 1},
     {0.2081685, 1},
     {57.75, 1},
     {0.9463529, 1},
     {9.463529E-4, 1},
     {32, 1},
     {2, 1},
     Same,
     {64, 1},
     {192, 1},
     {0.001237783, 1}},
    // 12 "Tablespoons"
    {{14.78676, 1},
     {0.0625, 1},
     {5.221897E-4, 1},
     {0.00390625, 1},
     {0.003252632, 1},
     {0.9023438, 1},
     {0.01478676, 1},
     {1.478676E-5, 1},
     {0.5, 1},
     {0.03125, 1},
     {0.015625, 1},
     Same,
     {3, 1},
     {1.934036E-5, 1}},
    // 13 "Teaspoons"
    {{4.928922, 1},
     {0.02083333, 1},
     {1.740632E-4, 1},
     {0.001302083, 1},
     {0.001084211, 1},
     {0.3007813, 1},
     {0.004928922, 1},
     {4.928922E-6, 1},
     {0.1666667, 1},
     {0.01041667, 1},
     {0.005208333, 1},
     {1.0 / 3, 1},
     Same,
     {6.446786E-6, 1}},
    // 14 "Yards (Cubic)"
    {{764554.9, 1},
     {3231.584, 1},
     {27, 1},
     {201.974, 1},
     {168.1785, 1},
     {46656, 1},
     {764.5549, 1},
     {0.7645549, 1},
     {25852.68, 1},
     {1615.792, 1},
     {807.8961, 1},
     {51705.35, 1},
     {155116.1, 1},
     Same},
};
// Weight: rows from, columns to.
constexpr Factor kWeight[8][8] = {
    // 1 "Grams"
    {Same,
     {0.001, 1},
     {0.03527396, 1},
     {0.03215075, 1},
     {0.002204623, 1},
     {1.102311E-6, 1},
     {9.842065E-7, 1},
     {1E-6, 1}},
    // 2 "Kilograms"
    {{1000, 1},
     Same,
     {35.27396, 1},
     {32.15075, 1},
     {2.204623, 1},
     {0.001102311, 1},
     {9.842065E-4, 1},
     {0.001, 1}},
    // 3 "Ounces"
    {{28.34952, 1},
     {0.02834952, 1},
     Same,
     {0.9114584, 1},
     {0.0625, 1},
     {3.125E-5, 1},
     {2.790179E-5, 1},
     {2.834952E-5, 1}},
    // 4 "Ounces (Troy)"
    {{31.10348, 1},
     {0.03110347, 1},
     {1.097143, 1},
     Same,
     {0.06857142, 1},
     {3.428571E-5, 1},
     {3.061224E-5, 1},
     {3.110348E-5, 1}},
    // 5 "Pounds"
    {{453.5924, 1},
     {0.4535924, 1},
     {16, 1},
     {14.58333, 1},
     Same,
     {5E-4, 1},
     {4.464286E-4, 1},
     {4.535924E-4, 1}},
    // 6 "Tons"
    {{907184.7, 1},
     {907.1847, 1},
     {32000, 1},
     {29166.67, 1},
     {2000, 1},
     Same,
     {0.8928571, 1},
     {0.9071847, 1}},
    // 7 "Tons (Long)"
    {{1016047, 1},
     {1016.047, 1},
     {35840, 1},
     {32666.67, 1},
     {2240, 1},
     {1.12, 1},
     Same,
     {1.016047, 1}},
    // 8 "Tons (Metric)"
    {{1000000, 1},
     {1000, 1},
     {35273.96, 1},
     {32150.75, 1},
     {2204.623, 1},
     {1.102311, 1},
     {0.9842065, 1},
     Same},
};

// N is deduced from the table, so one template serves the 8, 9 and 14 unit tables; the table must
// be square.
template <int N> double lookup(const Factor (&table)[N][N], int from, int to, double value)
{
    // An index outside the table, such as -1 from an empty list, or the same unit on both sides
    // returns the value unchanged.
    if (from < 0 || to < 0 || from >= N || to >= N || from == to)
        return value;
    // a is applied before b: 2 Miles (SQ) to Centimeters (SQ) is 2 * 25899880 * 1000 =
    // 5.179976E10.
    return value * table[from][to].a * table[from][to].b;
}

// The factor alone, without a value; the table's two multipliers are taken as one number.
template <int N> double factorOf(const Factor (&table)[N][N], int from, int to)
{
    // 0 rather than 1 tells the caller there is no factor, so the same unit cannot be mistaken for
    // a real factor of 1.
    if (from < 0 || to < 0 || from >= N || to >= N || from == to)
        return 0;
    return table[from][to].a * table[from][to].b;
}

// Indexes follow the units() order for temperature; any other pair, including the same unit, falls
// through to the value unchanged.
double temperature(int from, int to, double v)
{
    // C, F and K are 0, 1 and 2, the list positions of Celsius, Fahrenheit and Kelvin.
    enum { C, F, K };
    if (from == C && to == F)
        return v * 1.8 + 32;
    if (from == C && to == K)
        return v + 273.15;
    // Subtracts the offset first, then scales by 5/9 as two multiplications: 212 gives 180 * (1/9)
    // * 5 = 100.
    if (from == F && to == C)
        return (v - 32) * (1.0 / 9) * 5;
    // The Celsius result plus 273.15: 32 gives 0 + 273.15 = 273.15.
    if (from == F && to == K)
        return (v - 32) * (1.0 / 9) * 5 + 273.15;
    if (from == K && to == C)
        return v - 273.15;
    // Goes through Celsius: 273.15 gives 0 * 1.8 + 32 = 32.
    if (from == K && to == F)
        return (v - 273.15) * 1.8 + 32;
    return v;
}

} // namespace

// The order of each list is the index contract shared with the tables and with temperature(); a
// new unit needs a row and a column in its table at the same position.
QStringList UnitConverter::units(Measure m)
{
    switch (m) {
    case Measure::Area:
        return {QStringLiteral("Acres"),       QStringLiteral("Centimeters (SQ)"),
                QStringLiteral("Feet (SQ)"),   QStringLiteral("Hectares"),
                QStringLiteral("Inch (SQ)"),   QStringLiteral("Kilometers (SQ)"),
                QStringLiteral("Meters (SQ)"), QStringLiteral("Miles (SQ)"),
                QStringLiteral("Yards (SQ)")};
    case Measure::Distance:
        return {QStringLiteral("Centimeters"),      QStringLiteral("Feet"),
                QStringLiteral("Inches"),           QStringLiteral("Kilometers"),
                QStringLiteral("Meters"),           QStringLiteral("Miles"),
                QStringLiteral("Miles (Nautical)"), QStringLiteral("Yards")};
    case Measure::Temperature:
        return {QStringLiteral("Celsius (Centigrade)"), QStringLiteral("Fahrenheit"),
                QStringLiteral("Kelvin")};
    case Measure::Volume:
        return {QStringLiteral("Centimeters (Cubic)"),
                QStringLiteral("Cups"),
                QStringLiteral("Feet (Cubic)"),
                QStringLiteral("Gallons (US)"),
                QStringLiteral("Gallons (UK)"),
                QStringLiteral("Inches (Cubic)"),
                QStringLiteral("Liters"),
                QStringLiteral("Meters (Cubic)"),
                QStringLiteral("Ounces (oz)(US)"),
                QStringLiteral("Pints"),
                QStringLiteral("Quarts"),
                QStringLiteral("Tablespoons"),
                QStringLiteral("Teaspoons"),
                QStringLiteral("Yards (Cubic)")};
    case Measure::Weight:
        return {QStringLiteral("Grams"),       QStringLiteral("Kilograms"),
                QStringLiteral("Ounces"),      QStringLiteral("Ounces (Troy)"),
                QStringLiteral("Pounds"),      QStringLiteral("Tons"),
                QStringLiteral("Tons (Long)"), QStringLiteral("Tons (Metric)")};
    }
    // Reached only for a Measure value outside the enumerators, which gets an empty list.
    return {};
}

// Picks the table or formula by measure; the index checks happen in lookup() and temperature().
double UnitConverter::convert(Measure m, int from, int to, double value)
{
    switch (m) {
    case Measure::Area:
        return lookup(kArea, from, to, value);
    case Measure::Distance:
        return lookup(kDistance, from, to, value);
    case Measure::Temperature:
        return temperature(from, to, value);
    case Measure::Volume:
        return lookup(kVolume, from, to, value);
    case Measure::Weight:
        return lookup(kWeight, from, to, value);
    }
    // Reached only for a Measure value outside the enumerators; the value comes back unchanged.
    return value;
}

// Reports the factor convert() would apply, using the same tables.
double UnitConverter::factor(Measure m, int from, int to)
{
    switch (m) {
    case Measure::Area:
        return factorOf(kArea, from, to);
    case Measure::Distance:
        return factorOf(kDistance, from, to);
    case Measure::Volume:
        return factorOf(kVolume, from, to);
    case Measure::Weight:
        return factorOf(kWeight, from, to);
    case Measure::Temperature:
        // Temperature has an offset as well as a scale, so no single factor exists and it falls to
        // the 0 below.
        break;
    }
    return 0;
}

// snprintf's %e rounds to the requested significant digits and gives the exponent; the digits are
// then laid out again in decimal or E form.
QString formatGeneral(double v, int precision)
{
    // NaN and infinity are named outright, since they have no digits or exponent to lay out.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Zero, including negative zero, is "0" with no sign or exponent.
    if (v == 0)
        return QStringLiteral("0");
    // Between 1 and 17 significant digits; outside that the value is clamped, so 0 acts as 1.
    precision = qBound(1, precision, 17);
    char buf[64];
    // The sign is left out here and added as "-" below; the 64-byte buffer holds at most 17
    // digits, a point and an exponent.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // The one digit before the point of the %e form.
    std::string digits(1, buf[0]);
    // Skips buf[1], the point, which %e writes only when there are digits after it, that is when
    // precision is above 1.
    if (precision > 1)
        digits.append(buf + 2, std::size_t(precision - 1));
    // The exponent after 'e' already counts any carry from rounding: 9.9999 at 3 digits prints as
    // 1.00e+01, so the exponent is 1.
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // Trailing zeros carry no digit, but at least one digit stays: 1.500 becomes "15".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = v < 0 ? "-" : "";
    // E notation when the whole digits would exceed the precision or the value is below 1E-5: 1E20
    // at 15 digits gives "1E20"; 2.471044E-8 gives digits "2471044" and "2.471044E-8". Exactly
    // 1E-5 has exponent -5 and stays decimal.
    if (exponent >= precision || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
    } else if (exponent < 0) {
        // -exponent - 1 zeros follow "0.": 0.00123 has exponent -3, so two zeros and then "123",
        // giving "0.00123".
        out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else {
        // The count of digits before the point, one more than the exponent.
        const std::size_t whole = std::size_t(exponent) + 1;
        // Too few digits are padded with zeros: 1500 gives digits "15", exponent 3, whole 4, and
        // so "1500".
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            // The point goes after the whole digits: 43559.66 gives digits "4355966", exponent 4,
            // and so "43559.66".
            out += digits.substr(0, whole) + '.' + digits.substr(whole);
        }
    }
    // The digits are written with a point; the user reads the locale's decimal point.
    return QString::fromStdString(out).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace vumo
