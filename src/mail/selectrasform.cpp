/*
 * A modal dialog listing the entries the DialUp object reports, with the first one selected. OK or
 * a double-click hands the selected text to setService. The dialog is accepted when that call
 * succeeds and ends with Refused otherwise, so the caller can tell a refused entry apart from
 * Cancel.
 */
#include "mail/selectrasform.h"

#include "mail/dialup.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vumo
{

TSelectRASForm::TSelectRASForm(DialUp* dialUp, QWidget* parent)
    : TGradientForm(parent), m_dialUp(dialUp)
{
    setObjectName(QStringLiteral("SelectRASForm"));
    setCaption(QStringLiteral("  Select Dial Up connection"));
    setModal(true);
    auto* vl = new QVBoxLayout(clientArea());
    vl->setContentsMargins(6, 6, 6, 6);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("LbRasEntries"));
    vl->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    vl->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TSelectRASForm::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TSelectRASForm::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TSelectRASForm::BtnOKClick);
    clientArea()->setMinimumSize(QSize(247, 83).expandedTo(clientArea()->minimumSizeHint()));
    if (parent)
        move(parent->pos() + QPoint(200, 52));
    // Needs m_list to exist, so it runs only after the layout and the connections are set up.
    FormCreate();
}

void TSelectRASForm::FormCreate()
{
    m_list->addItems(m_dialUp->entries());
    // An empty list leaves no current item, which BtnOKClick turns into the Refused result.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void TSelectRASForm::BtnOKClick()
{
    QListWidgetItem* item = m_list->currentItem();
    // The entry list can change while the window is open; a vanished entry is refused.
    if (!item || !m_dialUp->setService(item->text())) {
        // Refused is 2, distinct from QDialog's Rejected (0) and Accepted (1), so the caller can
        // tell it apart from Cancel.
        done(Refused);
        return;
    }
    accept();
}

} // namespace vumo
