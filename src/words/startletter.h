// Starting a letter: the opening lines of a letter to one contact (date, name, company and
// address, salutation) written into an empty document, and the dialog that picks the contact.
#pragma once

#include "core/gradientform.h"

#include <functional>
#include <QDate>
#include <QObject>
#include <QPointer>

class QComboBox;
class QPushButton;
class QTableView;

namespace vumo
{

class Dataset;
class Documents;
class GridLink;

// What a letter takes from a contact; an empty field is an empty text.
struct LetterRecipient {
    QString greeting, firstName, lastName, companyName, address1, address2, address3;

    // The contacts table's current record; all empty when there is none.
    static LetterRecipient fromCurrent(const Dataset& contacts);
};

// The opening of the letter, each line ended by "\n": the date, two empty lines, the name,
// the company and address lines that are not empty, three empty lines, the salutation and
// one empty line.
QString letterOpening(const LetterRecipient& r, const QDate& date);

class TWpStartLtrForm : public TGradientForm
{
    Q_OBJECT
public:
    // How the dialog ended: the title-bar close box (and Escape) is not the Cancel button.
    enum Result { Closed = QDialog::Rejected, Ok = QDialog::Accepted, Cancelled = 2 };

    // contacts: the shared contacts table. While the dialog is open it lists every contact in
    // the chosen order; when it closes the table is unfiltered and in last-name order again.
    explicit TWpStartLtrForm(Dataset* contacts, QWidget* parent = nullptr);

    QTableView* grid() const { return WpStartLtrGrid; }
    QComboBox* sortBox() const { return CmBxSort; }
    // The contact read when the dialog was confirmed.
    LetterRecipient recipient() const { return m_recipient; }

    void CmBxSortChange(int index);
    void WpStartLtrBtnOKClick();
    void WpStartLtrBtnCancelClick();
    void done(int result) override;

private:
    Dataset* m_contacts;
    LetterRecipient m_recipient;
    bool m_closed = false;
    QComboBox* CmBxSort;
    QTableView* WpStartLtrGrid;
    GridLink* m_link;
    QPushButton* WpStartLtrBtnOK;
    QPushButton* WpStartLtrBtnCancel;
};

// The "Start a new letter" button's work on the document tabs.
class StartLetter : public QObject
{
    Q_OBJECT
public:
    StartLetter(Documents* documents, Dataset* contacts, QWidget* window,
                QObject* parent = nullptr);

    // The date the letter carries; today unless replaced (tests).
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void WpBtnStartLtrClick();

private:
    QPointer<Documents> m_docs;
    Dataset* m_contacts;
    QWidget* m_window;
};

} // namespace vumo
