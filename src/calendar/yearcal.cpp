/*
 * Paints the twelve months of one year as small month sheets arranged in NumColumns columns. Each
 * setter stores a value only when it differs, then calls changed, which re-fixes the widget's size
 * from computedSize and schedules a repaint; a font change does the same. cell derives one sheet's
 * size from the font's digit width and height and the gaps, and both computedSize and layout build
 * on it. paintEvent draws the border, the optional separators and then every Item that layout
 * returns for the current date.
 */
#include "calendar/yearcal.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

namespace vumo
{

TDRYearCal::TDRYearCal(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DRYearCal1"));
    // The background starts as the palette's window colour, since the member has no default of its
    // own.
    m_color = palette().color(QPalette::Window);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(computedSize());
}

// ---- properties ---------------------------------------------------------------------

namespace
{
// Reports whether the value changed, so setters skip the resize and repaint when a property is set
// to the value it already has.
template <class T> bool assign(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace

void TDRYearCal::setNumColumns(int n)
{
    // Counts that do not divide 12 are ignored and keep the old count, since rows = 12 /
    // m_numColumns must come out whole for every sheet to fit.
    if (n < 1 || 12 % n != 0)
        return;
    if (assign(m_numColumns, n))
        changed();
}

void TDRYearCal::setYear(int y)
{
    // Out-of-range years are clamped rather than refused: 0 becomes 1 and 10000 becomes 9999.
    if (assign(m_year, qBound(1, y, 9999)))
        changed();
}

void TDRYearCal::setDisplayYear(bool on)
{
    if (assign(m_displayYear, on))
        changed();
}

void TDRYearCal::setLines(bool on)
{
    if (assign(m_lines, on))
        changed();
}

void TDRYearCal::setCtl3D(bool on)
{
    if (assign(m_ctl3D, on))
        changed();
}

void TDRYearCal::setBorder(Border b)
{
    if (assign(m_border, b))
        changed();
}

void TDRYearCal::setMonthColor(const QColor& c)
{
    if (assign(m_monthColor, c))
        changed();
}

void TDRYearCal::setWeekColor(const QColor& c)
{
    if (assign(m_weekColor, c))
        changed();
}

void TDRYearCal::setSundayColor(const QColor& c)
{
    if (assign(m_sundayColor, c))
        changed();
}

void TDRYearCal::setSaturdayColor(const QColor& c)
{
    if (assign(m_saturdayColor, c))
        changed();
}

void TDRYearCal::setCurDayColor(const QColor& c)
{
    if (assign(m_curDayColor, c))
        changed();
}

void TDRYearCal::setLineColor(const QColor& c)
{
    if (assign(m_lineColor, c))
        changed();
}

void TDRYearCal::setColor(const QColor& c)
{
    if (assign(m_color, c))
        changed();
}

void TDRYearCal::setFontColor(const QColor& c)
{
    if (assign(m_fontColor, c))
        changed();
}

// Negative gaps would fold the months into each other.
void TDRYearCal::setVertDayGap(int px)
{
    if (assign(m_vertDayGap, qMax(0, px)))
        changed();
}

void TDRYearCal::setHorzDayGap(int px)
{
    if (assign(m_horzDayGap, qMax(0, px)))
        changed();
}

void TDRYearCal::setVertMonthGap(int px)
{
    if (assign(m_vertMonthGap, qMax(0, px)))
        changed();
}

void TDRYearCal::setHorzMonthGap(int px)
{
    if (assign(m_horzMonthGap, qMax(0, px)))
        changed();
}

void TDRYearCal::changed()
{
    setFixedSize(computedSize());
    update();
}

void TDRYearCal::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        changed();
    QWidget::changeEvent(e);
}

// ---- geometry -----------------------------------------------------------------------

bool TDRYearCal::isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int TDRYearCal::daysInMonth(int y, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(y) ? 29 : days[month - 1];
}

TDRYearCal::Cell TDRYearCal::cell() const
{
    const QFontMetrics fm(font());
    Cell c;
    c.h = fm.height();
    c.w = fm.horizontalAdvance(QLatin1Char('0'));
    // A sheet is 14 digit widths wide (seven two-digit dates) plus seven day gaps and a month gap,
    // and 8 text rows tall: the title, the weekday initials and up to six weeks. Example with a
    // digit width of 7, a font height of 16 and the default gaps: W = 56 + 98 + 10 = 164 and H = 8
    // * 16 + 8 = 136.
    c.W = 7 * m_horzDayGap + 14 * c.w + m_horzMonthGap;
    c.H = 8 * (m_vertDayGap + c.h) + m_vertMonthGap;
    c.gx = m_horzMonthGap / 2;
    c.gy = m_vertMonthGap / 2;
    return c;
}

QSize TDRYearCal::computedSize() const
{
    const Cell c = cell();
    const int rows = 12 / m_numColumns;
    // The half month gap and half day gap that trail the last column and row are taken off. With
    // the example cell and 4 columns: width 4 * 164 + 5 - 9 = 652, height 3 * 136 + 8 - 8 - 0 =
    // 408.
    return {m_numColumns * c.W + c.gx - (m_horzMonthGap + m_horzDayGap) / 2,
            c.H * rows + 2 * c.gy - m_vertMonthGap - m_vertDayGap};
}

QVector<TDRYearCal::Item> TDRYearCal::layout(const QDate& today) const
{
    const Cell c = cell();
    const QFontMetrics fm(font());
    const QLocale locale;
    // B spans the seven date columns of a sheet without the trailing day gap; titles are
    // right-aligned or centred within it.
    const int B = 14 * c.w + 6 * m_horzDayGap;
    const int dayStep = 2 * c.w + m_horzDayGap;
    QVector<Item> items;
    auto add = [&](Item::Kind kind, int month, const QString& text, int x, int y,
                   const QColor& color) {
        items.append(
            {kind, month, text, QPoint(x, y), color, QRect(x, y, fm.horizontalAdvance(text), c.h)});
    };
    // Sunday first; Qt counts Monday as 1 and Sunday as 7.
    QStringList initials;
    for (int d : {7, 1, 2, 3, 4, 5, 6})
        initials << locale.dayName(d, QLocale::ShortFormat).left(1);

    int x = c.gx;
    int y = c.gy;
    for (int month = 1; month <= 12; ++month) {
        const QString name = locale.standaloneMonthName(month, QLocale::LongFormat);
        if (m_displayYear) {
            const QString yearText = QString::number(m_year);
            add(Item::Title, month, yearText, x + B - fm.horizontalAdvance(yearText), y,
                m_monthColor);
            add(Item::Title, month, name, x, y, m_monthColor);
        } else {
            add(Item::Title, month, name, x + (B - fm.horizontalAdvance(name)) / 2, y,
                m_monthColor);
        }
        for (int i = 0; i < 7; ++i)
            add(Item::Weekday, month, initials[i], x + c.w + i * dayStep, y + c.h + m_vertDayGap,
                m_weekColor);

        // 1 = Sunday ... 7 = Saturday.
        int weekday = QDate(m_year, month, 1).dayOfWeek() % 7 + 1;
        // Example: when the 1st is a Monday, dayOfWeek gives 1, % 7 + 1 makes it 2, and the 1st
        // lands in the second column.
        int px = x + c.w + (weekday - 1) * dayStep;
        int py = y + 2 * (c.h + m_vertDayGap);
        QColor color = weekday == 1 ? m_sundayColor : weekday == 7 ? m_saturdayColor : m_fontColor;
        // Only the month and year of today get the current-day colour; in any other year no date
        // is marked.
        const bool thisMonth = today.year() == m_year && today.month() == month;
        const int last = daysInMonth(m_year, month);
        for (int n = 1; n <= last; ++n) {
            add(Item::Date, month, QString::number(n), px, py,
                thisMonth && n == today.day() ? m_curDayColor : color);
            // After a Saturday the next date opens a new row in the Sunday column. The test n <= 8
            // checks the next date, n + 1, which is then still one digit.
            if (weekday == 7) {
                py += c.h + m_vertDayGap;
                // Single digits sit in the right half of a two-digit cell.
                px = n <= 8 ? x + c.w : x;
                weekday = 1;
                color = m_sundayColor;
            } else {
                ++weekday;
                color = weekday == 7 ? m_saturdayColor : m_fontColor;
                // From the 10th on a date is one digit wider: it starts one digit further
                // left so that every date of a column ends on the same edge.
                px += n == 9 ? c.w + m_horzDayGap : dayStep;
            }
        }

        // With 4 columns, month 4 ends a row: the next sheet starts back at the left, one sheet
        // height lower.
        if (month % m_numColumns != 0) {
            x += c.W;
        } else {
            y += c.H;
            x = c.gx;
        }
    }
    return items;
}

// ---- painting -----------------------------------------------------------------------

namespace
{
// A one-pixel 3-D frame inside the rectangle from (l, t) to (r, b), right and bottom
// excluded: top and left in one colour, bottom and right in the other.
void frame3D(QPainter& p, int l, int t, int r, int b, const QColor& top, const QColor& bottom)
{
    // r and b become inclusive, and the top-left lines stop one pixel short, so the bottom-right
    // colour owns both far corners.
    --r;
    --b;
    p.setPen(top);
    p.drawLine(l, t, l, b - 1);
    p.drawLine(l, t, r - 1, t);
    p.setPen(bottom);
    p.drawLine(r, t, r, b);
    p.drawLine(l, b, r, b);
}
} // namespace

void TDRYearCal::paintSeparators(QPainter& p, const Cell& c) const
{
    const int rows = 12 / m_numColumns;
    const int dx = (m_horzMonthGap + m_horzDayGap) / 2;
    const int dy = (m_vertMonthGap + m_vertDayGap) / 2;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // With the 3-D look and any border other than single, every sheet gets its own 3-D frame
    // instead of flat lines. Raised sheets are light at the top left; lowered and borderless ones
    // are dark there.
    if (m_ctl3D && m_border != boSingle) {
        const bool raised = m_border == boRaised;
        for (int r = 1; r <= rows; ++r)
            for (int m = 1; m <= m_numColumns; ++m)
                frame3D(p, (m - 1) * c.W + c.gx - dx, (r - 1) * c.H + c.gy - dy,
                        m * c.W + c.gx - dx, r * c.H + c.gy - dy, raised ? light : dark,
                        raised ? dark : light);
        // With no border, the widget's outermost pixel ring is painted over in the background
        // colour, covering the parts of the sheet frames that reach it.
        if (m_border == boNone) {
            p.setPen(m_color);
            p.drawRect(0, 0, width() - 1, height() - 1);
        }
        return;
    }
    // Otherwise flat lines in the line colour run only between columns and between rows, one pixel
    // in from the widget's edges.
    p.setPen(m_lineColor);
    for (int l = 1; l < m_numColumns; ++l) {
        const int x = l * c.W + c.gx - dx;
        p.drawLine(x, 1, x, height() - 2);
    }
    for (int m = 1; m < rows; ++m) {
        const int y = m * c.H + c.gy - dy - 1;
        p.drawLine(1, y, width() - 2, y);
    }
}

void TDRYearCal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    switch (m_border) {
    case boSingle:
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(0, 0, width() - 1, height() - 1);
        break;
    case boRaised:
        frame3D(p, 0, 0, width(), height(), light, dark);
        break;
    case boLowered:
        frame3D(p, 0, 0, width(), height(), dark, light);
        break;
    case boNone:
        break;
    }
    const Cell c = cell();
    if (m_lines)
        paintSeparators(p, c);

    const int ascent = QFontMetrics(font()).ascent();
    // Items are placed by their top-left corner, so the font's ascent is added to reach the
    // baseline that drawText expects.
    for (const Item& item : layout(QDate::currentDate())) {
        p.setPen(item.color);
        p.drawText(item.pos.x(), item.pos.y() + ascent, item.text);
    }
}

} // namespace vumo
