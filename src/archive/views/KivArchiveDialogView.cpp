#include "archive/views/KivArchiveDialogView.h"

#include "ui/KivTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quavelin {

namespace {

// The dark palette for the stock controls inside the archive panel.
QString panelStyle()
{
    return QStringLiteral(
        "QWidget { color: white; font-family: Inter; font-size: 13px; }"
        "QLabel#heading { font-size: 17px; font-weight: 800; }"
        "QLabel#note { color: rgba(255,255,255,166); font-size: 11px; }"
        "QLabel#problem { color: rgb(255,77,87); font-size: 11px; }"
        "QComboBox, QLineEdit, QSpinBox { background: rgb(47,47,47); border: 1px solid rgba(255,255,255,36);"
        " border-radius: 8px; padding: 4px 8px; min-height: 22px; }"
        "QComboBox QAbstractItemView { background: rgb(34,34,34); selection-background-color: rgb(232,85,32); }"
        "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px; border: 1px solid rgba(255,255,255,90);"
        " background: rgb(47,47,47); }"
        "QCheckBox::indicator:checked { background: rgb(232,85,32); border-color: rgb(240,136,78); }"
        "QPushButton { background: rgb(52,56,62); border: 1px solid rgba(255,255,255,36); border-radius: 16px;"
        " padding: 6px 18px; min-height: 20px; }"
        "QPushButton#make { background: rgb(232,85,32); border-color: rgb(240,136,78); font-weight: 700; }"
        "QPushButton:disabled { color: rgba(255,255,255,90); }"
        "QComboBox:disabled, QLineEdit:disabled, QSpinBox:disabled { color: rgba(255,255,255,90); background: rgb(38,38,38); }"
        "QCheckBox:disabled { color: rgba(255,255,255,90); }"
        "QCheckBox::indicator:disabled { background: rgb(38,38,38); border-color: rgba(255,255,255,40); }");
}

void paintPanel(QWidget* w)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(w->rect()).adjusted(1, 1, -1, -1), 24, 24);
    p.fillPath(shape, KivTheme::bg1);
    QColor edge = KivTheme::orange;
    edge.setAlphaF(0.78f);
    p.setPen(QPen(edge, 2));
    p.drawPath(shape);
}

QString levelTitle(KivArchiveLevel l)
{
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
    switch (m) {
    case KivArchiveMethod::lzma2: return QStringLiteral("LZMA2");
    case KivArchiveMethod::ppmd: return QStringLiteral("PPMd");
    case KivArchiveMethod::bzip2: return QStringLiteral("BZip2");
    case KivArchiveMethod::deflate: return QStringLiteral("Deflate");
    }
    return {};
}

} // namespace

KivArchiveDialogView::KivArchiveDialogView(KivArchiveDialogModel* model, std::function<void()> onCancel,
                                           std::function<void(const KivArchiveOptions&)> onMake, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(panelStyle());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(12);

    auto* heading = new QLabel(model->files().size() == 1 ? QFileInfo(model->files().first()).fileName()
                                                          : QStringLiteral("%1 items").arg(model->files().size()));
    heading->setObjectName(QStringLiteral("heading"));
    outer->addWidget(heading);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    m_format = new QComboBox;
    for (KivArchiveFormat f : KivArchiveDialogModel::formats()) {
        m_format->addItem(KivArchiveFormats::title(f), rawValue(f));
        if (auto reason = KivArchiveFormats::unavailableReason(f))
            m_format->setItemData(m_format->count() - 1, *reason, Qt::ToolTipRole);
    }
    form->addRow(QStringLiteral("Format"), m_format);
    m_explanation = new QLabel;
    m_explanation->setObjectName(QStringLiteral("note"));
    m_explanation->setWordWrap(true);
    form->addRow(QString(), m_explanation);

    m_level = new QComboBox;
    for (KivArchiveLevel l : allArchiveLevels)
        m_level->addItem(levelTitle(l), rawValue(l));
    form->addRow(QStringLiteral("Level"), m_level);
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
        KivArchiveOptions o;
        o.split = s;
        m_split->addItem(s == KivArchiveSplit::custom ? QStringLiteral("Custom") : o.splitTitle(), rawValue(s));
    }
    auto* splitRow = new QHBoxLayout;
    splitRow->addWidget(m_split, 1);
    m_customMB = new QSpinBox;
    m_customMB->setRange(1, 1048576);
    m_customMB->setSuffix(QStringLiteral(" MB"));
    splitRow->addWidget(m_customMB);
    form->addRow(QStringLiteral("Split"), splitRow);

    m_each = new QCheckBox(QStringLiteral("One archive for each item"));
    m_leaveOut = new QCheckBox(QStringLiteral("Leave out Mac files"));
    m_verify = new QCheckBox(QStringLiteral("Test the archive when it's made"));
    m_trash = new QCheckBox(QStringLiteral("Move the originals to the Trash"));
    for (QCheckBox* c : {m_each, m_leaveOut, m_verify, m_trash})
        form->addRow(QString(), c);
    m_saveTo = new QPushButton;
    form->addRow(QStringLiteral("Save to"), m_saveTo);
    outer->addLayout(form);

    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    outer->addWidget(m_problem);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    m_make = new QPushButton(QStringLiteral("Make"));
    m_make->setObjectName(QStringLiteral("make"));
    m_make->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_make);
    outer->addLayout(buttons);

    // Show the model's choices.
    const KivArchiveOptions& o = model->options;
    m_format->setCurrentIndex(m_format->findData(rawValue(o.format)));
    m_level->setCurrentIndex(m_level->findData(rawValue(o.level)));
    m_method->setCurrentIndex(m_method->findData(rawValue(o.method)));
    m_lock->setChecked(model->locked);
    m_password->setText(o.password);
    m_lockKind->setCurrentIndex(m_lockKind->findData(rawValue(o.lock)));
    m_hideNames->setChecked(o.encryptNames);
    m_split->setCurrentIndex(m_split->findData(rawValue(o.split)));
    m_customMB->setValue(int(std::clamp<qint64>(o.customSplitMB, 1, 1048576)));
    m_each->setChecked(o.eachSeparately);
    m_leaveOut->setChecked(o.leaveOutMacFiles);
    m_verify->setChecked(o.verify);
    m_trash->setChecked(o.trashOriginals);

    auto changed = [this] {
        KivArchiveOptions& opts = m_model->options;
        opts.format = archiveFormatFromRaw(m_format->currentData().toString()).value_or(KivArchiveFormat::zip);
        opts.level = archiveLevelFromRaw(m_level->currentData().toString()).value_or(KivArchiveLevel::normal);
        opts.method = archiveMethodFromRaw(m_method->currentData().toString()).value_or(KivArchiveMethod::lzma2);
        m_model->locked = m_lock->isChecked();
        opts.password = m_password->text();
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
    for (QComboBox* c : {m_format, m_level, m_method, m_lockKind, m_split})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* c : {m_lock, m_hideNames, m_each, m_leaveOut, m_verify, m_trash})
        connect(c, &QCheckBox::toggled, this, changed);
    connect(m_password, &QLineEdit::textChanged, this, changed);
    connect(m_customMB, &QSpinBox::valueChanged, this, changed);
    connect(m_saveTo, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Save to"));
        if (!folder.isEmpty())
            m_model->options.saveTo = folder;
        sync();
    });
    connect(cancel, &QPushButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    connect(m_make, &QPushButton::clicked, this, [this, onMake] {
        if (!m_model->problem() && onMake)
            onMake(m_model->finalOptions());
    });
    sync();
}

void KivArchiveDialogView::sync()
{
    const KivArchiveOptions& o = m_model->options;
    m_explanation->setText(KivArchiveFormats::explanation(o.format));
    m_level->setEnabled(KivArchiveFormats::supportsLevel(o.format));
    m_method->setEnabled(o.format == KivArchiveFormat::sevenZip && o.level != KivArchiveLevel::store);
    const bool passwords = KivArchiveFormats::supportsPassword(o.format);
    m_lock->setEnabled(passwords);
    m_password->setEnabled(passwords && m_model->locked);
    m_lockKind->setEnabled(passwords && m_model->locked && o.format == KivArchiveFormat::zip);
    m_hideNames->setEnabled(passwords && m_model->locked && (o.format == KivArchiveFormat::sevenZip || o.format == KivArchiveFormat::rar));
    m_split->setEnabled(KivArchiveFormats::supportsSplit(o.format));
    m_customMB->setVisible(o.split == KivArchiveSplit::custom);
    m_each->setEnabled(m_model->files().size() > 1);
    m_leaveOut->setEnabled(KivArchiveFormats::supportsLeaveOut(o.format));
    m_saveTo->setText(o.saveTo ? QFileInfo(*o.saveTo).fileName() : QStringLiteral("Next to the items"));
    const auto problem = m_model->problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_make->setEnabled(!problem);
}

void KivArchiveDialogView::paintEvent(QPaintEvent*) { paintPanel(this); }

// ---- Password prompt

QString KivArchivePasswordView::message(const QString& archive, int count)
{
    const QString name = QStringLiteral("“") + QFileInfo(archive).fileName() + QStringLiteral("”");
    if (count <= 1)
        return name + QStringLiteral(" is locked with a password.");
    return name + QStringLiteral(" and %1 more archives are locked with a password. The password is tried on all of them.").arg(count - 1);
}

KivArchivePasswordView::KivArchivePasswordView(const QString& archive, int count, std::function<void()> onCancel,
                                               std::function<void(const QString&)> onOpen, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(panelStyle());
    setMinimumWidth(380);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Password"));
    heading->setObjectName(QStringLiteral("heading"));
    outer->addWidget(heading);
    auto* text = new QLabel(message(archive, count));
    text->setWordWrap(true);
    outer->addWidget(text);
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    outer->addWidget(m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_open = new QPushButton(QStringLiteral("Open"));
    m_open->setObjectName(QStringLiteral("make"));
    m_open->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_open);
    outer->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    auto open = [this, onOpen] {
        if (onOpen)
            onOpen(m_password->text());
    };
    connect(m_open, &QPushButton::clicked, this, open);
    connect(m_password, &QLineEdit::returnPressed, this, open);
}

void KivArchivePasswordView::paintEvent(QPaintEvent*) { paintPanel(this); }

} // namespace quavelin
