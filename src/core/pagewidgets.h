// The controls every tab page is made of, built the same way on every page: flat picture
// buttons that carry their hint as their name, captioned buttons, read-only record grids,
// raised button panels and fixed status sections. Controls start disabled; each feature
// enables what it serves.
#pragma once

#include <QIcon>
#include <QStringList>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vumo::widgets
{

QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon);
QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption,
                           const QIcon& icon);
QLabel* label(QWidget* parent, const char* name, const QString& text);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text);
QComboBox* dropDown(QWidget* parent, const char* name, const QStringList& items);
QLineEdit* lineEdit(QWidget* parent, const char* name);
QTableView* grid(QWidget* parent, const char* name);
QFrame* panel(QWidget* parent, const char* name);
QHBoxLayout* panelRow(QFrame* panel);
void addSeparator(QBoxLayout* row, QWidget* parent);
// The column layout of a whole tab page.
QVBoxLayout* pageColumn(QWidget* page);
// A fixed-width status section, wide enough for the longest text it will show.
QLabel* statusSection(QStatusBar* bar, const char* name, const QString& text, int width,
                      const QString& widest);

} // namespace vumo::widgets
