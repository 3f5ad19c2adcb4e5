// The Contacts tab: the grid of contacts in last-name order, the current contact's details
// as a column, the letter tabs that jump through the list, and adding, editing and deleting
// contacts through the entry window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QAbstractTableModel>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTabBar;
class QTableView;
class QWidget;

namespace vumo
{

class Dataset;
class DataSource;
class Settings;

// The current record of the contacts table as one column: a row per detail, its title in
// the row header. It follows the record wherever it moves and shows edits as they are typed.
class ContactDetailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ContactDetailModel(Dataset* contacts, QObject* parent = nullptr);

    static QStringList fields();
    static QStringList titles();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    void recordChanged();
    QPointer<Dataset> m_contacts;
};

class ContactBook : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        Dataset* contacts = nullptr;  // the shared contacts table, ordered by lastname.idx
        DataSource* source = nullptr; // its data source: the entry window edits through it
        Dataset* notes = nullptr;     // the current contact's notes (detail of contacts)
        Settings* settings = nullptr; // line 8 numbers new contacts
        QWidget* window = nullptr;    // owner of the message boxes and the entry window
        // Opens a private instance of a table (ordered by the named index), for the print
        // window, which must not move the shared tables.
        std::function<std::unique_ptr<Dataset>(const QString& table, const QString& index)>
            privateTable;
    };
    // The user identities of the public key ring for the entry window's list; nullopt when
    // PGP is not set up or gave no listing (the list then stays empty).
    using PgpIdentities = std::function<std::optional<QStringList>()>;

    explicit ContactBook(const Parts& parts, QObject* parent = nullptr);

    // The grid of names: first name, last name, company; a double click edits the contact
    // and the Delete key deletes it.
    void attachGrid(QTableView* grid);
    // The column of the current contact's details.
    void attachDetails(QTableView* grid);
    // Tabs captioned with one letter each.
    void attachLetterTabs(QTabBar* tabs);
    void setPgpIdentities(PgpIdentities list) { m_pgpIdentities = std::move(list); }

    void CbBtnAddClick();
    void CbBtnEditClick();
    void CbBtnDeleteClick();
    // "Print a list of Contacts": the print window, modal, freed when it closes.
    void CbBtnPrintClick();
    void TabCtlContactsChange(int index);
    // "Add this Email address to the Contact Book": a new contact holding the sender address
    // of the mail table's current record; nothing when the table holds no mail.
    void MlBtnContBkAddClick(Dataset* mail);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Entry { Add, Edit };
    void runEntryForm(Entry mode, const QString& email = QString());

    Parts m_parts;
    PgpIdentities m_pgpIdentities;
    ContactDetailModel* m_details;
    QPointer<QTableView> m_grid;
    QPointer<QTabBar> m_tabs;
};

} // namespace vumo
