// Printed contact list benchmark driver (offscreen platform).
//   bench_reports fill DATA_DIR CONTACTS   a fresh store: CONTACTS contacts, two notes each
//   bench_reports window DATA_DIR OUT.pdf [half]
//        the contact print window's OK on Letter (or half-letter) paper, printed to a PDF
//        file: reading the store, laying out and writing every page, as the user waits for it
//   bench_reports textdoc DATA_DIR OUT.pdf
//        the peer: the same texts read from the store as one QTextDocument, printed to a PDF
//        file on Letter paper with QTextDocument::print
#include "contacts/contprtform.h"
#include "core/dataset.h"
#include "core/formats.h"
#include "core/store.h"

#include <cstdio>
#include <QApplication>
#include <QDate>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>

using namespace vumo;

namespace
{

int fill(const QString& dir, int contacts)
{
    // All inserts run in one transaction; a StoreError thrown midway leaves it uncommitted.
    Store::createFresh(dir);
    QSqlDatabase db = Store::open(dir, "fill");
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO contacts (RecordNumber, LastName, FirstName, CompanyName, Category, "
              "PhoneNumber, FaxNumber, Address1, Address2, Address3, EMailAddress, PGPIdentity, "
              "Notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    QSqlQuery n(db);
    n.prepare("INSERT INTO cbnotes (RecordNumber, NoteDate, Notes) VALUES (?, ?, ?)");
    // Last names cycle through 12 stems with i % 997 appended, so contact 13 is Baker13; every
    // fourth contact has an empty category.
    static const char* names[] = {"Adams",  "Baker",  "Clark", "Davis", "Evans", "Fischer",
                                  "Garcia", "Hughes", "Ito",   "Jones", "Klein", "Lopez"};
    static const char* cats[] = {"Family", "Work", "Friends", ""};
    for (int i = 1; i <= contacts; ++i) {
        // The phone number is zero-padded to 7 digits (contact 42 gives 555-0000042), and the PGP
        // field is hex padded with spaces to 8 places.
        for (const QVariant& v :
             QVariantList{i, QString("%1%2").arg(names[i % 12]).arg(i % 997),
                          QString("First%1").arg(i % 311), QString("Company %1").arg(i % 1499),
                          cats[i % 4], QString("555-%1").arg(i, 7, 10, QChar('0')), "555-0199",
                          QString("%1 Main Street").arg(i), "Springfield, IL 62701", "USA",
                          QString("person%1@example.org").arg(i), QString("0x%1").arg(i, 8, 16),
                          "Met at the spring fair; likes early calls"})
            q.addBindValue(v);
        if (!q.exec())
            throw StoreError(q.lastError().text());
        // Two notes per contact, dated in January and February on day 1 + i % 28.
        for (int k = 0; k < 2; ++k) {
            n.addBindValue(i);
            n.addBindValue(QDate(2024, 1 + k, 1 + i % 28).toString(Qt::ISODate));
            n.addBindValue(QString("Called about the order %1, will write back next week").arg(i));
            if (!n.exec())
                throw StoreError(n.lastError().text());
        }
    }
    db.commit();
    return 0;
}

int window(const QString& dir, const QString& pdf, bool half)
{
    QSqlDatabase db = Store::open(dir, "bench");
    // The contacts are read in last-name order, and both datasets pass into the form's ownership.
    auto contacts = std::make_unique<Dataset>(db, "contacts");
    contacts->setIndexName("lastname.idx");
    contacts->open();
    auto notes = std::make_unique<Dataset>(db, "cbnotes");
    notes->setIndexName("RecordNumber");
    notes->open();
    TContPrtForm form(std::move(contacts), std::move(notes));
    bool printed = false;
    // Replaces the printer dialog: output goes to the PDF file, and the flag records that printing
    // reached this point; returning true lets it go on.
    form.printerSetup = [&](QWidget*, QPrinter* p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        printed = true;
        return true;
    };
    form.show();
    (half ? form.RadBtnHalf : form.RadBtnLetter)->setChecked(true);
    form.BtnPreview->click();
    // Exit 1 if clicking the button never reached the printer setup.
    return printed ? 0 : 1;
}

// The same texts, one block a line, contacts in last-name order with their notes.
int textDocument(const QString& dir, const QString& pdf)
{
    QSqlDatabase db = Store::open(dir, "bench");
    Dataset contacts(db, "contacts");
    contacts.setIndexName("lastname.idx");
    contacts.open();
    Dataset notes(db, "cbnotes");
    notes.setIndexName("RecordNumber");
    // The notes are tied to the current contact through RecordNumber, and the inner loop below
    // walks them for each contact.
    notes.setMaster(&contacts, "RecordNumber", "RecordNumber");
    notes.open();
    QTextDocument doc;
    QFont font("Arial");
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    const QString rule(151, '-');
    for (contacts.first(); !contacts.eof(); contacts.next()) {
        auto f = [&](const char* name) { return contacts.text(name); };
        c.insertText(rule + '\n');
        c.insertText(f("FirstName") + ' ' + f("LastName") + "\tPhone:\t" + f("PhoneNumber") + '\t' +
                     f("Address1") + '\n');
        c.insertText(f("CompanyName") + "\tFax:\t" + f("FaxNumber") + '\t' + f("Address2") + '\n');
        c.insertText("Email:\t" + f("EMailAddress") + '\t' + f("Address3") + '\n');
        c.insertText("PGP ID:\t" + f("PGPIdentity") + '\n');
        c.insertText("Note:\t" + f("Notes") + '\n');
        for (notes.first(); !notes.eof(); notes.next())
            c.insertText(shortDate(notes.field("NoteDate").toDate()) + '\t' + notes.text("Notes") +
                         '\n');
    }
    // Letter paper with equal margins on every side, matching the window's Letter output.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(20.3, 20.3, 20.3, 20.3), QPageLayout::Millimeter);
    doc.print(&printer);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every command needs at least three arguments; otherwise exit 2 after the usage text.
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_reports fill DIR COUNT | window DIR OUT.pdf [half] | "
                             "textdoc DIR OUT.pdf\n");
        return 2;
    }
    const QString cmd = argv[1], dir = QString::fromLocal8Bit(argv[2]);
    const QString arg = QString::fromLocal8Bit(argv[3]);
    try {
        // A COUNT that is not a number gives 0 contacts, which leaves an empty store.
        if (cmd == "fill")
            return fill(dir, arg.toInt());
        if (cmd == "window")
            return window(dir, arg, argc > 4 && QByteArray(argv[4]) == "half");
        if (cmd == "textdoc")
            return textDocument(dir, arg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // An unknown command exits with 2, like wrong usage.
    return 2;
}
