// The notes, dialing and country-code commands of the Contacts tab, given the tables and
// widgets they work on, so they run with or without the main window.
#pragma once

#include <functional>
#include <QObject>

class QTableView;
class QWidget;

namespace vumo
{

class Dataset;
class DataSource;
class Dialer;
class Settings;

struct ContactNotesContext {
    Dataset* contacts = nullptr; // the shared contacts table (CbContTbl)
    Dataset* notes = nullptr;    // its detail, the shared notes table (CbNotesTbl)
    DataSource* notesSource = nullptr;
    Settings* settings = nullptr;  // line 6 modem port, line 7 dial type
    std::function<int()> language; // the main window's language index
    QWidget* window = nullptr;     // parent of the boxes and windows; the country codes sit
                                   // beside it
};

class ContactNotes : public QObject
{
    Q_OBJECT
public:
    explicit ContactNotes(const ContactNotesContext& context, QObject* parent = nullptr);

    // The notes grid: columns "Date" and Notes, a double click edits, the Delete key deletes.
    void bindGrid(QTableView* grid);

    void CbBtnAddNoteClick();
    // With no note to edit, this adds one: editing nothing would start a note with no date.
    void BtnNoteEditClick();
    void CbBtnNoteDeleteClick();
    void CbBtnPhoneClick();
    void BtnCoPhoneCodesClick();

    Dialer* dialer() const { return m_dialer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runNoteForm(const QString& caption, bool add);
    bool hasContact() const;

    ContactNotesContext m_ctx;
    QTableView* m_grid = nullptr;
    Dialer* m_dialer;
};

} // namespace vumo
