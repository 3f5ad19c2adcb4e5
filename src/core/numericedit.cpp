/*
 * Keeps a line edit's text within a regular-expression validator built from the decimal count, the
 * integer digit bound and the negative flag. The validator is rebuilt whenever one of these
 * changes. value parses the text with the current locale, and setValue writes it back through
 * formatFixed. Leaving the field by ordinary focus movement runs the two in turn to reformat it.
 */
#include "core/numericedit.h"

#include "core/formats.h"

#include <QFocusEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace vumo
{

NumericEdit::NumericEdit(QWidget* parent, int decimals, int integerDigits)
    : QLineEdit(parent), m_decimals(decimals), m_integerDigits(integerDigits)
{
    updateValidator();
    setValue(0);
}

void NumericEdit::setDecimals(int decimals)
{
    m_decimals = qMax(0, decimals);
    updateValidator();
}

void NumericEdit::setAllowNegative(bool on)
{
    m_negative = on;
    updateValidator();
}

void NumericEdit::updateValidator()
{
    // Example: negative off, 12 integer digits, 2 decimals and '.' as the decimal point give
    // \d{0,12}(\.\d{0,2})?, which accepts "", "12." and "3.5" but not "3.567".
    QString pattern = QStringLiteral("%1\\d{0,%2}")
                          .arg(m_negative ? QStringLiteral("-?") : QString())
                          .arg(m_integerDigits);
    if (m_decimals > 0)
        pattern += QStringLiteral("(%1\\d{0,%2})?")
                       .arg(QRegularExpression::escape(QLocale().decimalPoint()))
                       .arg(m_decimals);
    // Reuses the validator this edit installed instead of adding a new one on every change;
    // validator() returns a const pointer, hence the cast.
    if (auto* v = qobject_cast<QRegularExpressionValidator*>(const_cast<QValidator*>(validator())))
        v->setRegularExpression(QRegularExpression(pattern));
    else
        setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

double NumericEdit::value() const
{
    bool ok = false;
    const double v = QLocale().toDouble(text(), &ok);
    // Text the locale cannot parse, such as "", "-" or ".", reads as 0.
    return ok ? v : 0.0;
}

QString NumericEdit::formatted(double v) const
{
    return formatFixed(v, m_decimals);
}

void NumericEdit::setValue(double v)
{
    const QString t = formatted(v);
    // Skipping identical text avoids a setText that would move the cursor and emit textChanged.
    if (t != text())
        setText(t);
}

void NumericEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Leaving the field reformats it; the window losing the focus (another window, a menu,
    // closing) does not.
    if (!isReadOnly() && e->reason() != Qt::ActiveWindowFocusReason &&
        e->reason() != Qt::PopupFocusReason)
        setValue(value());
}

} // namespace vumo
