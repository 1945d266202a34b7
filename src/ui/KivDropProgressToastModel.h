#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quavelin {

// What the progress toast shows. One model lives as long as the presenter;
// the visible card follows every change at once.
class KivDropProgressToastModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return m_title; }
    std::optional<double> fraction() const { return m_fraction; }
    QString detail() const { return m_detail; }
    const std::function<void()>& cancel() const { return m_cancel; }
    QString cancelHelp() const { return m_cancelHelp; }

    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    void setFraction(std::optional<double> fraction);
    void setCancel(std::function<void()> cancel);
    void setCancelHelp(const QString& help);

signals:
    void changed();

private:
    QString m_title;
    QString m_detail;
    std::optional<double> m_fraction;
    std::function<void()> m_cancel;
    QString m_cancelHelp;
};

} // namespace quavelin
