/*
 * Collects the text of one new task and writes it into a task table that the caller has already
 * put into insert mode. OK refuses an empty text with a message and keeps the window open.
 * Otherwise it sets the "Task" field and posts, and closes only when the post succeeds. Cancel
 * goes through reject, which cancels the pending record before the window closes.
 */
#include "calendar/cltasksform.h"

#include "core/dataset.h"
#include "core/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vumo
{

TClTasksForm::TClTasksForm(Dataset* tasks, QWidget* parent) : TGradientForm(parent), m_tasks(tasks)
{
    setObjectName(QStringLiteral("ClTasksForm"));
    setCaption(QStringLiteral("  Add new Task"));

    auto* label = new QLabel(QStringLiteral("Enter new Task:"), clientArea());
    m_text = new QLineEdit(clientArea());
    m_text->setObjectName(QStringLiteral("TaskText"));
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 50);
    label->setBuddy(m_text);
    m_ok = new QPushButton(QStringLiteral("OK"), clientArea());
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    // OK is the default button, so Enter in the text field presses it. Cancel is made not
    // auto-default, so it never takes that role while it has the focus.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_cancel->setAutoDefault(false);

    auto* column = new QVBoxLayout(clientArea());
    column->addWidget(label);
    column->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TClTasksForm::OKBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TClTasksForm::reject);
    m_text->setFocus();
    setMinimumSize(sizeHint());
}

void TClTasksForm::OKBtnClick()
{
    const QString text = m_text->text();
    if (text.isEmpty()) {
        msg::show(this, msg::Kind::Information, QStringLiteral("No Task was entered!"));
        m_text->setFocus();
        return;
    }
    m_tasks->setField(QStringLiteral("Task"), text);
    // A failed post shows the dataset's error and leaves the window open, so the text can be
    // changed and OK pressed again.
    if (!m_tasks->post()) {
        msg::standardError(this, m_tasks->lastError());
        return;
    }
    accept();
}

void TClTasksForm::reject()
{
    m_tasks->cancel();
    TGradientForm::reject();
}

} // namespace vumo
