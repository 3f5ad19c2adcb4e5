// The recipient picker of the "Send Email" dialog: the contacts that have an e-mail
// address, in a chosen order; one is picked for "To:", several for the copy list.
#pragma once

#include "core/gradientform.h"

#include <functional>
#include <QStringList>

class QComboBox;
class QPushButton;
class QTableView;

namespace vumo
{

class Dataset;
class GridLink;

class TMlSendSelectForm : public TGradientForm
{
    Q_OBJECT
public:
    enum class Pick { One, Several };

    // contacts: the shared contacts table; emailFilter switches its "has an e-mail address"
    // filter on (while the picker is open) and off (when it closes, with the order back on
    // last names).
    TMlSendSelectForm(Dataset* contacts, Pick pick, std::function<void(bool on)> emailFilter,
                      QWidget* parent = nullptr);

    QComboBox* sortBox() const { return MlSndCbComboBoxSort; }
    QTableView* grid() const { return MlSendSelectGrid; }
    // The addresses picked by OK or a double click, in grid order.
    QStringList addresses() const { return m_addresses; }

    void MlSndCbComboBoxSortChange(int index);
    void MlSendSelectBtnOKClick();
    void done(int result) override;

private:
    Dataset* m_contacts;
    Pick m_pick;
    std::function<void(bool)> m_emailFilter;
    QStringList m_addresses;
    bool m_closed = false;
    QComboBox* MlSndCbComboBoxSort;
    QTableView* MlSendSelectGrid;
    GridLink* m_link;
    QPushButton* MlSendSelectBtnOK;
    QPushButton* MlSendSelectBtnCancel;
};

} // namespace vumo
