#pragma once

#include "ui/KivToastKind.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <source_location>

#include <QWidget>

namespace quavelin {

// One result toast.
struct KivToastResult {
    bool success = true;
    QString title;
    QString detail;
    std::optional<QString> reveal;    // a file to show in the file manager
    QPointer<QWidget> near;           // the toast goes to this window's screen
    std::optional<QPointF> screenPoint;
    QString icon;
    std::function<void()> undo;
    QString undoHelp = QStringLiteral("Undo this.");
    std::function<void()> receipt;
    std::optional<QColor> tint;
    QString undoTitle;
    QString undoIcon;
    std::optional<KivDropOutcome> outcome;
    QImage image;
    std::optional<KivToastKind> kind;
    double duration = 3;
};

// The one presenter of every toast: one toast on screen at a time, a new one
// replaces it. Main thread only.
class KivDropActionToast : public QObject {
    Q_OBJECT
public:
    struct Shown {
        QString kind; // "success", "failure", "progress" or "hold"
        QString title;
        QString detail;
    };

    static KivDropActionToast& shared();

    void show(const KivToastResult& toast, std::source_location where = std::source_location::current());
    void showProgress(const QString& title, const QString& detail, std::optional<double> fraction,
                      QWidget* near = nullptr, std::function<void()> cancel = {}, const QString& cancelHelp = {},
                      bool always = false);
    void endProgress();
    void showHold(const QString& title, const QString& detail, double seconds, QWidget* near = nullptr);
    void endHold();
    void dismiss();

    // A toast is on screen (presented and not yet faded out).
    bool isPresenting() const { return m_presenting; }
    std::optional<Shown> lastShown() const { return m_lastShown; }

private:
    void present(const Shown& shown, double duration);
    void fadeOut();

    bool m_presenting = false;
    quint64 m_generation = 0;
    std::optional<Shown> m_lastShown;
    std::function<void()> m_undo;
    QPointer<QWidget> m_panel;
};

} // namespace quavelin
