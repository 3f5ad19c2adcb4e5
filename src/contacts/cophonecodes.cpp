/*
 * Provides the country calling-code table and the dialog that shows it. phoneCodes builds, once, a
 * list of code and country pairs from the fixed kRows table, padding each plain code so text order
 * is numeric order. TCoPhoneCodesForm loads that list into a sortable two-column list with a
 * fixed-pitch code column and sorts it by code. When the program shows it and a main window is
 * known, it moves next to that window's right edge using placement.
 */
#include "contacts/cophonecodes.h"

#include "core/codelist.h"

#include <algorithm>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// One table entry: the calling code as written, with or without a 1- prefix, and the country name.
struct Row {
    const char* code; // without padding
    const char* country;
};

// The countries of the North American numbering plan carry "1-" and their area code.
constexpr Row kRows[] = {
    {"1", "United States"},
    {"7", "Georgia"},
    {"7", "Russia"},
    {"7", "Ukraine"},
    {"20", "Egypt"},
    {"27", "South Africa"},
    {"30", "Greece"},
    {"31", "Netherlands"},
    {"32", "Belgium"},
    {"33", "Andorra"},
    {"33", "France"},
    {"33", "Monaco"},
    {"34", "Spain"},
    {"36", "Hungary"},
    {"39", "Italy"},
    {"39", "San Marino"},
    {"39", "Vatican City"},
    {"40", "Romania"},
    {"41", "Switzerland"},
    {"43", "Austria"},
    {"44", "United Kingdom"},
    {"45", "Denmark"},
    {"46", "Sweden"},
    {"47", "Norway"},
    {"48", "Poland"},
    {"49", "Germany"},
    {"51", "Peru"},
    {"52", "Mexico"},
    {"53", "Guantanamo (US Navy)"},
    {"54", "Argentina"},
    {"55", "Brazil"},
    {"56", "Chile"},
    {"57", "Columbia"},
    {"58", "Venezuela"},
    {"60", "Malaysia"},
    {"61", "Australia"},
    {"62", "Indonesia"},
    {"63", "Philippines"},
    {"64", "New Zealand"},
    {"65", "Singapore"},
    {"66", "Thailand"},
    {"81", "Japan"},
    {"82", "South Korea"},
    {"86", "China"},
    {"90", "Turkey"},
    {"91", "India"},
    {"92", "Pakistan"},
    {"94", "Sri Lanka"},
    {"98", "Iran"},
    {"212", "Morocco"},
    {"213", "Algeria"},
    {"216", "Tunisia"},
    {"218", "Libya"},
    {"221", "Senegal"},
    {"225", "Ivory Coast"},
    {"230", "Mauritius"},
    {"231", "Liberia"},
    {"234", "Nigeria"},
    {"237", "Camaroon"},
    {"241", "Gabon"},
    {"243", "Zaire"},
    {"251", "Ethiopia"},
    {"254", "Kenya"},
    {"255", "Tanzania"},
    {"256", "Uganda"},
    {"260", "Zambia"},
    {"263", "Zimbabwe"},
    {"264", "Namibia"},
    {"265", "Malawi"},
    {"266", "Lesotho"},
    {"268", "Swaziland"},
    {"297", "Aruba"},
    {"350", "Gibraltar"},
    {"351", "Portugal"},
    {"352", "Luxembourg"},
    {"353", "Ireland"},
    {"354", "Iceland"},
    {"355", "Albania"},
    {"356", "Malta"},
    {"357", "Cyprus"},
    {"358", "Finland"},
    {"359", "Bulgaria"},
    {"370", "Lithuania"},
    {"371", "Latvia"},
    {"372", "Estonia"},
    {"374", "Armenia"},
    {"381", "Yugoslavia"},
    {"385", "Croatia"},
    {"386", "Slovenia"},
    {"387", "Bosnia/Herzegovina"},
    {"420", "Czech Republic"},
    {"421", "Slovakia"},
    {"501", "Belize"},
    {"502", "Guatemala"},
    {"503", "El Salvador"},
    {"504", "Honduras"},
    {"505", "Nicarauga"},
    {"506", "Costa Rica"},
    {"507", "Panama"},
    {"508", "St Pierre & Miquelon"},
    {"509", "Haiti"},
    {"591", "Bolivia"},
    {"592", "Guyana"},
    {"593", "Ecuador"},
    {"595", "Paraguay"},
    {"596", "French Antilles"},
    {"597", "Suriname"},
    {"598", "Uruguay"},
    {"599", "Netherlands Antilles"},
    {"670", "Saipan"},
    {"673", "Brunei"},
    {"675", "Papua New Guinea"},
    {"679", "Fiji"},
    {"684", "American Samoa"},
    {"687", "New Caledonia"},
    {"689", "French Polynesia"},
    {"852", "Hong Kong"},
    {"880", "Bangladesh"},
    {"886", "Taiwan"},
    {"960", "Maldives"},
    {"962", "Jordan"},
    {"964", "Iraq"},
    {"965", "Kuwait"},
    {"966", "Saudi Arabia"},
    {"967", "Yemen"},
    {"968", "Oman"},
    {"971", "United Arab Emirates"},
    {"972", "Israel"},
    {"973", "Bahrain"},
    {"974", "Qatar"},
    {"4175", "Liechtenstein"},
    {"1-242", "Bahamas"},
    {"1-246", "Barbados"},
    {"1-264", "Anguilla"},
    {"1-268", "Antigua & Barbuda"},
    {"1-284", "Virgin Islands - British"},
    {"1-340", "Virgin Islands - US"},
    {"1-345", "Cayman Islands"},
    {"1-441", "Bermuda"},
    {"1-473", "Grenada"},
    {"1-649", "Turks & Caicos"},
    {"1-664", "Montserrat"},
    {"1-670", "Mariana Islands"},
    {"1-671", "Guam"},
    {"1-758", "St Vincent & Grenadines"},
    {"1-767", "Dominica"},
    {"1-787", "Puerto Rico"},
    {"1-809", "Dominican Republic"},
    {"1-868", "Trinidad & Tobago"},
    {"1-869", "St Kitts & Nevis"},
    {"1-876", "Jamaica"},
};

// Calling codes are right-aligned in eight characters, so text order is numeric order; the
// "1-" codes stay unpadded and so sort after every padded one.
QString shownCode(const char* code)
{
    // Example: "44" becomes six spaces then 44, while "1-242" is kept as is; a space sorts before
    // any digit, so padded codes run in numeric order and every 1- code follows them.
    const QString c = QString::fromUtf8(code);
    return c.contains(QLatin1Char('-')) ? c : c.rightJustified(8, QLatin1Char(' '));
}

} // namespace

const std::vector<PhoneCode>& phoneCodes()
{
    // Built by a lambda on the first call; C++ initializes this function-local static once, even
    // with concurrent callers.
    static const std::vector<PhoneCode> codes = [] {
        std::vector<PhoneCode> v;
        for (const Row& r : kRows)
            v.push_back({shownCode(r.code), QString::fromUtf8(r.country)});
        return v;
    }();
    // The returned reference stays valid until the program exits.
    return codes;
}

TCoPhoneCodesForm::TCoPhoneCodesForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("CoPhoneCodesForm"));
    setCaption(QStringLiteral("  Country Phone Codes"));
    auto* lay = new QVBoxLayout(clientArea());

    m_list = new SortedCodeList(SortedCodeList::OtherColumn::Ascending,
                                {QStringLiteral("Code"), QStringLiteral("Country")}, clientArea());
    m_list->setObjectName(QStringLiteral("PhoneCodes"));
    // The shared table is copied into code and country pairs for setRows.
    std::vector<std::pair<QString, QString>> rows;
    for (const PhoneCode& c : phoneCodes())
        rows.emplace_back(c.code, c.country);
    m_list->setRows(rows);
    // The padding lines the codes up only in a fixed-pitch font.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the code column gets the fixed font; the country names keep the list's font.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setFont(CodeColumn, fixed);
    // Ten M widths leave room for the eight-character padded codes.
    m_list->setColumnWidth(CodeColumn,
                           QFontMetrics(fixed).horizontalAdvance(QString(10, QLatin1Char('M'))));
    lay->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, clientArea());
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(buttons);

    // A dialog border: the user does not size it, but the window manager may.
    resize(340, 460);
    // The starting 340 by 460 becomes the minimum, so the list cannot be made smaller than it
    // opens.
    setMinimumSize(size());
    // Sorted after the rows and fonts are set, so the list opens in numeric code order with the 1-
    // codes last.
    m_list->sortBy(CodeColumn, Qt::AscendingOrder);
}

QPoint TCoPhoneCodesForm::placement(const QRect& mainFrame, bool mainMaximized, const QSize& size)
{
    // Example: a maximized frame at x 0 and width 1280 with a 340-wide form gives right 1250 and x
    // 910; the top is 105 below the frame's top in either state.
    const int right = mainFrame.x() + mainFrame.width() - (mainMaximized ? 30 : 0);
    return {right - size.width(), mainFrame.y() + 105};
}

void TCoPhoneCodesForm::showEvent(QShowEvent* e)
{
    // Only program-initiated shows move the form; a show the window system sends keeps its current
    // place, and without a main window the form is not moved.
    if (m_mainWindow && !e->spontaneous())
        move(placement(m_mainWindow->frameGeometry(), m_mainWindow->isMaximized(),
                       frameGeometry().size()));
    TGradientForm::showEvent(e);
}

void TCoPhoneCodesForm::PhoneCodesColumnClick(int column)
{
    // Forwards the clicked column to the list's own handler.
    m_list->columnClicked(column);
}

} // namespace vumo
