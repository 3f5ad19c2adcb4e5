/*
 * Shows a modal window listing Internet domain codes beside their meanings, built from a fixed
 * table. domainCodes() turns the table into a shared list once; the constructor fills a sortable
 * two-column list from it and sizes the columns to the font and to the longest texts. When the
 * window is shown, showEvent() moves it to the spot placement() computes from the main window's
 * frame. open() is the usual entry point: it creates the form, records the main window and runs it
 * modally until OK or close.
 */
#include "webmarks/domainsform.h"

#include "core/codelist.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// One entry of the table: the code exactly as listed and displayed, and what it stands for.
struct Row {
    const char* code;
    const char* domain;
};

// Colombia's code is stored as "Co", and sorts so.
const Row kRows[] = {
    {"arpa", "Old-style Arpanet"},
    {"com", "Commercial, mainly US"},
    {"edu", "US educational"},
    {"gov", "US government"},
    {"int", "international"},
    {"mil", "US military"},
    {"nato", "NATO"},
    {"net", "network"},
    {"org", "Non-profit organizations"},
    {"ad", "Andorra"},
    {"ae", "United Arab Emirates"},
    {"af", "Afghanistan"},
    {"ag", "Antigua and Barbuda"},
    {"ai", "Anguilla"},
    {"al", "Albania"},
    {"am", "Armenia"},
    {"an", "Netherlands Antilles"},
    {"ao", "Angola"},
    {"aq", "Antarctica"},
    {"ar", "Argentina"},
    {"as", "American Samoa"},
    {"at", "Austria"},
    {"au", "Australia"},
    {"aw", "Aruba"},
    {"az", "Azerbaidjan"},
    {"ba", "Bosnia-Herzegovina"},
    {"bb", "Barbados"},
    {"bd", "Bangladesh"},
    {"be", "Belgium"},
    {"bf", "Burkina Faso"},
    {"bg", "Bulgaria"},
    {"bh", "Bahrain"},
    {"bi", "Burundi"},
    {"bj", "Benin"},
    {"bm", "Bermuda"},
    {"bn", "Brunei"},
    {"bo", "Bolivia"},
    {"br", "Brazil"},
    {"bs", "Bahamas"},
    {"bt", "Bhutan"},
    {"bv", "Bouvet Island"},
    {"bw", "Botswana"},
    {"by", "Belarus"},
    {"bz", "Belize"},
    {"ca", "Canada"},
    {"cc", "Cocos (Keeling) Islands"},
    {"cf", "Central African Republic"},
    {"cg", "Congo"},
    {"ch", "Switzerland"},
    {"ci", "Ivory Coast"},
    {"ck", "Cook Islands"},
    {"cl", "Chile"},
    {"cm", "Cameroon"},
    {"cn", "China"},
    {"Co", "Colombia"},
    {"cr", "Costa Rica"},
    {"cs", "Former Czechoslovakia"},
    {"cu", "Cuba"},
    {"cv", "Cape Verde"},
    {"cx", "Christmas Island"},
    {"cy", "Cyprus"},
    {"cz", "Czech Republic"},
    {"de", "Germany"},
    {"dj", "Djibouti"},
    {"dk", "Denmark"},
    {"dm", "Dominica"},
    {"do", "Dominican Republic"},
    {"dz", "Algeria"},
    {"ec", "Ecuador"},
    {"ee", "Estonia"},
    {"eg", "Egypt"},
    {"eh", "Western Sahara"},
    {"es", "Spain"},
    {"et", "Ethiopia"},
    {"fi", "Finland"},
    {"fj", "Fiji"},
    {"fk", "Falkland Islands"},
    {"fm", "Micronesia"},
    {"fo", "Faroe Islands"},
    {"fr", "France"},
    {"fx", "France (European Territory)"},
    {"ga", "Gabon"},
    {"gb", "Great Britain"},
    {"gd", "Grenada"},
    {"ge", "Georgia"},
    {"gf", "French Guyana"},
    {"gh", "Ghana"},
    {"gi", "Gibraltar"},
    {"gl", "Greenland"},
    {"gm", "Gambia"},
    {"gn", "Guinea"},
    {"gp", "Guadeloupe (French)"},
    {"gq", "Equatorial Guinea"},
    {"gr", "Greece"},
    {"gs", "S. Georgia & S. Sandwich Isls."},
    {"gt", "Guatemala"},
    {"gu", "Guam (USA)"},
    {"gw", "Guinea Bissau"},
    {"gy", "Guyana"},
    {"hk", "Hong Kong"},
    {"hm", "Heard and McDonald Islands"},
    {"hn", "Honduras"},
    {"hr", "Croatia"},
    {"ht", "Haiti"},
    {"hu", "Hungary"},
    {"id", "Indonesia"},
    {"ie", "Ireland"},
    {"il", "Israel"},
    {"in", "India"},
    {"io", "British Indian Ocean Territory"},
    {"iq", "Iraq"},
    {"ir", "Iran"},
    {"is", "Iceland"},
    {"it", "Italy"},
    {"jm", "Jamaica"},
    {"jo", "Jordan"},
    {"jp", "Japan"},
    {"ke", "Kenya"},
    {"kg", "Kyrgyzstan"},
    {"kh", "Cambodia"},
    {"ki", "Kiribati"},
    {"km", "Comoros"},
    {"kn", "Saint Kitts & Nevis"},
    {"kp", "North Korea"},
    {"kr", "South Korea"},
    {"kw", "Kuwait"},
    {"ky", "Cayman Islands"},
    {"kz", "Kazakhstan"},
    {"la", "Laos"},
    {"lb", "Lebanon"},
    {"lc", "Saint Lucia"},
    {"li", "Liechtenstein"},
    {"lk", "Sri Lanka"},
    {"lr", "Liberia"},
    {"ls", "Lesotho"},
    {"lt", "Lithuania"},
    {"lu", "Luxembourg"},
    {"lv", "Latvia"},
    {"ly", "Libya"},
    {"ma", "Morocco"},
    {"mc", "Monaco"},
    {"md", "Moldavia"},
    {"mg", "Madagascar"},
    {"mh", "Marshall Islands"},
    {"mk", "Macedonia"},
    {"ml", "Mali"},
    {"mm", "Myanmar"},
    {"mn", "Mongolia"},
    {"mo", "Macau"},
    {"mp", "Northern Mariana Islands"},
    {"mq", "Martinique (French)"},
    {"mr", "Mauritania"},
    {"ms", "Montserrat"},
    {"mt", "Malta"},
    {"mu", "Mauritius"},
    {"mv", "Maldives"},
    {"mw", "Malawi"},
    {"mx", "Mexico"},
    {"my", "Malaysia"},
    {"mz", "Mozambique"},
    {"na", "Namibia"},
    {"nc", "New Caledonia (French)"},
    {"ne", "Niger"},
    {"nf", "Norfolk Island"},
    {"ng", "Nigeria"},
    {"ni", "Nicaragua"},
    {"nl", "Netherlands"},
    {"no", "Norway"},
    {"np", "Nepal"},
    {"nr", "Nauru"},
    {"nt", "Neutral Zone"},
    {"nu", "Niue"},
    {"nz", "New Zealand"},
    {"om", "Oman"},
    {"pa", "Panama"},
    {"pe", "Peru"},
    {"pf", "Polynesia (French)"},
    {"pg", "Papua New Guinea"},
    {"ph", "Philippines"},
    {"pk", "Pakistan"},
    {"pl", "Poland"},
    {"pm", "Saint Pierre and Miquelon"},
    {"pn", "Pitcairn Island"},
    {"pr", "Puerto Rico"},
    {"pt", "Portugal"},
    {"pw", "Palau"},
    {"py", "Paraguay"},
    {"qa", "Qatar"},
    {"re", "Reunion (French)"},
    {"ro", "Romania"},
    {"ru", "Russia"},
    {"rw", "Rwanda"},
    {"sa", "Saudi Arabia"},
    {"sb", "Solomon Islands"},
    {"sc", "Seychelles"},
    {"sd", "Sudan"},
    {"se", "Sweden"},
    {"sg", "Singapore"},
    {"sh", "Saint Helena"},
    {"si", "Slovenia"},
    {"sj", "Svalbard and Jan Mayen Islands"},
    {"sk", "Slovak Republic"},
    {"sl", "Sierra Leone"},
    {"sm", "San Marino"},
    {"sn", "Senegal"},
    {"so", "Somalia"},
    {"sr", "Suriname"},
    {"st", "Saint Tome and Principe"},
    {"su", "Former USSR"},
    {"sv", "El Salvador"},
    {"sy", "Syria"},
    {"sz", "Swaziland"},
    {"tc", "Turks and Caicos Islands"},
    {"td", "Chad"},
    {"tf", "French Southern Territories"},
    {"tg", "Togo"},
    {"th", "Thailand"},
    {"tj", "Tadjikistan"},
    {"tk", "Tokelau"},
    {"tm", "Turkmenistan"},
    {"tn", "Tunisia"},
    {"to", "Tonga"},
    {"tp", "East Timor"},
    {"tr", "Turkey"},
    {"tt", "Trinidad and Tobago"},
    {"tv", "Tuvalu"},
    {"tw", "Taiwan"},
    {"tz", "Tanzania"},
    {"ua", "Ukraine"},
    {"ug", "Uganda"},
    {"uk", "United Kingdom"},
    {"um", "USA Minor Outlying Islands"},
    {"us", "United States"},
    {"uy", "Uruguay"},
    {"uz", "Uzbekistan"},
    {"va", "Vatican City State"},
    {"vc", "Saint Vincent & Grenadines"},
    {"ve", "Venezuela"},
    {"vg", "Virgin Islands (British)"},
    {"vi", "Virgin Islands (USA)"},
    {"vn", "Vietnam"},
    {"vu", "Vanuatu"},
    {"wf", "Wallis and Futuna Islands"},
    {"ws", "Samoa"},
    {"ye", "Yemen"},
    {"yt", "Mayotte"},
    {"yu", "Yugoslavia"},
    {"za", "South Africa"},
    {"zm", "Zambia"},
    {"zr", "Zaire"},
    {"zw", "Zimbabwe"},
};

} // namespace

// Converts the table to QStrings on the first call only, keeping the table's order; every later
// call returns the same vector, which lives until the program ends.
const std::vector<std::pair<QString, QString>>& domainCodes()
{
    // A function-local static is initialised once even if several threads call at the same time.
    static const std::vector<std::pair<QString, QString>> rows = [] {
        std::vector<std::pair<QString, QString>> v;
        for (const Row& r : kRows)
            v.emplace_back(QString::fromUtf8(r.code), QString::fromUtf8(r.domain));
        return v;
    }();
    return rows;
}

// Builds the list and an OK button in the client area, then sizes the columns and the window from
// the list's font.
TDomainsForm::TDomainsForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("DomainsForm"));
    setCaption(QStringLiteral("  Internet Domain Codes"));
    auto* lay = new QVBoxLayout(clientArea());

    // A click on another column keeps the direction the list has; the first click on
    // "Code" therefore sorts it descending.
    LvDomains =
        new SortedCodeList(SortedCodeList::OtherColumn::KeepsDirection,
                           {QStringLiteral("Code"), QStringLiteral("Domain")}, clientArea());
    LvDomains->setObjectName(QStringLiteral("LvDomains"));
    // The list gets the rows in table order; sorting is left to the list's column clicks.
    LvDomains->setRows(domainCodes());
    // Stretch factor 1 gives the list all the height the button row does not need.
    lay->addWidget(LvDomains, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, clientArea());
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    // OK closes the dialog through accept(), which ends exec() in open().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(buttons);

    // Laid out for an 8-point font with 13-pixel lines (40 and 180 pixel columns, a
    // 244-pixel list): sized from this font, and never narrower than the texts.
    const QFontMetrics fm(LvDomains->font());
    // Scales the designed sizes by font height. With a 16-pixel line, scale = 16/13 ≈ 1.23, so the
    // columns start at int(49.2) = 49 and int(221.5) = 221 pixels, and the list height at
    // int(300.3) = 300.
    const double scale = fm.height() / 13.0;
    int code = int(40 * scale), domain = int(180 * scale);
    // Widens each column to its longest text plus 12 pixels, so a large font or a long name such
    // as "S. Georgia & S. Sandwich Isls." never gets clipped.
    for (const auto& [c, d] : domainCodes()) {
        code = qMax(code, fm.horizontalAdvance(c) + 12);
        domain = qMax(domain, fm.horizontalAdvance(d) + 12);
    }
    LvDomains->setColumnWidth(0, code);
    LvDomains->setColumnWidth(1, domain);
    // The minimum width is both columns plus 24 more pixels plus the frame on each side; the
    // minimum height is the scaled 244 pixels.
    LvDomains->setMinimumSize(code + domain + 24 + LvDomains->frameWidth() * 2, int(244 * scale));
    // A dialog border: the user does not size it, but the window manager may.
    resize(sizeHint());
    // Using the current size as the minimum keeps the window from being shrunk below its laid-out
    // size.
    setMinimumSize(size());
}

// Example: main frame at x 100, 1000 wide, not maximized, window 300 wide: x = 100 + 1000 − 300 −
// 60 = 740, y = main frame y + 105.
QPoint TDomainsForm::placement(const QRect& mainFrame, bool mainMaximized, const QSize& size)
{
    return {mainFrame.x() + mainFrame.width() - size.width() - (mainMaximized ? 130 : 60),
            mainFrame.y() + 105};
}

// Runs after the window has its final size, so the frame size used here is the real one.
void TDomainsForm::showEvent(QShowEvent* e)
{
    // Moves the window only on a show the program asked for, not on one from the window system
    // such as a restore. The QPointer is null if the main window is gone, so a destroyed main
    // window is never used.
    if (m_mainWindow && !e->spontaneous())
        move(placement(m_mainWindow->frameGeometry(), m_mainWindow->isMaximized(),
                       frameGeometry().size()));
    TGradientForm::showEvent(e);
}

void TDomainsForm::open(QWidget* mainWindow)
{
    // The form lives on the stack with the main window as parent; it is destroyed when open()
    // returns.
    TDomainsForm form(mainWindow);
    form.placeBeside(mainWindow);
    // exec() blocks until OK or close, and showEvent places the window before it appears.
    form.exec();
}

} // namespace vumo
