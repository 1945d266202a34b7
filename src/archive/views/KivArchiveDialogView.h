#pragma once

#include "archive/KivArchiveDialogModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quavelin {

// The archive dialog: format, level, method, password and lock, hidden
// names, pieces, each item separately, Mac files, testing, the originals and
// where to save, with Cancel and Make.
class KivArchiveDialogView : public QWidget {
    Q_OBJECT
public:
    KivArchiveDialogView(KivArchiveDialogModel* model, std::function<void()> onCancel,
                         std::function<void(const KivArchiveOptions&)> onMake, QWidget* parent = nullptr);

    QPushButton* makeButton() const { return m_make; }
    QComboBox* formatBox() const { return m_format; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* lockSwitch() const { return m_lock; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    KivArchiveDialogModel* m_model;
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
    QPushButton* m_saveTo = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_make = nullptr;
};

// The prompt for the password of a locked archive, with Cancel and Open.
class KivArchivePasswordView : public QWidget {
    Q_OBJECT
public:
    KivArchivePasswordView(const QString& archive, int count, std::function<void()> onCancel,
                           std::function<void(const QString&)> onOpen, QWidget* parent = nullptr);

    static QString message(const QString& archive, int count);
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_password = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace quavelin
