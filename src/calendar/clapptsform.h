// The appointment window: date, time and text of a new appointment, appended to the date
// view's table by the caller before the window is shown.
#pragma once

#include "core/gradientform.h"

#include <functional>
#include <QDate>
#include <QTime>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace vumo
{

class Dataset;
class ApptDateEdit;

class TClApptsForm : public TGradientForm
{
    Q_OBJECT
public:
    // Runs after the appointment is posted when "Add to Contact history" is checked; the
    // window is still open and is the parent for whatever it shows.
    using ContactHistory = std::function<void(QWidget* parent, const QDate& date, const QTime& time,
                                              const QString& text)>;

    // The dates the date field accepts.
    static QDate firstDate() { return {1998, 2, 1}; }
    static QDate lastDate() { return {2099, 12, 31}; }
    static QTime startTime() { return {8, 0}; }

    // appts: the appointments table, in insert mode while the window is shown; selected:
    // the date the new appointment starts with.
    TClApptsForm(Dataset* appts, const QDate& selected, QWidget* parent = nullptr);

    void setContactHistory(ContactHistory run) { m_history = std::move(run); }

    // The date field, typed as digits into the short date pattern.
    QLineEdit* dateEdit() const;
    // The date it holds; invalid while it holds no date.
    QDate date() const;
    QTimeEdit* timeEdit() const { return m_time; }
    QLineEdit* apptText() const { return m_text; }
    QCheckBox* contactHistory() const { return m_addToHistory; }

    // OK: a date that does not exist or lies outside the range is refused, and so is an
    // empty text; otherwise the appointment is posted, copied into a
    // contact's history when asked, and the window closes.
    void OKBtnClick();
    // Cancel (also Esc and the window's close box): the new appointment is dropped.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    // Enter in a field moves to the next one, as Tab does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dataset* m_appts;
    QDate m_selected;
    bool m_started = false;
    ContactHistory m_history;
    ApptDateEdit* m_date;
    QTimeEdit* m_time;
    QLineEdit* m_text;
    QCheckBox* m_addToHistory;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace vumo
