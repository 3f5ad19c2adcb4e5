// The "Utilities" tab page: one large button for each utility.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QPushButton;

namespace vumo
{

class UtilitiesPage : public QWidget
{
    Q_OBJECT
public:
    explicit UtilitiesPage(QWidget* parent = nullptr);

    QPushButton* BtnConvert = nullptr;
    QPushButton* BtnAmort = nullptr;
    QPushButton* BtnZip = nullptr;
    QPushButton* BtnRecvFax = nullptr;
    QPushButton* BtnPgp = nullptr;
    QPushButton* BtnWipeFile = nullptr;
    QPushButton* BtnMix = nullptr;
    QPushButton* BtnNetStat = nullptr;
};

} // namespace vumo
