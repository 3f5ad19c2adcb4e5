/*
 * A modal picker over a shared contacts Dataset. While it is open, the caller's filter shows only
 * contacts with an e-mail address, and the combo box changes the order by switching the dataset's
 * index file. OK, or a double click on a row, collects the chosen addresses into m_addresses and
 * accepts. done runs for OK, Cancel or closing the window. Its first call turns the filter off and
 * restores last-name order. GridLink binds the grid's four columns to the dataset's fields.
 */
#include "mail/mlsendselectform.h"

#include "core/dataset.h"
#include "core/gridlink.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vumo
{

namespace
{
// Used both as the first sort choice and as the order restored on close.
const QString kLastNameIndex = QStringLiteral("lastname.idx");
} // namespace

TMlSendSelectForm::TMlSendSelectForm(Dataset* contacts, Pick pick,
                                     std::function<void(bool on)> emailFilter, QWidget* parent)
    : TGradientForm(parent), m_contacts(contacts), m_pick(pick),
      m_emailFilter(std::move(emailFilter))
{
    setObjectName(QStringLiteral("MlSendSelectForm"));
    setCaption(QStringLiteral("  Select Email Recipient"));
    setModal(true);

    auto* sortLabel = new QLabel(QStringLiteral("Sort By:"), clientArea());
    MlSndCbComboBoxSort = new QComboBox(clientArea());
    MlSndCbComboBoxSort->setObjectName(QStringLiteral("MlSndCbComboBoxSort"));
    MlSndCbComboBoxSort->addItems(
        {QStringLiteral("Last Name"), QStringLiteral("Company Name"), QStringLiteral("Category")});
    // This is set before the signal is connected, so it does not change the dataset's index.
    MlSndCbComboBoxSort->setCurrentIndex(0);
    sortLabel->setBuddy(MlSndCbComboBoxSort);

    MlSendSelectGrid = new QTableView(clientArea());
    MlSendSelectGrid->setObjectName(QStringLiteral("MlSendSelectGrid"));
    MlSendSelectGrid->verticalHeader()->hide();
    // Row height is the font height plus 6, e.g. a 16-pixel font gives 22-pixel rows.
    MlSendSelectGrid->verticalHeader()->setDefaultSectionSize(
        MlSendSelectGrid->fontMetrics().height() + 6);
    MlSendSelectGrid->horizontalHeader()->setHighlightSections(false);
    MlSendSelectGrid->horizontalHeader()->setStretchLastSection(true);
    // The selection stays marked while the focus is on the buttons.
    QPalette pal = MlSendSelectGrid->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    MlSendSelectGrid->setPalette(pal);
    m_link = new GridLink(MlSendSelectGrid,
                          {QStringLiteral("FirstName"), QStringLiteral("LastName"),
                           QStringLiteral("CompanyName"), QStringLiteral("EMailAddress")},
                          {QStringLiteral("First Name"), QStringLiteral("Last Name"),
                           QStringLiteral("Company Name"), QStringLiteral("E-Mail Address")},
                          this);
    m_link->setColumnWidths({70, 80, 110, 140});
    // In One mode the grid keeps its default selection; the pick is the dataset's current record.
    if (m_pick == Pick::Several)
        MlSendSelectGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The filter is switched on before the dataset is bound, so the grid first shows only the
    // filtered rows.
    if (m_emailFilter)
        m_emailFilter(true);
    m_link->setDataset(contacts);

    MlSendSelectBtnOK = new QPushButton(QStringLiteral("OK"), clientArea());
    MlSendSelectBtnOK->setObjectName(QStringLiteral("MlSendSelectBtnOK"));
    MlSendSelectBtnOK->setDefault(true);
    MlSendSelectBtnCancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    MlSendSelectBtnCancel->setObjectName(QStringLiteral("MlSendSelectBtnCancel"));
    MlSendSelectBtnCancel->setAutoDefault(false);

    auto* column = new QVBoxLayout(clientArea());
    auto* top = new QHBoxLayout;
    top->addWidget(sortLabel);
    top->addWidget(MlSndCbComboBoxSort);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(MlSendSelectGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MlSendSelectBtnOK);
    buttons->addWidget(MlSendSelectBtnCancel);
    column->addLayout(buttons);

    connect(MlSndCbComboBoxSort, &QComboBox::currentIndexChanged, this,
            &TMlSendSelectForm::MlSndCbComboBoxSortChange);
    connect(MlSendSelectGrid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                // A double click on a row acts as OK; an invalid index is ignored.
                if (index.isValid())
                    MlSendSelectBtnOKClick();
            });
    connect(MlSendSelectBtnOK, &QPushButton::clicked, this,
            &TMlSendSelectForm::MlSendSelectBtnOKClick);
    // Cancel goes through done as well, so the filter and the order are restored.
    connect(MlSendSelectBtnCancel, &QPushButton::clicked, this, &TMlSendSelectForm::reject);

    // Client area 439 x 198 as designed, grown to what the columns need in the font in use.
    int width = 0;
    // Example: widths 70+80+110+140 = 400, plus 30 gives 430, so the 439 floor wins. A wider font
    // giving 500 would make the floor 530.
    for (int i = 0; i < 4; ++i)
        width += MlSendSelectGrid->columnWidth(i);
    clientArea()->setMinimumSize(qMax(439, width + 30), 198);
    resize(sizeHint().expandedTo(QSize(qMax(439, width + 30), 198)));
    MlSendSelectGrid->setFocus();
}

void TMlSendSelectForm::MlSndCbComboBoxSortChange(int index)
{
    static const QString indexes[] = {kLastNameIndex, QStringLiteral("compname.idx"),
                                      QStringLiteral("category.idx")};
    // An index outside 0..2, such as -1 when the box is emptied, leaves the order unchanged.
    if (index < 0 || index > 2)
        return;
    m_contacts->setIndexName(indexes[index]);
}

void TMlSendSelectForm::MlSendSelectBtnOKClick()
{
    m_addresses.clear();
    // In One mode the result is the current record's address. With no current record the list
    // stays empty, yet the dialog is still accepted.
    if (m_pick == Pick::One) {
        if (m_contacts->hasCurrent())
            m_addresses << m_contacts->text(QStringLiteral("EMailAddress"));
    } else {
        QModelIndexList rows = MlSendSelectGrid->selectionModel()->selectedRows();
        // selectedRows comes in selection order. Sorting gives grid order, e.g. clicking rows 5
        // then 2 yields rows 2 and 5.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& r : rows)
            m_addresses << m_contacts->valueAt(r.row(), QStringLiteral("EMailAddress")).toString();
    }
    accept();
}

void TMlSendSelectForm::done(int result)
{
    // m_closed makes the restore run only once, even if done is called again.
    if (!m_closed) {
        m_closed = true;
        if (m_emailFilter)
            m_emailFilter(false);
        // Last-name order comes back whichever order was chosen, because the contacts table is
        // shared.
        m_contacts->setIndexName(kLastNameIndex);
    }
    TGradientForm::done(result);
}

} // namespace vumo
