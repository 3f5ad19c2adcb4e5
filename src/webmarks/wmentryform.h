// The webmark entry window: name, address, category and notes of one webmark, bound to the
// webmarks data source. The caller puts the table into insert or edit mode before showing
// it; OK posts unless the address is empty, Cancel and Escape cancel.
#pragma once

#include "core/gradientform.h"

class QLineEdit;
class QPushButton;

namespace vumo
{

class DataSource;

class TWmEntryForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TWmEntryForm(DataSource* source, QWidget* parent = nullptr);

    // The edit of a field by its field name ("URL"), or nullptr.
    QLineEdit* fieldEdit(const QString& field) const;

    void WmEntBtnOkClick();
    void WmEntBtnCancelClick();

    void reject() override;

private:
    DataSource* m_source;
};

} // namespace vumo
