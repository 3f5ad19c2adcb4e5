#include "calendar/yearcalform.h"

#include "calendar/yearcal.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vumo
{

TYearCalForm::TYearCalForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("YearCalForm"));
    setCaption(QStringLiteral("  Year Calendar "));

    m_cal = new TDRYearCal(clientArea());
    // The desktop's general font takes the place of the small dialog font the control was
    // designed with; the control computes its size from it, and the window from the
    // control, so nothing is cut off whatever the font.
    m_cal->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_cal->setNumColumns(4);
    m_cal->setYear(1998);
    m_cal->setDisplayYear(true);
    m_cal->setLines(true);
    m_cal->setCtl3D(true);
    m_cal->setBorder(TDRYearCal::boSingle);
    m_cal->setMonthColor(TDRYearCal::clNavy());
    m_cal->setWeekColor(TDRYearCal::clMaroon());
    m_cal->setSundayColor(Qt::red);
    m_cal->setSaturdayColor(Qt::black);
    m_cal->setCurDayColor(Qt::blue);
    m_cal->setLineColor(Qt::black);
    m_cal->setVertDayGap(0);
    m_cal->setHorzDayGap(8);
    m_cal->setVertMonthGap(8);
    m_cal->setHorzMonthGap(10);
    m_cal->setColor(TDRYearCal::clInfoBk());
    m_cal->setFontColor(Qt::black);

    auto* panel = new QWidget(clientArea());
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(QStringLiteral("Year:"), panel);
    m_years = new QComboBox(panel);
    m_years->setObjectName(QStringLiteral("CmBxYears"));
    m_years->setMaxVisibleItems(14);
    label->setBuddy(m_years);
    m_ok = new QPushButton(QStringLiteral("OK"), panel);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    row->addWidget(label);
    row->addWidget(m_years);
    row->addStretch(1);
    row->addWidget(m_ok);

    auto* column = new QVBoxLayout(clientArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_cal);
    column->addWidget(panel);
    // The window takes the size the control asks for; a dialog border does not resize.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Only the user's choice changes the year: selecting the first item at opening
    // leaves the caption as it is.
    connect(m_years, &QComboBox::currentIndexChanged, this, &TYearCalForm::CmBxYearsChange);
    connect(m_ok, &QPushButton::clicked, this, &TYearCalForm::accept);
}

void TYearCalForm::setYears(const QStringList& items)
{
    const QSignalBlocker block(m_years);
    m_years->clear();
    m_years->addItems(items);
    m_years->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void TYearCalForm::CmBxYearsChange(int index)
{
    if (index < 0)
        return;
    const QString text = m_years->itemText(index);
    m_cal->setYear(text.toInt());
    setCaption(QStringLiteral("Yearly Calendar for ") + text);
}

} // namespace vumo
