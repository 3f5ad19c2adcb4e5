// The Calendar tab: the month calendar with its month and year lists and arrows, the
// appointments from the selected date on (or those a search found), the task list, and
// the commands that add and delete them; also the yearly window. Given the tables and the
// tab's controls, so it runs with or without the main window.
#pragma once

#include "core/celltext.h"

#include <functional>
#include <memory>
#include <QDate>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;

namespace vumo
{

class Dataset;
class DataSource;
class GridLink;

// The appointment grid's cells: their text as every grid shows it, and the rows of the
// selected date on the highlight colour.
class ApptGridDelegate : public CellTextDelegate
{
    Q_OBJECT
public:
    static QColor highlightColor() { return {221, 215, 176}; }

    ApptGridDelegate(std::function<QDate()> selectedDate, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Whether the row of this index is one of the selected date's.
    bool highlighted(const QModelIndex& index) const;

private:
    std::function<QDate()> m_selectedDate;
};

struct CalendarContext {
    Dataset* appts = nullptr; // the date view (ClApptsTbl): from the selected date on
    Dataset* query = nullptr; // the search view (ClQuery): parameter "searchstring"
    Dataset* tasks = nullptr; // ClTasksTbl
    DataSource* tasksSource = nullptr;
    Dataset* contacts = nullptr; // CbContTbl, for the contact history
    Dataset* notes = nullptr;    // CbNotesTbl, its detail
    // Hands the selected date to the date view's filter and reads the table again.
    std::function<void(const QDate&)> setCalendarDate;
    QWidget* window = nullptr; // parent of the boxes and windows
    // A private, open instance of a table in the given index's order, for the print window.
    std::function<std::unique_ptr<Dataset>(const QString& table, const QString& index)>
        privateTable;
};

struct CalendarControls {
    QCalendarWidget* ClCalendar = nullptr;
    QComboBox* ClComboBoxMonth = nullptr;
    QComboBox* ClComboBoxYear = nullptr;
    QAbstractButton* ClBtnMonthDown = nullptr;
    QAbstractButton* ClBtnMonthUp = nullptr;
    QAbstractButton* ClBtnYearDown = nullptr;
    QAbstractButton* ClBtnYearUp = nullptr;
    QTableView* ClDBGridAppts = nullptr;
    QTableView* ClDBGridTasks = nullptr;
    QAbstractButton* ClBtnTaskAdd = nullptr;
    QAbstractButton* ClBtnTaskDelete = nullptr;
    QAbstractButton* ClBtnApptAdd = nullptr;
    QAbstractButton* ClBtnApptDelete = nullptr;
    QAbstractButton* ClBtnPrint = nullptr;
    QCheckBox* ClCheckBoxSearch = nullptr;
    QLineEdit* ClEditSearch = nullptr;
    QAbstractButton* ClBtnSearch = nullptr;
    QAbstractButton* BtnYearCal = nullptr;
};

class CalendarTab : public QObject
{
    Q_OBJECT
public:
    // Connects the controls and enables them for the date view.
    CalendarTab(const CalendarContext& context, const CalendarControls& controls,
                QObject* parent = nullptr);

    // The dataset the appointment grid shows: the date view or the search results.
    Dataset* shownAppointments() const;
    bool searchMode() const;
    ApptGridDelegate* apptDelegate() const { return m_delegate; }

    void ClComboBoxMonthChange(int index);
    void ClComboBoxYearChange(int index);
    void ClBtnMonthDownClick();
    void ClBtnMonthUpClick();
    void ClBtnYearDownClick();
    void ClBtnYearUpClick();
    void ClCalendarChange();
    void ClBtnTaskAddClick();
    void ClBtnTaskDeleteClick();
    void ClBtnApptAddClick();
    // Deletes the appointment selected in the grid; in search mode from the found ones,
    // after which the search runs again.
    void ClBtnApptDeleteClick();
    void ClCheckBoxSearchClick();
    void ClBtnSearchClick();
    // The print window, opened on the selected date.
    void ClBtnPrintClick();
    void BtnYearCalClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the month of the given year, on the same day where the month has it and on its
    // last day otherwise.
    void showMonth(int year, int month);
    void followCalendar();
    void setDateViewEnabled(bool on);
    void addToHistory(QWidget* parent, const QDate& date, const QTime& time, const QString& text);

    CalendarContext m_ctx;
    CalendarControls m_ui;
    GridLink* m_apptLink;
    ApptGridDelegate* m_delegate;
};

} // namespace vumo
