/*
 * Builds the modal account-choice dialog of "Get email": a grid bound to the shared accounts table
 * through a GridLink showing the POP user name and server, with Cancel and OK beside it. The
 * caller's receiveFilter runs before the grid is bound, so the grid shows only the records that
 * filter lets through. The dialog's answer is the table's current record, which BtnOKClick checks
 * before accepting.
 */
#include "mail/selectpopserverform.h"

#include "core/dataset.h"
#include "core/gridlink.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vumo
{

TSelectPopServerForm::TSelectPopServerForm(Dataset* accounts, std::function<void()> receiveFilter,
                                           QWidget* parent)
    : TGradientForm(parent), m_accounts(accounts)
{
    setObjectName(QStringLiteral("SelectPopServerForm"));
    setCaption(QStringLiteral("  Select POP Server"));
    setModal(true);
    // Switched on before the grid is linked, so the rows shown are the filtered ones; an empty
    // function leaves the table as it is.
    if (receiveFilter)
        receiveFilter();

    m_grid = new QTableView(clientArea());
    m_grid->setObjectName(QStringLiteral("DBGridPopServers"));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_link = new GridLink(m_grid, {QStringLiteral("PopUserName"), QStringLiteral("PopServer")},
                          {QStringLiteral("POP User Name"), QStringLiteral("POP Server")}, this);
    m_link->setColumnWidths({100, 120});
    m_link->setDataset(accounts);
    // Without a current record OK would act as Cancel, so the first filtered record is made
    // current whenever the table has one.
    if (!accounts->hasCurrent())
        accounts->first();

    m_cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"), clientArea());
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);

    auto* row = new QHBoxLayout(clientArea());
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(m_grid, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    buttons->addStretch(1);
    row->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TSelectPopServerForm::BtnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &TSelectPopServerForm::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            BtnOKClick();
    });

    // Client area 342 x 76 as designed, grown to what the columns need in the font in use.
    const int gridWidth = 100 + 120 + 2 * m_grid->frameWidth() + 4;
    // Example: with a frame width of 1 the grid needs 100 + 120 + 2 + 4 = 226 pixels, and an OK
    // hint of 75 adds 91 to make 317, so the designed 342 wins. With a font 13 high, three rows of
    // 19 plus a 20-pixel header give 77, which beats 76.
    clientArea()->setMinimumSize(
        QSize(342, 76).expandedTo(QSize(gridWidth + m_ok->sizeHint().width() + 16,
                                        3 * m_grid->verticalHeader()->defaultSectionSize() +
                                            m_grid->horizontalHeader()->sizeHint().height())));
    resize(sizeHint());
    // Placed at a fixed offset from the parent's position rather than centred on it.
    if (parent)
        move(parent->pos() + QPoint(20, 105));
    m_grid->setFocus();
}

// Reached from OK and from a double-click on a valid cell; the result is left in the table's
// current record, not returned.
void TSelectPopServerForm::BtnOKClick()
{
    // Nothing to choose from is the same as Cancel.
    if (!m_accounts->hasCurrent()) {
        reject();
        return;
    }
    accept();
}

} // namespace vumo
