// The account choice of "Get email": the accounts that can receive, one of them chosen.
#pragma once

#include "core/gradientform.h"

#include <functional>

class QPushButton;
class QTableView;

namespace vumo
{

class Dataset;
class GridLink;

class TSelectPopServerForm : public TGradientForm
{
    Q_OBJECT
public:
    // accounts: the shared accounts table; receiveFilter switches on its "PopServer <> ''
    // and PopUserName <> ''" filter, which stays on after the dialog closes. On OK the
    // table's current record is the chosen account.
    TSelectPopServerForm(Dataset* accounts, std::function<void()> receiveFilter,
                         QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }

    void BtnOKClick();

private:
    Dataset* m_accounts;
    QTableView* m_grid;
    GridLink* m_link;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace vumo
