// The choice of the dial-up entry to dial.
#pragma once

#include "core/gradientform.h"

class QListWidget;

namespace vumo
{

class DialUp;

class TSelectRASForm : public TGradientForm
{
    Q_OBJECT
public:
    // Lists the dialer's entries with the first selected.
    explicit TSelectRASForm(DialUp* dialUp, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Result of the dialog when the chosen entry could not be set.
    static constexpr int Refused = 2;

private:
    void FormCreate();
    void BtnOKClick();

    DialUp* m_dialUp;
    QListWidget* m_list;
};

} // namespace vumo
