/*
 * Routes every box through run, which hands the request to the installed handler if there is one
 * and otherwise shows a modal QMessageBox. The real box gets an icon matched to the kind and
 * plain-text content. The handler lives in a function-local static, so setHandler works before any
 * box exists. The public functions differ only in the title they pass: one per kind, the caller's
 * own, or the application title.
 */
#include "core/messages.h"

#include <QApplication>

namespace vumo::msg
{

namespace
{
Handler& handler()
{
    // Empty until setHandler installs one; an empty std::function tests false in run, which then
    // builds the real box.
    static Handler h;
    return h;
}

QString titleFor(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("Information");
    case Kind::Warning:
        return QStringLiteral("Warning");
    case Kind::Error:
        return QStringLiteral("Error");
    case Kind::Confirmation:
        return QStringLiteral("Confirm");
    case Kind::Plain:
        break;
    }
    // Plain, and any kind not listed above, takes the application title.
    return applicationTitle();
}

Button run(QWidget* parent, Kind kind, const QString& title, const QString& text, Buttons buttons)
{
    if (handler())
        return handler()(parent, kind, title, text, buttons);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Confirmation:
        icon = QMessageBox::Question;
        break;
    case Kind::Plain:
        break;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    // Plain text, so characters that look like markup are shown as typed.
    box.setTextFormat(Qt::PlainText);
    // exec's int result is converted back to the Button enum for the caller.
    return Button(box.exec());
}
} // namespace

void setHandler(Handler h)
{
    handler() = std::move(h);
}

QString applicationTitle()
{
    return QStringLiteral("Vumo Office 1.6");
}

Button show(QWidget* parent, Kind kind, const QString& text, Buttons buttons)
{
    return run(parent, kind, titleFor(kind), text, buttons);
}

Button showTitled(QWidget* parent, Kind kind, const QString& title, const QString& text,
                  Buttons buttons)
{
    return run(parent, kind, title, text, buttons);
}

void message(QWidget* parent, const QString& text)
{
    run(parent, Kind::Plain, applicationTitle(), text, QMessageBox::Ok);
}

void standardError(QWidget* parent, const QString& text)
{
    run(parent, Kind::Error, applicationTitle(), text, QMessageBox::Ok);
}

} // namespace vumo::msg
