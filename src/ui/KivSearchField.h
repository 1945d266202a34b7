#pragma once

#include "ui/KivAnimation.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QAbstractButton;

namespace quavelin {

class KivSymbolView;

// A capsule search field with a magnifier, a clear button and a border that
// turns orange while it has the focus. With type to search, printable keys
// typed in its own window while no text field is being edited go into the
// field and focus it.
class KivSearchField : public QWidget {
    Q_OBJECT
public:
    KivSearchField(const QString& placeholder, const QString& text, bool typeToSearch, QWidget* parent = nullptr);
    ~KivSearchField() override;

    QString text() const;
    void setText(const QString& text);
    bool isFocused() const { return m_focused; }
    bool hasKeyMonitor() const { return m_monitorInstalled; }
    QLineEdit* lineEdit() const { return m_edit; }
    QAbstractButton* clearButton() const;
    // 0 unfocused, 1 focused (the border's and magnifier's colours follow).
    double focusProgress() const { return m_focus.value(); }

    // Whether a key event reaching `receiver` is typed into this field.
    bool capturesKey(QObject* receiver, const QKeyEvent* event) const;
    // Whether a key's text is one printable character that may start a search.
    static bool isSearchCharacter(const QString& text);

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void installMonitor();
    void removeMonitor();
    void focusChanged(bool focused);
    void textEdited(const QString& text);

    QLineEdit* m_edit;
    KivSymbolView* m_magnifier;
    class ClearButton;
    ClearButton* m_clear;
    bool m_typeToSearch;
    bool m_focused = false;
    bool m_monitorInstalled = false;
    KivAnimatedValue m_focus{0};
};

} // namespace quavelin
