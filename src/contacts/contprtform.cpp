/*
 * Runs the print dialog for the contact list over datasets it owns. The constructor builds the
 * paper, sort, notes and category controls, fills the category list from the contacts, and links
 * any notes to the contacts by RecordNumber. On OK, BtnPreviewClick sets the contacts' order and
 * category filter, opens or closes the notes to match Include Notes, and hands contactListLayout
 * and contactListRows to printReport. The dialog closes only when printReport returns true. The
 * destructor frees the notes before the contacts they follow.
 */
#include "contacts/contprtform.h"

#include "contacts/contactreport.h"
#include "core/categorylist.h"
#include "core/dataset.h"
#include "core/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vumo
{

// Takes ownership of both datasets; notes may be null, and then the list prints without notes
// whatever the checkbox says.
TContPrtForm::TContPrtForm(std::unique_ptr<Dataset> contacts, std::unique_ptr<Dataset> notes,
                           QWidget* parent)
    : TGradientForm(parent), m_contacts(std::move(contacts)), m_notes(std::move(notes))
{
    setObjectName(QStringLiteral("ContPrtForm"));
    setCaption(QStringLiteral("  Print Contact Book"));
    QWidget* client = clientArea();

    auto* paper = new QGroupBox(QStringLiteral("Paper Size"), client);
    paper->setObjectName(QStringLiteral("GroupPaper"));
    RadBtnLetter = new QRadioButton(QStringLiteral("8.5  x  11"), paper);
    RadBtnLetter->setObjectName(QStringLiteral("RadBtnLetter"));
    RadBtnHalf = new QRadioButton(QStringLiteral("5.5 x 8.5"), paper);
    RadBtnHalf->setObjectName(QStringLiteral("RadBtnHalf"));
    // Defaults: Letter paper, sorted by last name, notes included, all categories.
    RadBtnLetter->setChecked(true);
    auto* paperBox = new QVBoxLayout(paper);
    paperBox->addWidget(RadBtnLetter);
    paperBox->addWidget(RadBtnHalf);

    auto* sort = new QGroupBox(QStringLiteral("Sort By"), client);
    sort->setObjectName(QStringLiteral("GroupSort"));
    RadBtnLastName = new QRadioButton(QStringLiteral("Last Name"), sort);
    RadBtnLastName->setObjectName(QStringLiteral("RadBtnLastName"));
    RadBtnCompany = new QRadioButton(QStringLiteral("Company Name"), sort);
    RadBtnCompany->setObjectName(QStringLiteral("RadBtnCompany"));
    RadBtnCategory = new QRadioButton(QStringLiteral("Category"), sort);
    RadBtnCategory->setObjectName(QStringLiteral("RadBtnCategory"));
    RadBtnLastName->setChecked(true);
    auto* sortBox = new QVBoxLayout(sort);
    sortBox->addWidget(RadBtnLastName);
    sortBox->addWidget(RadBtnCompany);
    sortBox->addWidget(RadBtnCategory);
    sortBox->addStretch();

    CkBxNotes = new QCheckBox(QStringLiteral("Include Notes"), client);
    CkBxNotes->setObjectName(QStringLiteral("CkBxNotes"));
    CkBxNotes->setChecked(true);
    CkBxAllCats = new QCheckBox(QStringLiteral("All Categories"), client);
    CkBxAllCats->setObjectName(QStringLiteral("CkBxAllCats"));
    CkBxAllCats->setChecked(true);
    CkLstCategories = new CategoryCheckList(client);
    CkLstCategories->setObjectName(QStringLiteral("CkLstCategories"));
    // Disabled to match All Categories being checked; CkBxAllCatsClick keeps the two in step.
    CkLstCategories->setEnabled(false);

    BtnPreview = new QPushButton(QStringLiteral("OK"), client);
    BtnPreview->setObjectName(QStringLiteral("BtnPreview"));
    BtnPreview->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), client);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* grid = new QGridLayout(client);
    grid->addWidget(paper, 0, 0);
    // The sort group spans rows 1 and 2 of column 0, beside the All Categories box and the
    // category list; row 2 takes any spare height.
    grid->addWidget(sort, 1, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(CkBxNotes, 0, 1, Qt::AlignTop);
    grid->addWidget(CkBxAllCats, 1, 1);
    grid->addWidget(CkLstCategories, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnPreview);
    buttons->addWidget(BtnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(2, 1);
    client->setMinimumSize(266, 233);

    // clicked fires only on user action, so setChecked calls in code leave the list's enabled
    // state alone.
    connect(CkBxAllCats, &QCheckBox::clicked, this, &TContPrtForm::CkBxAllCatsClick);
    connect(BtnPreview, &QPushButton::clicked, this, &TContPrtForm::BtnPreviewClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TContPrtForm::reject);

    // Every category a contact has, once.
    if (m_contacts->first())
        for (; !m_contacts->eof(); m_contacts->next())
            CkLstCategories->addCategory(m_contacts->text(QStringLiteral("Category")));
    // Indexes the notes by RecordNumber and makes them follow the current contact on that field,
    // which contactListRows relies on to print each contact's own notes.
    if (m_notes) {
        m_notes->setIndexName(QStringLiteral("RecordNumber"));
        m_notes->setMaster(m_contacts.get(), QStringLiteral("RecordNumber"),
                           QStringLiteral("RecordNumber"));
    }
}

TContPrtForm::~TContPrtForm()
{
    // The notes follow the contacts: let them go first.
    m_notes.reset();
}

void TContPrtForm::CkBxAllCatsClick()
{
    CkLstCategories->setEnabled(!CkBxAllCats->isChecked());
}

void TContPrtForm::BtnPreviewClick()
{
    // Company Name and Category sort by that field; otherwise, Last Name, sorts by LastName.
    const QString index = RadBtnCompany->isChecked()    ? QStringLiteral("CompanyName")
                          : RadBtnCategory->isChecked() ? QStringLiteral("Category")
                                                        : QStringLiteral("LastName");
    m_contacts->setIndexFieldNames(index);

    // Cleared first so chosenCategories is empty after a print of all categories.
    m_chosen.clear();
    if (!CkBxAllCats->isChecked()) {
        m_chosen = CkLstCategories->checkedCategories();
        if (m_chosen.isEmpty()) {
            msg::show(this, msg::Kind::Information,
                      QStringLiteral("Must Check at least one Category\nor Check "
                                     "\"All Categories\""));
            return;
        }
        // An exact match on one of the chosen categories, as bound values.
        QStringList marks;
        QVariantList params;
        for (const QString& c : m_chosen) {
            marks << QStringLiteral("?");
            params << c;
        }
        // Example: two chosen categories give IN (?,?) with both names bound; if an empty name is
        // chosen, IFNULL makes it match contacts with no category too.
        m_contacts->setFilter(QStringLiteral("IFNULL(Category, '') IN (%1)").arg(marks.join(',')),
                              params);
        m_contacts->setFiltered(true);
    } else {
        m_contacts->setFiltered(false);
    }
    // The refresh applies the new order and filter before any row is read.
    m_contacts->refresh();

    // Notes print only when the box is checked and a notes dataset was given.
    const bool notes = CkBxNotes->isChecked() && m_notes;
    if (m_notes) {
        // Unchecked notes are closed, and contactListRows then gets null, so no note lines are
        // read.
        if (notes && !m_notes->isOpen())
            m_notes->open();
        else if (!notes)
            m_notes->close();
    }
    const ReportLayout layout = contactListLayout(RadBtnLetter->isChecked());
    // A false result leaves the dialog open with the same choices.
    if (printReport(this, layout,
                    contactListRows(m_contacts.get(), notes ? m_notes.get() : nullptr),
                    printerSetup))
        accept();
}

} // namespace vumo
