// The loan calculator window: fill in two of principal, number of periods and payment with the
// rate, work out the third, list the amortization schedule and print it.
#pragma once

#include "core/gradientform.h"
#include "utilities/loancalc.h"

#include <functional>
#include <QTextOption>

class QComboBox;
class QDateEdit;
class QFrame;
class QHeaderView;
class QLabel;
class QPrinter;
class QTextEdit;
class QToolButton;

namespace vumo
{

class NumericEdit;

class TLoanCalcForm : public TGradientForm
{
    Q_OBJECT
public:
    static QColor computedPrincipalColor() { return {254, 254, 218}; } // $00DAFEFE
    static QColor computedPaymentColor() { return {255, 255, 225}; }   // clInfoBk
    // The printed table's margin on every side, in inches.
    static constexpr double PrintMargin = 0.9;

    explicit TLoanCalcForm(QWidget* parent = nullptr);
    ~TLoanCalcForm() override;

    QFrame* Panel1;
    NumericEdit* PrinEd;
    QLabel *Label2, *Label3, *Label5, *Label6, *Label7, *Label1;
    NumericEdit* PmtEd;
    QToolButton* BtnTableCalc;
    QToolButton* BtnCalc;
    QComboBox* ComboBox1;
    QToolButton* BtnTablePrint;
    QDateEdit* DateEdit2;
    QHeaderView* HeaderControl1;
    QDateEdit* pvlDateEdit1;
    NumericEdit* IntRateEd;
    NumericEdit* NoPeriodsEd;
    QTextEdit* richedit;
    QToolButton* BtnExit;

    // Asks where to print; false when the user cancelled. Tests replace it.
    std::function<bool(QWidget*, QPrinter*)> printDialog;

    // Handlers.
    void PrinEdChange();
    void BtnCalcClick();
    void BtnTableCalcClick();
    void BtnTablePrintClick();
    void BtnExitClick();

    const LoanCalculator& calculator() const { return m_calc; }
    // The section widths of the header, in order.
    QList<int> sectionWidths() const;
    // The schedule text as built for the window (the lines of richedit).
    QStringList scheduleLines() const { return m_lines; }
    // The eight lines printed above the schedule.
    QStringList printHeaderLines() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormActivate();
    void applyTabStops();
    void setFieldColor(NumericEdit* e, const QColor& c);
    void showSchedule();

    LoanCalculator m_calc;
    QStringList m_lines;
    QList<QTextOption::Tab> m_tabs;
};

} // namespace vumo
