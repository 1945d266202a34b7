/*
 * Builds the batch rename form and keeps it in step with one rule, from which it computes a plan
 * of new names. Each edit copies the rule, changes one part and passes it to setRule(), which
 * writes the controls and calls refresh(). refresh() recomputes the plan from the shelf's current
 * items, then updates the texts, the Rename button and the preview rows from it. apply() turns the
 * plan's changed entries into rename requests, closes the form and reports the outcome on the
 * shelf or in a toast with an undo.
 */
#include "shelf/KivDropAccent.h"
#include "shelf/views/KivDropRenameView.h"

#include "platform/UserDefaults.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropRenamer.h"
#include "shelf/KivDropShelf.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivHoverFeedback.h"
#include "ui/KivLabel.h"
#include "ui/KivPillButton.h"
#include "ui/KivPlatterHeader.h"
#include "ui/KivPressStyle.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quavelin {

namespace {

using Mode = KivDropRenameRule::Mode;

// A capsule that picks one of the two kinds of rule.
class ModeButton : public QAbstractButton {
public:
    ModeButton(const QString& title, QColor accent, QWidget* parent) : QAbstractButton(parent), m_accent(accent)
    {
        setText(title);
        setCheckable(true);
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy, a click here leaves the keyboard in the text field that has it.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.5 pen width, so the outline isn't cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const bool on = isChecked();
        p.setBrush(on ? KivTheme::withOpacity(m_accent, 0.32) : KivTheme::white(0.07));
        p.setPen(QPen(on ? m_accent : KivTheme::white(0.16), 1.5));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(KivTheme::font(12, QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_accent;
};

// The round minus and plus buttons beside the start number.
class StepButton : public QAbstractButton {
public:
    StepButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol)
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The button has no text, so this name is what a screen reader can announce.
        setAccessibleName(symbol == QLatin1String("minus") ? QStringLiteral("Start lower") : QStringLiteral("Start higher"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KivTheme::white(0.10));
        p.drawEllipse(QRectF(rect()));
        // Insets of 8.5 on both sides leave an 11 point symbol in the 28 point circle.
        SFSymbol::draw(p, m_symbol, QRectF(rect()).adjusted(8.5, 8.5, -8.5, -8.5), Qt::white, QFont::Bold);
    }

private:
    QString m_symbol;
};

// "Match upper and lower case", with its check box.
class CaseButton : public QAbstractButton {
public:
    CaseButton(QColor accent, QWidget* parent) : QAbstractButton(parent), m_accent(accent)
    {
        setCheckable(true);
        setText(QStringLiteral("Match upper and lower case"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        // An 18 point box, a 7 point gap and the text, measured in the font that paintEvent()
        // uses; the text there starts at 25, which is 18 + 7. The extra 2 make up for the fraction
        // that int() cuts off: a text 150.6 wide gives 175 + 2 = 177.
        return QSize(int(18 + 7 + QFontMetricsF(KivTheme::font(11, QFont::DemiBold)).horizontalAdvance(text())) + 2, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        SFSymbol::draw(p, on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), QRectF(0, 1, 18, 18),
                       on ? m_accent : KivTheme::white(0.6));
        p.setFont(KivTheme::font(11, QFont::DemiBold));
        p.setPen(Qt::white);
        p.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QColor m_accent;
};

// One line of the preview: the current name, an arrow, the new name and what blocks it.
class PreviewRow : public QWidget {
public:
    // The row keeps its own copy of the entry, so it can still paint after the view has replaced
    // its plan.
    PreviewRow(const QString& current, const KivDropRenameRule::PlanEntry& entry, QWidget* parent)
        : QWidget(parent), m_current(current), m_entry(entry)
    {
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(current + QStringLiteral(" → ") + entry.name + (entry.problem ? QStringLiteral(", ") + *entry.problem : QString()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KivTheme::white(0.05));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        const QFont text = KivTheme::font(11, QFont::DemiBold);
        const QFont problem = KivTheme::font(9, QFont::Bold);
        const double arrow = 9;
        double problemWidth = 0;
        if (m_entry.problem)
            problemWidth = QFontMetricsF(problem).horizontalAdvance(*m_entry.problem) + 8;
        // The arrows line up; the new name gives way to the problem.
        const double half = std::max(0.0, (width() - 16 - arrow - 16) / 2);
        const double newWidth = std::max(0.0, half - problemWidth);
        const QFontMetricsF fm(text);
        double x = 8;
        p.setFont(text);
        p.setPen(KivTheme::white(0.6));
        p.drawText(QRectF(x, 0, half, height()), Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(m_current, Qt::ElideMiddle, half));
        x += half + 8;
        SFSymbol::draw(p, QStringLiteral("arrow.right"), QRectF(x, (height() - arrow) / 2, arrow, arrow), KivTheme::white(0.4), QFont::Bold);
        x += arrow + 8;
        QColor color = Qt::white;
        // The problem is tested first, so a name that is unchanged but blocked still shows in red,
        // not in the dimmed white of a name that stays.
        if (m_entry.problem)
            color = KivTheme::red;
        else if (m_entry.name == m_current)
            color = KivTheme::white(0.6);
        p.setPen(color);
        p.drawText(QRectF(x, 0, newWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(m_entry.name, Qt::ElideMiddle, newWidth));
        if (m_entry.problem) {
            p.setFont(problem);
            p.setPen(KivTheme::red);
            p.drawText(QRectF(width() - 8 - problemWidth + 8, 0, problemWidth - 8, height()), Qt::AlignVCenter | Qt::AlignRight,
                       *m_entry.problem);
        }
    }

private:
    QString m_current;
    KivDropRenameRule::PlanEntry m_entry;
};

// The dialog's surface: a dark rounded card edged in the accent colour.
class Chrome : public QWidget {
public:
    // 520 is the view's 560 less its 20 point margin on either side. The height is left to the
    // layout, since the two modes need different room.
    Chrome(QColor accent, QWidget* parent) : QWidget(parent), m_accent(accent) { setFixedWidth(520); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(QColor(30, 31, 35, 250));
        p.setPen(QPen(KivTheme::withOpacity(m_accent, 0.45), 1));
        p.drawRoundedRect(r, 24, 24);
    }

private:
    QColor m_accent;
};

KivLabel* caption(const QString& text, QWidget* parent)
{
    return new KivLabel(text, KivTheme::font(10, QFont::DemiBold), KivTheme::white(0.6), parent);
}

QString fieldStyle(const QColor& accent)
{
    // The one argument fills both places marked %1. QColor::name() gives #rrggbb, so any
    // transparency of the accent is dropped here.
    return QStringLiteral("QLineEdit { background: rgba(0,0,0,89); color: white; border: 1px solid rgba(255,255,255,51);"
                          " border-radius: 10px; padding: 0 12px; selection-background-color: %1; }"
                          "QLineEdit:focus { border: 1.6px solid %1; }")
        .arg(accent.name());
}

QLineEdit* textField(const QString& prompt, const QColor& accent, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // The prompt is a placeholder and never becomes a value: while the name field shows "Trip
    // photos", the rule's name is still empty.
    field->setPlaceholderText(prompt);
    field->setFont(KivTheme::font(13, QFont::DemiBold));
    field->setFixedHeight(34);
    field->setStyleSheet(fieldStyle(accent));
    return field;
}

QWidget* titled(const QString& title, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(caption(title, box));
    // Adding the field to this layout makes it a child of the box, whatever parent it was created
    // with.
    column->addWidget(field);
    return box;
}

// The row, changes() and apply() all compare against this name, so the count in the status line
// matches the files that are sent for renaming. The comparison is exact: a change from "a.txt" to
// "A.txt" counts as a change.
QString currentName(const QUrl& url) { return QFileInfo(kivDropFilePath(url)).fileName(); }

} // namespace

// The widgets are built from top to bottom, and setRule() comes last. The accent is read once
// here, so a form that is already open keeps its colour.
KivDropRenameView::KivDropRenameView(KivDropShelf* shelf, QList<QUuid> ids, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_shelf(shelf), m_ids(std::move(ids)), m_onClose(std::move(onClose)), m_accent(KivDropAccent::current())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(560, 600);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    // Equal stretches above and below keep the card centred when its height changes with the mode.
    outer->addStretch(1);
    auto* chrome = new Chrome(m_accent, this);
    outer->addWidget(chrome, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(chrome);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(16);

    // 1. Header
    auto* header = new QWidget(chrome);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(new KivPlatterIcon(QStringLiteral("character.textbox"), m_accent, std::nullopt, 38, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new KivLabel(QStringLiteral("Batch Rename"), KivTheme::font(17, QFont::Bold), Qt::white, header));
    m_subtitle = new KivLabel(QString(), KivTheme::font(11, QFont::Medium), KivTheme::white(0.6), header);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    column->addWidget(header);

    // 2. Mode row
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    m_formatMode = new ModeButton(QStringLiteral("New name + number"), m_accent, chrome);
    m_replaceMode = new ModeButton(QStringLiteral("Find and replace"), m_accent, chrome);
    for (auto* b : {m_formatMode, m_replaceMode}) {
        KivPressStyle::apply(b, false, true);
        KivHoverFeedback::apply(b, 1.02, 0, KivHaptics::Level::click);
        modes->addWidget(b, 1);
    }
    // A checkable button flips its own state on a click. Clicking the mode that is already chosen
    // would therefore uncheck it, but setRule() runs on that click too and checks it again.
    connect(m_formatMode, &QAbstractButton::clicked, this, [this] { setMode(Mode::format); });
    connect(m_replaceMode, &QAbstractButton::clicked, this, [this] { setMode(Mode::replace); });
    column->addLayout(modes);

    // 3. Inputs
    auto* formatPage = new QWidget(chrome);
    auto* formatRow = new QHBoxLayout(formatPage);
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->setSpacing(10);
    m_name = textField(QStringLiteral("Trip photos"), m_accent, formatPage);
    formatRow->addWidget(titled(QStringLiteral("Name"), m_name, formatPage), 1);
    auto* startBox = new QWidget(formatPage);
    auto* startColumn = new QVBoxLayout(startBox);
    startColumn->setContentsMargins(0, 0, 0, 0);
    startColumn->setSpacing(5);
    startColumn->addWidget(caption(QStringLiteral("Start at"), startBox));
    auto* stepper = new QWidget(startBox);
    stepper->setFixedHeight(34);
    auto* stepRow = new QHBoxLayout(stepper);
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->setSpacing(6);
    m_minus = new StepButton(QStringLiteral("minus"), stepper);
    m_plus = new StepButton(QStringLiteral("plus"), stepper);
    QFont digits = KivTheme::font(13, QFont::Bold);
    m_start = new KivLabel(QString(), digits, Qt::white, stepper);
    m_start->setAlignment(Qt::AlignCenter);
    m_start->setMinimumWidth(30);
    stepRow->addWidget(m_minus);
    stepRow->addWidget(m_start);
    stepRow->addWidget(m_plus);
    for (auto* b : {m_minus, m_plus}) {
        KivPressStyle::apply(b, false, true);
        KivHoverFeedback::apply(b, 1.08, 0, KivHaptics::Level::click);
    }
    connect(m_minus, &QAbstractButton::clicked, this, [this] {
        // The handlers change a copy, because setRule() compares the new rule with m_rule to
        // notice a change of mode.
        KivDropRenameRule r = m_rule;
        // The start number stops at zero: from 0, the minus button gives max(0, -1) = 0.
        r.start = std::max<qint64>(0, r.start - 1);
        setRule(r);
    });
    connect(m_plus, &QAbstractButton::clicked, this, [this] {
        KivDropRenameRule r = m_rule;
        r.start += 1;
        setRule(r);
    });
    startColumn->addWidget(stepper);
    formatRow->addWidget(startBox);
    column->addWidget(formatPage);
    m_formatPage = formatPage;

    auto* replacePage = new QWidget(chrome);
    auto* replaceColumn = new QVBoxLayout(replacePage);
    replaceColumn->setContentsMargins(0, 0, 0, 0);
    replaceColumn->setSpacing(10);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    m_find = textField(QStringLiteral("IMG_"), m_accent, replacePage);
    m_replace = textField(QStringLiteral("Nothing"), m_accent, replacePage);
    pair->addWidget(titled(QStringLiteral("Find"), m_find, replacePage), 1);
    pair->addWidget(titled(QStringLiteral("Replace with"), m_replace, replacePage), 1);
    replaceColumn->addLayout(pair);
    m_case = new CaseButton(m_accent, replacePage);
    KivPressStyle::apply(m_case, false, true);
    connect(m_case, &QAbstractButton::clicked, this, [this] {
        KivDropRenameRule r = m_rule;
        // The rule is what gets flipped, not read back from the button; setRule() then sets the
        // check mark to match.
        r.caseSensitive = !r.caseSensitive;
        setRule(r);
    });
    replaceColumn->addWidget(m_case, 0, Qt::AlignLeft);
    column->addWidget(replacePage);
    m_replacePage = replacePage;

    // Makes one handler per text field: the member pointer says which string of the rule receives
    // the typed text.
    const auto edit = [this](QString KivDropRenameRule::*field) {
        return [this, field](const QString& text) {
            KivDropRenameRule r = m_rule;
            r.*field = text;
            setRule(r);
        };
    };
    // textEdited fires for the user's typing but not for setText(), so the values that setRule()
    // writes into the fields don't come back as edits.
    connect(m_name, &QLineEdit::textEdited, this, edit(&KivDropRenameRule::name));
    connect(m_find, &QLineEdit::textEdited, this, edit(&KivDropRenameRule::find));
    connect(m_replace, &QLineEdit::textEdited, this, edit(&KivDropRenameRule::replace));
    for (QLineEdit* f : {m_name, m_find, m_replace})
        connect(f, &QLineEdit::returnPressed, this, [this] {
            if (canRename())
                apply(m_plan);
        });

    // 4. Preview
    auto* preview = new QWidget(chrome);
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(6);
    previewColumn->addWidget(caption(QStringLiteral("Preview"), preview));
    m_scroll = new QScrollArea(preview);
    m_scroll->setFixedHeight(190);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: rgba(0,0,0,71); border-radius: 14px; }"
                                           "QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(8, 8, 8, 8);
    m_rows->setSpacing(4);
    // This stretch keeps a short list at the top and must remain the last item, because
    // rebuildPreview() inserts its rows before it.
    m_rows->addStretch(1);
    // The scroll area takes ownership of the host, which was created without a parent for that
    // reason.
    m_scroll->setWidget(rowsHost);
    previewColumn->addWidget(m_scroll);
    column->addWidget(preview);

    // 5. Footer
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    m_status = new KivLabel(QString(), KivTheme::font(11, QFont::Medium), KivTheme::white(0.65), chrome);
    footer->addWidget(m_status, 1);
    KivPillButtonOptions cancel;
    cancel.title = QStringLiteral("Cancel");
    cancel.fill = QColor(58, 60, 65);
    cancel.edge = KivTheme::white(0.4);
    cancel.fontSize = 12;
    cancel.horizontalPadding = 16;
    cancel.height = 38;
    cancel.hoverScale = 1.035;
    cancel.explanation = QStringLiteral("Close without renaming anything.");
    cancel.silent = true;
    m_cancel = new KivPillButton(cancel, [this] {
        if (m_onClose)
            m_onClose();
    }, chrome);
    // Starting from the Cancel options gives both buttons the same height, padding and font size;
    // only what differs is set below.
    KivPillButtonOptions rename = cancel;
    rename.title = QStringLiteral("Rename");
    rename.icon = QStringLiteral("checkmark");
    rename.fill = KivTheme::orange;
    rename.edge = KivTheme::orangeLight;
    rename.explanation = QStringLiteral("Rename the files now. Undo puts the old names back.");
    m_rename = new KivPillButton(rename, [this] {
        if (canRename())
            apply(m_plan);
    }, chrome);
    // refresh() finds this effect again through the button and uses it to dim the button while it
    // is disabled.
    m_rename->setGraphicsEffect(new QGraphicsOpacityEffect(m_rename));
    footer->addWidget(m_cancel);
    footer->addWidget(m_rename);
    column->addLayout(footer);

    if (m_shelf)
        connect(m_shelf, &KivDropShelf::itemsChanged, this, &KivDropRenameView::refresh);
    // This has to follow the creation of the controls, since it writes into the fields, buttons
    // and pages and fills in the first preview.
    setRule(KivDropRenameRule{});
}

QAbstractButton* KivDropRenameView::modeButton(Mode mode) const { return mode == Mode::format ? m_formatMode : m_replaceMode; }

// The one place where the rule changes. The controls are made to agree with it first, then
// refresh() derives the plan from it.
void KivDropRenameView::setRule(const KivDropRenameRule& rule)
{
    // The modes must be compared before the assignment below, after which they would be equal.
    const bool modeChanged = rule.mode != m_rule.mode;
    m_rule = rule;
    // Typing already changed the field; only other changes are written into it.
    for (auto [field, value] : {std::pair{m_name, &rule.name}, std::pair{m_find, &rule.find}, std::pair{m_replace, &rule.replace}})
        if (field->text() != *value)
            field->setText(*value);
    m_start->setText(QString::number(rule.start));
    // setChecked() doesn't emit clicked, so these calls don't set off the handlers that lead here.
    m_case->setChecked(rule.caseSensitive);
    m_formatMode->setChecked(rule.mode == Mode::format);
    m_replaceMode->setChecked(rule.mode == Mode::replace);
    // Only the inputs of the rule take room.
    m_formatPage->setVisible(rule.mode == Mode::format);
    m_replacePage->setVisible(rule.mode == Mode::replace);
    if (modeChanged)
        focus(rule.mode == Mode::format ? Field::name : Field::find);
    refresh();
}

void KivDropRenameView::setMode(Mode mode)
{
    KivDropRenameRule r = m_rule;
    r.mode = mode;
    setRule(r);
}

// Looks up the chosen ids on the shelf as it is now. The result follows the order of m_ids, not
// that of the shelf, and leaves out ids that are gone and items without a file address. With A, B
// and C chosen and B since removed, the plan is made for A and C. If the shelf itself is gone, the
// list is empty.
QList<KivDropRenameRule::File> KivDropRenameView::files() const
{
    QList<KivDropRenameRule::File> out;
    if (!m_shelf)
        return out;
    for (const QUuid& id : m_ids)
        for (const KivDropItem& item : m_shelf->items())
            if (item.id == id) {
                if (auto u = item.fileURL())
                    out << KivDropRenameRule::File{id, *u};
                break;
            }
    return out;
}

// Counts the entries whose new name differs from the present one. The plan also holds files that
// keep their name, so this can be less than its size.
int KivDropRenameView::changes() const
{
    int n = 0;
    for (const auto& e : m_plan)
        if (e.name != currentName(e.url))
            ++n;
    return n;
}

// An empty plan has no problem, as any_of() is false for an empty range.
bool KivDropRenameView::hasProblem() const
{
    return std::any_of(m_plan.begin(), m_plan.end(), [](const auto& e) { return e.problem.has_value(); });
}

QString KivDropRenameView::subtitle() const
{
    // This counts the planned files, including those that won't change, so it can differ from the
    // number in the status line.
    const qsizetype n = m_plan.size();
    return QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) + QStringLiteral(". Extensions always stay the same.");
}

QString KivDropRenameView::status() const
{
    // A problem goes before the count: with three changed names and one of them blocked, the line
    // asks for a correction and doesn't promise three renames.
    if (hasProblem())
        return QStringLiteral("Fix the names marked in red first.");
    const int n = changes();
    if (n > 0)
        return QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) + QStringLiteral(" will be renamed.");
    return QStringLiteral("Nothing changes yet.");
}

void KivDropRenameView::refresh()
{
    // The plan has to be renewed first, because the texts, the button's state and the preview
    // below are all read from it.
    m_plan = m_rule.plan(files());
    m_subtitle->setText(subtitle());
    m_status->setText(status());
    m_status->setColor(hasProblem() ? KivTheme::red : KivTheme::white(0.65));
    const bool enabled = canRename();
    m_rename->setEnabled(enabled);
    // The opacity only changes the look; setEnabled() above is what stops the clicks.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_rename->graphicsEffect()))
        effect->setOpacity(enabled ? 1.0 : 0.45);
    rebuildPreview();
}

// Throws all rows away and builds them again from m_plan, in its order, so that no row can show an
// outdated entry.
void KivDropRenameView::rebuildPreview()
{
    QWidget* host = m_scroll->widget();
    // Stopping at one item spares the stretch at the end.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        // A layout item doesn't own its widget, so each is deleted separately. Deleting the row at
        // once also takes it off the host before the new rows are added.
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const auto& entry : std::as_const(m_plan)) {
        auto* row = new PreviewRow(currentName(entry.url), entry, host);
        m_rows->insertWidget(at++, row);
        // A child added to a parent that is already visible starts out hidden.
        row->show();
    }
}

void KivDropRenameView::focus(Field field)
{
    // Any field other than name and find ends up at the replacement field.
    QLineEdit* target = field == Field::name ? m_name : field == Field::find ? m_find : m_replace;
    target->setFocus(Qt::OtherFocusReason);
}

std::optional<KivDropRenameView::Field> KivDropRenameView::focusedField() const
{
    // The window's focus widget, also while the window is not the active one.
    const QWidget* focused = window()->focusWidget();
    if (focused == m_name)
        return Field::name;
    if (focused == m_find)
        return Field::find;
    if (focused == m_replace)
        return Field::replace;
    return std::nullopt;
}

void KivDropRenameView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first field gets the keyboard on the first show only; later shows leave the focus where
    // the user put it.
    if (m_shown)
        return;
    m_shown = true;
    focus(m_rule.mode == Mode::format ? Field::name : Field::find);
}

// Receives the keys that the focused child didn't use. Escape closes the form, and Return renames
// if that is possible; otherwise the key is swallowed and not passed on.
void KivDropRenameView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_onClose)
            m_onClose();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (canRename())
            apply(m_plan);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Nothing is painted here, so with the translucent background the margin around the card stays
// clear.
void KivDropRenameView::paintEvent(QPaintEvent*) {}

// Collects the requests, renames, closes the form and then reports, in that order. The later steps
// work on local copies, since the form doesn't outlast the closing.
void KivDropRenameView::apply(const QList<KivDropRenameRule::PlanEntry>& plan)
{
    // This guarded pointer is separate from the view and turns null if the shelf is deleted, which
    // also serves the undo that may be chosen much later.
    QPointer<KivDropShelf> shelf = m_shelf;
    QList<KivDropRenamer::Request> requests;
    // Each request holds its own copy of the id, address and name. The plan passed in can be
    // m_plan itself, and refresh() replaces that when the shelf reports changed items. Files that
    // keep their name are left out.
    for (const auto& e : plan)
        if (e.name != currentName(e.url))
            requests << KivDropRenamer::Request{e.id, e.url, e.name};
    if (!shelf)
        return;
    const KivDropRenamer::Outcome outcome = KivDropRenamer::rename(requests, *shelf);
    // Closing deletes this view: nothing of it is used after here.
    auto close = m_onClose;
    if (close)
        close();
    // With no file renamed there is nothing to undo, so the shelf shows a line of text in place of
    // the toast. The reasons are added one after the other: the name that failed if the batch was
    // rolled back, then any stranded files.
    if (outcome.renamed.isEmpty()) {
        QString line = QStringLiteral("Nothing was renamed.");
        if (outcome.rolledBack && !outcome.failedName.isEmpty())
            line += QLatin1Char(' ') + outcome.failedName + QStringLiteral(" couldn't take its new name, so every file kept its own.");
        if (!outcome.stranded.isEmpty())
            line += QLatin1Char(' ') + KivDropRenamer::strandedLine(outcome.stranded);
        // The plain message gets 3.5. A rollback or stranded files make the line longer and more
        // important to read, so it gets 7.0.
        shelf->flash(line, outcome.stranded.isEmpty() && !outcome.rolledBack ? 3.5 : 7.0);
        return;
    }
    // The number comes from the files that were renamed, not from those requested.
    const qsizetype n = outcome.renamed.size();
    KivToastResult toast;
    toast.success = true;
    toast.title = QStringLiteral("Renamed ") + QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    toast.detail = QStringLiteral("Restore Names puts the old names back");
    toast.icon = QStringLiteral("character.textbox");
    // A shelf without a window leaves the toast's position at its default.
    if (shelf->window())
        toast.screenPoint = shelf->window()->frame().center();
    const QList<KivDropRenamer::Result> results = outcome.renamed;
    // The closure owns its list of results, because outcome ends with this method while the toast
    // lives on. The shelf is passed as it is at that moment and may be null by then.
    toast.undo = [results, shelf] { KivDropRenamer::undo(results, shelf); };
    toast.undoTitle = QStringLiteral("Restore Names");
    toast.undoIcon = QStringLiteral("arrow.uturn.backward");
    toast.undoHelp = QStringLiteral("Give the files their old names again.");
    toast.kind = KivToastKind::shelves;
    toast.duration = 3;
    KivDropActionToast::shared().show(toast);
}

} // namespace quavelin
