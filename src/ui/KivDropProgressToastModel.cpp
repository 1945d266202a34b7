/*
 * Each setter stores its value and then emits changed() without comparing old and new. Listeners
 * therefore hear of a repeated value too, and a slot that reads the getters directly already finds
 * the new one.
 */
#include "ui/KivDropProgressToastModel.h"

namespace quavelin {

void KivDropProgressToastModel::setTitle(const QString& title)
{
    m_title = title;
    emit changed();
}

void KivDropProgressToastModel::setDetail(const QString& detail)
{
    m_detail = detail;
    emit changed();
}

void KivDropProgressToastModel::setFraction(std::optional<double> fraction)
{
    m_fraction = fraction;
    emit changed();
}

void KivDropProgressToastModel::setCancel(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    emit changed();
}

void KivDropProgressToastModel::setCancelHelp(const QString& help)
{
    m_cancelHelp = help;
    emit changed();
}

} // namespace quavelin
