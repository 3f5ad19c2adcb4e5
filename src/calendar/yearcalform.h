// The yearly window: the year-calendar control above a list of years.
#pragma once

#include "core/gradientform.h"

class QComboBox;
class QPushButton;

namespace vumo
{

class TDRYearCal;

class TYearCalForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TYearCalForm(QWidget* parent = nullptr);

    TDRYearCal* yearCal() const { return m_cal; }
    QComboBox* years() const { return m_years; }

    // Fills the year list with the given items and selects the first; the control keeps
    // its own year until the user picks one.
    void setYears(const QStringList& items);

    // A year picked in the list.
    void CmBxYearsChange(int index);

private:
    TDRYearCal* m_cal;
    QComboBox* m_years;
    QPushButton* m_ok;
};

} // namespace vumo
