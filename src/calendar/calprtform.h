// The print window of the Calendar tab: a date range, the paper size and whether the task
// list is included; OK prints the tasks and the range's appointments.
#pragma once

#include "core/gradientform.h"
#include "core/printing.h"

#include <memory>
#include <QDate>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vumo
{

class Dataset;

class TCalPrtForm : public TGradientForm
{
    Q_OBJECT
public:
    // The limits of "End Date" until "Start Date" sets the lower one.
    static QDate firstEndDate() { return {1998, 1, 1}; }
    static QDate lastEndDate() { return {2099, 12, 31}; }

    // appts, tasks: private instances of calappts and caltasks (open), owned by the window
    // from now on; the appointments are ordered by date and time here. Without a tasks
    // table no task prints.
    TCalPrtForm(std::unique_ptr<Dataset> appts, std::unique_ptr<Dataset> tasks,
                QWidget* parent = nullptr);
    ~TCalPrtForm() override;

    // The date the window opens with: "Start Date", and "End Date" at 31 December of its
    // year.
    void setStartDate(const QDate& d);

    QDateEdit* startDate() const { return m_start; }
    QDateEdit* endDate() const { return m_end; }

    // "Start Date" changed: it is the lowest date "End Date" takes.
    void DateEditStartChange();
    // OK: prints on the chosen paper; the window closes once the job was sent and stays
    // open when there was nothing to print or the printer was not readied.
    void BtnPrintClick();

    // How the printer is readied; empty for the default printer (with its PDF offer).
    PrinterSetup printerSetup;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Dataset> m_appts;
    std::unique_ptr<Dataset> m_tasks;
    bool m_placed = false;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QGroupBox* m_paper;
    QRadioButton* m_letter;
    QRadioButton* m_half;
    QCheckBox* m_withTasks;
    QPushButton* m_print;
    QPushButton* m_cancel;
};

} // namespace vumo
