// Message boxes of the suite. Every box goes through one handler, so tests can answer
// boxes without a modal loop and see the exact texts.
#pragma once

#include <functional>
#include <QMessageBox>
#include <QString>

class QWidget;

namespace vumo::msg
{

enum class Kind { Plain, Information, Warning, Error, Confirmation };

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;
using Handler = std::function<Button(QWidget* parent, Kind kind, const QString& title,
                                     const QString& text, Buttons buttons)>;

// Replaces the handler (tests); an empty handler brings back the real boxes.
void setHandler(Handler handler);

// The title of plain boxes and of the standard error box.
QString applicationTitle();

// A box of the given kind; returns the button pressed. The title follows the kind
// ("Information", "Warning", "Error", "Confirm"; the application title for Plain).
Button show(QWidget* parent, Kind kind, const QString& text, Buttons buttons = QMessageBox::Ok);

// A box of the given kind with a title of its own.
Button showTitled(QWidget* parent, Kind kind, const QString& title, const QString& text,
                  Buttons buttons = QMessageBox::Ok);

// A plain box with the application title and an OK button.
void message(QWidget* parent, const QString& text);

// The standard error box: the underlying error text, application title, error icon, OK.
void standardError(QWidget* parent, const QString& text);

} // namespace vumo::msg
