#include "utilities/convertform.h"

#include "core/numericedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vumo
{

namespace
{
QComboBox* unitList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMaxVisibleItems(14);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}
} // namespace

TConvertForm::TConvertForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TConvertForm"));
    setCaption(QStringLiteral("    Vumo Convert"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QWidget* c = clientArea();

    RadioGroup1 = new QGroupBox(QStringLiteral("Measure"), c);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    CmBxFromUnits = unitList(c, "CmBxFromUnits");
    CmBxToUnits = unitList(c, "CmBxToUnits");
    auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, RadioGroup1);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RBtnArea = radio("RBtnArea", QStringLiteral("Area"));
    RBtnDistance = radio("RBtnDistance", QStringLiteral("Distance"));
    RBtnTemp = radio("RBtnTemp", QStringLiteral("Temperature"));
    RBtnVolume = radio("RBtnVolume", QStringLiteral("Volume"));
    RBtnWeight = radio("RBtnWeight", QStringLiteral("Weight / Mass"));
    RBtnArea->setChecked(true);
    auto* radios = new QVBoxLayout(RadioGroup1);
    for (QRadioButton* r : {RBtnArea, RBtnDistance, RBtnTemp, RBtnVolume, RBtnWeight})
        radios->addWidget(r);

    EditResult = new QLineEdit(c);
    EditResult->setObjectName(QStringLiteral("EditResult"));
    EditResult->setReadOnly(true);
    BtnExit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), c);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setToolTip(QStringLiteral("Exit"));
    BtnExit->setAccessibleName(QStringLiteral("Exit"));
    BtnExit->setIconSize(QSize(24, 24));
    BtnExit->setDefault(true);
    EditFrom = new NumericEdit(c, 2, 15);
    EditFrom->setObjectName(QStringLiteral("EditFrom"));
    EditFrom->setAlignment(Qt::AlignCenter);
    EditFrom->setAllowNegative(true);

    // The value beside the unit it is in, the result beside its unit.
    auto* right = new QGridLayout;
    right->setHorizontalSpacing(6);
    right->addWidget(EditFrom, 0, 0);
    right->addWidget(CmBxFromUnits, 0, 1);
    right->addWidget(EditResult, 1, 0);
    right->addWidget(CmBxToUnits, 1, 1);
    right->setColumnStretch(0, 1);
    right->setColumnStretch(1, 1);
    auto* exitRow = new QHBoxLayout;
    exitRow->addStretch(1);
    exitRow->addWidget(BtnExit);
    right->addLayout(exitRow, 2, 0, 1, 2);
    right->setRowStretch(3, 1);
    auto* lay = new QHBoxLayout(c);
    lay->addWidget(RadioGroup1);
    lay->addLayout(right, 1);
    resize(390, 201);

    // FormCreate.
    measureChange(Measure::Area);

    // A click resets the lists even on the measure already checked; arrow keys click too. A
    // measure checked without a click (assistive technology toggles the button) resets them
    // as well; a click that also checks its button resets twice to the same lists.
    const std::pair<QRadioButton*, void (TConvertForm::*)()> measures[] = {
        {RBtnArea, &TConvertForm::RBtnAreaClick},
        {RBtnDistance, &TConvertForm::RBtnDistanceClick},
        {RBtnTemp, &TConvertForm::RBtnTempClick},
        {RBtnVolume, &TConvertForm::RBtnVolumeClick},
        {RBtnWeight, &TConvertForm::RBtnWeightClick}};
    for (const auto& [button, handler] : measures) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
        connect(button, &QRadioButton::clicked, this, handler);
    }
    connect(EditFrom, &QLineEdit::textChanged, this, &TConvertForm::EditFromChange);
    connect(CmBxFromUnits, &QComboBox::currentIndexChanged, this,
            &TConvertForm::CmBxFromUnitsChange);
    connect(CmBxToUnits, &QComboBox::currentIndexChanged, this, &TConvertForm::CmBxToUnitsChange);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
}

TConvertForm::~TConvertForm()
{
    // The controls outlive this part of the window while it is torn down; their last
    // signals must not reach it.
    for (QObject* o :
         std::initializer_list<QObject*>{EditFrom, CmBxFromUnits, CmBxToUnits, RBtnArea,
                                         RBtnDistance, RBtnTemp, RBtnVolume, RBtnWeight})
        disconnect(o, nullptr, this, nullptr);
}

void TConvertForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    RBtnArea->setFocus();
}

Measure TConvertForm::measure() const
{
    if (RBtnArea->isChecked())
        return Measure::Area;
    if (RBtnDistance->isChecked())
        return Measure::Distance;
    if (RBtnTemp->isChecked())
        return Measure::Temperature;
    if (RBtnVolume->isChecked())
        return Measure::Volume;
    return Measure::Weight;
}

void TConvertForm::RBtnAreaClick()
{
    measureChange(Measure::Area);
}

void TConvertForm::RBtnDistanceClick()
{
    measureChange(Measure::Distance);
}

void TConvertForm::RBtnTempClick()
{
    measureChange(Measure::Temperature);
}

void TConvertForm::RBtnVolumeClick()
{
    measureChange(Measure::Volume);
}

void TConvertForm::RBtnWeightClick()
{
    measureChange(Measure::Weight);
}

void TConvertForm::measureChange(Measure m)
{
    // Filling the lists is not a change of the user's choice: the result stays empty until
    // the input or a list changes.
    m_changing = true;
    CmBxFromUnits->clear();
    CmBxToUnits->clear();
    EditFrom->setValue(0);
    EditResult->clear();
    CmBxFromUnits->addItems(UnitConverter::units(m));
    CmBxFromUnits->setCurrentIndex(0);
    for (int i = 0; i < CmBxFromUnits->count(); ++i)
        CmBxToUnits->addItem(CmBxFromUnits->itemText(i));
    CmBxToUnits->setCurrentIndex(0);
    m_changing = false;
}

void TConvertForm::CmBxFromUnitsChange()
{
    EditFromChange();
}

void TConvertForm::CmBxToUnitsChange()
{
    EditFromChange();
}

void TConvertForm::EditFromChange()
{
    if (m_changing)
        return;
    // The edit takes only digits and one decimal point; text that is not yet a number (empty,
    // a lone point) leaves the previous result standing.
    bool ok = false;
    const double value = QLocale().toDouble(EditFrom->text(), &ok);
    if (!ok)
        return;
    const double result = UnitConverter::convert(measure(), CmBxFromUnits->currentIndex(),
                                                 CmBxToUnits->currentIndex(), value);
    EditResult->setText(formatGeneral(result, 15));
}

} // namespace vumo
