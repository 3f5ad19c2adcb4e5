// The pie gauge: the used sector from nine o'clock clockwise, the rim shades under the used
// and free parts and their thresholds, clamping, defaults and the background.
#include "utilities/simplepie.h"

#include <cmath>
#include <numbers>
#include <QApplication>
#include <QTest>

using namespace vumo;

namespace
{

constexpr int Rim = 11;

// A point of the top face at a share (percent, clockwise from nine o'clock) and a fraction
// of the radius.
QPoint facePoint(const TSimplePie& pie, double percent, double radius)
{
    const double rx = (pie.width() - 1) / 2.0, ry = (pie.height() - 1 - Rim) / 2.0;
    const double a = (180.0 - percent * 3.6) * std::numbers::pi / 180.0;
    return QPoint(int(std::lround(rx + radius * rx * std::cos(a))),
                  int(std::lround(ry - radius * ry * std::sin(a))));
}

// A point in the middle of the rim's depth below a share of the front half.
QPoint rimPoint(const TSimplePie& pie, double percent)
{
    const QPoint edge = facePoint(pie, percent, 1.0);
    return edge + QPoint(0, Rim / 2 + 1);
}

int count(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

} // namespace

class TstSimplePie : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void sectors_data();
    void sectors();
    void rimThresholds_data();
    void rimThresholds();
    void clampsOutOfRange_data();
    void clampsOutOfRange();
    void colourAndSizeRebuildThePicture();
};

void TstSimplePie::defaults()
{
    TSimplePie pie;
    QCOMPARE(pie.size(), QSize(128, 64));
    QCOMPARE(pie.position(), 64);
    QCOMPARE(pie.basecolor(), QColor(Qt::magenta));
    QCOMPARE(pie.usedcolor(), QColor(0, 0, 255));
    QCOMPARE(TSimplePie::shade(QColor(255, 0, 255)), QColor(127, 0, 127));
    QCOMPARE(TSimplePie::shade(QColor(0x80, 0x80, 0xFF)), QColor(0x40, 0x40, 0x7F));
    QCOMPARE(pie.picture().size(), QSize(128, 64));
    // Corners lie outside the ellipse: the button face shows.
    const QColor face = pie.palette().color(QPalette::Button);
    QCOMPARE(pie.picture().pixelColor(0, 0), face);
    QCOMPARE(pie.picture().pixelColor(127, 63), face);
    QCOMPARE(pie.picture().pixelColor(0, 63), face);
}

void TstSimplePie::sectors_data()
{
    QTest::addColumn<int>("position");
    // Which of the sample shares of the face are used; which rim samples show the used shade.
    QTest::addColumn<QList<bool>>("faceUsed"); // at 12.5, 37.5, 62.5, 87.5 %
    QTest::addColumn<QList<bool>>("rimUsed");  // at 62.5, 87.5 %

    QTest::newRow("0") << 0 << QList<bool>{false, false, false, false} << QList<bool>{false, false};
    QTest::newRow("25") << 25 << QList<bool>{true, false, false, false}
                        << QList<bool>{false, false};
    QTest::newRow("51") << 51 << QList<bool>{true, true, false, false} << QList<bool>{false, false};
    QTest::newRow("52") << 52 << QList<bool>{true, true, false, false} << QList<bool>{false, false};
    QTest::newRow("70") << 70 << QList<bool>{true, true, true, false} << QList<bool>{true, false};
    QTest::newRow("97") << 97 << QList<bool>{true, true, true, true} << QList<bool>{true, true};
    QTest::newRow("98") << 98 << QList<bool>{true, true, true, true} << QList<bool>{true, true};
    QTest::newRow("100") << 100 << QList<bool>{true, true, true, true} << QList<bool>{true, true};
}

void TstSimplePie::sectors()
{
    QFETCH(int, position);
    QFETCH(QList<bool>, faceUsed);
    QFETCH(QList<bool>, rimUsed);
    TSimplePie pie;
    pie.resize(200, 100);
    pie.setBasecolor(QColor(0, 255, 0));
    pie.setUsedcolor(QColor(0x80, 0x80, 0xFF));
    pie.setPosition(position);
    const QImage& img = pie.picture();

    const double shares[] = {12.5, 37.5, 62.5, 87.5};
    for (int i = 0; i < 4; ++i) {
        const QColor want = faceUsed[i] ? pie.usedcolor() : pie.basecolor();
        QCOMPARE(img.pixelColor(facePoint(pie, shares[i], 0.6)), want);
    }
    for (int i = 0; i < 2; ++i) {
        const QColor want = TSimplePie::shade(rimUsed[i] ? pie.usedcolor() : pie.basecolor());
        QCOMPARE(img.pixelColor(rimPoint(pie, shares[i + 2])), want);
    }
    // The outline is black, and nine o'clock is the sector's edge: just above and below it
    // on the face lie the used part's start and the free part's end.
    QCOMPARE(img.pixelColor(0, facePoint(pie, 0, 1).y()), QColor(Qt::black));
    if (position > 0 && position < 100) {
        QCOMPARE(img.pixelColor(facePoint(pie, 2, 0.6)), pie.usedcolor());
        QCOMPARE(img.pixelColor(facePoint(pie, 98.5, 0.6)), pie.basecolor());
    }
}

void TstSimplePie::rimThresholds_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("usedShade");
    QTest::addColumn<bool>("baseShade");
    QTest::addColumn<bool>("baseFace");
    QTest::addColumn<bool>("usedFace");
    QTest::newRow("0") << 0 << false << true << true << false;
    QTest::newRow("25") << 25 << false << true << true << true;
    QTest::newRow("51: used shade first drawn above 51") << 51 << false << true << true << true;
    QTest::newRow("52") << 52 << true << true << true << true;
    QTest::newRow("97") << 97 << true << true << true << true;
    QTest::newRow("98: base shade last drawn below 98") << 98 << true << false << true << true;
    QTest::newRow("100") << 100 << true << false << false << true;
}

void TstSimplePie::rimThresholds()
{
    QFETCH(int, position);
    TSimplePie pie;
    pie.resize(600, 80); // wide, so the slivers near three and nine o'clock hold pixels
    pie.setBasecolor(QColor(0, 255, 0));
    pie.setUsedcolor(QColor(0x80, 0x80, 0xFF));
    pie.setPosition(position);
    const QImage& img = pie.picture();
    QTEST(count(img, TSimplePie::shade(pie.usedcolor())) > 0, "usedShade");
    QTEST(count(img, TSimplePie::shade(pie.basecolor())) > 0, "baseShade");
    QTEST(count(img, pie.basecolor()) > 0, "baseFace");
    QTEST(count(img, pie.usedcolor()) > 0, "usedFace");
}

void TstSimplePie::clampsOutOfRange_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("above") << 150 << 100;
    QTest::newRow("far above") << INT_MAX << 100;
    QTest::newRow("below") << -5 << 0;
    QTest::newRow("far below") << INT_MIN << 0;
}

void TstSimplePie::clampsOutOfRange()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    TSimplePie pie, reference;
    pie.setPosition(50);
    pie.setPosition(given);
    QCOMPARE(pie.position(), kept);
    reference.setPosition(kept);
    QCOMPARE(pie.picture(), reference.picture());
}

void TstSimplePie::colourAndSizeRebuildThePicture()
{
    TSimplePie pie;
    pie.setPosition(25);
    const QPoint used = facePoint(pie, 12.5, 0.6);
    pie.setUsedcolor(Qt::red);
    QCOMPARE(pie.picture().pixelColor(used), QColor(Qt::red));
    pie.setBasecolor(Qt::yellow);
    QCOMPARE(pie.picture().pixelColor(facePoint(pie, 62.5, 0.6)), QColor(Qt::yellow));
    QCOMPARE(pie.picture().pixelColor(rimPoint(pie, 75)), QColor(127, 127, 0));
    pie.resize(300, 150);
    QCOMPARE(pie.picture().size(), QSize(300, 150));
    QCOMPARE(pie.picture().pixelColor(rimPoint(pie, 75)), QColor(127, 127, 0));
    // What is painted is the picture.
    QCOMPARE(pie.grab().toImage().convertToFormat(QImage::Format_RGB32), pie.picture());
}

QTEST_MAIN(TstSimplePie)
#include "tst_simplepie.moc"
