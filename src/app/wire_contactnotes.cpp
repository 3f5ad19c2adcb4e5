/*
 * Connects the notes part of the Contacts tab. When the main window builds the Contacts page, a
 * ContactNotes object is made from the data module's contact and note tables and the page's
 * controls. Its buttons are then connected, and those controls are enabled. The tray's Country
 * Phone Codes item calls the same handler through the page's notes.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "contacts/contactnotes.h"
#include "contacts/contactspage.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace vumo
{

// The notes grid and its buttons, dialing and the country phone codes on the Contacts tab,
// and the tray's "Country Phone Codes".
void wireContactNotes(TMnForm& form, TDataMod& dm)
{
    // form and dm are captured by reference, so both must outlive the page.
    form.onPageBuilt(MnTab::Contacts, [&form, &dm](QWidget* p) {
        auto& ui = *static_cast<ContactsPage*>(p);
        ContactNotesContext ctx;
        ctx.contacts = dm.CbContTbl;
        ctx.notes = dm.CbNotesTbl;
        ctx.notesSource = dm.CbNotesSrc;
        ctx.settings = dm.settings();
        // Reads the language combo's index on each call, so later changes are seen.
        ctx.language = [lang = form.ui.MnComboBoxLang] { return lang->currentIndex(); };
        ctx.window = &form;
        auto* notes = new ContactNotes(ctx, &ui);
        notes->setObjectName(QStringLiteral("ContactNotes"));
        // Stored on the page so that the tray handler below can reach it.
        ui.notes = notes;
        notes->bindGrid(ui.CbDBGridNotes);
        QObject::connect(ui.CbBtnAddNote, &QToolButton::clicked, notes,
                         &ContactNotes::CbBtnAddNoteClick);
        QObject::connect(ui.BtnNoteEdit, &QToolButton::clicked, notes,
                         &ContactNotes::BtnNoteEditClick);
        QObject::connect(ui.CbBtnNoteDelete, &QToolButton::clicked, notes,
                         &ContactNotes::CbBtnNoteDeleteClick);
        QObject::connect(ui.CbBtnPhone, &QToolButton::clicked, notes,
                         &ContactNotes::CbBtnPhoneClick);
        QObject::connect(ui.BtnCoPhoneCodes, &QToolButton::clicked, notes,
                         &ContactNotes::BtnCoPhoneCodesClick);
        // These controls are enabled only after their handlers are connected.
        for (QWidget* w :
             {static_cast<QWidget*>(ui.CbDBGridNotes), static_cast<QWidget*>(ui.CbBtnAddNote),
              static_cast<QWidget*>(ui.BtnNoteEdit), static_cast<QWidget*>(ui.CbBtnNoteDelete),
              static_cast<QWidget*>(ui.CbBtnPhone), static_cast<QWidget*>(ui.BtnCoPhoneCodes)})
            w->setEnabled(true);
    });
    // If the tray menu has no such item, this is skipped and the item stays disabled.
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("TrayPhoneCodes"))) {
        QObject::connect(tray, &QAction::triggered, &form,
                         [&form] { form.page<ContactsPage>()->notes->BtnCoPhoneCodesClick(); });
        tray->setEnabled(true);
    }
}

} // namespace vumo
