#include "ui/KivDropActionToast.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quavelin {

KivDropActionToast& KivDropActionToast::shared()
{
    static KivDropActionToast* instance = new KivDropActionToast();
    return *instance;
}

void KivDropActionToast::show(const KivToastResult& toast, std::source_location)
{
    m_undo = toast.undo;
    present(Shown{toast.success ? QStringLiteral("success") : QStringLiteral("failure"), toast.title, toast.detail},
            toast.duration);
}

void KivDropActionToast::showProgress(const QString& title, const QString& detail, std::optional<double>, QWidget*,
                                      std::function<void()>, const QString&, bool)
{
    present(Shown{QStringLiteral("progress"), title, detail}, -1);
}

void KivDropActionToast::endProgress()
{
    if (m_lastShown && m_lastShown->kind == QLatin1String("progress"))
        fadeOut();
}

void KivDropActionToast::showHold(const QString& title, const QString& detail, double seconds, QWidget*)
{
    present(Shown{QStringLiteral("hold"), title, detail}, seconds);
}

void KivDropActionToast::endHold()
{
    if (m_lastShown && m_lastShown->kind == QLatin1String("hold"))
        fadeOut();
}

void KivDropActionToast::dismiss() { fadeOut(); }

void KivDropActionToast::present(const Shown& shown, double duration)
{
    m_lastShown = shown;
    m_presenting = true;
    const quint64 generation = ++m_generation;
    if (!m_panel) {
        auto* w = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setObjectName(QStringLiteral("KivToastPanel"));
        w->setStyleSheet(QStringLiteral("background:#222222; color:white; border-radius:12px;"));
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(w));
        layout->addWidget(new QLabel(w));
        m_panel = w;
    }
    auto labels = m_panel->findChildren<QLabel*>();
    if (labels.size() >= 2) {
        labels[0]->setText(QStringLiteral("<b>%1</b>").arg(shown.title.toHtmlEscaped()));
        labels[1]->setText(shown.detail);
    }
    m_panel->adjustSize();
    m_panel->show();
    if (duration > 0)
        MainQueue::shared().after(duration, this, [this, generation] {
            if (generation == m_generation)
                fadeOut();
        });
}

void KivDropActionToast::fadeOut()
{
    ++m_generation;
    if (m_panel)
        m_panel->hide();
    if (!m_presenting)
        return;
    m_presenting = false;
    auto undo = std::move(m_undo);
    m_undo = {};
    NotificationCenter::defaultCenter().post(QStringLiteral("Quavelin.KivDropShelvesChanged"));
}

} // namespace quavelin
