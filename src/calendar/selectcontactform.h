// The contact selection window: picks the contact whose notes receive an appointment as a
// history entry.
#pragma once

#include "core/gradientform.h"

#include <QDate>
#include <QTime>

class QComboBox;
class QPushButton;
class QTableView;

namespace vumo
{

class Dataset;
class GridLink;

class TSelectContactForm : public TGradientForm
{
    Q_OBJECT
public:
    // contacts: the shared contacts table (its index follows "Sort By:" while the window is
    // open and is back on last names when it closes); notes: its detail, the notes table.
    TSelectContactForm(Dataset* contacts, Dataset* notes, QWidget* parent = nullptr);

    // The appointment the note is written from.
    void setAppointment(const QDate& date, const QTime& time, const QString& text);
    // The note's text for an appointment: its time, " Appt - ", its text.
    static QString noteText(const QTime& time, const QString& text);

    QComboBox* sortBy() const { return m_sortBy; }
    QTableView* grid() const { return m_grid; }

    void CmBxSortByChange(int index);
    // OK (also a double click on a contact): the note is added to the selected contact and
    // the window closes. With no contact there is nobody to add it to: nothing is added.
    void OKBtnClick();
    void done(int result) override;

private:
    Dataset* m_contacts;
    Dataset* m_notes;
    GridLink* m_link;
    QDate m_date;
    QTime m_time;
    QString m_text;
    QComboBox* m_sortBy;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace vumo
