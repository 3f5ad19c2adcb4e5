// The year-calendar control and the yearly window: the size the control takes from its
// font, where each date lands (weekday columns, rows, February's length by the Gregorian
// rule), the colours of Sundays, Saturdays and today, what the paint actually draws, and
// the window opened from the Calendar tab.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "calendar/calendarpage.h"
#include "calendar/yearcal.h"
#include "calendar/yearcalform.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"

#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vumo;

namespace
{

using Item = TDRYearCal::Item;

QFont testFont(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    // Whole-colour glyph pixels, so a test can look for the exact colour of a text.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QVector<Item> itemsOf(const QVector<Item>& all, int month, Item::Kind kind)
{
    QVector<Item> out;
    for (const Item& i : all)
        if (i.month == month && i.kind == kind)
            out << i;
    return out;
}

// The weekday column (0 = Sunday) of a single-digit date: the letter above it.
int columnOf(const QVector<Item>& letters, const Item& date)
{
    for (int i = 0; i < letters.size(); ++i)
        if (letters[i].pos.x() == date.pos.x())
            return i;
    return -1;
}

const QColor kSaturday(0, 128, 0); // told apart from the black of the weekdays

} // namespace

class TestYearCal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void sizeFollowsFontAndGaps_data();
    void sizeFollowsFontAndGaps();
    void datesFallOnTheirWeekdays_data();
    void datesFallOnTheirWeekdays();
    void todayOnlyInItsMonth_data();
    void todayOnlyInItsMonth();
    void paintDrawsTheLayout_data();
    void paintDrawsTheLayout();
    void yearlyWindowFromTheTab();
};

void TestYearCal::defaults()
{
    TDRYearCal cal;
    QCOMPARE(cal.numColumns(), 4);
    QCOMPARE(cal.year(), 1997);
    QCOMPARE(cal.displayYear(), false);
    QCOMPARE(cal.lines(), true);
    QCOMPARE(cal.ctl3D(), true);
    QCOMPARE(cal.border(), TDRYearCal::boLowered);
    QCOMPARE(cal.monthColor(), QColor(0, 0, 128));
    QCOMPARE(cal.weekColor(), QColor(128, 0, 0));
    QCOMPARE(cal.sundayColor(), QColor(Qt::red));
    QCOMPARE(cal.saturdayColor(), QColor(Qt::black));
    QCOMPARE(cal.curDayColor(), QColor(Qt::blue));
    QCOMPARE(cal.lineColor(), QColor(Qt::black));
    QCOMPARE(cal.vertDayGap(), 0);
    QCOMPARE(cal.horzDayGap(), 8);
    QCOMPARE(cal.vertMonthGap(), 8);
    QCOMPARE(cal.horzMonthGap(), 10);
}

// Sizes as linear terms of w and h, the width and height of "0" in the font:
// width = wA * w + wB, height = hA * h + hB. With the defaults and the metrics of the
// Windows dialog font (w = 6, h = 13) that is the designed 596 x 336.
void TestYearCal::sizeFollowsFontAndGaps_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("gaps");  // VertDay, HorzDay, VertMonth, HorzMonth
    QTest::addColumn<QList<int>>("terms"); // wA, wB, hA, hB

    QTest::newRow("defaults, 11px")
        << 11 << 4 << QList<int>{0, 8, 8, 10} << QList<int>{56, 260, 24, 24};
    QTest::newRow("defaults, 22px")
        << 22 << 4 << QList<int>{0, 8, 8, 10} << QList<int>{56, 260, 24, 24};
    QTest::newRow("3 columns") << 13 << 3 << QList<int>{0, 8, 8, 10} << QList<int>{42, 194, 32, 32};
    QTest::newRow("6 columns") << 13 << 6 << QList<int>{0, 8, 8, 10} << QList<int>{84, 392, 16, 16};
    QTest::newRow("other gaps") << 15 << 4 << QList<int>{2, 4, 6, 12}
                                << QList<int>{56, 158, 24, 64};
    QTest::newRow("one row, odd gaps")
        << 12 << 12 << QList<int>{1, 3, 5, 7} << QList<int>{168, 334, 8, 11};
}

void TestYearCal::sizeFollowsFontAndGaps()
{
    QFETCH(int, pixels);
    QFETCH(int, columns);
    QFETCH(QList<int>, gaps);
    QFETCH(QList<int>, terms);

    TDRYearCal cal;
    cal.setNumColumns(columns);
    cal.setVertDayGap(gaps[0]);
    cal.setHorzDayGap(gaps[1]);
    cal.setVertMonthGap(gaps[2]);
    cal.setHorzMonthGap(gaps[3]);
    cal.setDisplayYear(true);
    cal.setYear(2023); // 31 December on a Sunday: December needs six date rows
    cal.setFont(testFont(pixels + 6));
    const QSize before = cal.size();
    cal.setFont(testFont(pixels));

    const QFontMetrics fm(cal.font());
    const int w = fm.horizontalAdvance(QLatin1Char('0'));
    const int h = fm.height();
    const QSize expected(terms[0] * w + terms[1], terms[2] * h + terms[3]);
    QCOMPARE(cal.size(), expected);
    QCOMPARE(cal.sizeHint(), expected);
    // It resized itself on the change of font alone.
    QVERIFY(before.width() > expected.width() && before.height() > expected.height());

    // Nothing falls outside: every text of the year lies within the control.
    const QRect inside(QPoint(0, 0), cal.size());
    for (const Item& item : cal.layout(QDate(2023, 12, 31)))
        QVERIFY2(inside.contains(item.rect),
                 qPrintable(QString("%1 of month %2").arg(item.text).arg(item.month)));
}

void TestYearCal::datesFallOnTheirWeekdays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("firsts"); // weekday of the 1st, January to December
    QTest::addColumn<int>("februaryDays");

    QTest::newRow("1900, not leap")
        << 1900 << "Mon Thu Thu Sun Tue Fri Sun Wed Sat Mon Thu Sat" << 28;
    QTest::newRow("1998") << 1998 << "Thu Sun Sun Wed Fri Mon Wed Sat Tue Thu Sun Tue" << 28;
    QTest::newRow("2000, leap") << 2000 << "Sat Tue Wed Sat Mon Thu Sat Tue Fri Sun Wed Fri" << 29;
    QTest::newRow("2024") << 2024 << "Mon Thu Fri Mon Wed Sat Mon Thu Sun Tue Fri Sun" << 29;
    QTest::newRow("2099") << 2099 << "Thu Sun Sun Wed Fri Mon Wed Sat Tue Thu Sun Tue" << 28;
    QTest::newRow("2100, not leap")
        << 2100 << "Fri Mon Mon Thu Sat Tue Thu Sun Wed Fri Mon Wed" << 28;
}

void TestYearCal::datesFallOnTheirWeekdays()
{
    QFETCH(int, year);
    QFETCH(QString, firsts);
    QFETCH(int, februaryDays);
    const QStringList days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const QStringList expectedFirst = firsts.split(' ');

    TDRYearCal cal;
    cal.setFont(testFont(12));
    cal.setYear(year);
    cal.setSaturdayColor(kSaturday);
    cal.setFontColor(Qt::black);
    const QVector<Item> all = cal.layout(QDate(1800, 1, 1));

    for (int month = 1; month <= 12; ++month) {
        const QVector<Item> letters = itemsOf(all, month, Item::Weekday);
        const QVector<Item> dates = itemsOf(all, month, Item::Date);
        QCOMPARE(letters.size(), 7);
        QCOMPARE(dates.size(),
                 QDate(2001, month, 1).daysInMonth() + (month == 2 ? februaryDays - 28 : 0));
        QCOMPARE(dates.last().text,
                 QString::number(month == 2 ? februaryDays : QDate(2001, month, 1).daysInMonth()));
        const int first = columnOf(letters, dates[0]);
        QCOMPARE(days.value(first), expectedFirst[month - 1]);

        // Every date in the column and row its weekday gives, coloured by weekday; a
        // two-digit date starts one "0" further left, so that the dates of a column end
        // together.
        const int firstRowY = dates[0].pos.y();
        const int rowStep = QFontMetrics(cal.font()).height() + cal.vertDayGap();
        for (const Item& d : dates) {
            const int n = d.text.toInt();
            const int col = (first + n - 1) % 7;
            const int row = (first + n - 1) / 7;
            QCOMPARE(d.pos.y(), firstRowY + row * rowStep);
            const int w = QFontMetrics(cal.font()).horizontalAdvance("0");
            QCOMPARE(d.pos.x(), letters[col].pos.x() - (n >= 10 ? w : 0));
            const QColor expected = col == 0 ? QColor(Qt::red) : col == 6 ? kSaturday : Qt::black;
            QCOMPARE(d.color, expected);
        }
    }
}

void TestYearCal::todayOnlyInItsMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("marked"); // how many dates are in the colour of today

    QTest::newRow("leap day in its year") << 2024 << QDate(2024, 2, 29) << 1;
    QTest::newRow("New Year's Eve") << 2024 << QDate(2024, 12, 31) << 1;
    QTest::newRow("another year") << 2023 << QDate(2024, 3, 10) << 0;
    QTest::newRow("same day, next year") << 2025 << QDate(2024, 3, 10) << 0;
}

void TestYearCal::todayOnlyInItsMonth()
{
    QFETCH(int, year);
    QFETCH(QDate, today);
    QFETCH(int, marked);

    TDRYearCal cal;
    cal.setYear(year);
    cal.setCurDayColor(QColor(1, 2, 250));
    QVector<Item> blue;
    for (const Item& i : cal.layout(today))
        if (i.color == QColor(1, 2, 250))
            blue << i;
    QCOMPARE(blue.size(), marked);
    if (marked) {
        QCOMPARE(blue[0].month, today.month());
        QCOMPARE(blue[0].text, QString::number(today.day()));
    }
}

// The picture itself: background, frame, separators, and each text in its colour where the
// layout puts it.
void TestYearCal::paintDrawsTheLayout_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("ctl3D");

    QTest::newRow("single frame, plain lines") << int(TDRYearCal::boSingle) << true;
    QTest::newRow("lowered, 3-D cells") << int(TDRYearCal::boLowered) << true;
    QTest::newRow("no border, plain lines") << int(TDRYearCal::boNone) << false;
}

void TestYearCal::paintDrawsTheLayout()
{
    QFETCH(int, border);
    QFETCH(bool, ctl3D);

    TDRYearCal cal;
    cal.setFont(testFont(16));
    const QDate today = QDate::currentDate();
    cal.setYear(today.year());
    cal.setBorder(TDRYearCal::Border(border));
    cal.setCtl3D(ctl3D);
    cal.setDisplayYear(true);
    cal.setColor(TDRYearCal::clInfoBk());
    cal.setLineColor(QColor(200, 0, 200));
    cal.setSaturdayColor(kSaturday);
    const QImage img = cal.grab().toImage();
    QCOMPARE(img.size(), cal.size());

    auto has = [&img](const QRect& r, const QColor& c) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y).rgb() == c.rgb())
                    return true;
        return false;
    };
    const QVector<Item> items = cal.layout(today);
    for (const Item& i : items) {
        // Today's date, every title and the first and last date of each month.
        const bool sample = i.kind == Item::Title || i.color == cal.curDayColor() ||
                            (i.kind == Item::Date && (i.text == "1" || i.text == "28"));
        if (sample)
            QVERIFY2(has(i.rect, i.color),
                     qPrintable(QString("%1 of month %2").arg(i.text).arg(i.month)));
    }
    const Item& jan1 = *std::find_if(items.begin(), items.end(), [](const Item& i) {
        return i.month == 1 && i.kind == Item::Weekday;
    });
    // Between the texts: the background.
    QCOMPARE(img.pixelColor(jan1.rect.left() - 2, jan1.rect.top() + 2).rgb(),
             TDRYearCal::clInfoBk().rgb());

    const QColor corner = img.pixelColor(0, 0);
    const int mid = cal.height() / 2;
    if (border == TDRYearCal::boSingle)
        QCOMPARE(corner.rgb(), cal.palette().color(QPalette::Shadow).rgb());
    if (border == TDRYearCal::boNone)
        QCOMPARE(corner.rgb(), TDRYearCal::clInfoBk().rgb());
    // The separator between the first and second month column: plain lines in LineColor,
    // 3-D cell frames in the shadow and light colours.
    const QFontMetrics fm(cal.font());
    const int W = 7 * 8 + 14 * fm.horizontalAdvance('0') + 10;
    const int lineX = W + 5 - 9;
    const QColor separator = img.pixelColor(lineX, mid);
    if (border == TDRYearCal::boLowered && ctl3D) {
        QCOMPARE(separator.rgb(), cal.palette().color(QPalette::Dark).rgb());
        QCOMPARE(img.pixelColor(lineX - 1, mid).rgb(), cal.palette().color(QPalette::Light).rgb());
    } else {
        QCOMPARE(separator.rgb(), QColor(200, 0, 200).rgb());
    }
}

void TestYearCal::yearlyWindowFromTheTab()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    Store::createFresh(folder + "Data");
    VumoSession s(folder);
    QVERIFY(s.start());
    s.form->show();
    CalendarPage* page = showPage<CalendarPage>(s.form);
    QVERIFY(QTest::qWaitForWindowExposed(s.form));
    QVERIFY(page->BtnYearCal->isEnabled());

    QStringList tabYears;
    for (int i = 0; i < page->ClComboBoxYear->count(); ++i)
        tabYears << page->ClComboBoxYear->itemText(i);

    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TYearCalForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll.stop();
        ran = true;
        auto* years = form->findChild<QComboBox*>("CmBxYears");
        auto* cal = form->findChild<TDRYearCal*>("DRYearCal1");
        QVERIFY(years && cal);
        QCOMPARE(form->windowTitle(), QString("  Year Calendar "));
        QStringList listed;
        for (int i = 0; i < years->count(); ++i)
            listed << years->itemText(i);
        QCOMPARE(listed, tabYears);
        QCOMPARE(years->currentIndex(), 0);
        QCOMPARE(years->maxVisibleItems(), 14);
        QCOMPARE(cal->year(), 1998);
        QCOMPARE(cal->displayYear(), true);
        QCOMPARE(cal->border(), TDRYearCal::boSingle);
        QCOMPARE(cal->color(), TDRYearCal::clInfoBk());

        // The window holds the whole control at the size it computed from its font.
        QCOMPARE(cal->size(), cal->computedSize());
        const QRect shown = QRect(cal->mapTo(form, QPoint(0, 0)), cal->size());
        QVERIFY(form->rect().contains(shown));

        years->setFocus();
        for (int i = 0; i < 2005 - 1998; ++i)
            QTest::keyClick(years, Qt::Key_Down);
        QCOMPARE(years->currentText(), QString("2005"));
        QCOMPARE(form->windowTitle(), QString("Yearly Calendar for 2005"));
        QCOMPARE(cal->year(), 2005);
        QTest::mouseClick(form->findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
    });
    poll.start(10);
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    QTest::mouseClick(page->BtnYearCal, Qt::LeftButton);
    QVERIFY(ran);
}

QTEST_MAIN(TestYearCal)
#include "tst_yearcal.moc"
