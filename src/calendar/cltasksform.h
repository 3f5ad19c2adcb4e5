// The task window: the text of a new task, appended to the task table by the caller
// before the window is shown.
#pragma once

#include "core/gradientform.h"

class QLineEdit;
class QPushButton;

namespace vumo
{

class Dataset;

class TClTasksForm : public TGradientForm
{
    Q_OBJECT
public:
    // tasks: the task table, in insert mode while the window is shown.
    explicit TClTasksForm(Dataset* tasks, QWidget* parent = nullptr);

    QLineEdit* taskText() const { return m_text; }

    // OK (the default button): an empty task is refused; otherwise it is posted and the
    // window closes.
    void OKBtnClick();
    // Cancel (also Esc and the window's close box): the new task is dropped.
    void reject() override;

private:
    Dataset* m_tasks;
    QLineEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace vumo
