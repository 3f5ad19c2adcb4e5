// A numeric edit: a number with a fixed count of decimals, shown as "0.00" (one "0" per
// decimal). It takes digits, one decimal point (and a minus sign when allowed) only, so
// its text is a number or on the way to one, and it shows its value in that format again
// when the focus leaves it.
#pragma once

#include <QLineEdit>

namespace vumo
{

class NumericEdit : public QLineEdit
{
    Q_OBJECT
public:
    // `integerDigits` bounds what can be typed before the decimal point.
    explicit NumericEdit(QWidget* parent = nullptr, int decimals = 2, int integerDigits = 12);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    // Lets a leading minus sign be typed (off at start).
    void setAllowNegative(bool on);

    // The text read as a number; empty text (or a lone decimal point) is 0.
    double value() const;
    // Shows the value in the edit's format.
    void setValue(double v);
    // The value as the edit shows it ("0.00").
    QString formatted(double v) const;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void updateValidator();
    int m_decimals;
    int m_integerDigits;
    bool m_negative = false;
};

} // namespace vumo
