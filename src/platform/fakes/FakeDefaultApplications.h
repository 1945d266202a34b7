/*
 * Stands in for the system's default-application settings with in-memory tables that a test fills
 * and inspects. Types listed in refused make setDefault() fail and leave the old default in place.
 */
#pragma once

#include "platform/DefaultApplications.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace quavelin {

class FakeDefaultApplications final : public DefaultApplications {
public:
    std::optional<QString> defaultFor(const QString& mimeType) override
    {
        if (!defaults.contains(mimeType))
            return std::nullopt;
        return defaults.value(mimeType);
    }
    bool setDefault(const QString& desktopId, const QString& mimeType) override
    {
        // Recorded before the refusal check, so refused attempts appear in the list too.
        requests << mimeType;
        if (refused.contains(mimeType))
            return false;
        defaults[mimeType] = desktopId;
        return true;
    }
    bool isInstalled(const QString& desktopId) override { return installed.contains(desktopId); }

    QMap<QString, QString> defaults;
    QSet<QString> refused;
    QSet<QString> installed;
    QStringList requests;
};

} // namespace quavelin
