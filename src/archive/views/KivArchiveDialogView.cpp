/*
 * Builds two dialogs as widgets: one edits the choices for a new archive, the other asks for the
 * password of a locked one. In the first, the model's options hold the state. The constructor
 * copies them into the controls, a shared handler copies the controls back after a change, and
 * sync() then derives texts, enabled states and the Make button from the model. The second keeps
 * its state in the password field itself. Neither closes itself: both report through the callbacks
 * they were given, and buttons and keyboard shortcuts lead to the same actions.
 */
#include "archive/views/KivArchiveDialogView.h"

#include "ui/KivLabel.h"
#include "ui/KivPillButton.h"
#include "ui/KivPlatterHeader.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quavelin {

namespace {

// The dark look of the stock controls on the dialog sheet.
QString formStyle()
{
    // The three # rules match by object name, so a label gets its look only when the dialog names
    // it "note", "problem" or "place". Renaming one here without the matching setObjectName call
    // drops the styling with no error. The disabled rules matter because sync() greys out controls
    // that the chosen format can't use.
    return QStringLiteral(
        "QWidget { color: white; font-family: Inter; font-size: 13px; }"
        "QLabel#note { color: rgba(255,255,255,184); font-size: 11px; }"
        "QLabel#problem { color: rgb(240,136,78); font-size: 11px; font-weight: 600; }"
        "QLabel#place { color: white; font-size: 12px; font-weight: 600; background: rgba(255,255,255,18);"
        " border: 1px solid rgba(255,255,255,46); border-radius: 17px; padding: 0 12px; min-height: 32px; }"
        "QComboBox, QLineEdit, QSpinBox { background: rgba(255,255,255,18); border: 1px solid rgba(255,255,255,46);"
        " border-radius: 15px; padding: 4px 12px; min-height: 22px; }"
        "QLineEdit:focus { border-color: rgb(255,170,107); }"
        "QComboBox QAbstractItemView { background: rgb(34,34,34); selection-background-color: rgb(232,85,32); }"
        "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px; border: 1px solid rgba(255,255,255,90);"
        " background: rgb(47,47,47); }"
        "QCheckBox::indicator:checked { background: rgb(232,85,32); border-color: rgb(240,136,78); }"
        "QComboBox:disabled, QLineEdit:disabled, QSpinBox:disabled { color: rgba(255,255,255,90); background: rgba(255,255,255,8); }"
        "QCheckBox:disabled { color: rgba(255,255,255,90); }"
        "QCheckBox::indicator:disabled { background: rgb(38,38,38); border-color: rgba(255,255,255,40); }");
}

// Gathers what the pill buttons of both dialogs share. The hover growth and the silent flag are
// fixed here. Options not set here, such as width and pulse, keep their defaults until a caller
// changes them.
KivPillButtonOptions pill(const QString& title, std::optional<QString> icon, QColor fill, QColor edge, double fontSize,
                          double padding, double height, QString explanation)
{
    KivPillButtonOptions o;
    o.title = title;
    o.icon = std::move(icon);
    o.fill = fill;
    o.edge = edge;
    o.fontSize = fontSize;
    o.horizontalPadding = padding;
    o.height = height;
    o.hoverScale = 1.035;
    o.explanation = std::move(explanation);
    o.silent = true;
    return o;
}

// A button that cannot be used yet is drawn at 45 %.
KivPillButtonOptions dimmed(KivPillButtonOptions o, bool dim)
{
    // The options arrive by value, so the caller's own copy keeps its full colours. This changes
    // the look alone; the callers also disable the button.
    if (dim) {
        o.fill = KivTheme::withOpacity(o.fill, 0.45);
        o.edge = KivTheme::withOpacity(o.edge, 0.45);
        o.pulse.reset();
    }
    return o;
}

// The sheet fades in from nothing and grows from 94 % as it comes on screen.
void appearIn(QWidget* root, KivDialogFoundation* sheet)
{
    // The animation belongs to the view, so closing the dialog halfway ends it too and no tick
    // reaches a deleted view.
    auto* grow = new QVariantAnimation(root);
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    grow->setDuration(420);
    grow->setEasingCurve(KivCurve::feedback(0.42).easing());
    // Scale and opacity share one t: at 0.5 the sheet stands at 0.94 + 0.03 = 0.97 of its size and
    // the window at half opacity. window() is asked again at each tick, since the view may be put
    // into its panel after its constructor has run.
    auto apply = [root, sheet](double t) {
        KivSurfaceEffect::of(sheet)->setTransform(KivSurfaceSlot::card, {0.94 + 0.06 * t, 0, {}});
        // The panel the view sits in, once it is in one.
        root->window()->setWindowOpacity(t);
    };
    // Applied once by hand, so the sheet already has its starting size before the first tick.
    apply(0);
    QObject::connect(grow, &QVariantAnimation::valueChanged, root, [apply](const QVariant& v) { apply(v.toDouble()); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// Leaves a see-through margin around the sheet. SetFixedSize ties the view to its layout's size
// hint, so the dialog resizes itself when a label appears, goes or wraps differently. Adding the
// sheet to the layout also makes it a child of the view.
QWidget* padded(QWidget* root, QWidget* sheet, double padding)
{
    root->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(root);
    const int p = int(padding);
    outer->setContentsMargins(p, p, p, p);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(sheet);
    return root;
}

QString levelTitle(KivArchiveLevel l)
{
    // There is no default case, so a compiler that checks enum switches can point out a level
    // without a title. The empty text after the switch serves values outside the enum.
    switch (l) {
    case KivArchiveLevel::store: return QStringLiteral("Store");
    case KivArchiveLevel::fast: return QStringLiteral("Fast");
    case KivArchiveLevel::normal: return QStringLiteral("Normal");
    case KivArchiveLevel::best: return QStringLiteral("Best");
    }
    return {};
}

QString methodTitle(KivArchiveMethod m)
{
    // As with the levels, a new method needs its own case here, or its entry in the box has no
    // text.
    switch (m) {
    case KivArchiveMethod::lzma2: return QStringLiteral("LZMA2");
    case KivArchiveMethod::ppmd: return QStringLiteral("PPMd");
    case KivArchiveMethod::bzip2: return QStringLiteral("BZip2");
    case KivArchiveMethod::deflate: return QStringLiteral("Deflate");
    }
    return {};
}

// Tooltip of the Make button while nothing is wrong; otherwise sync() puts the problem in its
// place.
const QString makeHelp = QStringLiteral("Make the archive now. Return does the same.");

} // namespace

// Joins the text from the model's present state, so sync() can call it again after a change. With
// the one file /docs/report.pdf, no folder chosen, no shelf and the originals kept, it gives
// "report.pdf. It's saved next to the originals. Your files stay as they are."
QString KivArchiveDialogView::subtitle(const KivArchiveDialogModel& model)
{
    const QStringList& files = model.files();
    // first() needs a list that isn't empty, which the test for exactly one file ensures. An empty
    // list reads "0 items".
    QString s = files.size() == 1 ? QFileInfo(files.first()).fileName() : QStringLiteral("%1 items").arg(files.size());
    s += QStringLiteral(". It's saved ");
    s += model.options.saveTo ? QStringLiteral("in ") + QFileInfo(*model.options.saveTo).fileName() : QStringLiteral("next to the originals");
    if (model.onShelf())
        s += QStringLiteral(" and added to this shelf");
    s += QStringLiteral(". ");
    s += model.options.trashOriginals ? QStringLiteral("The originals then go to the Trash.") : QStringLiteral("Your files stay as they are.");
    return s;
}

// The steps depend on their order: build the controls, fill them from the model, connect them,
// then sync and start the entrance. The model is kept as a raw pointer and used without a null
// test, so it must exist and outlive the view. onCancel isn't stored in a member: the Cancel
// button and the Escape shortcut hold their own copies.
KivArchiveDialogView::KivArchiveDialogView(KivArchiveDialogModel* model, std::function<void()> onCancel,
                                           std::function<void(const KivArchiveOptions&)> onMake, QWidget* parent)
    : QWidget(parent), m_model(model), m_onMake(std::move(onMake))
{
    auto* body = new QWidget;
    body->setStyleSheet(formStyle());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_header = new KivDialogHeader(QStringLiteral("archivebox.fill"), QStringLiteral("Make an archive"), subtitle(*model),
                                   KivTheme::orange);
    column->addWidget(m_header);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_format = new QComboBox;
    // The title is for display and the raw value is kept as item data. Filling and reading the box
    // go by that data, so titles and order can change without touching the code below.
    for (KivArchiveFormat f : KivArchiveDialogModel::formats()) {
        m_format->addItem(KivArchiveFormats::title(f), rawValue(f));
        // A format that can't be used stays in the list and can still be picked. Its reason is the
        // entry's tooltip, and sync() shows it under the box once the format is picked.
        if (auto reason = KivArchiveFormats::unavailableReason(f))
            m_format->setItemData(m_format->count() - 1, *reason, Qt::ToolTipRole);
    }
    form->addRow(QStringLiteral("Format"), m_format);
    m_explanation = new QLabel;
    m_explanation->setObjectName(QStringLiteral("note"));
    m_explanation->setWordWrap(true);
    // The empty label keeps the note in the field column, right under the box it explains. Added
    // without a label, it would span both columns.
    form->addRow(QString(), m_explanation);

    m_level = new QComboBox;
    for (KivArchiveLevel l : allArchiveLevels)
        m_level->addItem(levelTitle(l), rawValue(l));
    form->addRow(QStringLiteral("Compression"), m_level);
    m_method = new QComboBox;
    for (KivArchiveMethod m : allArchiveMethods)
        m_method->addItem(methodTitle(m), rawValue(m));
    form->addRow(QStringLiteral("Method"), m_method);

    m_lock = new QCheckBox(QStringLiteral("Lock with a password"));
    form->addRow(QString(), m_lock);
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    form->addRow(QStringLiteral("Password"), m_password);
    m_lockKind = new QComboBox;
    for (KivArchiveLock l : allArchiveLocks)
        m_lockKind->addItem(lockTitle(l), rawValue(l));
    form->addRow(QStringLiteral("Lock"), m_lockKind);
    m_hideNames = new QCheckBox(QStringLiteral("Hide the file names too"));
    form->addRow(QString(), m_hideNames);

    m_split = new QComboBox;
    for (KivArchiveSplit s : allArchiveSplits) {
        // splitTitle() belongs to the options, so a throwaway set with just the split changed is
        // asked for the text. Custom gets a plain word, as its size has a box of its own beside
        // this one.
        KivArchiveOptions o;
        o.split = s;
        m_split->addItem(s == KivArchiveSplit::custom ? QStringLiteral("Custom") : o.splitTitle(), rawValue(s));
    }
    auto* splitRow = new QHBoxLayout;
    splitRow->addWidget(m_split, 1);
    m_customMB = new QSpinBox;
    // The upper limit is 1024 × 1024 MB. The clamp that fills this box further down uses the same
    // two limits, so change them together.
    m_customMB->setRange(1, 1048576);
    m_customMB->setSuffix(QStringLiteral(" MB"));
    splitRow->addWidget(m_customMB);
    form->addRow(QStringLiteral("Split into pieces"), splitRow);

    m_each = new QCheckBox(QStringLiteral("One archive for each item"));
    m_leaveOut = new QCheckBox(QStringLiteral("Leave out Mac-only files"));
    m_verify = new QCheckBox(QStringLiteral("Check the archive when it's done"));
    m_trash = new QCheckBox(QStringLiteral("Move the originals to the Trash"));
    for (QCheckBox* c : {m_each, m_leaveOut, m_verify, m_trash})
        form->addRow(QString(), c);

    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(8);
    m_saveTo = new QLabel;
    m_saveTo->setObjectName(QStringLiteral("place"));
    placeRow->addWidget(m_saveTo, 1);
    auto* choose = new KivPillButton(
        pill(QStringLiteral("Choose…"), QStringLiteral("folder"), KivTheme::white(0.08), KivTheme::orangeLight, 11.5, 16, 34,
             QStringLiteral("Pick any folder for the archive.")),
        [this] {
            QFileDialog dialog(this, QStringLiteral("Save to"));
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save Here"));
            // Starts in the folder picked before, else in the one that holds the first item. With
            // neither, the dialog opens where Qt chooses.
            if (m_model->options.saveTo)
                dialog.setDirectory(*m_model->options.saveTo);
            else if (!m_model->files().isEmpty())
                dialog.setDirectory(QFileInfo(m_model->files().first()).absolutePath());
            // Cancelling leaves the earlier folder, or the lack of one, as it was.
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                m_model->options.saveTo = dialog.selectedFiles().first();
            // The folder lives in the model alone: the label just shows it, and the shared handler
            // below doesn't write it. So sync() is called by hand to update the label and the
            // header.
            sync();
        });
    placeRow->addWidget(choose);
    form->addRow(QStringLiteral("Save to"), placeRow);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    buttons->addWidget(m_problem, 1);
    auto* cancel = new KivPillButton(pill(QStringLiteral("Cancel"), QStringLiteral("xmark"), KivTheme::withOpacity(KivTheme::red, 0.16),
                                          KivTheme::red, 13, 16, 44, QStringLiteral("Close without making anything.")),
                                     [onCancel] {
                                         if (onCancel)
                                             onCancel();
                                     });
    // Made with blank options, because sync() gives it its title, colours, tooltip and enabled
    // state before the constructor ends.
    m_make = new KivPillButton(KivPillButtonOptions{}, [this] { make(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_make);
    column->addLayout(buttons);

    m_sheet = new KivDialogFoundation(sheetWidth, std::nullopt, KivTheme::orange, body);
    padded(this, m_sheet, padding);
    KivTooltips::install(this);
    // A QShortcut covers the whole window by default, so Escape works whichever control of the
    // dialog has the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    // Qt treats the main Return key and the keypad's Enter as two keys, so each gets its own
    // shortcut. A disabled Make button doesn't hold these back; make() does its own check.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] { make(); });

    // Show the model's choices.
    const KivArchiveOptions& o = model->options;
    // The controls must be filled before they are connected. Otherwise this first setter could run
    // the handler, which would copy the still unfilled controls over the model, for example the
    // unticked Trash box over trashOriginals. As o refers to the model's own options, the lines
    // below would then read the overwritten values.
    m_format->setCurrentIndex(m_format->findData(rawValue(o.format)));
    m_level->setCurrentIndex(m_level->findData(rawValue(o.level)));
    m_method->setCurrentIndex(m_method->findData(rawValue(o.method)));
    // The lock switch is a field of the model, not of its options, so a typed password can stay in
    // the options while the lock is off.
    m_lock->setChecked(model->locked);
    m_password->setText(o.password);
    m_lockKind->setCurrentIndex(m_lockKind->findData(rawValue(o.lock)));
    m_hideNames->setChecked(o.encryptNames);
    m_split->setCurrentIndex(m_split->findData(rawValue(o.split)));
    // Clamped in 64 bits before the cast, because a 32-bit int would turn 4294967396 into 100. A
    // value of 0 shows as 1. The model keeps its own number until a control changes.
    m_customMB->setValue(int(std::clamp<qint64>(o.customSplitMB, 1, 1048576)));
    m_each->setChecked(o.eachSeparately);
    m_leaveOut->setChecked(o.leaveOutMacFiles);
    m_verify->setChecked(o.verify);
    m_trash->setChecked(o.trashOriginals);

    // One handler copies the controls into the model, whichever of them changed. Disabled controls
    // are read as well, so a choice survives a switch to a format that can't use it: tick the
    // lock, change to a format without passwords and back, and the tick is still there.
    auto changed = [this] {
        KivArchiveOptions& opts = m_model->options;
        // If the raw value can't be turned back into a format, zip is taken. Level, method and
        // split fall back in the same way.
        opts.format = archiveFormatFromRaw(m_format->currentData().toString()).value_or(KivArchiveFormat::zip);
        opts.level = archiveLevelFromRaw(m_level->currentData().toString()).value_or(KivArchiveLevel::normal);
        opts.method = archiveMethodFromRaw(m_method->currentData().toString()).value_or(KivArchiveMethod::lzma2);
        m_model->locked = m_lock->isChecked();
        opts.password = m_password->text();
        // The text must match the raw value of aes256 that was stored in the box above; anything
        // else counts as the standard lock.
        opts.lock = m_lockKind->currentData().toString() == QLatin1String("aes256") ? KivArchiveLock::aes256 : KivArchiveLock::standard;
        opts.encryptNames = m_hideNames->isChecked();
        opts.split = archiveSplitFromRaw(m_split->currentData().toString()).value_or(KivArchiveSplit::off);
        opts.customSplitMB = m_customMB->value();
        opts.eachSeparately = m_each->isChecked();
        opts.leaveOutMacFiles = m_leaveOut->isChecked();
        opts.verify = m_verify->isChecked();
        opts.trashOriginals = m_trash->isChecked();
        sync();
    };
    // Qt lets a slot take fewer arguments than its signal sends, so the same handler serves index,
    // tick, text and number changes.
    for (QComboBox* c : {m_format, m_level, m_method, m_lockKind, m_split})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* c : {m_lock, m_hideNames, m_each, m_leaveOut, m_verify, m_trash})
        connect(c, &QCheckBox::toggled, this, changed);
    // Fires while typing, not at the end of editing, so the problem text and the Make button keep
    // up with the field.
    connect(m_password, &QLineEdit::textChanged, this, changed);
    connect(m_customMB, &QSpinBox::valueChanged, this, changed);
    // The setters above ran before the connections, so texts and enabled states have yet to be
    // derived.
    sync();
    appearIn(this, m_sheet);
}

void KivArchiveDialogView::make()
{
    // The problem is asked for again here, since Return and Enter don't pass through the button.
    // The callback gets finalOptions(), not the raw options, which may hold choices the format
    // can't use.
    if (!m_model->problem() && m_onMake)
        m_onMake(m_model->finalOptions());
}

// Derives what is shown from the model. It enables, hides and labels controls but doesn't change a
// value the shared handler listens to, so the handler can call it without starting a loop.
void KivArchiveDialogView::sync()
{
    const KivArchiveOptions& o = m_model->options;
    m_header->subtitleLabel()->setText(subtitle(*m_model));
    // An unavailable format shows its reason in place of its description.
    m_explanation->setText(KivArchiveFormats::unavailableReason(o.format).value_or(KivArchiveFormats::explanation(o.format)));
    m_level->setEnabled(KivArchiveFormats::supportsLevel(o.format));
    // The method counts for 7z alone, and storing compresses nothing, so there is no method to
    // choose at that level.
    m_method->setEnabled(o.format == KivArchiveFormat::sevenZip && o.level != KivArchiveLevel::store);
    // The password controls build on one another: the format must support passwords, then the lock
    // must be ticked, then the format decides the rest. A locked zip enables the password and the
    // lock kind but not hidden names; a locked 7z enables the password and hidden names but not
    // the lock kind.
    const bool passwords = KivArchiveFormats::supportsPassword(o.format);
    m_lock->setEnabled(passwords);
    m_password->setEnabled(passwords && m_model->locked);
    m_lockKind->setEnabled(passwords && m_model->locked && o.format == KivArchiveFormat::zip);
    m_hideNames->setEnabled(passwords && m_model->locked && (o.format == KivArchiveFormat::sevenZip || o.format == KivArchiveFormat::rar));
    m_split->setEnabled(KivArchiveFormats::supportsSplit(o.format));
    // The size box is hidden for the fixed sizes, but its number stays in the model and is back
    // when Custom is picked again.
    m_customMB->setVisible(o.split == KivArchiveSplit::custom);
    // With a single item, one archive for each item would make no difference.
    m_each->setEnabled(m_model->files().size() > 1);
    m_leaveOut->setEnabled(KivArchiveFormats::supportsLeaveOut(o.format));
    m_saveTo->setText(o.saveTo ? QFileInfo(*o.saveTo).fileName() : QStringLiteral("Next to the originals"));

    // Asked once, so the message, the tooltip, the dimming and the enabled state below agree with
    // one another.
    const auto problem = m_model->problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    // Built anew from the full colours at each call, so no dimming is carried over from the state
    // before.
    KivPillButtonOptions makeOptions = pill(QStringLiteral("Make ") + KivArchiveFormats::title(o.format), QStringLiteral("archivebox.fill"),
                                            KivTheme::orange, KivTheme::orangeLight, 15, 28, 48, problem.value_or(makeHelp));
    // A fixed width keeps the buttons from shifting when the format's title in the text gets
    // longer or shorter.
    makeOptions.width = 220;
    if (!problem)
        makeOptions.pulse = KivTheme::orange;
    m_make->setOptions(dimmed(makeOptions, problem.has_value()));
    m_make->setEnabled(!problem);
}

// ---- Password prompt

QString KivArchivePasswordView::subtitle(const QString& archive, int count)
{
    // The count includes the named archive: a.zip with 3 gives "a.zip and 2 more need a password.
    // The same one is tried for each." A count of 0 reads like a single archive.
    const QString name = QFileInfo(archive).fileName();
    if (count <= 1)
        return name + QStringLiteral(" needs its password to open.");
    return name + QStringLiteral(" and %1 more need a password. The same one is tried for each.").arg(count - 1);
}

// Shares the style, margins and entrance of the dialog above, but has no model: the archive and
// the count serve the header text and aren't kept. Either callback may be empty, as both are
// tested before they are called.
KivArchivePasswordView::KivArchivePasswordView(const QString& archive, int count, std::function<void()> onCancel,
                                               std::function<void(const QString&)> onOpen, QWidget* parent)
    : QWidget(parent), m_onOpen(std::move(onOpen))
{
    auto* body = new QWidget;
    body->setStyleSheet(formStyle());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new KivDialogHeader(QStringLiteral("lock.fill"), QStringLiteral("This archive is locked"),
                                          subtitle(archive, count), KivTheme::gold));
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    column->addWidget(m_password);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new KivPillButton(pill(QStringLiteral("Cancel"), std::nullopt, QColor(58, 60, 65), KivTheme::white(0.4), 12, 16, 38,
                                      QStringLiteral("Leave it closed.")),
                                 [onCancel] {
                                     if (onCancel)
                                         onCancel();
                                 });
    // Blank until the sync() call below gives it its title and its dimmed first state.
    m_open = new KivPillButton(KivPillButtonOptions{}, [this] { open(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_open);
    column->addLayout(buttons);

    auto* sheet = new KivDialogFoundation(sheetWidth, std::nullopt, KivTheme::gold, body);
    padded(this, sheet, padding);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] { open(); });
    // Typing the first character enables Open, and clearing the field disables it again.
    connect(m_password, &QLineEdit::textChanged, this, &KivArchivePasswordView::sync);
    sync();
    // The view isn't on screen yet; Qt remembers the request and gives the field the focus once it
    // is shown.
    m_password->setFocus();
    appearIn(this, sheet);
}

// Return and Enter come here even while the Open button is disabled, so the test for an empty
// field is needed here too.
void KivArchivePasswordView::open()
{
    // Exactly as typed: a password of spaces is a password.
    if (!m_password->text().isEmpty() && m_onOpen)
        m_onOpen(m_password->text());
}

void KivArchivePasswordView::sync()
{
    // Not trimmed, to agree with open(): a single space already enables the button.
    const bool empty = m_password->text().isEmpty();
    const KivPillButtonOptions o = pill(QStringLiteral("Open"), QStringLiteral("lock.open.fill"), KivTheme::orange, KivTheme::orangeLight, 12,
                                        16, 38,
                                        empty ? QStringLiteral("Type the password first.") : QStringLiteral("Unpack it into a new folder beside it."));
    // The colours show the state and setEnabled enforces it for clicks, so both must follow the
    // same flag.
    m_open->setOptions(dimmed(o, empty));
    m_open->setEnabled(!empty);
}

} // namespace quavelin
