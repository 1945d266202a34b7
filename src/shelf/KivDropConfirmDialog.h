#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quavelin {

class KivDropShelf;

// The one confirm panel of the shelves: a question with a confirm and a
// cancel button, floating over the shelf's screen.
class KivDropConfirmDialog : public QObject {
    Q_OBJECT
public:
    struct Request {
        QPointer<KivDropShelf> near;
        QString icon;
        QString title;
        QString message;
        QString confirmTitle;
        QString confirmIcon;
        QString confirmHelp;
        QString cancelTitle = QStringLiteral("Cancel");
        QString cancelHelp;
        bool destructive = false;
        std::function<void()> onCancel;
        std::function<void()> action;
    };

    static KivDropConfirmDialog& shared();

    // Closes a panel already showing, then shows this one.
    void show(Request request);
    QWidget* panel() const { return m_panel; }
    std::optional<Request> current() const { return m_request; }
    void confirm();
    void cancel();

private:
    void closePanel();
    QPointer<QWidget> m_panel;
    std::optional<Request> m_request;
};

} // namespace quavelin
