/*
 * Connects the Contacts tab's book. The contact table's index is set to the last-name index
 * immediately. When the main window builds the Contacts page, a ContactBook is made from the data
 * module's tables and attached to the grid, detail grid and letter tabs. Its four buttons are then
 * connected and the controls enabled. The tray's Add a New Contact runs the book's add handler.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "contacts/contactbook.h"
#include "contacts/contactspage.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

namespace vumo
{

// The Contacts tab's own controls and the tray's "Add a New Contact". The book lives with
// the page; the mail tab reaches it through the page for "Add this Email address to the
// Contact Book".
void wireContacts(TMnForm& form, TDataMod& dm)
{
    // The index is set when wiring runs, not when the page is built.
    dm.CbContTbl->setIndexName(QStringLiteral("lastname.idx"));
    form.onPageBuilt(MnTab::Contacts, [&form, &dm](QWidget* p) {
        auto& ui = *static_cast<ContactsPage*>(p);
        ContactBook::Parts parts;
        parts.contacts = dm.CbContTbl;
        parts.source = dm.CbContSrc;
        parts.notes = dm.CbNotesTbl;
        parts.settings = dm.settings();
        parts.window = &form;
        // dm is captured by reference, so the data module must outlive the book.
        parts.privateTable = [&dm](const QString& table, const QString& index) {
            return dm.privateTable(table, index);
        };
        auto* book = new ContactBook(parts, &ui);
        book->setObjectName(QStringLiteral("ContactBook"));
        // Kept in ui.book, where the tray handler below finds it.
        ui.book = book;
        book->attachGrid(ui.CbDBGridContacts);
        book->attachDetails(ui.CbVertGrid);
        book->attachLetterTabs(ui.TabCtlContacts);

        QObject::connect(ui.CbBtnAdd, &QToolButton::clicked, book, &ContactBook::CbBtnAddClick);
        QObject::connect(ui.CbBtnEdit, &QToolButton::clicked, book, &ContactBook::CbBtnEditClick);
        QObject::connect(ui.CbBtnDelete, &QToolButton::clicked, book,
                         &ContactBook::CbBtnDeleteClick);
        QObject::connect(ui.CbBtnPrint, &QToolButton::clicked, book, &ContactBook::CbBtnPrintClick);
        // The controls are enabled only after the book is attached and its buttons are connected.
        for (QWidget* w :
             {static_cast<QWidget*>(ui.CbBtnAdd), static_cast<QWidget*>(ui.CbBtnEdit),
              static_cast<QWidget*>(ui.CbBtnDelete), static_cast<QWidget*>(ui.CbBtnPrint),
              static_cast<QWidget*>(ui.TabCtlContacts), static_cast<QWidget*>(ui.CbDBGridContacts),
              static_cast<QWidget*>(ui.CbVertGrid)})
            w->setEnabled(true);
    });
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("TrayAddContact"))) {
        QObject::connect(tray, &QAction::triggered, &form,
                         [&form] { form.page<ContactsPage>()->book->CbBtnAddClick(); });
        tray->setEnabled(true);
    }
}

} // namespace vumo
