/*
 * The contact entry window builds one labelled line edit per text field of the contacts table,
 * bound through the data source, with a "PGP User ID" list between the e-mail address and the
 * notes, and OK and Cancel buttons. The edits write into the record through their bindings. The
 * list writes its choice into PGPIdentity only while the table is editing, and re-selects itself
 * from the record whenever the current record changes. OK requires a last name, numbers a new
 * record from a settings counter, posts and accepts. Every other way of closing cancels the record
 * through reject.
 */
#include "contacts/cbentryform.h"

#include "core/datasource.h"
#include "core/entermoveson.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/store.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// The counter line passed to Settings::nextCounter when a new contact is posted.
constexpr int ContactCounterLine = 8;

// The text of the label on screen and the dataset field name. The field name also forms the edit's
// object name, "CbEnt" + field, which fieldEdit looks up.
struct EntryField {
    const char* label;
    const char* field;
};

// Screen order; "PGP User ID" sits between "Email Address" and "Notes".
constexpr EntryField kBefore[] = {
    {"Greeting", "Greeting"},          {"First Name", "FirstName"},     {"Last Name", "LastName"},
    {"Company Name", "CompanyName"},   {"Address 1", "Address1"},       {"Address 2", "Address2"},
    {"Address 3", "Address3"},         {"Phone Number", "PhoneNumber"}, {"Fax Number", "FaxNumber"},
    {"Email Address", "EMailAddress"},
};
// Fields placed below the PGP list, in this order.
constexpr EntryField kAfter[] = {
    {"Notes", "Notes"},
    {"Category", "Category"},
};

} // namespace

TCbEntryForm::TCbEntryForm(DataSource* source, Settings* settings, QWidget* parent)
    : TGradientForm(parent), m_source(source), m_settings(settings)
{
    setObjectName(QStringLiteral("CbEntryForm"));
    setCaption(QStringLiteral("  Contact Book"));
    setModal(true);

    Dataset* table = m_source->dataset();
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Field widths are counted in characters of the form's font, so they grow and shrink with it.
    const int charWidth = fontMetrics().averageCharWidth();
    int row = 0;
    // row is captured by reference and advances on each call, so rows appear in call order, each
    // with its label as the widget's buddy.
    auto addRow = [&](const char* label, QWidget* w) {
        auto* l = new QLabel(QString::fromUtf8(label), clientArea());
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, Qt::AlignLeft);
        ++row;
    };
    auto addEdit = [&](const EntryField& f) {
        auto* e = new QLineEdit(clientArea());
        const QString field = QString::fromLatin1(f.field);
        e->setObjectName(QLatin1String("CbEnt") + field);
        // Wide enough to show the whole value, up to the width of an e-mail address.
        const FieldDef* def = table->def().field(field);
        // A field of size 30 gives 30 characters, a width of charWidth * 32 + 8. A size of 60 is
        // capped at 48, a size of 3 is raised to 8, and a field missing from the definition counts
        // as 24.
        const int chars = qBound(8, def ? def->size : 24, 48);
        e->setFixedWidth(charWidth * (chars + 2) + 8);
        m_source->bindEdit(e, field);
        addRow(f.label, e);
    };
    for (const EntryField& f : kBefore)
        addEdit(f);

    m_pgp = new QComboBox(clientArea());
    m_pgp->setObjectName(QStringLiteral("CbEntPGPIdentity"));
    m_pgp->setEditable(false); // only its items are accepted
    m_pgp->setMaxVisibleItems(12);
    // Matches the widest edit: 48 characters plus 2 give the same charWidth * 50 + 8.
    m_pgp->setFixedWidth(charWidth * 50 + 8);
    m_pgp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addRow("PGP User ID", m_pgp);
    // Moving to another record re-selects the list from that record's stored identity.
    connect(table, &Dataset::currentChanged, m_pgp, [this] { showPgpIdentity(); });
    // A choice is written only while the table is in insert or edit mode. Index -1, from a cleared
    // list, writes nothing.
    connect(m_pgp, &QComboBox::currentIndexChanged, this, [this](int index) {
        Dataset* t = m_source->dataset();
        if (index < 0 || !t->isEditing())
            return;
        // The empty item's text is a null string, which would be stored as NULL.
        QString id = m_pgp->itemText(index);
        if (id.isNull())
            id = QString(QLatin1String(""));
        t->setField(QStringLiteral("PGPIdentity"), id);
    });

    for (const EntryField& f : kAfter)
        addEdit(f);

    m_ok = new QPushButton(QStringLiteral("OK"), clientArea());
    m_ok->setObjectName(QStringLiteral("CbEntBtnOk"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    m_cancel->setObjectName(QStringLiteral("CbEntBtnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &TCbEntryForm::CbEntBtnOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &TCbEntryForm::CbEntBtnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* column = new QVBoxLayout(clientArea());
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addLayout(grid);
    column->addLayout(buttons);

    enterMovesOn(this);
    // Selects the identity of the record as it stands at opening. setPgpIdentities repeats this
    // once the list has items.
    showPgpIdentity();
    // The window cannot shrink below what the laid-out fields need.
    setMinimumSize(sizeHint());
}

QLineEdit* TCbEntryForm::fieldEdit(const QString& field) const
{
    // Finds the edit by the object name addEdit gave it. A field with no edit, such as
    // PGPIdentity, gives nullptr.
    return findChild<QLineEdit*>(QLatin1String("CbEnt") + field);
}

// With nullopt the list stays empty. Otherwise a null-string item comes first as "no identity",
// which the change handler stores as an empty string.
void TCbEntryForm::setPgpIdentities(const std::optional<QStringList>& identities)
{
    m_pgp->clear();
    if (identities) {
        m_pgp->addItem(QString());
        m_pgp->addItems(*identities);
    }
    showPgpIdentity();
}

void TCbEntryForm::showPgpIdentity()
{
    // A stored identity that the list does not hold shows as no choice and stays stored.
    const QSignalBlocker block(m_pgp);
    // The blocker keeps this selection from reaching the change handler, so showing a record never
    // writes into it.
    m_pgp->setCurrentIndex(m_pgp->findText(m_source->dataset()->text(QStringLiteral("PGPIdentity")),
                                           Qt::MatchExactly));
}

void TCbEntryForm::CbEntBtnOkClick()
{
    Dataset* table = m_source->dataset();
    // The focus goes to the last-name edit so the user can type it at once.
    if (table->text(QStringLiteral("LastName")).isEmpty()) {
        QApplication::beep();
        msg::show(this, msg::Kind::Information, QStringLiteral("Must enter a Last Name!"));
        fieldEdit(QStringLiteral("LastName"))->setFocus();
        return;
    }
    // Only a new record takes a number. If the counter fails, the error is shown and the record
    // stays in insert mode for another try.
    if (table->state() == Dataset::State::Insert) {
        try {
            table->setField(QStringLiteral("RecordNumber"),
                            m_settings->nextCounter(ContactCounterLine));
        } catch (const ConversionError& e) {
            msg::standardError(this, e.text());
            return;
        } catch (const StoreError& e) {
            msg::standardError(this, e.text());
            return;
        }
    }
    // On a failed post the window stays open, the record still unposted, and the dataset's error
    // is shown.
    if (!table->post()) {
        msg::standardError(this, table->lastError());
        return;
    }
    accept();
}

void TCbEntryForm::CbEntBtnCancelClick()
{
    // Cancel goes through reject, so Cancel, Escape and the close box share one path.
    reject();
}

void TCbEntryForm::reject()
{
    // Escape and the close box leave the record as Cancel does.
    m_source->dataset()->cancel();
    TGradientForm::reject();
}

} // namespace vumo
