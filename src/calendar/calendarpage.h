// The "Calendar" tab page: the task and appointment buttons, the search, the month calendar
// with its month and year lists, and the task and appointment grids.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace vumo
{

class CalendarTab;

class CalendarPage : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarPage(QWidget* parent = nullptr);

    QFrame* ClPanel1 = nullptr;
    QToolButton* ClBtnTaskAdd = nullptr;
    QToolButton* ClBtnTaskDelete = nullptr;
    QToolButton* ClBtnApptAdd = nullptr;
    QToolButton* ClBtnApptDelete = nullptr;
    QToolButton* ClBtnPrint = nullptr;
    QToolButton* BtnYearCal = nullptr;
    QCheckBox* ClCheckBoxSearch = nullptr;
    QLineEdit* ClEditSearch = nullptr;
    QToolButton* ClBtnSearch = nullptr;
    QCalendarWidget* ClCalendar = nullptr;
    QToolButton* ClBtnMonthDown = nullptr;
    QComboBox* ClComboBoxMonth = nullptr;
    QToolButton* ClBtnMonthUp = nullptr;
    QToolButton* ClBtnYearDown = nullptr;
    QComboBox* ClComboBoxYear = nullptr;
    QToolButton* ClBtnYearUp = nullptr;
    QLabel* ClLabelTasks = nullptr;
    QTableView* ClDBGridTasks = nullptr;
    QLabel* ClLabelAppts = nullptr;
    QTableView* ClDBGridAppts = nullptr;

    // The page's commands, set when the page is wired.
    CalendarTab* tab = nullptr;
};

} // namespace vumo
