/*
 * Starts a letter from a contact. StartLetter opens a new document and shows the modal
 * TWpStartLtrForm over the contacts dataset, and on OK it appends the date, the chosen contact's
 * name and address lines and a greeting to the current editor. The form clears the dataset's
 * filter, switches its index when the sort box changes, and on closing puts it back, unfiltered
 * and in last-name order, once. Cancel drops the document tab, while any other non-OK result keeps
 * it and inserts nothing.
 */
#include "words/startletter.h"

#include "core/dataset.h"
#include "core/formats.h"
#include "core/gridlink.h"
#include "words/documents.h"
#include "words/vumorichedit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// Used both for the sort box's first entry and for the order restored when the form closes.
const QString kLastNameIndex = QStringLiteral("lastname.idx");

// A field's text as one or more lines: its own line breaks, of whatever form, become the
// editor's.
QString asLines(QString s)
{
    // CRLF is replaced before lone CR so it becomes one break, not two: "a\r\nb\rc" becomes
    // "a\nb\nc".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace

LetterRecipient LetterRecipient::fromCurrent(const Dataset& contacts)
{
    LetterRecipient r;
    // With no current record every field stays empty.
    if (!contacts.hasCurrent())
        return r;
    r.greeting = contacts.text(QStringLiteral("Greeting"));
    r.firstName = contacts.text(QStringLiteral("FirstName"));
    r.lastName = contacts.text(QStringLiteral("LastName"));
    r.companyName = contacts.text(QStringLiteral("CompanyName"));
    r.address1 = contacts.text(QStringLiteral("Address1"));
    r.address2 = contacts.text(QStringLiteral("Address2"));
    r.address3 = contacts.text(QStringLiteral("Address3"));
    return r;
}

QString letterOpening(const LetterRecipient& r, const QDate& date)
{
    QString out;
    // Each line() appends its own "\n" after turning any line ends in the text into "\n".
    const auto line = [&out](const QString& text) { out += asLines(text) + QLatin1Char('\n'); };
    // The date plus "\n\n" plus line()'s own break leaves two empty lines before the name.
    line(longDate(date) + QStringLiteral("\n\n"));
    line(r.firstName + QLatin1Char(' ') + r.lastName);
    // Empty company and address fields leave no empty line.
    for (const QString* s : {&r.companyName, &r.address1, &r.address2, &r.address3})
        if (!s->isEmpty())
            line(*s);
    // Three breaks: after the last address line, three empty lines come before the greeting.
    line(QStringLiteral("\n\n"));
    // A greeting "Dear" gives "Dear <last name>:" followed by one empty line.
    line(r.greeting + QLatin1Char(' ') + r.lastName + QStringLiteral(":\n"));
    return out;
}

TWpStartLtrForm::TWpStartLtrForm(Dataset* contacts, QWidget* parent)
    : TGradientForm(parent), m_contacts(contacts)
{
    setObjectName(QStringLiteral("WpStartLtrForm"));
    setCaption(QStringLiteral("  Start A Letter"));
    setModal(true);

    auto* sortLabel = new QLabel(QStringLiteral("Sort By:"), clientArea());
    CmBxSort = new QComboBox(clientArea());
    CmBxSort->setObjectName(QStringLiteral("CmBxSort"));
    CmBxSort->addItems(
        {QStringLiteral("Last Name"), QStringLiteral("Company Name"), QStringLiteral("Category")});
    CmBxSort->setCurrentIndex(0);
    sortLabel->setBuddy(CmBxSort);

    WpStartLtrGrid = new QTableView(clientArea());
    WpStartLtrGrid->setObjectName(QStringLiteral("WpStartLtrGrid"));
    WpStartLtrGrid->verticalHeader()->hide();
    WpStartLtrGrid->verticalHeader()->setDefaultSectionSize(WpStartLtrGrid->fontMetrics().height() +
                                                            6);
    WpStartLtrGrid->horizontalHeader()->setHighlightSections(false);
    WpStartLtrGrid->horizontalHeader()->setStretchLastSection(true);
    // The selection stays marked while the focus is on the buttons.
    QPalette pal = WpStartLtrGrid->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    WpStartLtrGrid->setPalette(pal);
    // Field names and column titles pair up by position, and both lists have eight entries to
    // match the widths below.
    m_link = new GridLink(
        WpStartLtrGrid,
        {QStringLiteral("Greeting"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
         QStringLiteral("CompanyName"), QStringLiteral("Category"), QStringLiteral("Address1"),
         QStringLiteral("Address2"), QStringLiteral("Address3")},
        {QStringLiteral("Greeting"), QStringLiteral("First Name"), QStringLiteral("Last Name"),
         QStringLiteral("Company Name"), QStringLiteral("Category"), QStringLiteral("Address 1"),
         QStringLiteral("Address 2"), QStringLiteral("Address 3")},
        this);
    m_link->setColumnWidths({60, 80, 90, 120, 80, 130, 130, 130});

    // Every contact is offered: a filter another picker left on the table is dropped.
    m_contacts->setFilter(QString());
    m_contacts->setFiltered(true);
    m_link->setDataset(m_contacts);

    WpStartLtrBtnOK = new QPushButton(QStringLiteral("OK"), clientArea());
    WpStartLtrBtnOK->setObjectName(QStringLiteral("WpStartLtrBtnOK"));
    WpStartLtrBtnOK->setDefault(true);
    WpStartLtrBtnCancel = new QPushButton(QStringLiteral("Cancel"), clientArea());
    WpStartLtrBtnCancel->setObjectName(QStringLiteral("WpStartLtrBtnCancel"));
    WpStartLtrBtnCancel->setAutoDefault(false);

    auto* column = new QVBoxLayout(clientArea());
    auto* top = new QHBoxLayout;
    top->addWidget(sortLabel);
    top->addWidget(CmBxSort);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(WpStartLtrGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(WpStartLtrBtnOK);
    buttons->addWidget(WpStartLtrBtnCancel);
    column->addLayout(buttons);

    // Switching the sort only changes the dataset's index; the grid shows the dataset as it is
    // ordered.
    connect(CmBxSort, &QComboBox::currentIndexChanged, this, &TWpStartLtrForm::CmBxSortChange);
    connect(WpStartLtrGrid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                // A double-click outside any cell gives an invalid index and does nothing.
                if (index.isValid())
                    WpStartLtrBtnOKClick();
            });
    connect(WpStartLtrBtnOK, &QPushButton::clicked, this, &TWpStartLtrForm::WpStartLtrBtnOKClick);
    connect(WpStartLtrBtnCancel, &QPushButton::clicked, this,
            &TWpStartLtrForm::WpStartLtrBtnCancelClick);

    // With the widths set above the columns total 820, so the minimum width is 850 capped at 760.
    int width = 0;
    for (int i = 0; i < 8; ++i)
        width += WpStartLtrGrid->columnWidth(i);
    clientArea()->setMinimumSize(qMin(width + 30, 760), 220);
    // A fixed dialog border: the grid scrolls, the window does not grow.
    setFixedSize(sizeHint().expandedTo(QSize(qMin(width + 30, 760), 260)));
    WpStartLtrGrid->setFocus();
}

void TWpStartLtrForm::CmBxSortChange(int index)
{
    // Ordered like the sort box's entries; -1 (no entry) and any other index out of range change
    // nothing.
    static const QString indexes[] = {kLastNameIndex, QStringLiteral("compname.idx"),
                                      QStringLiteral("category.idx")};
    if (index < 0 || index > 2)
        return;
    m_contacts->setIndexName(indexes[index]);
}

void TWpStartLtrForm::WpStartLtrBtnOKClick()
{
    // Read from the current record before done() puts the dataset's filter and index back.
    m_recipient = LetterRecipient::fromCurrent(*m_contacts);
    done(Ok);
}

void TWpStartLtrForm::WpStartLtrBtnCancelClick()
{
    done(Cancelled);
}

// m_closed makes the restore run once even if done() is called again. The contacts table goes back
// unfiltered and in last-name order for whoever uses it next.
void TWpStartLtrForm::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        m_contacts->setFiltered(false);
        m_contacts->setIndexName(kLastNameIndex);
    }
    TGradientForm::done(result);
}

StartLetter::StartLetter(Documents* documents, Dataset* contacts, QWidget* window, QObject* parent)
    : QObject(parent), m_docs(documents), m_contacts(contacts), m_window(window)
{
}

void StartLetter::WpBtnStartLtrClick()
{
    // Without documents or contacts the button does nothing, not even open a document.
    if (!m_docs || !m_contacts)
        return;
    // New keeps an empty, unchanged document and opens a tab otherwise.
    m_docs->WpBtnFileNewClick();

    TWpStartLtrForm dialog(m_contacts, m_window);
    // Placed 20 pixels right of and 140 below the main window's corner.
    if (m_window)
        dialog.move(m_window->pos() + QPoint(20, 140));
    const int result = dialog.exec();
    if (result == TWpStartLtrForm::Cancelled)
        m_docs->dropCurrentTab();
    if (result != TWpStartLtrForm::Ok)
        return;

    TvumoRichEdit* e = m_docs->current();
    if (!e)
        return;
    // The opening goes at the end of the document, and the editor's cursor ends after it.
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(letterOpening(dialog.recipient(), today()));
    e->setTextCursor(c);
    // Marked changed explicitly, so the new letter counts as modified.
    e->setModified(true);
    e->setFocus();
}

} // namespace vumo
