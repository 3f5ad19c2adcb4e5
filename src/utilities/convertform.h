// The unit converter window: pick a measure and two units, type a value, read the result.
#pragma once

#include "core/gradientform.h"
#include "utilities/converter.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vumo
{

class NumericEdit;

class TConvertForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TConvertForm(QWidget* parent = nullptr);
    ~TConvertForm() override;

    QGroupBox* RadioGroup1;
    QComboBox* CmBxFromUnits;
    QComboBox* CmBxToUnits;
    QRadioButton* RBtnArea;
    QRadioButton* RBtnDistance;
    QRadioButton* RBtnTemp;
    QRadioButton* RBtnVolume;
    QRadioButton* RBtnWeight;
    QLineEdit* EditResult;
    QPushButton* BtnExit;
    NumericEdit* EditFrom;

    // Handlers.
    void RBtnAreaClick();
    void RBtnDistanceClick();
    void RBtnTempClick();
    void RBtnVolumeClick();
    void RBtnWeightClick();
    void EditFromChange();
    void CmBxFromUnitsChange();
    void CmBxToUnitsChange();

    // The checked measure, testing in the order of the radio buttons.
    Measure measure() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void measureChange(Measure m);
    bool m_changing = false;
};

} // namespace vumo
