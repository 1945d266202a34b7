#pragma once

#include "shelf/KivDropRenameRule.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace quavelin {

class KivDropShelf;
class KivLabel;
class KivPillButton;

// The Batch Rename sheet: a numbered pattern or find and replace, a live
// preview of every old and new name with what blocks it, and Rename.
class KivDropRenameView : public QWidget {
    Q_OBJECT
public:
    enum class Field { name, find, replace };

    KivDropRenameView(KivDropShelf* shelf, QList<QUuid> ids, std::function<void()> onClose, QWidget* parent = nullptr);

    const KivDropRenameRule& rule() const { return m_rule; }
    void setRule(const KivDropRenameRule& rule);
    void setMode(KivDropRenameRule::Mode mode);
    // The files still on the shelf, and the plan for them.
    QList<KivDropRenameRule::File> files() const;
    QList<KivDropRenameRule::PlanEntry> plan() const { return m_plan; }
    int changes() const;
    bool hasProblem() const;
    QString subtitle() const;
    QString status() const;
    bool canRename() const { return changes() > 0 && !hasProblem(); }
    std::optional<Field> focusedField() const;

    // Renames by the plan, closes the sheet and reports.
    void apply(const QList<KivDropRenameRule::PlanEntry>& plan);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* findField() const { return m_find; }
    QLineEdit* replaceField() const { return m_replace; }
    QAbstractButton* minusButton() const { return m_minus; }
    QAbstractButton* plusButton() const { return m_plus; }
    QAbstractButton* caseButton() const { return m_case; }
    QAbstractButton* modeButton(KivDropRenameRule::Mode mode) const;
    KivPillButton* renameButton() const { return m_rename; }
    KivPillButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildPreview();
    void focus(Field field);

    QPointer<KivDropShelf> m_shelf;
    QList<QUuid> m_ids;
    std::function<void()> m_onClose;
    KivDropRenameRule m_rule;
    QList<KivDropRenameRule::PlanEntry> m_plan;
    QColor m_accent;
    bool m_shown = false;

    KivLabel* m_subtitle = nullptr;
    QAbstractButton* m_formatMode = nullptr;
    QAbstractButton* m_replaceMode = nullptr;
    QWidget* m_formatPage = nullptr;
    QWidget* m_replacePage = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    KivLabel* m_start = nullptr;
    QAbstractButton* m_minus = nullptr;
    QAbstractButton* m_plus = nullptr;
    QAbstractButton* m_case = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    KivLabel* m_status = nullptr;
    KivPillButton* m_cancel = nullptr;
    KivPillButton* m_rename = nullptr;
};

} // namespace quavelin
