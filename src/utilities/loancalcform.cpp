/*
 * Builds the loan calculator window and connects its controls to the loan arithmetic. Calculate
 * reads the four numeric fields into a LoanInput, lets LoanCalculator work out the missing figure,
 * writes it back and enables the table button. The table button asks the calculator for the
 * schedule, turns it into text with ScheduleFormatter using the header's section widths, and shows
 * it with tab stops placed under the header sections. Any change to an input clears the table and
 * disables the table and print buttons, so a table needs a fresh Calculate. Printing works on a
 * copy of the shown text with title lines put on top.
 */
#include "utilities/loancalcform.h"

#include "core/formats.h"
#include "core/messages.h"
#include "core/numericedit.h"
#include "core/printing.h"

#include <cmath>
#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// The standard print dialog, run modally; it returns true only when the user accepts it. The form
// stores it in printDialog, so another function can take its place.
bool defaultPrint(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// A flat tool button with a 24-pixel icon and no text; the hint is both its tooltip and its
// accessible name, so the button still has a readable label.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}

// The buddy links the label to the field it names.
QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

// A right-aligned numeric field with the given count of decimals and integer digits, so its
// figures line up like the columns of the table.
NumericEdit* numEdit(QWidget* parent, const char* name, int decimals, int integerDigits)
{
    auto* e = new NumericEdit(parent, decimals, integerDigits);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

} // namespace

TLoanCalcForm::TLoanCalcForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("TLoanCalcForm"));
    setCaption(QStringLiteral("    Payment Amortization"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The real dialog by default; BtnTablePrintClick only ever calls it through this member.
    printDialog = defaultPrint;
    QWidget* c = clientArea();

    Panel1 = new QFrame(c);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Whole amounts up to 999,999,999: enough for any loan, and the currency arithmetic stays
    // far from its limits.
    PrinEd = numEdit(Panel1, "PrinEd", 2, 9);
    PmtEd = numEdit(Panel1, "PmtEd", 2, 9);
    // Three integer digits with three decimals for the rate, and whole numbers of up to four
    // digits for the periods, matching the widest texts used for the minimum widths below.
    IntRateEd = numEdit(Panel1, "IntRateEd", 3, 3);
    NoPeriodsEd = numEdit(Panel1, "NoPeriodsEd", 0, 4);
    Label2 = label(Panel1, "Label2", QStringLiteral("Interest Rate"), IntRateEd);
    Label3 = label(Panel1, "Label3", QStringLiteral("No of Periods"), NoPeriodsEd);
    Label6 = label(Panel1, "Label6", QStringLiteral("Payment"), PmtEd);
    Label7 = label(Panel1, "Label7", QStringLiteral("Principal"), PrinEd);

    BtnTableCalc = speedButton(Panel1, "BtnTableCalc", QStringLiteral("Display amortization table"),
                               style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BtnCalc = speedButton(Panel1, "BtnCalc", QStringLiteral("Calculate the payment"),
                          style()->standardIcon(QStyle::SP_DialogApplyButton));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The items come in LoanPeriod order, so BtnCalcClick turns the current index straight into a
    // LoanPeriod.
    ComboBox1->addItems(loanPeriodNames());
    Label1 = label(Panel1, "Label1", QStringLiteral("Periods are:"), ComboBox1);
    BtnTablePrint =
        speedButton(Panel1, "BtnTablePrint", QStringLiteral("Print amortization table"),
                    QIcon::fromTheme(QStringLiteral("document-print"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    // Nothing can be printed until a table is shown.
    BtnTablePrint->setEnabled(false);

    // Never shown; BtnTableCalcClick leaves the date of the last payment in it.
    DateEdit2 = new QDateEdit(c);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    DateEdit2->setVisible(false);

    // The model has six columns and no rows: it exists only to carry the captions and alignments.
    auto* headerModel = new QStandardItemModel(0, 6, this);
    HeaderControl1 = new QHeaderView(Qt::Horizontal, c);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    HeaderControl1->setModel(headerModel);
    const QStringList captions{
        QStringLiteral("  Pmt #   "),       QStringLiteral("Pmt Date    "),
        QStringLiteral("Payment       "),   QStringLiteral("Principal       "),
        QStringLiteral("Interest        "), QStringLiteral("Balance         ")};
    // For example, if the widest of the twelve month dates measures 66 pixels, the date section
    // becomes 80 instead of 70.
    int widths[] = {60, 70, 100, 100, 100, 110};
    // The widths suit a small 8-point font; a wider platform font or a long date form would
    // push the date into the next column, so the date section grows to the widest date.
    for (int month = 1; month <= 12; ++month)
        widths[1] = qMax(widths[1],
                         fontMetrics().horizontalAdvance(shortDate(QDate(2000, month, 28))) + 14);
    for (int i = 0; i < 6; ++i) {
        headerModel->setHeaderData(i, Qt::Horizontal, captions[i]);
        headerModel->setHeaderData(
            i, Qt::Horizontal,
            QVariant::fromValue(
                Qt::Alignment(i == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter)),
            Qt::TextAlignmentRole);
    }
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setSectionsMovable(false);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setMinimumSectionSize(10);
    for (int i = 0; i < 6; ++i) {
        HeaderControl1->resizeSection(i, widths[i]);
        // The schedule's tab stops follow the sections, so they keep their widths.
        HeaderControl1->setSectionResizeMode(i, QHeaderView::Fixed);
    }
    HeaderControl1->setFixedHeight(HeaderControl1->sizeHint().height());

    pvlDateEdit1 = new QDateEdit(Panel1);
    pvlDateEdit1->setObjectName(QStringLiteral("pvlDateEdit1"));
    pvlDateEdit1->setDisplayFormat(shortDateFormat());
    pvlDateEdit1->setCalendarPopup(true);
    // The first payment date starts at today.
    pvlDateEdit1->setDate(QDate::currentDate());
    Label5 = label(Panel1, "Label5", QStringLiteral("1st Pmt Date"), pvlDateEdit1);

    richedit = new QTextEdit(c);
    richedit->setObjectName(QStringLiteral("richedit"));
    richedit->setReadOnly(true);
    richedit->setLineWrapMode(QTextEdit::NoWrap);
    richedit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar is always there, and the window width computed below leaves room for it, so
    // the text area keeps one width whether or not a table is shown.
    richedit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The schedule is measured with the form's font in BtnTableCalcClick, so the text area must
    // show it in that same font.
    richedit->setFont(font());

    BtnExit = speedButton(Panel1, "BtnExit", QStringLiteral("Exit"),
                          style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(PrinEd, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(IntRateEd, 0, 3);
    grid->addWidget(Label3, 0, 4);
    grid->addWidget(NoPeriodsEd, 0, 5);
    grid->addWidget(Label6, 1, 0);
    grid->addWidget(PmtEd, 1, 1);
    grid->addWidget(Label5, 1, 2);
    grid->addWidget(pvlDateEdit1, 1, 3);
    grid->addWidget(Label1, 1, 4);
    grid->addWidget(ComboBox1, 1, 5);
    // Only the field columns stretch; the label columns keep the width of their text.
    for (int col : {1, 3, 5})
        grid->setColumnStretch(col, 1);
    // Each field is at least as wide as its widest allowed value plus 16 pixels.
    for (auto [edit, widest] : {std::pair{PrinEd, "999999999.00"}, std::pair{PmtEd, "999999999.00"},
                                std::pair{IntRateEd, "999.000"}, std::pair{NoPeriodsEd, "9999"}})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1String(widest)) + 16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton* b : {BtnCalc, BtnTableCalc, BtnTablePrint})
        buttons->addWidget(b);
    buttons->addSpacing(10);
    buttons->addWidget(BtnExit);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->addLayout(grid, 1);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(buttons);

    auto* lay = new QVBoxLayout(c);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Panel1);
    lay->addWidget(HeaderControl1);
    lay->addWidget(richedit, 1);
    int total = 0;
    for (int w : widths)
        total += w;
    // The window fits every header section, the scroll bar, a frame on both sides and 4 pixels.
    // With the default widths the sections sum to 540; a 17-pixel scroll bar and 1-pixel frames
    // give 563, so 571 is kept.
    resize(qMax(571, total + richedit->verticalScrollBar()->sizeHint().width() +
                         2 * richedit->frameWidth() + 4),
           357);

    // The keyboard walks the fields as they stand on the panel.
    QWidget* order[] = {PrinEd,    IntRateEd, NoPeriodsEd,  PmtEd,         pvlDateEdit1,
                        ComboBox1, BtnCalc,   BtnTableCalc, BtnTablePrint, BtnExit};
    // Each pair links a widget to the next one, giving a single chain from the principal to Exit.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // FormCreate.
    ComboBox1->setCurrentIndex(0);

    // Every change of a number, the period or the first date discards the table built from the old
    // values.
    for (NumericEdit* e : {PrinEd, PmtEd, IntRateEd, NoPeriodsEd})
        connect(e, &QLineEdit::textChanged, this, &TLoanCalcForm::PrinEdChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TLoanCalcForm::PrinEdChange);
    connect(pvlDateEdit1, &QDateEdit::dateChanged, this, &TLoanCalcForm::PrinEdChange);
    connect(BtnCalc, &QToolButton::clicked, this, &TLoanCalcForm::BtnCalcClick);
    connect(BtnTableCalc, &QToolButton::clicked, this, &TLoanCalcForm::BtnTableCalcClick);
    connect(BtnTablePrint, &QToolButton::clicked, this, &TLoanCalcForm::BtnTablePrintClick);
    connect(BtnExit, &QToolButton::clicked, this, &TLoanCalcForm::BtnExitClick);
}

TLoanCalcForm::~TLoanCalcForm()
{
    // The inputs outlive this part of the window while it is torn down; their last signals
    // must not reach it.
    for (QObject* o : std::initializer_list<QObject*>{PrinEd, PmtEd, IntRateEd, NoPeriodsEd,
                                                      ComboBox1, pvlDateEdit1})
        disconnect(o, nullptr, this, nullptr);
}

QList<int> TLoanCalcForm::sectionWidths() const
{
    QList<int> w;
    for (int i = 0; i < HeaderControl1->count(); ++i)
        w << HeaderControl1->sectionSize(i);
    return w;
}

// The tab stops depend on where the header and text area end up after layout, so they are measured
// again each time the window is shown.
void TLoanCalcForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    FormActivate();
}

void TLoanCalcForm::FormActivate()
{
    // Tab stops at the left edges of header sections 1 to 5, measured where the text starts,
    // so the columns stand under their captions.
    const int headerLeft = HeaderControl1->mapTo(this, QPoint(0, 0)).x();
    // For example, with the header at x 10, the viewport at x 12 and a text margin of 4, the text
    // starts at 16; a section starting at 60 in the header gets a tab stop at 54.
    const int textLeft = richedit->viewport()->mapTo(this, QPoint(0, 0)).x() +
                         int(richedit->document()->documentMargin());
    // Sections 1 to 5 give five stops; column 0 starts at the left edge and needs none.
    m_tabs.clear();
    for (int i = 1; i < HeaderControl1->count(); ++i)
        m_tabs << QTextOption::Tab(headerLeft + HeaderControl1->sectionPosition(i) - textLeft,
                                   QTextOption::LeftTab);
    applyTabStops();
}

// Merges the stored stops into every paragraph of the text area. setPlainText replaces the
// paragraphs and their formats, so this must run again after each new table.
void TLoanCalcForm::applyTabStops()
{
    // The layout takes tab stops from each paragraph's format.
    QTextBlockFormat f;
    f.setTabPositions(m_tabs);
    QTextCursor c(richedit->document());
    c.select(QTextCursor::Document);
    c.mergeBlockFormat(f);
}

// Recolours only the field's Base role, the background behind its text.
void TLoanCalcForm::setFieldColor(NumericEdit* e, const QColor& c)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

// Empties the table and its stored lines and disables both table buttons. The calculator keeps its
// last result, so hasCalculation stays true. A field is given the normal background back only when
// its value is zero.
void TLoanCalcForm::PrinEdChange()
{
    richedit->clear();
    m_lines.clear();
    BtnTableCalc->setEnabled(false);
    BtnTablePrint->setEnabled(false);
    // The application's default Base colour for this kind of widget, not the field's own palette,
    // which may hold a computed colour.
    const QColor normal = QApplication::palette(PrinEd).color(QPalette::Base);
    if (PrinEd->value() == 0)
        setFieldColor(PrinEd, normal);
    if (PmtEd->value() == 0)
        setFieldColor(PmtEd, normal);
}

void TLoanCalcForm::BtnCalcClick()
{
    LoanInput in;
    in.principal = Currency::fromDouble(PrinEd->value());
    in.rate = IntRateEd->value();
    in.periods = NoPeriodsEd->value();
    in.payment = Currency::fromDouble(PmtEd->value());
    // An index of -1, from a combo box with no current item, is taken as 0, which is Monthly.
    const LoanOutcome o = m_calc.calculate(in, LoanPeriod(qMax(0, ComboBox1->currentIndex())));
    auto editOf = [this](LoanField f) -> NumericEdit* {
        switch (f) {
        case LoanField::Principal:
            return PrinEd;
        case LoanField::Rate:
            return IntRateEd;
        case LoanField::Periods:
            return NoPeriodsEd;
        case LoanField::Payment:
            return PmtEd;
        }
        // Reached only with a value outside the four enumerators.
        return PrinEd;
    };
    if (o.status != LoanOutcome::Computed) {
        msg::show(this, msg::Kind::Information, o.message());
        // LeaveOneBlank names no field, so focus stays where it is.
        if (o.status != LoanOutcome::LeaveOneBlank)
            editOf(o.field)->setFocus();
        return;
    }
    switch (o.field) {
    case LoanField::Principal:
        PrinEd->setValue(o.principal.toDouble());
        setFieldColor(PrinEd, computedPrincipalColor());
        break;
    case LoanField::Periods:
        // The field takes whole numbers only, so the unrounded count is rounded to the nearest
        // one: for example, 59.6 becomes 60. The calculator keeps the unrounded value.
        NoPeriodsEd->setValue(std::nearbyint(o.periods));
        break;
    case LoanField::Payment:
        PmtEd->setValue(o.payment.toDouble());
        setFieldColor(PmtEd, computedPaymentColor());
        break;
    // Nothing is written back for Rate.
    case LoanField::Rate:
        break;
    }
    BtnTableCalc->setEnabled(true);
}

void TLoanCalcForm::BtnTableCalcClick()
{
    if (!m_calc.hasCalculation()) {
        msg::show(this, msg::Kind::Information,
                  QStringLiteral("Must calculate the payment first!"));
        BtnCalc->setFocus();
        return;
    }
    // Checked before anything is built, so an overlong schedule never reaches the text area.
    if (m_calc.scheduleLength() > LoanCalculator::MaxScheduleLines) {
        msg::show(this, msg::Kind::Information,
                  QStringLiteral("The schedule lists at most %1 payments!")
                      .arg(LoanCalculator::MaxScheduleLines));
        return;
    }
    // Every path from here to the restore at the end has no early return, so the cursor is always
    // restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    richedit->clear();
    // The schedule starts from the principal in the field now, not from one stored in the
    // calculator.
    const Currency principal = Currency::fromDouble(PrinEd->value());
    const QList<ScheduleLine> schedule = m_calc.schedule(principal, pvlDateEdit1->date());
    // The same font and section widths as the window, so the padding of each column matches the
    // tab stops.
    const ScheduleFormatter fmt(QFontMetrics(font()), sectionWidths());
    m_lines = fmt.lines(schedule);
    // Each payment line overwrites the date, so the last payment's date is the one kept.
    for (const ScheduleLine& l : schedule)
        if (l.kind == ScheduleLine::Payment)
            DateEdit2->setDate(l.date);
    richedit->setPlainText(m_lines.join(QLatin1Char('\n')));
    // The new paragraphs came without tab stops, because setPlainText replaced the old ones.
    applyTabStops();
    BtnTableCalc->setEnabled(false);
    // The table cannot be rebuilt until an input changes and Calculate runs again; only printing
    // stays open.
    BtnTablePrint->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// The title, the loan figures and the column captions, with tabs and blanks that place them over
// the printed columns.
QStringList TLoanCalcForm::printHeaderLines() const
{
    // Money with the thousands separator, whatever the locale's default number options.
    QLocale loc;
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString principal =
        loc.toCurrencyString(PrinEd->value(), loc.currencySymbol(), 2).rightJustified(12);
    const QString rate = formatFixed(IntRateEd->value(), 3).rightJustified(10);
    // The number of periods without its fraction.
    const QString periods =
        QString::number(qint64(std::trunc(NoPeriodsEd->value()))).rightJustified(10);
    return {QStringLiteral("\t\t\t\tVumo Office Amortization Table"),
            QString(),
            QStringLiteral("\tPrincipal:\t\t") + principal + QStringLiteral("\t\t") +
                QStringLiteral("1st Payment Date:  ") + QStringLiteral("\t") +
                shortDate(pvlDateEdit1->date()),
            QStringLiteral("\tInterest Rate:  \t\t") + rate + QStringLiteral(" %") +
                QStringLiteral("\t\t") + QStringLiteral("Payments are:  ") + QStringLiteral("\t") +
                ComboBox1->currentText(),
            QStringLiteral("\tNo. of payments:  \t") + periods,
            QString(),
            QStringLiteral("    Pmt #    Pmt Date\t     Payment\t     Principal\t     "
                           "Interest\t        Balance"),
            QString()};
}

// A cancelled dialog prints nothing.
void TLoanCalcForm::BtnTablePrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printDialog(this, &printer))
        return;
    printer.setDocName(QStringLiteral("Vumo Amort Table"));
    // The printed page is a copy with the title lines on top, so the schedule on screen never
    // changes, whatever happens while printing.
    std::unique_ptr<QTextDocument> doc(richedit->document()->clone());
    // The copy, not the window's text, gets the printing font.
    doc->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    QTextCursor cursor(doc.get());
    cursor.movePosition(QTextCursor::Start);
    // The header lines go before the first line of the copy, each ending in a newline so the
    // schedule starts on its own line.
    cursor.insertText(printHeaderLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // PrintMargin is given in inches and is the same on all four sides.
    printWithMargins(doc.get(), &printer,
                     QMarginsF(PrintMargin, PrintMargin, PrintMargin, PrintMargin));
}

void TLoanCalcForm::BtnExitClick()
{
    close();
}

} // namespace vumo
