// The note window: one dated note of a contact, added or edited on the shared notes table,
// which the caller has put into insert or edit mode before showing it.
#pragma once

#include "core/gradientform.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vumo
{

class Dataset;

class TCbNotesForm : public TGradientForm
{
    Q_OBJECT
public:
    // notes: the notes table, in insert or edit mode while the window is shown.
    TCbNotesForm(Dataset* notes, const QString& firstName, const QString& lastName,
                 QWidget* parent = nullptr);

    QLabel* noteFor() const { return m_noteFor; }
    QPlainTextEdit* noteText() const { return m_text; }
    QLineEdit* noteDate() const { return m_date; }

    // OK: an empty note is refused; otherwise the note is posted and the window closes.
    void OKBtnClick();
    // Cancel (also Esc and the window's close box): the note's insert or edit is cancelled.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Dataset* m_notes;
    QLabel* m_noteFor;
    QPlainTextEdit* m_text;
    QLineEdit* m_date;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QDate m_noteDate;
};

} // namespace vumo
