/*
 * Builds a modal window of four line edits, one per webmark field, each bound through the data
 * source to the record the caller has put into insert or edit mode. OK refuses an address that is
 * empty or only blanks, then posts the record and closes. A failed post shows the table's error
 * and leaves the window open. Cancel, Escape and the close box all go through reject, which
 * cancels the record's changes before the window closes.
 */
#include "webmarks/wmentryform.h"

#include "core/datasource.h"
#include "core/entermoveson.h"
#include "core/messages.h"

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

struct EntryField {
    const char* label;
    const char* field;
};

constexpr EntryField kFields[] = {
    {"Name:", "Name"},
    {"Address:", "URL"},
    {"Category:", "Category"},
    {"Notes:", "Notes"},
};

// Wider fields scroll: the window stays on the screen.
constexpr int kWidestShown = 60;

} // namespace

TWmEntryForm::TWmEntryForm(DataSource* source, QWidget* parent)
    : TGradientForm(parent), m_source(source)
{
    setObjectName(QStringLiteral("WmEntryForm"));
    setCaption(QStringLiteral("  Webmarks"));
    setModal(true);

    const TableDef& def = m_source->dataset()->def();
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    const int charWidth = fontMetrics().averageCharWidth();
    int row = 0;
    for (const EntryField& f : kFields) {
        const QString field = QString::fromLatin1(f.field);
        auto* e = new QLineEdit(clientArea());
        e->setObjectName(QLatin1String("WmEnt") + field);
        const FieldDef* fd = def.field(field);
        // The edit's width in characters follows the field's declared size, held between 8 and 60;
        // a field the table does not define counts as 60. A size of 20 gives 20 + 2 average
        // character widths, plus 8 pixels.
        const int chars = qBound(8, fd ? fd->size : kWidestShown, kWidestShown);
        e->setFixedWidth(charWidth * (chars + 2) + 8);
        // The edit takes no more than the field holds.
        m_source->bindEdit(e, field);
        auto* l = new QLabel(QString::fromLatin1(f.label), clientArea());
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1, Qt::AlignLeft);
        ++row;
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), clientArea());
    ok->setObjectName(QStringLiteral("WmEntBtnOk"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    cancel->setObjectName(QStringLiteral("WmEntBtnCancel"));
    connect(ok, &QPushButton::clicked, this, &TWmEntryForm::WmEntBtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TWmEntryForm::WmEntBtnCancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* column = new QVBoxLayout(clientArea());
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addLayout(grid);
    column->addLayout(buttons);

    enterMovesOn(this);
    // The laid-out size becomes the floor, so the window cannot be shrunk below its fields.
    setMinimumSize(sizeHint());
}

QLineEdit* TWmEntryForm::fieldEdit(const QString& field) const
{
    // Finds the edit by the object name the constructor gave it, so "URL" finds "WmEntURL".
    return findChild<QLineEdit*>(QLatin1String("WmEnt") + field);
}

void TWmEntryForm::WmEntBtnOkClick()
{
    Dataset* table = m_source->dataset();
    // Blanks alone are no address either: there would be nothing to open.
    if (table->text(QStringLiteral("URL")).trimmed().isEmpty()) {
        msg::show(this, msg::Kind::Warning, QStringLiteral("Address (URL) must have a value!"));
        fieldEdit(QStringLiteral("URL"))->setFocus();
        return;
    }
    if (!table->post()) {
        msg::standardError(this, table->lastError());
        return;
    }
    // Reached only after a successful post, so a caller sees an accepted window only with the
    // record saved.
    accept();
}

void TWmEntryForm::WmEntBtnCancelClick()
{
    reject();
}

void TWmEntryForm::reject()
{
    // Escape and the close box leave the record as Cancel does.
    m_source->dataset()->cancel();
    TGradientForm::reject();
}

} // namespace vumo
