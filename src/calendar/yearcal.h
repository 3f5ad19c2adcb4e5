// The year-calendar control: the twelve months of one year as small month sheets, today's
// date marked. It computes its size from its font and its gaps and keeps itself that size.
#pragma once

#include <QColor>
#include <QRect>
#include <QVector>
#include <QWidget>

class QPainter;

namespace vumo
{

class TDRYearCal : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int NumColumns READ numColumns WRITE setNumColumns)
    Q_PROPERTY(int Year READ year WRITE setYear)
    Q_PROPERTY(bool DisplayYear READ displayYear WRITE setDisplayYear)
    Q_PROPERTY(bool Lines READ lines WRITE setLines)
    Q_PROPERTY(bool Ctl3D READ ctl3D WRITE setCtl3D)
    Q_PROPERTY(Border Border READ border WRITE setBorder)
    Q_PROPERTY(QColor MonthColor READ monthColor WRITE setMonthColor)
    Q_PROPERTY(QColor WeekColor READ weekColor WRITE setWeekColor)
    Q_PROPERTY(QColor SundayColor READ sundayColor WRITE setSundayColor)
    Q_PROPERTY(QColor SaturdayColor READ saturdayColor WRITE setSaturdayColor)
    Q_PROPERTY(QColor CurDayColor READ curDayColor WRITE setCurDayColor)
    Q_PROPERTY(QColor LineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor FontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(int VertDayGap READ vertDayGap WRITE setVertDayGap)
    Q_PROPERTY(int HorzDayGap READ horzDayGap WRITE setHorzDayGap)
    Q_PROPERTY(int VertMonthGap READ vertMonthGap WRITE setVertMonthGap)
    Q_PROPERTY(int HorzMonthGap READ horzMonthGap WRITE setHorzMonthGap)

public:
    enum Border { boNone, boSingle, boRaised, boLowered };
    Q_ENUM(Border)

    // The Windows colours the control's defaults are given in.
    static QColor clNavy() { return {0, 0, 128}; }
    static QColor clMaroon() { return {128, 0, 0}; }
    static QColor clInfoBk() { return {255, 255, 225}; }

    explicit TDRYearCal(QWidget* parent = nullptr);

    int numColumns() const { return m_numColumns; }
    // 1, 2, 3, 4, 6 or 12: the months fill whole rows. Other values are refused.
    void setNumColumns(int n);
    int year() const { return m_year; }
    // 1 to 9999, the years the calendar arithmetic covers; others are brought into range.
    void setYear(int y);
    bool displayYear() const { return m_displayYear; }
    void setDisplayYear(bool on);
    bool lines() const { return m_lines; }
    void setLines(bool on);
    bool ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool on);
    Border border() const { return m_border; }
    void setBorder(Border b);
    QColor monthColor() const { return m_monthColor; }
    void setMonthColor(const QColor& c);
    QColor weekColor() const { return m_weekColor; }
    void setWeekColor(const QColor& c);
    QColor sundayColor() const { return m_sundayColor; }
    void setSundayColor(const QColor& c);
    QColor saturdayColor() const { return m_saturdayColor; }
    void setSaturdayColor(const QColor& c);
    QColor curDayColor() const { return m_curDayColor; }
    void setCurDayColor(const QColor& c);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    // Background.
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    // The colour of the font: dates from Monday to Friday.
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& c);
    int vertDayGap() const { return m_vertDayGap; }
    void setVertDayGap(int px);
    int horzDayGap() const { return m_horzDayGap; }
    void setHorzDayGap(int px);
    int vertMonthGap() const { return m_vertMonthGap; }
    void setVertMonthGap(int px);
    int horzMonthGap() const { return m_horzMonthGap; }
    void setHorzMonthGap(int px);

    // Days in each month of a year, February by the Gregorian rule.
    static bool isLeapYear(int y);
    static int daysInMonth(int y, int month);

    // One text the control paints: where its top-left corner goes, its colour, and the
    // rectangle it covers in the control's font.
    struct Item {
        enum Kind { Title, Weekday, Date };
        Kind kind;
        int month; // 1 to 12
        QString text;
        QPoint pos;
        QColor color;
        QRect rect;
    };
    // Every text of the year as the next paint draws it, today taken as given.
    QVector<Item> layout(const QDate& today) const;
    // The size the control keeps: computed from the font's "0" and the gaps.
    QSize computedSize() const;

    QSize sizeHint() const override { return computedSize(); }
    QSize minimumSizeHint() const override { return computedSize(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Cell {
        int w, h, W, H, gx, gy;
    };
    Cell cell() const;
    void changed();
    void paintSeparators(QPainter& p, const Cell& c) const;

    int m_numColumns = 4;
    int m_year = 1997;
    bool m_displayYear = false;
    bool m_lines = true;
    bool m_ctl3D = true;
    Border m_border = boLowered;
    QColor m_monthColor = clNavy();
    QColor m_weekColor = clMaroon();
    QColor m_sundayColor = Qt::red;
    QColor m_saturdayColor = Qt::black;
    QColor m_curDayColor = Qt::blue;
    QColor m_lineColor = Qt::black;
    QColor m_color;
    QColor m_fontColor = Qt::black;
    int m_vertDayGap = 0;
    int m_horzDayGap = 8;
    int m_vertMonthGap = 8;
    int m_horzMonthGap = 10;
};

} // namespace vumo
