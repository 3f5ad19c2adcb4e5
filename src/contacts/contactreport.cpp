/*
 * Builds the printed contact list. contactListLayout describes the page header and two bands for
 * either Letter or Statement paper. contactListRows returns a row source that walks the contacts
 * table and, when a notes table is given, emits one band per note after each contact. The order of
 * layout.bands matches ContactBand and NoteLineBand, so the row.band a source sets picks the
 * element list that prints it. The source moves the caller's dataset cursors as it runs and keeps
 * its progress in a shared state object captured by the returned function.
 */
#include "contacts/contactreport.h"

#include "core/dataset.h"
#include "core/formats.h"

#include <memory>

namespace vumo
{

namespace
{

using E = ReportElement;

// What differs between the two papers; every position in mm.
struct Place {
    // Both papers set y to 0, so the note line's fields sit on the band's top edge; x fixes the
    // date box's width.
    double x, y;
};

} // namespace

ReportLayout contactListLayout(bool letter)
{
    ReportLayout l;
    l.title = QStringLiteral("Contact Book List");
    l.orientation = QPageLayout::Portrait;
    // The two papers differ in name, margins, base font and every coordinate; the title and
    // portrait orientation are shared.
    if (letter) {
        l.name = QStringLiteral("CbQrList");
        l.paper = QPageSize(QPageSize::Letter);
        l.margins = QMarginsF(20.3, 20.3, 20.3, 20.3);
        l.font.points = 10;
        l.pageHeader.height = 8.5;
        // The title label repeats l.title in a larger bold font; the page number sits near the
        // printable right edge.
        l.pageHeader.elements = {E::label(QStringLiteral("Vumo Office"), 1.1, 2.1),
                                 E::label(l.title, 65.6, 2.1).withFont(12, true),
                                 E::pageNumber(156.6, 2.1)};
    } else {
        l.name = QStringLiteral("CbQrList3");
        // 5.5 x 8.5 inches, which printers know as "Statement".
        l.paper = QPageSize(QPageSize::Statement);
        // QMarginsF takes left, top, right, bottom: on Statement the top margin is zero and the
        // right one the widest.
        l.margins = QMarginsF(7.6, 0, 12.7, 7.6);
        l.font.points = 8;
        l.pageHeader.height = 5.3;
        l.pageHeader.elements = {E::label(QStringLiteral("Vumo Office"), 1.1, 0),
                                 E::label(l.title, 43.9, 0).withFont(10, true),
                                 E::pageNumber(104.8, 0)};
    }

    // A 28.3 mm band holds the rule at 2.1 and five text lines from 6.3 to 23.3, about 4.3 mm
    // apart.
    ReportBand contact{ReportBand::Kind::Detail, 28.3, {}};
    auto& c = contact.elements;
    if (letter) {
        // The dashed rule separates contacts: 151 dashes on Letter, 121 on the narrower Statement
        // page, kept on one line by noWrap.
        c = {E::label(QString(151, QLatin1Char('-')), 2.1, 2.1).noWrap(),
             E::field(QStringLiteral("Name"), 1.1, 6.3),
             E::field(QStringLiteral("CompanyName"), 1.1, 10.6),
             E::label(QStringLiteral("Phone:"), 51.9, 6.3).alignedRight(),
             E::field(QStringLiteral("PhoneNumber"), 64.6, 6.3),
             E::label(QStringLiteral("Fax:"), 55.6, 10.6).alignedRight(),
             E::field(QStringLiteral("FaxNumber"), 64.6, 10.6),
             E::field(QStringLiteral("Address1"), 104.8, 6.3),
             E::field(QStringLiteral("Address2"), 104.8, 10.6),
             E::field(QStringLiteral("Address3"), 104.8, 14.8),
             E::label(QStringLiteral("Email:"), 3.2, 14.8),
             E::field(QStringLiteral("EMailAddress"), 14.8, 14.8),
             E::label(QStringLiteral("PGP ID:"), 0.5, 19.1).alignedRight(),
             E::field(QStringLiteral("PGPIdentity"), 14.8, 19.1),
             E::label(QStringLiteral("Note:"), 5.3, 23.3).alignedRight(),
             E::field(QStringLiteral("Notes"), 15.9, 23.3)};
    } else {
        // Statement labels use 8 points, the page's base size, but in bold.
        const double label = 8;
        c = {E::label(QString(121, QLatin1Char('-')), 2.1, 2.1).noWrap(),
             E::field(QStringLiteral("Name"), 0, 6.3),
             E::field(QStringLiteral("CompanyName"), 0, 10.6),
             E::label(QStringLiteral("Phone"), 46.6, 6.3).alignedRight().withFont(label, true),
             E::field(QStringLiteral("PhoneNumber"), 57.1, 6.3),
             E::label(QStringLiteral("Fax"), 51.1, 10.6).alignedRight().withFont(label, true),
             E::field(QStringLiteral("FaxNumber"), 57.1, 10.6),
             E::field(QStringLiteral("Address1"), 87.3, 6.3),
             E::field(QStringLiteral("Address2"), 87.3, 10.6),
             E::field(QStringLiteral("Address3"), 87.3, 14.8),
             E::label(QStringLiteral("Email:"), 1.9, 14.8).alignedRight().withFont(label, true),
             E::field(QStringLiteral("EMailAddress"), 11.6, 14.8),
             E::label(QStringLiteral("PGP ID:"), 0.3, 19.1).alignedRight().withFont(label, true),
             E::field(QStringLiteral("PGPIdentity"), 11.6, 19.1),
             E::label(QStringLiteral("Note:"), 2.9, 23.3).alignedRight().withFont(label, true),
             E::field(QStringLiteral("Notes"), 11.6, 23.3)};
    }

    // The date's box ends a millimetre before the note's text.
    const Place date = letter ? Place{6.3, 0} : Place{0.3, 0};
    const Place text = letter ? Place{26.5, 0} : Place{13.0, 0};
    // The note line is 4.2 mm high on Letter and 3.7 mm on Statement.
    ReportBand note{ReportBand::Kind::SubDetail, letter ? 4.2 : 3.7, {}};
    // Worked widths of the right-aligned date box: on Letter 26.5 - 1 - 6.3 = 19.2 mm, on
    // Statement 13.0 - 1 - 0.3 = 11.7 mm.
    note.elements = {
        E::field(QStringLiteral("NoteDate"), date.x, date.y).alignedRight(text.x - 1 - date.x),
        E::field(QStringLiteral("Notes"), text.x, text.y)};

    // Order matters: index 0 must be ContactBand and index 1 NoteLineBand.
    l.bands = {contact, note};
    return l;
}

ReportSource contactListRows(Dataset* contacts, Dataset* notes)
{
    // started marks that contacts has been rewound to its first record; inNotes marks that the
    // current contact's notes are being emitted.
    struct State {
        bool started = false;
        bool inNotes = false;
    };
    // Held by shared_ptr so every copy of the returned function shares one cursor state.
    auto st = std::make_shared<State>();
    // Copied by name into each contact row; Name is built separately from the first and last name.
    static const QStringList kFields = {
        QStringLiteral("CompanyName"),  QStringLiteral("PhoneNumber"), QStringLiteral("FaxNumber"),
        QStringLiteral("Address1"),     QStringLiteral("Address2"),    QStringLiteral("Address3"),
        QStringLiteral("EMailAddress"), QStringLiteral("PGPIdentity"), QStringLiteral("Notes")};
    // Each call fills one row and returns true, or returns false once the contacts run out.
    // Example with contact A (two notes) and B (none): A, note, note, B, then false.
    return [contacts, notes, st](ReportRow& row) {
        // After a contact: its notes, one line each.
        if (st->inNotes) {
            if (!notes->eof()) {
                row.band = NoteLineBand;
                row.values = {
                    {QStringLiteral("NoteDate"), shortDate(notes->field("NoteDate").toDate())},
                    {QStringLiteral("Notes"), notes->text(QStringLiteral("Notes"))}};
                notes->next();
                return true;
            }
            // The contact advances only when its notes run out, so the next contact's band follows
            // right after the last note line.
            st->inNotes = false;
            contacts->next();
        }
        if (!st->started) {
            st->started = true;
            contacts->first();
        }
        // An empty table, or one moved past its end, ends the report.
        if (!contacts->hasCurrent() || contacts->eof())
            return false;
        row.band = ContactBand;
        // Cleared so no value from an earlier row carries into this contact band.
        row.values.clear();
        for (const QString& f : kFields)
            row.values.insert(f, contacts->text(f));
        row.values.insert(QStringLiteral("Name"), contacts->text(QStringLiteral("FirstName")) +
                                                      QLatin1Char(' ') +
                                                      contacts->text(QStringLiteral("LastName")));
        // With no notes table, or a closed one, the contact advances at once and no note lines
        // follow.
        if (notes && notes->isOpen()) {
            // first() lands on this contact's first note only because notes follows contacts as
            // its detail, as the header requires.
            notes->first();
            st->inNotes = true;
        } else {
            contacts->next();
        }
        return true;
    };
}

} // namespace vumo
