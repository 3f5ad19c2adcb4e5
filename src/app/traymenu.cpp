/*
 * Builds the tray icon's menu from a fixed table of object names and labels, and finds items again
 * by objectName. Every labelled item starts disabled and only TrayExit is enabled here. The wiring
 * functions look items up with trayAction() and enable each one as they connect it.
 */
#include "app/traymenu.h"

#include <QAction>
#include <QMenu>

namespace vumo
{

namespace
{

// One row of the menu: the action's objectName and its label.
struct TrayItem {
    const char* name;
    const char* text; // nullptr: a separator
};

// The order of this table is the menu order. Separators carry names too, because every action gets
// one.
constexpr TrayItem kTrayItems[] = {
    {"TrayAddContact", "Add a New Contact"},
    {"TrayAddWebmark", "Add a New WebMark"},
    {"TraySep1", nullptr},
    {"TrayAddTask", "Add a Calendar Task"},
    {"TrayAddAppt", "Add an Appointment"},
    {"TrayYearCal", "Yearly Calendar"},
    {"TrayPhoneCodes", "Country Phone Codes"},
    {"TraySep2", nullptr},
    {"AddanEmailfromClipboard1", "Add email from Clipboard"},
    {"TrayDomainCodes", "Internet Domain Codes"},
    {"TrayRefDocs", "Reference Documents"},
    {"TraySentFaxLog", "View Sent Fax Log"},
    {"TraySentFaxes", "View Sent Faxes"},
    {"TrayRecvFaxLog", "View Received Fax Log"},
    {"TrayRecvFaxes", "View Received Faxes"},
    {"TraySysInfo", "System Information"},
    {"TrayMemInfo", "Memory Information"},
    {"TrayDrvInfo", "Drives Information"},
    {"TrayVidInfo", "Video Information"},
    {"TraySep3", nullptr},
    {"TrayAmort", "Payment Calculator"},
    {"TrayZip", "Vumo Zip"},
    {"TrayConvert", "Convert US <--> Metric"},
    {"TrayRecvFax", "Receive a Fax"},
    {"PGPactions1", "PGP actions"},
    {"TrayWipeFile", "Secure File Delete"},
    {"MixMasterUpdate1", "MixMaster Update"},
    {"TrayNetStat", "Port Connections"},
    {"TraySep4", nullptr},
    {"TrayExit", "Exit"},
};

} // namespace

QMenu* buildTrayMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("TrayMenu"));
    for (const TrayItem& item : kTrayItems) {
        // addSeparator also returns a QAction, so both kinds of entry receive the objectName.
        QAction* action =
            item.text ? menu->addAction(QString::fromUtf8(item.text)) : menu->addSeparator();
        action->setObjectName(QLatin1String(item.name));
        if (item.text)
            action->setEnabled(false);
    }
    // Exit is found by name rather than by position, so it stays enabled if the table is
    // reordered.
    trayAction(menu, QStringLiteral("TrayExit"))->setEnabled(true);
    return menu;
}

QAction* trayAction(const QMenu* menu, const QString& name)
{
    // Only direct children are searched; addAction and addSeparator make the actions children of
    // the menu. Returns nullptr when no item has that name.
    return menu->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

} // namespace vumo
