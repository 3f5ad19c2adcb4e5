/*
 * Lists the contacts table in a grid and, on OK, appends a note to the selected contact that
 * records an appointment handed in through setAppointment. The note is tied to the contact by
 * copying its RecordNumber, and it takes the appointment's date and the text built by noteText.
 * "Sort By:" switches the contacts table's index among last name, company name and category. done
 * puts the index back on last names however the window closes.
 */
#include "calendar/selectcontactform.h"

#include "core/dataset.h"
#include "core/formats.h"
#include "core/gridlink.h"
#include "core/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vumo
{

namespace
{
const QString kLastNameIndex = QStringLiteral("lastname.idx");

// Widths in pixels as designed; a title wider than that in the font in use widens its column.
int columnWidth(const QWidget* w, const QString& title, int designed)
{
    // Example: for a designed width of 80 and a title 90 pixels wide, the column gets max(80, 90 +
    // 16) = 106.
    return qMax(designed, w->fontMetrics().horizontalAdvance(title) + 16);
}
} // namespace

TSelectContactForm::TSelectContactForm(Dataset* contacts, Dataset* notes, QWidget* parent)
    : TGradientForm(parent), m_contacts(contacts), m_notes(notes)
{
    setObjectName(QStringLiteral("SelectContactForm"));
    setCaption(QStringLiteral("  Select Contact"));

    auto* sortLabel = new QLabel(QStringLiteral("Sort By:"), clientArea());
    m_sortBy = new QComboBox(clientArea());
    m_sortBy->setObjectName(QStringLiteral("CmBxSortBy"));
    m_sortBy->addItems(
        {QStringLiteral("Last Name"), QStringLiteral("Company Name"), QStringLiteral("Category")});
    m_sortBy->setCurrentIndex(0);
    sortLabel->setBuddy(m_sortBy);

    m_grid = new QTableView(clientArea());
    m_grid->setObjectName(QStringLiteral("DBGridContacts"));
    m_grid->verticalHeader()->hide();
    // Row height follows the font in use: its height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The chosen contact stays marked while the focus is on the buttons.
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    m_grid->setPalette(pal);
    const QStringList titles = {QStringLiteral("First Name"), QStringLiteral("Last Name"),
                                QStringLiteral("Company Name"), QStringLiteral("Category")};
    m_link = new GridLink(m_grid,
                          {QStringLiteral("FirstName"), QStringLiteral("LastName"),
                           QStringLiteral("CompanyName"), QStringLiteral("Category")},
                          titles, this);
    m_link->setColumnWidths(
        {columnWidth(m_grid, titles[0], 80), columnWidth(m_grid, titles[1], 100),
         columnWidth(m_grid, titles[2], 100), columnWidth(m_grid, titles[3], 70)});
    m_link->setDataset(contacts);

    m_ok = new QPushButton(QStringLiteral("OK"), clientArea());
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_cancel->setAutoDefault(false);

    auto* column = new QVBoxLayout(clientArea());
    auto* top = new QHBoxLayout;
    top->addWidget(sortLabel);
    top->addWidget(m_sortBy);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    connect(m_sortBy, &QComboBox::currentIndexChanged, this, &TSelectContactForm::CmBxSortByChange);
    // Only a double click on a row opens OK; a click that yields an invalid index does nothing.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OKBtnClick();
    });
    connect(m_ok, &QPushButton::clicked, this, &TSelectContactForm::OKBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TSelectContactForm::reject);

    // The starting width fits all four columns plus 40 pixels, but is never narrower than the
    // layout's own size hint; the starting height is 320.
    int width = 0;
    for (int i = 0; i < titles.size(); ++i)
        width += m_grid->columnWidth(i);
    resize(qMax(width + 40, sizeHint().width()), 320);
    m_grid->setFocus();
}

void TSelectContactForm::setAppointment(const QDate& date, const QTime& time, const QString& text)
{
    m_date = date;
    m_time = time;
    m_text = text;
}

QString TSelectContactForm::noteText(const QTime& time, const QString& text)
{
    return timeAmPm(time) + QStringLiteral(" Appt - ") + text;
}

void TSelectContactForm::CmBxSortByChange(int index)
{
    static const QString indexes[] = {kLastNameIndex, QStringLiteral("compname.idx"),
                                      QStringLiteral("category.idx")};
    // Indexes outside the three entries, such as the -1 a combo reports with no current item, are
    // ignored and leave the order as it is.
    if (index < 0 || index > 2)
        return;
    // Setting the order reads the table again.
    m_contacts->setIndexName(indexes[index]);
}

void TSelectContactForm::OKBtnClick()
{
    // With no current contact nothing is appended, and the window still closes as accepted.
    if (m_contacts->hasCurrent()) {
        m_notes->append();
        m_notes->setField(QStringLiteral("RecordNumber"),
                          m_contacts->field(QStringLiteral("RecordNumber")));
        m_notes->setField(QStringLiteral("NoteDate"), m_date);
        m_notes->setField(QStringLiteral("Notes"), noteText(m_time, m_text));
        if (!m_notes->post()) {
            msg::standardError(this, m_notes->lastError());
            // The appended note is cancelled after a failed post so the notes table is not left
            // holding it, and the window stays open.
            m_notes->cancel();
            return;
        }
    }
    accept();
}

void TSelectContactForm::done(int result)
{
    // Every close, by accept or by reject, passes through done, so the shared contacts table is
    // always back on last names afterwards.
    m_contacts->setIndexName(kLastNameIndex);
    TGradientForm::done(result);
}

} // namespace vumo
