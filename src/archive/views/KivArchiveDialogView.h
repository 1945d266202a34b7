#pragma once

#include "archive/KivArchiveDialogModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quavelin {

class KivDialogHeader;
class KivDialogFoundation;
class KivPillButton;

// The archive dialog: format, level, method, password and lock, hidden
// names, pieces, each item separately, Mac files, testing, the originals and
// where to save, with Cancel and Make, on the kit's dialog sheet.
class KivArchiveDialogView : public QWidget {
    Q_OBJECT
public:
    static constexpr double sheetWidth = 520;
    static constexpr double padding = 56;

    KivArchiveDialogView(KivArchiveDialogModel* model, std::function<void()> onCancel,
                         std::function<void(const KivArchiveOptions&)> onMake, QWidget* parent = nullptr);

    // What the header says about the items, where the archive goes and what happens to the originals.
    static QString subtitle(const KivArchiveDialogModel& model);

    KivPillButton* makeButton() const { return m_make; }
    KivDialogHeader* header() const { return m_header; }
    QComboBox* formatBox() const { return m_format; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* lockSwitch() const { return m_lock; }
    QCheckBox* trashSwitch() const { return m_trash; }
    // The Make action, as the button and Return run it: nothing while the model has a problem.
    void make();

private:
    void sync();

    KivArchiveDialogModel* m_model;
    std::function<void(const KivArchiveOptions&)> m_onMake;
    KivDialogFoundation* m_sheet = nullptr;
    KivDialogHeader* m_header = nullptr;
    QComboBox* m_format = nullptr;
    QLabel* m_explanation = nullptr;
    QComboBox* m_level = nullptr;
    QComboBox* m_method = nullptr;
    QCheckBox* m_lock = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_lockKind = nullptr;
    QCheckBox* m_hideNames = nullptr;
    QComboBox* m_split = nullptr;
    QSpinBox* m_customMB = nullptr;
    QCheckBox* m_each = nullptr;
    QCheckBox* m_leaveOut = nullptr;
    QCheckBox* m_verify = nullptr;
    QCheckBox* m_trash = nullptr;
    QLabel* m_saveTo = nullptr;
    QLabel* m_problem = nullptr;
    KivPillButton* m_make = nullptr;
};

// The prompt for the password of a locked archive, with Cancel and Open.
class KivArchivePasswordView : public QWidget {
    Q_OBJECT
public:
    static constexpr double sheetWidth = 440;
    static constexpr double padding = 56;

    KivArchivePasswordView(const QString& archive, int count, std::function<void()> onCancel,
                           std::function<void(const QString&)> onOpen, QWidget* parent = nullptr);

    static QString subtitle(const QString& archive, int count);
    QLineEdit* passwordField() const { return m_password; }
    KivPillButton* openButton() const { return m_open; }
    KivPillButton* cancelButton() const { return m_cancel; }
    // The Open action, as the button and Return run it: nothing while the field is empty.
    void open();

private:
    void sync();

    std::function<void(const QString&)> m_onOpen;
    QLineEdit* m_password = nullptr;
    KivPillButton* m_open = nullptr;
    KivPillButton* m_cancel = nullptr;
};

} // namespace quavelin
