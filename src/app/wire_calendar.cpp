/*
 * Connects the Calendar tab to the data module. The context of tables and callbacks is built
 * immediately. The CalendarTab itself is made only when the main window builds the Calendar page,
 * from that page's controls. Each of the three tray commands calls a CalendarTab method through a
 * member pointer on the page's tab, and is enabled as it is connected.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "calendar/calendarpage.h"
#include "calendar/calendartab.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace vumo
{

// The Calendar tab's controls, its print window's private tables, and the tray's "Add a
// Calendar Task", "Add an Appointment" and "Yearly Calendar".
void wireCalendar(TMnForm& form, TDataMod& dm)
{
    CalendarContext ctx;
    ctx.appts = dm.ClApptsTbl;
    ctx.query = dm.ClQuery;
    ctx.tasks = dm.ClTasksTbl;
    ctx.tasksSource = dm.ClTasksSrc;
    ctx.contacts = dm.CbContTbl;
    ctx.notes = dm.CbNotesTbl;
    // The lambdas capture the data module's address, so it must outlive the page and its tab.
    TDataMod* data = &dm;
    ctx.setCalendarDate = [data](const QDate& d) { data->setCalendarDate(d); };
    ctx.window = &form;
    ctx.privateTable = [data](const QString& table, const QString& index) {
        return data->privateTable(table, index);
    };

    // ctx is copied into the callback, so its contents remain valid after this function returns.
    form.onPageBuilt(MnTab::Calendar, [ctx](QWidget* p) {
        auto& ui = *static_cast<CalendarPage*>(p);
        CalendarControls c;
        c.ClCalendar = ui.ClCalendar;
        c.ClComboBoxMonth = ui.ClComboBoxMonth;
        c.ClComboBoxYear = ui.ClComboBoxYear;
        c.ClBtnMonthDown = ui.ClBtnMonthDown;
        c.ClBtnMonthUp = ui.ClBtnMonthUp;
        c.ClBtnYearDown = ui.ClBtnYearDown;
        c.ClBtnYearUp = ui.ClBtnYearUp;
        c.ClDBGridAppts = ui.ClDBGridAppts;
        c.ClDBGridTasks = ui.ClDBGridTasks;
        c.ClBtnTaskAdd = ui.ClBtnTaskAdd;
        c.ClBtnTaskDelete = ui.ClBtnTaskDelete;
        c.ClBtnApptAdd = ui.ClBtnApptAdd;
        c.ClBtnApptDelete = ui.ClBtnApptDelete;
        c.ClBtnPrint = ui.ClBtnPrint;
        c.ClCheckBoxSearch = ui.ClCheckBoxSearch;
        c.ClEditSearch = ui.ClEditSearch;
        c.ClBtnSearch = ui.ClBtnSearch;
        c.BtnYearCal = ui.BtnYearCal;

        // The tab has the page as its parent and is stored in ui.tab, where the tray handlers find
        // it.
        auto* tab = new CalendarTab(ctx, c, &ui);
        tab->setObjectName(QStringLiteral("CalendarTab"));
        ui.tab = tab;
    });

    // Pairs each tray item name with the CalendarTab method it runs.
    const struct {
        const char* item;
        void (CalendarTab::*run)();
    } tray[] = {{"TrayAddTask", &CalendarTab::ClBtnTaskAddClick},
                {"TrayAddAppt", &CalendarTab::ClBtnApptAddClick},
                {"TrayYearCal", &CalendarTab::BtnYearCalClick}};
    for (const auto& t : tray) {
        // Items missing from the tray menu are skipped and stay disabled.
        if (QAction* a = trayAction(dm.TrayMenu, QLatin1String(t.item))) {
            QObject::connect(a, &QAction::triggered, &form,
                             [&form, run = t.run] { (form.page<CalendarPage>()->tab->*run)(); });
            a->setEnabled(true);
        }
    }
}

} // namespace vumo
