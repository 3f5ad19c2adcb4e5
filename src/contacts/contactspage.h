// The "Contacts" tab page: the contact and note buttons, the letter tabs, the contact grid,
// the details of the current contact and the notes grid.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QTabBar;
class QTableView;
class QToolButton;

namespace vumo
{

class ContactBook;
class ContactNotes;

class ContactsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ContactsPage(QWidget* parent = nullptr);

    QFrame* CbPanel = nullptr;
    QLabel* CbLabelContacts = nullptr;
    QToolButton* CbBtnAdd = nullptr;
    QToolButton* CbBtnDelete = nullptr;
    QToolButton* CbBtnEdit = nullptr;
    QToolButton* CbBtnPhone = nullptr;
    QToolButton* CbBtnPrint = nullptr;
    QLabel* CbLabelNotes = nullptr;
    QToolButton* CbBtnAddNote = nullptr;
    QToolButton* CbBtnNoteDelete = nullptr;
    QToolButton* BtnNoteEdit = nullptr;
    QToolButton* BtnCoPhoneCodes = nullptr;
    QTabBar* TabCtlContacts = nullptr;
    QTableView* CbDBGridContacts = nullptr;
    QTableView* CbVertGrid = nullptr;
    QTableView* CbDBGridNotes = nullptr;

    // The page's commands, set when the page is wired.
    ContactBook* book = nullptr;
    ContactNotes* notes = nullptr;
};

} // namespace vumo
