#include "calendar/clapptsform.h"

#include "core/dataset.h"
#include "core/formats.h"
#include "core/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// The short date pattern with two digits for day and month, so that a date is typed as a
// fixed run of digits. A pattern with names in it cannot be typed as digits: then month,
// day and year.
QString dateEntryFormat()
{
    QString f = shortDateFormat();
    if (f.contains(QLatin1String("MMM")) || f.contains(QLatin1String("ddd")))
        return QStringLiteral("MM/dd/yyyy");
    static const QRegularExpression single(QStringLiteral("(?<![dM])([dM])(?![dM])"));
    f.replace(single, QStringLiteral("\\1\\1"));
    return f;
}

// The short time pattern without seconds: appointments are made to the minute.
QString timeEntryFormat()
{
    QString f = QLocale().timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[^hHmaApP]?s+"));
    f.remove(seconds);
    return f;
}

// Mask characters that stand for something in an input mask.
const QString kMaskMeta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");

} // namespace

// The date field: the date typed as a fixed run of digits into a mask. A date that does
// not exist or lies outside the accepted range is never quietly turned into another one:
// the field keeps what was typed, says what it takes, and holds the focus until the date
// is mended (or the window is cancelled).
class ApptDateEdit : public QLineEdit
{
public:
    ApptDateEdit(const QDate& first, const QDate& last, QWidget* parent)
        : QLineEdit(parent), m_first(first), m_last(last), m_format(dateEntryFormat())
    {
        QString mask;
        for (QChar c : m_format) {
            if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
                mask += QLatin1Char('9');
            } else {
                if (kMaskMeta.contains(c))
                    mask += QLatin1Char('\\');
                mask += c;
            }
        }
        setInputMask(mask + QStringLiteral(";_"));
        setMaximumWidth(fontMetrics().horizontalAdvance(QDate(2000, 12, 28).toString(m_format)) +
                        24);
    }

    // A control the focus may move to without the date being checked: Cancel.
    void setUnchecked(QWidget* w) { m_unchecked = w; }

    void setDate(const QDate& d) { setText(d.toString(m_format)); }
    // The date as typed; invalid while it is incomplete or no date.
    QDate date() const { return QDate::fromString(text(), m_format); }

    // What is wrong with the typed date; empty when nothing is.
    QString problem() const
    {
        const QDate d = date();
        if (!d.isValid())
            return QStringLiteral("\"%1\" is not a valid date.").arg(text());
        if (d < m_first || d > m_last)
            return QStringLiteral("The date must be between %1 and %2.")
                .arg(shortDate(m_first), shortDate(m_last));
        return {};
    }

    // Tells the user what is wrong with the typed date; true when something was.
    bool refuse()
    {
        const QString text = problem();
        if (text.isEmpty())
            return false;
        // Focused before the box comes up, so that the window gives the focus back here
        // when the box is gone.
        setFocus();
        msg::standardError(window(), text);
        window()->activateWindow();
        setFocus();
        return true;
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        // Typing starts with the first digit, whatever way the focus came.
        if (e->reason() != Qt::MouseFocusReason)
            QTimer::singleShot(0, this, [this] { setCursorPosition(0); });
    }

    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // Only a move to another control of this window checks: not another window coming
        // up (the box this field shows among them) or a popup.
        if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
            return;
        // Checked once the focus change is over, so that the box does not interfere with it.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !hasFocus() && window()->isActiveWindow() &&
                QApplication::focusWidget() != m_unchecked)
                refuse();
        });
    }

private:
    QDate m_first, m_last;
    QString m_format;
    QPointer<QWidget> m_unchecked;
};

TClApptsForm::TClApptsForm(Dataset* appts, const QDate& selected, QWidget* parent)
    : TGradientForm(parent), m_appts(appts), m_selected(selected)
{
    setObjectName(QStringLiteral("ClApptsForm"));
    setCaption(QStringLiteral("  Add Appointment"));

    m_date = new ApptDateEdit(firstDate(), lastDate(), clientArea());
    m_date->setObjectName(QStringLiteral("ApptDate"));

    m_time = new QTimeEdit(clientArea());
    m_time->setObjectName(QStringLiteral("ApptTime"));
    m_time->setDisplayFormat(timeEntryFormat());

    m_text = new QLineEdit(clientArea());
    m_text->setObjectName(QStringLiteral("ApptText"));
    m_text->setAccessibleName(QStringLiteral("Appointment"));
    if (const FieldDef* f = appts->def().field(QStringLiteral("Appt")); f && f->size > 0)
        m_text->setMaxLength(f->size);
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 40);

    m_addToHistory = new QCheckBox(QStringLiteral("Add to Contact history"), clientArea());
    m_addToHistory->setObjectName(QStringLiteral("CkBxContHistory"));

    m_ok = new QPushButton(QStringLiteral("OK"), clientArea());
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_date->setUnchecked(m_cancel);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Date:"), m_date);
    fields->addRow(QStringLiteral("Time:"), m_time);
    auto* column = new QVBoxLayout(clientArea());
    column->addLayout(fields);
    column->addWidget(m_text);
    column->addWidget(m_addToHistory);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_time),
                       static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_addToHistory)})
        w->installEventFilter(this);
    setTabOrder(m_date, m_time);
    setTabOrder(m_time, m_text);
    setTabOrder(m_text, m_addToHistory);
    setTabOrder(m_addToHistory, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, &TClApptsForm::OKBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TClApptsForm::reject);
    setMinimumSize(sizeHint());
}

QLineEdit* TClApptsForm::dateEdit() const
{
    return m_date;
}

QDate TClApptsForm::date() const
{
    return m_date->date();
}

void TClApptsForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    if (m_started)
        return;
    m_started = true;
    m_appts->setField(QStringLiteral("CalDate"), m_selected);
    m_appts->setField(QStringLiteral("CalTime"), startTime());
    m_date->setDate(m_selected);
    m_time->setTime(startTime());
    m_date->setFocus();
}

bool TClApptsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TGradientForm::eventFilter(watched, event);
}

void TClApptsForm::OKBtnClick()
{
    if (m_date->refuse())
        return;
    const QString text = m_text->text();
    if (text.isEmpty()) {
        msg::show(this, msg::Kind::Information, QStringLiteral("No Appointment was entered!"));
        m_text->setFocus();
        return;
    }
    const QDate date = m_date->date();
    const QTime time = m_time->time();
    m_appts->setField(QStringLiteral("CalDate"), date);
    m_appts->setField(QStringLiteral("CalTime"), time);
    m_appts->setField(QStringLiteral("Appt"), text);
    if (!m_appts->post()) {
        msg::standardError(this, m_appts->lastError());
        return;
    }
    if (m_addToHistory->isChecked() && m_history)
        m_history(this, date, time, text);
    accept();
}

void TClApptsForm::reject()
{
    m_appts->cancel();
    TGradientForm::reject();
}

} // namespace vumo
