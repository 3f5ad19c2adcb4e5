// The popup menu of the tray icon: shortcuts to the suite's most used commands.
#pragma once

class QAction;
class QMenu;
class QString;
class QWidget;

namespace vumo
{

// Builds the menu "TrayMenu" with every item in order; each item is a QAction with an
// objectName. Only "Exit" (TrayExit) starts enabled: the others are enabled as the commands
// they run become available. Qt menus have no columns, so "System Information", which begins
// the second column of the menu, simply follows "View Received Faxes".
QMenu* buildTrayMenu(QWidget* parent);

// The item of the tray menu with this objectName, or nullptr.
QAction* trayAction(const QMenu* menu, const QString& name);

} // namespace vumo
