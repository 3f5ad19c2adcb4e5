/*
 * Reads the character format at the editor's caret into a FontChoice, lets the user edit it in a
 * modal TFontForm, and merges the result back into the editor's current character format. Text
 * fields hold the name, style and size; the list under each copies its current entry into the
 * field, and every field edit or color change redraws the SampleBox preview. TColorButton offers a
 * popup of the fontPalette swatches plus an Other button that opens a color dialog. fontSizeOf is
 * the one size check, used both for the preview and before applying. runFontDialog chains
 * fontChoiceOf, exec, applyFontChoice and an error message.
 */
#include "words/fontform.h"

#include "core/messages.h"
#include "core/settings.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// The paint box of the dialog's "Preview" group.
class SampleBox : public QWidget
{
public:
    explicit SampleBox(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("SampleText"));
        setMinimumHeight(56);
    }
    // Written by updateSample and read back by TFontForm::sampleFont; paintEvent draws with these
    // three fields only.
    QFont font_;
    QColor color = Qt::black;
    QColor background = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The whole box is filled with the background color first, so the sentence shows the
        // chosen text color on the chosen background.
        p.fillRect(rect(), background);
        p.setFont(font_);
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("This is sample text."));
    }
};

QListWidget* entryList(const char* name, const QStringList& entries)
{
    auto* l = new QListWidget;
    l->setObjectName(QLatin1String(name));
    l->addItems(entries);
    return l;
}

// Selects the entry equal to text (ignoring case), or none.
void selectEntry(QListWidget* list, const QString& text)
{
    const QSignalBlocker block(list);
    // MatchFixedString compares the whole text without case, so "bold" selects "Bold"; the blocker
    // keeps currentTextChanged from rewriting the linked line edit with the list's wording.
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
    // With no match the current item is cleared, so an entry chosen earlier does not stay
    // selected.
    list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    if (!found.isEmpty())
        list->scrollToItem(found.front(), QAbstractItemView::PositionAtTop);
}

} // namespace

const QStringList& fontStyleEntries()
{
    // The order is relied on: fontStyleEntry indexes this list as bold times 2 plus italic, and
    // applyFontChoice reads an index of 2 or more as bold and an odd index as italic.
    static const QStringList entries = {QStringLiteral("Regular"), QStringLiteral("Italic"),
                                        QStringLiteral("Bold"), QStringLiteral("Bold Italic")};
    return entries;
}

const QStringList& fontSizeEntries()
{
    // These are only suggestions; fontSizeOf accepts any whole number from MinFontSize to
    // MaxFontSize, listed or not.
    static const QStringList entries = {
        QStringLiteral("4"),  QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("9"),
        QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
        QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"),
        QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("36"),
        QStringLiteral("48"), QStringLiteral("72")};
    return entries;
}

const std::array<QColor, 20>& fontPalette()
{
    // The popup lays these out in five rows by index, so the twenty entries fill four columns.
    static const std::array<QColor, 20> colors = {
        QColor::fromRgb(0xFFFFFFu), QColor::fromRgb(0xFF0000u), QColor::fromRgb(0x00FF00u),
        QColor::fromRgb(0x0000FFu), QColor::fromRgb(0xBFD7BFu), QColor::fromRgb(0x000000u),
        QColor::fromRgb(0x7F0000u), QColor::fromRgb(0x007F00u), QColor::fromRgb(0x00007Fu),
        QColor::fromRgb(0x9FBFEFu), QColor::fromRgb(0xBFBFBFu), QColor::fromRgb(0xFFFF00u),
        QColor::fromRgb(0x00FFFFu), QColor::fromRgb(0xFF00FFu), QColor::fromRgb(0xFFF7EFu),
        QColor::fromRgb(0x7F7F7Fu), QColor::fromRgb(0x7F7F00u), QColor::fromRgb(0x007F7Fu),
        QColor::fromRgb(0x7F007Fu), QColor::fromRgb(0x9F9F9Fu)};
    return colors;
}

QString fontStyleEntry(bool bold, bool italic)
{
    // For example bold true and italic false gives index 2, which is "Bold"; both true gives 3,
    // "Bold Italic".
    return fontStyleEntries().at((bold ? 2 : 0) + (italic ? 1 : 0));
}

std::optional<int> fontSizeOf(const QString& text, QString* error)
{
    bool ok = false;
    // Trimming lets " 12 " parse; toInt fails on empty text, fractions such as "12.5" or letters,
    // giving the ConversionError text.
    const int size = text.trimmed().toInt(&ok);
    if (!ok) {
        if (error)
            *error = ConversionError(text).text();
        return std::nullopt;
    }
    // Both bounds are inclusive: MinFontSize and MaxFontSize themselves are accepted.
    if (size < MinFontSize || size > MaxFontSize) {
        if (error)
            *error = QStringLiteral("The font size must be from %1 to %2 points.")
                         .arg(MinFontSize)
                         .arg(MaxFontSize);
        return std::nullopt;
    }
    return size;
}

FontChoice fontChoiceOf(const QTextEdit* editor)
{
    // A copy of the editor's cursor, so moving it below leaves the editor's caret and selection
    // unchanged.
    QTextCursor c = editor->textCursor();
    if (c.hasSelection()) {
        // The format of the selection's first character.
        c.setPosition(c.selectionStart());
        // charFormat reports the character before the cursor, so stepping one past the selection
        // start makes it the first selected character.
        c.movePosition(QTextCursor::NextCharacter);
    }
    const QTextCharFormat f = c.charFormat();
    // Properties the character format leaves unset are taken from the document's default font.
    const QFont font = f.font().resolve(editor->document()->defaultFont());
    FontChoice out;
    out.name = font.family();
    // A font sized in pixels has no point size, so pixels are converted at 0.75 points each: 16 px
    // gives 12 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    out.size = QString::number(qRound(points));
    out.style = fontStyleEntry(font.bold(), font.italic());
    // An unset foreground or one with NoBrush falls back to the editor palette's text color.
    out.color = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                    ? f.foreground().color()
                    : editor->palette().color(QPalette::Text);
    // The background comes from the editor palette, not from the character, so it is one color for
    // the whole editor.
    out.background = editor->palette().color(QPalette::Base);
    return out;
}

QString applyFontChoice(QTextEdit* editor, const FontChoice& choice)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{choice.name});
    QString error;
    const std::optional<int> size = fontSizeOf(choice.size, &error);
    if (size) {
        f.setFontPointSize(*size);
        f.setForeground(choice.color);
        // indexOf gives -1 for a style not in the list; clamping makes that index 0, Regular.
        const int style = std::max(0, int(fontStyleEntries().indexOf(choice.style)));
        f.setFontWeight(style >= 2 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(style % 2 == 1);
        // Underline and strike-out are always turned off when the size is accepted.
        f.setFontUnderline(false);
        f.setFontStrikeOut(false);
    }
    // One merge, so that the change is one undo step.
    editor->mergeCurrentCharFormat(f);
    // With a refused size only the family has been merged; the error text is returned and the
    // palette left unchanged.
    if (!size)
        return error;
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, choice.background);
    // The palette is a widget setting, not a document edit, so the background change lies outside
    // the undo step of the merge.
    editor->setPalette(pal);
    return {};
}

// ---- TColorButton --------------------------------------------------------------------------

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent)
{
    // otherColor is a replaceable function; by default it opens Qt's own color dialog rather than
    // the platform one.
    otherColor = [](QWidget* p, const QColor& initial) {
        return QColorDialog::getColor(initial, p, QString(), QColorDialog::DontUseNativeDialog);
    };
    setMinimumWidth(72);
    connect(this, &QPushButton::clicked, this, &TColorButton::showPopup);
    updateIcon();
}

void TColorButton::setColor(const QColor& c)
{
    // Invalid colors and the current color are ignored, so colorChanged is emitted only on a real
    // change.
    if (!c.isValid() || c == m_color)
        return;
    m_color = c;
    updateIcon();
    Q_EMIT colorChanged(c);
}

void TColorButton::updateIcon()
{
    // The icon is the current color in a 40 by 14 swatch framed in the palette's text color,
    // rebuilt on each change.
    QPixmap pm(40, 14);
    pm.fill(m_color);
    QPainter p(&pm);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(pm));
    setIconSize(pm.size());
}

void TColorButton::showPopup()
{
    // The popup and its swatches are built on the first click only and reused afterwards.
    if (!m_popup) {
        // As a Qt::Popup the frame closes by itself when the user clicks outside it.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("ColorPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(m_popup);
        v->setContentsMargins(4, 4, 4, 4);
        auto* grid = new QGridLayout;
        grid->setSpacing(2);
        for (int i = 0; i < int(fontPalette().size()); ++i) {
            const QColor c = fontPalette()[size_t(i)];
            auto* b = new QToolButton;
            b->setObjectName(QStringLiteral("Swatch%1").arg(i));
            b->setAccessibleName(c.name());
            b->setToolTip(c.name().toUpper());
            QPixmap pm(16, 16);
            pm.fill(c);
            b->setIcon(QIcon(pm));
            b->setAutoRaise(true);
            connect(b, &QToolButton::clicked, this, [this, c] { choose(c); });
            // Row is i modulo 5 and column i divided by 5, so swatch 7 sits in row 2, column 1.
            grid->addWidget(b, i % 5, i / 5);
        }
        v->addLayout(grid);
        auto* other = new QPushButton(QStringLiteral("&Other"));
        other->setObjectName(QStringLiteral("OtherBtn"));
        connect(other, &QPushButton::clicked, this, [this] {
            // The popup is hidden before the modal color dialog opens; a cancelled dialog returns
            // an invalid color and the button keeps its color.
            m_popup->hide();
            const QColor c = otherColor(window(), m_color);
            if (c.isValid())
                setColor(c);
        });
        v->addWidget(other);
    }
    m_popup->adjustSize();
    // Placed just under the button's lower left corner, in screen coordinates.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}

void TColorButton::choose(const QColor& c)
{
    m_popup->hide();
    setColor(c);
}

// ---- TFontForm -----------------------------------------------------------------------------

TFontForm::TFontForm(const FontChoice& start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontForm"));
    setWindowTitle(QStringLiteral("  Fonts"));
    setModal(true);
    build(start);
}

void TFontForm::build(const FontChoice& start)
{
    auto* grid = new QGridLayout;
    auto column = [&](int col, const char* editName, const QString& caption, QLineEdit** edit,
                      QListWidget* list) {
        *edit = new QLineEdit;
        (*edit)->setObjectName(QLatin1String(editName));
        auto* label = new QLabel(caption);
        label->setBuddy(*edit);
        grid->addWidget(label, 0, col);
        grid->addWidget(*edit, 1, col);
        grid->addWidget(list, 2, col);
        // An empty current text, reported when a list loses its current item, leaves the field's
        // typed text alone.
        connect(list, &QListWidget::currentTextChanged, *edit, [e = *edit](const QString& t) {
            if (!t.isEmpty())
                e->setText(t);
        });
        // Every change to a field redraws the preview, including changes copied in from the list.
        connect(*edit, &QLineEdit::textChanged, this, &TFontForm::updateSample);
    };
    m_nameList = new QListWidget;
    m_nameList->setObjectName(QStringLiteral("FontNameList"));
    m_styleList = entryList("FontStyleList", fontStyleEntries());
    m_sizeList = entryList("FontSizeList", fontSizeEntries());
    column(0, "FontName", QStringLiteral("&Font"), &m_name, m_nameList);
    column(1, "FontStyle", QStringLiteral("F&ont Style"), &m_style, m_styleList);
    column(2, "FontSize", QStringLiteral("&Size"), &m_size, m_sizeList);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    m_nameList->setMinimumWidth(180);
    m_sizeList->setMinimumWidth(56);
    for (QListWidget* l : {m_nameList, m_styleList, m_sizeList})
        l->setFixedHeight(120);

    m_color = new TColorButton;
    m_color->setObjectName(QStringLiteral("FontColor"));
    m_background = new TColorButton;
    m_background->setObjectName(QStringLiteral("BackgroundColor"));
    auto* colors = new QHBoxLayout;
    for (auto [button, caption] : {std::pair{m_color, QStringLiteral("Font Color")},
                                   std::pair{m_background, QStringLiteral("Background")}}) {
        auto* label = new QLabel(caption);
        label->setBuddy(button);
        colors->addWidget(label);
        colors->addWidget(button);
        colors->addSpacing(12);
        connect(button, &TColorButton::colorChanged, this, &TFontForm::updateSample);
    }
    colors->addStretch(1);

    auto* preview = new QGroupBox(QStringLiteral("Preview"));
    preview->setObjectName(QStringLiteral("GroupPreview"));
    auto* pv = new QVBoxLayout(preview);
    m_sample = new SampleBox;
    pv->addWidget(m_sample);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(colors);
    left->addWidget(preview);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addSpacing(8);
    top->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Name and size are set as text only; their lists are matched on first show, after the font
    // names are filled in.
    m_name->setText(start.name);
    m_size->setText(start.size);
    selectEntry(m_styleList, start.style);
    // The style field takes the list's wording of the matched entry, or stays empty when
    // start.style matches none.
    m_style->setText(m_styleList->currentItem() ? m_styleList->currentItem()->text() : QString());
    m_color->setColor(start.color);
    m_background->setColor(start.background);
    // Called directly because setColor emits nothing when a color equals the button's current one,
    // and an empty start text emits no textChanged.
    updateSample();
}

void TFontForm::setNameAndSizeOnly()
{
    // Style is forced to Regular and locked together with both colors, so choice() then reports
    // Regular and the starting colors.
    selectEntry(m_styleList, fontStyleEntries().front());
    m_style->setText(fontStyleEntries().front());
    for (QWidget* w : std::initializer_list<QWidget*>{m_style, m_styleList, m_color, m_background})
        w->setEnabled(false);
}

FontChoice TFontForm::choice() const
{
    FontChoice c;
    c.name = m_name->text();
    c.size = m_size->text();
    // The style comes from the list, not the field; with no current entry it falls back to
    // Regular.
    c.style = m_styleList->currentItem() ? m_styleList->currentItem()->text()
                                         : fontStyleEntries().front();
    c.color = m_color->color();
    c.background = m_background->color();
    return c;
}

QFont TFontForm::sampleFont() const
{
    // The cast holds because build creates m_sample as a SampleBox.
    return static_cast<SampleBox*>(m_sample)->font_;
}

void TFontForm::fillNames()
{
    QStringList names;
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families) {
        // Private families are skipped, so only fonts offered to users appear in the list.
        if (!QFontDatabase::isPrivateFamily(f))
            names << f;
    }
    names.sort(Qt::CaseInsensitive);
    // The blocker keeps clearing and refilling the list from emitting currentTextChanged for each
    // step.
    const QSignalBlocker block(m_nameList);
    m_nameList->clear();
    m_nameList->addItems(names);
}

void TFontForm::showEvent(QShowEvent* event)
{
    // The name list is filled and all lists matched on the first show only; later shows of the
    // same dialog keep the user's choices.
    if (!m_shown) {
        m_shown = true;
        fillNames();
        selectEntry(m_nameList, m_name->text());
        // Trimmed so that a size such as " 12" still matches the "12" entry.
        selectEntry(m_sizeList, m_size->text().trimmed());
        updateSample();
        adjustSize();
        if (QScreen* scr = screen())
            move(scr->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        m_ok->setFocus();
    }
    QDialog::showEvent(event);
}

void TFontForm::updateSample()
{
    auto* box = static_cast<SampleBox*>(m_sample);
    if (!box)
        return;
    QFont f(m_name->text());
    // A size being typed shows once it is one the editor can hold.
    if (!m_size->text().isEmpty()) {
        if (const std::optional<int> size = fontSizeOf(m_size->text(), nullptr))
            m_sampleSize = *size;
    }
    f.setPointSize(m_sampleSize);
    const QString style = m_style->text();
    // The style field is compared with exact, case-sensitive wording, unlike selectEntry, so
    // "bold" typed by hand draws regular.
    f.setItalic(style == QLatin1String("Italic") || style == QLatin1String("Bold Italic"));
    f.setBold(style == QLatin1String("Bold") || style == QLatin1String("Bold Italic"));
    box->font_ = f;
    box->color = m_color->color();
    box->background = m_background->color();
    box->update();
}

bool runFontDialog(QTextEdit* editor, QWidget* parent)
{
    if (!editor)
        return false;
    // The dialog lives on the stack and is destroyed on return; without a parent it is owned by
    // the editor's top window.
    TFontForm form(fontChoiceOf(editor), parent ? parent : editor->window());
    if (form.exec() != QDialog::Accepted)
        return false;
    const QString error = applyFontChoice(editor, form.choice());
    // A refused size still returns true, after only the family has been merged and the error
    // shown.
    if (!error.isEmpty())
        msg::standardError(editor->window(), error);
    editor->setFocus();
    return true;
}

} // namespace vumo
