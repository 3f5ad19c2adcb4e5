// The contact entry window: every field of one contact, bound to the contacts data source.
// The caller puts the table into insert or edit mode before showing it; OK posts (numbering
// a new contact from settings line 8), Cancel and Escape cancel.
#pragma once

#include "core/gradientform.h"

#include <optional>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vumo
{

class DataSource;
class Settings;

class TCbEntryForm : public TGradientForm
{
    Q_OBJECT
public:
    TCbEntryForm(DataSource* source, Settings* settings, QWidget* parent = nullptr);

    // The items of "PGP User ID": an empty item and then the identities; no items at all
    // when there is no listing.
    void setPgpIdentities(const std::optional<QStringList>& identities);

    // The edit of a text field by its field name ("LastName"), or nullptr.
    QLineEdit* fieldEdit(const QString& field) const;
    QComboBox* pgpList() const { return m_pgp; }

    void CbEntBtnOkClick();
    void CbEntBtnCancelClick();

    void reject() override;

private:
    void showPgpIdentity();

    DataSource* m_source;
    Settings* m_settings;
    QComboBox* m_pgp = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace vumo
