/*
 * Builds the non-modal find and replace window and turns its buttons into calls of findNext,
 * replaceNext and replaceAll on whichever editor the stored callback returns at the moment of the
 * click. Each click reads the four boxes into a fresh FindOptions, clears the Start at Top box,
 * runs the step, then writes the step's startAtTop back through afterStep. The three action
 * buttons are enabled only while the search text is non-empty, which FEditChange keeps in step.
 * instance reuses a form already among the window's direct children before building a new one.
 */
#include "words/findreplaceform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vumo
{

// The callback is kept and called at each click rather than once here, so the buttons act on the
// editor current at that moment; an empty callback makes every button do nothing.
TFindReplaceForm::TFindReplaceForm(std::function<QTextEdit*()> currentEditor, QWidget* parent)
    : TGradientForm(parent), m_editor(std::move(currentEditor))
{
    setObjectName(QStringLiteral("FindReplaceForm"));
    setCaption(QStringLiteral("Find / Replace"));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(clientArea());
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, clientArea());
        b->setObjectName(QLatin1String(name));
        // Without auto-default a focused button does not take over Enter, so Enter in either text
        // field always answers through Find Next, made the default below.
        b->setAutoDefault(false);
        return b;
    };
    const auto box = [this](const char* name, const QString& text) {
        auto* b = new QCheckBox(text, clientArea());
        b->setObjectName(QLatin1String(name));
        return b;
    };
    FEdit = edit("FEdit");
    REdit = edit("REdit");
    auto* findLabel = new QLabel(QStringLiteral("Find:"), clientArea());
    findLabel->setBuddy(FEdit);
    auto* replaceLabel = new QLabel(QStringLiteral("Replace with:"), clientArea());
    replaceLabel->setBuddy(REdit);
    BtnFindNext = button("BtnFindNext", QStringLiteral("Find Next"));
    BtnFindNext->setDefault(true);
    BtnReplace = button("BtnReplace", QStringLiteral("Replace"));
    BtnReplaceAll = button("BtnReplaceAll", QStringLiteral("Replace All"));
    BtnCancel = button("BtnCancel", QStringLiteral("Cancel"));
    mcase = box("mcase", QStringLiteral("Match Case "));
    wword = box("wword", QStringLiteral("Whole Word"));
    starttop = box("starttop", QStringLiteral("Start at Top"));
    searchup = box("searchup", QStringLiteral("Search Up"));

    auto* texts = new QGridLayout;
    texts->addWidget(findLabel, 0, 0);
    texts->addWidget(FEdit, 0, 1);
    texts->addWidget(replaceLabel, 1, 0);
    texts->addWidget(REdit, 1, 1);
    auto* boxes = new QGridLayout;
    boxes->addWidget(mcase, 0, 0);
    boxes->addWidget(wword, 1, 0);
    boxes->addWidget(starttop, 0, 1);
    boxes->addWidget(searchup, 1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(texts);
    left->addLayout(boxes);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    for (QPushButton* b : {BtnFindNext, BtnReplace, BtnReplaceAll, BtnCancel})
        right->addWidget(b);
    right->addStretch(1);
    auto* row = new QHBoxLayout(clientArea());
    row->addLayout(left, 1);
    row->addLayout(right);
    FEdit->setMinimumWidth(220);

    connect(FEdit, &QLineEdit::textChanged, this, &TFindReplaceForm::FEditChange);
    connect(BtnFindNext, &QPushButton::clicked, this, &TFindReplaceForm::BtnFindNextClick);
    connect(BtnReplace, &QPushButton::clicked, this, &TFindReplaceForm::BtnReplaceClick);
    connect(BtnReplaceAll, &QPushButton::clicked, this, &TFindReplaceForm::BtnReplaceAllClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::hide);
    // Called once by hand because textChanged fires only on later edits; with an empty search text
    // the three action buttons start disabled.
    FEditChange(FEdit->text());
    // A fixed dialog border: the size the controls need.
    setFixedSize(sizeHint());
}

TFindReplaceForm* TFindReplaceForm::instance(QWidget* window,
                                             std::function<QTextEdit*()> currentEditor)
{
    // Only direct children of the window are searched; once a form exists, the callback passed in
    // later calls is dropped and the first one stays in use.
    auto* form = window->findChild<TFindReplaceForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TFindReplaceForm(std::move(currentEditor), window);
    return form;
}

void TFindReplaceForm::open()
{
    show();
    raise();
    activateWindow();
    // Focus is set here as well as in showEvent because show() on a window already visible sends
    // no new show event.
    FEdit->setFocus();
}

void TFindReplaceForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // Every time the window becomes visible the search text gets the focus, whoever opened it.
    FEdit->setFocus();
}

void TFindReplaceForm::FEditChange(const QString& text)
{
    for (QPushButton* b : {BtnFindNext, BtnReplace, BtnReplaceAll})
        b->setEnabled(!text.isEmpty());
}

FindOptions TFindReplaceForm::options() const
{
    FindOptions o;
    o.matchCase = mcase->isChecked();
    o.wholeWord = wword->isChecked();
    o.searchUp = searchup->isChecked();
    // The step clears startAtTop in this copy once it has moved the caret to the top.
    o.startAtTop = starttop->isChecked();
    return o;
}

void TFindReplaceForm::afterStep(const FindOptions& o)
{
    // Both findStep and replaceAll clear startAtTop when they apply it, and the click handlers
    // return before calling them with an empty search text, so the box ends unchecked after every
    // step.
    starttop->setChecked(o.startAtTop);
}

// Each step below clears "Start at Top" as it starts, as the step itself takes it there, so the
// box is clear already while a not-found box shows.
void TFindReplaceForm::BtnFindNextClick()
{
    // A missing editor or empty search text is ignored silently, with no not-found box.
    QTextEdit* e = m_editor ? m_editor() : nullptr;
    if (!e || FEdit->text().isEmpty())
        return;
    FindOptions o = options();
    starttop->setChecked(false);
    findNext(e, FEdit->text(), o, this);
    afterStep(o);
}

void TFindReplaceForm::BtnReplaceClick()
{
    QTextEdit* e = m_editor ? m_editor() : nullptr;
    if (!e || FEdit->text().isEmpty())
        return;
    FindOptions o = options();
    starttop->setChecked(false);
    replaceNext(e, FEdit->text(), REdit->text(), o, this);
    afterStep(o);
}

int TFindReplaceForm::BtnReplaceAllClick()
{
    QTextEdit* e = m_editor ? m_editor() : nullptr;
    if (!e || FEdit->text().isEmpty())
        return 0;
    FindOptions o = options();
    starttop->setChecked(false);
    // replaceAll ends with its not-found box, parented to this window, even after it has replaced
    // something.
    const int n = replaceAll(e, FEdit->text(), REdit->text(), o, this);
    afterStep(o);
    return n;
}

} // namespace vumo
