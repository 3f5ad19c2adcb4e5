// Unit conversion: the factor tables checked against themselves (reverse pairs and chains of
// three units agree, so a mistyped factor shows), the general number format, and the window's
// lists, measure changes and results.
#include "core/numericedit.h"
#include "utilities/converter.h"
#include "utilities/convertform.h"

#include <cmath>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vumo;

// Lets Measure travel in QTest data columns and through QFETCH.
Q_DECLARE_METATYPE(Measure)

class TstConvert : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the default locale to C so that the number texts compared below do not depend on the
    // machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void factorsAgree_data();
    void factorsAgree();
    void generalFormat_data();
    void generalFormat();
    void measureLists_data();
    void measureLists();
    void converts_data();
    void converts();
    void listsAndInputRecompute();
};

// Each row pairs a measure with the number of units its factor table must list. Temperature has no
// row here; its conversions are checked by value in converts.
void TstConvert::factorsAgree_data()
{
    QTest::addColumn<Measure>("measure");
    QTest::addColumn<int>("units");
    QTest::newRow("area") << Measure::Area << 9;
    QTest::newRow("distance") << Measure::Distance << 8;
    QTest::newRow("volume") << Measure::Volume << 14;
    QTest::newRow("weight") << Measure::Weight << 8;
}

// Checks every ordered pair and every chain of three distinct units. For n units that is n(n-1)
// pairs and n(n-1)(n-2) chains, so the 14 volume units give 182 pairs and 2184 chains.
void TstConvert::factorsAgree()
{
    QFETCH(Measure, measure);
    QFETCH(int, units);
    QCOMPARE(UnitConverter::units(measure).size(), units);
    auto f = [measure](int a, int b) { return UnitConverter::factor(measure, a, b); };
    // The listed factors, rounded to about seven digits, agree with each other to 1.2e-5 at
    // worst (square yards and acres); a digit mistyped within the first five shows.
    const double tolerance = 2e-5;
    for (int a = 0; a < units; ++a) {
        QCOMPARE(f(a, a), 0.0); // the same unit has no factor: the value passes unchanged
        QCOMPARE(UnitConverter::convert(measure, a, a, 12.5), 12.5);
        for (int b = 0; b < units; ++b) {
            if (a == b)
                continue;
            // Each distinct pair needs a positive factor, because f(a, b) is the divisor in the
            // chain check below.
            QVERIFY(f(a, b) > 0);
            // Converting there and back comes home.
            QVERIFY2(std::fabs(f(a, b) * f(b, a) - 1) < tolerance,
                     qPrintable(QString("%1 -> %2: %3 and %4")
                                    .arg(a + 1)
                                    .arg(b + 1)
                                    .arg(f(a, b))
                                    .arg(f(b, a))));
            // With distinct units, convert must be a plain multiplication by the factor, with no
            // offset added.
            QCOMPARE(UnitConverter::convert(measure, a, b, 2.0), 2.0 * f(a, b));
            // Going through any third unit lands where the direct factor does.
            for (int c = 0; c < units; ++c) {
                if (c == a || c == b)
                    continue;
                // Example: if f(a, c) is 3 and f(c, b) is 12, then the direct f(a, b) must be 36
                // within the tolerance.
                QVERIFY2(std::fabs(f(a, c) * f(c, b) / f(a, b) - 1) < tolerance,
                         qPrintable(QString("%1 -> %2 -> %3").arg(a + 1).arg(c + 1).arg(b + 1)));
            }
        }
    }
    // Outside the list (an empty list's index), the value passes unchanged.
    QCOMPARE(UnitConverter::convert(measure, -1, -1, 7.0), 7.0);
    // units is one past the last index, so this is the first index outside the list.
    QCOMPARE(UnitConverter::convert(measure, 0, units, 7.0), 7.0);
}

// Expected texts at 15 significant digits. Plain notation is used from 0.00001 up to fifteen
// integer digits; anything else gets an exponent with a capital E, with no plus sign and no
// leading zeros.
void TstConvert::generalFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
    // In binary, 0.1 + 0.2 is 0.30000000000000004; rounded to 15 digits it reads 0.3.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("below 0.00001") << 0.0000099 << "9.9E-6";
    QTest::newRow("acre") << 2.471044E-8 << "2.471044E-8";
    QTest::newRow("negative small") << -2.5e-7 << "-2.5E-7";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    // Sixteen integer digits need an exponent, and the mantissa is rounded to fifteen digits, so
    // its ...3456 ends as ...346.
    QTest::newRow("sixteen digits") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("round ten") << 1e20 << "1E20";
    QTest::newRow("negative") << -273.15 << "-273.15";
    QTest::newRow("zero") << 0.0 << "0";
}

void TstConvert::generalFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatGeneral(value, 15), text);
}

// Each row names a measure's radio button and the units both lists must show, in this order.
void TstConvert::measureLists_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("distance") << "RBtnDistance"
                              << QStringList{"Centimeters",      "Feet",   "Inches",
                                             "Kilometers",       "Meters", "Miles",
                                             "Miles (Nautical)", "Yards"};
    QTest::newRow("temperature") << "RBtnTemp"
                                 << QStringList{"Celsius (Centigrade)", "Fahrenheit", "Kelvin"};
    QTest::newRow("volume")
        << "RBtnVolume"
        << QStringList{"Centimeters (Cubic)", "Cups",           "Feet (Cubic)", "Gallons (US)",
                       "Gallons (UK)",        "Inches (Cubic)", "Liters",       "Meters (Cubic)",
                       "Ounces (oz)(US)",     "Pints",          "Quarts",       "Tablespoons",
                       "Teaspoons",           "Yards (Cubic)"};
    QTest::newRow("weight") << "RBtnWeight"
                            << QStringList{"Grams",  "Kilograms", "Ounces",      "Ounces (Troy)",
                                           "Pounds", "Tons",      "Tons (Long)", "Tons (Metric)"};
    QTest::newRow("area") << "RBtnArea"
                          << QStringList{"Acres",       "Centimeters (SQ)", "Feet (SQ)",
                                         "Hectares",    "Inch (SQ)",        "Kilometers (SQ)",
                                         "Meters (SQ)", "Miles (SQ)",       "Yards (SQ)"};
}

// Checks the opening state, then checks that picking a measure resets both lists and the input and
// clears the result. It also checks that a check change made without a click still refills the
// lists.
void TstConvert::measureLists()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, units);
    TConvertForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The title is compared exactly, leading spaces included.
    QCOMPARE(form.windowTitle(), QString("    Vumo Convert"));
    // Opening: Area, both lists on "Acres", input 0 and no result yet.
    QVERIFY(form.RBtnArea->isChecked());
    QCOMPARE(form.CmBxFromUnits->currentText(), QString("Acres"));
    QCOMPARE(form.CmBxToUnits->currentText(), QString("Acres"));
    QCOMPARE(form.EditFrom->value(), 0.0);
    QCOMPARE(form.EditResult->text(), QString());
    QVERIFY(form.BtnExit->isDefault());

    // A result on screen, then the measure changes: lists reset, input 0, result empty.
    form.CmBxToUnits->setCurrentIndex(3);
    form.EditFrom->setText("2");
    QVERIFY(!form.EditResult->text().isEmpty());
    // For the area row the button is already checked, so the click changes no check state, yet the
    // reset below must still happen.
    form.findChild<QRadioButton*>(radio)->click();
    // measure() must follow the order Area, Distance, Temperature, Volume, Weight, which is the
    // radio name's index in this list.
    QCOMPARE(form.measure(),
             Measure(QStringList{"RBtnArea", "RBtnDistance", "RBtnTemp", "RBtnVolume", "RBtnWeight"}
                         .indexOf(radio)));
    for (QComboBox* list : {form.CmBxFromUnits, form.CmBxToUnits}) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, units);
        QCOMPARE(list->currentIndex(), 0);
        // Fourteen visible items show the longest list, volume's, without scrolling.
        QCOMPARE(list->maxVisibleItems(), 14);
    }
    // The input returns to 0 shown with two decimals, and the result is cleared rather than
    // showing 0.
    QCOMPARE(form.EditFrom->text(), QString("0.00"));
    QCOMPARE(form.EditResult->text(), QString());

    // Chosen by a screen reader, which checks the button without a click: the lists follow.
    QRadioButton* other = radio == "RBtnTemp" ? form.RBtnWeight : form.RBtnTemp;
    // The lists checked below prove that the form follows the check state itself. Temperature's
    // first unit is Celsius (Centigrade) and Weight's is Grams.
    QAccessible::queryAccessibleInterface(other)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    QVERIFY(other->isChecked());
    QCOMPARE(form.CmBxFromUnits->currentText(),
             QString(other == form.RBtnTemp ? "Celsius (Centigrade)" : "Grams"));
    // Both lists are refilled, not only the From list.
    QCOMPARE(form.CmBxToUnits->count(), form.CmBxFromUnits->count());
}

// Each row selects a measure and two units, types the input and expects the exact result text, in
// the same general format as the generalFormat rows.
void TstConvert::converts_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::newRow("yards to feet") << "RBtnDistance"
                                   << "Yards"
                                   << "Feet"
                                   << "1"
                                   << "3";
    QTest::newRow("feet to yards") << "RBtnDistance"
                                   << "Feet"
                                   << "Yards"
                                   << "1"
                                   << "0.333333333333333";
    QTest::newRow("boiling") << "RBtnTemp"
                             << "Celsius (Centigrade)"
                             << "Fahrenheit"
                             << "100"
                             << "212";
    QTest::newRow("freezing") << "RBtnTemp"
                              << "Fahrenheit"
                              << "Celsius (Centigrade)"
                              << "32"
                              << "0";
    // -40 is where the Celsius and Fahrenheit scales meet, so the number comes out unchanged.
    QTest::newRow("minus forty") << "RBtnTemp"
                                 << "Celsius (Centigrade)"
                                 << "Fahrenheit"
                                 << "-40"
                                 << "-40";
    // 212 °F is 100 °C, and adding 273.15 gives 373.15 K.
    QTest::newRow("fahrenheit to kelvin") << "RBtnTemp"
                                          << "Fahrenheit"
                                          << "Kelvin"
                                          << "212"
                                          << "373.15";
    // 300 K is 26.85 °C, and 26.85 × 9/5 + 32 gives 80.33 °F.
    QTest::newRow("kelvin to fahrenheit") << "RBtnTemp"
                                          << "Kelvin"
                                          << "Fahrenheit"
                                          << "300"
                                          << "80.33";
    QTest::newRow("celsius to kelvin") << "RBtnTemp"
                                       << "Celsius (Centigrade)"
                                       << "Kelvin"
                                       << "0"
                                       << "273.15";
    QTest::newRow("kelvin to celsius") << "RBtnTemp"
                                       << "Kelvin"
                                       << "Celsius (Centigrade)"
                                       << "0"
                                       << "-273.15";
    // Same unit on both sides: the value passes through unchanged.
    QTest::newRow("same temperature") << "RBtnTemp"
                                      << "Kelvin"
                                      << "Kelvin"
                                      << "5.5"
                                      << "5.5";
    QTest::newRow("square centimeter") << "RBtnArea"
                                       << "Centimeters (SQ)"
                                       << "Acres"
                                       << "1"
                                       << "2.471044E-8";
    // Expects the factor exactly as the table lists it.
    QTest::newRow("acre as listed") << "RBtnArea"
                                    << "Acres"
                                    << "Meters (SQ)"
                                    << "1"
                                    << "4046.825";
    // A ten-digit whole number stays in plain notation.
    QTest::newRow("two-part factor") << "RBtnArea"
                                     << "Miles (SQ)"
                                     << "Inch (SQ)"
                                     << "1"
                                     << "4014490000";
    // One million square miles in square centimeters runs past fifteen integer digits, so an
    // exponent is shown. Only the seven digits of the factor appear.
    QTest::newRow("beyond fifteen digits") << "RBtnArea"
                                           << "Miles (SQ)"
                                           << "Centimeters (SQ)"
                                           << "1000000"
                                           << "2.589988E16";
    QTest::newRow("gallon") << "RBtnVolume"
                            << "Gallons (US)"
                            << "Liters"
                            << "1"
                            << "3.785412";
    // 0.5 teaspoons is a sixth of a tablespoon, shown as 0.166666666666667 once rounded to 15
    // digits.
    QTest::newRow("teaspoons") << "RBtnVolume"
                               << "Teaspoons"
                               << "Tablespoons"
                               << "0.5"
                               << "0.166666666666667";
    QTest::newRow("pound") << "RBtnWeight"
                           << "Pounds"
                           << "Ounces"
                           << "1.5"
                           << "24";
}

// Sets the units by their text and checks that they took, so a misspelt unit name fails here
// rather than in the result.
void TstConvert::converts()
{
    QFETCH(QString, radio);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, input);
    QFETCH(QString, result);
    TConvertForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QRadioButton*>(radio)->click();
    form.CmBxFromUnits->setCurrentText(from);
    form.CmBxToUnits->setCurrentText(to);
    QCOMPARE(form.CmBxFromUnits->currentText(), from);
    QCOMPARE(form.CmBxToUnits->currentText(), to);
    // Selecting all first lets the typed input replace the "0.00" left by the measure change.
    form.EditFrom->selectAll();
    // Typed keys pass through the edit's input filtering, which setText would bypass.
    QTest::keyClicks(form.EditFrom, input);
    QCOMPARE(form.EditFrom->text(), input);
    QCOMPARE(form.EditResult->text(), result);
}

// Changing either list or the input recomputes the result: 2 yards is 72 inches, and 2 feet is 24
// inches.
void TstConvert::listsAndInputRecompute()
{
    TConvertForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.RBtnDistance->click();
    form.CmBxFromUnits->setCurrentText("Yards");
    // Choosing a From unit recomputes at once, even for input 0. To is still Centimeters,
    // Distance's first entry, so 0 yards gives "0".
    QCOMPARE(form.EditResult->text(), QString("0"));
    form.EditFrom->setText("2");
    form.CmBxToUnits->setCurrentText("Inches");
    QCOMPARE(form.EditResult->text(), QString("72"));
    form.CmBxFromUnits->setCurrentText("Feet");
    QCOMPARE(form.EditResult->text(), QString("24"));
    // Text on its way to a number leaves the last result; letters cannot be typed at all.
    form.EditFrom->clear();
    QCOMPARE(form.EditResult->text(), QString("24"));
    QTest::keyClicks(form.EditFrom, "x-");
    // The x is refused, while the minus sign is kept as the start of a negative number.
    QCOMPARE(form.EditFrom->text(), QString("-"));
    QCOMPARE(form.EditResult->text(), QString("24"));
    QTest::keyClicks(form.EditFrom, "3");
    // Completing the number recomputes: -3 feet is -36 inches.
    QCOMPARE(form.EditResult->text(), QString("-36"));
    form.BtnExit->click();
    // Exit closes the dialog as accepted.
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TstConvert)
#include "tst_convert.moc"
