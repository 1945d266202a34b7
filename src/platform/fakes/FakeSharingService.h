#pragma once

#include "platform/SharingService.h"

#include <QMap>

namespace quavelin {

// Records what was shared; a target is unavailable when it has a reason here.
class FakeSharingService final : public SharingService {
public:
    struct Shared {
        Target target;
        QList<QUrl> files;
        QStringList texts;
    };

    std::optional<QString> unavailable(Target target) override
    {
        if (reasons.contains(target))
            return reasons.value(target);
        return std::nullopt;
    }
    void share(Target target, const QList<QUrl>& files, const QStringList& texts, Done done) override
    {
        shared << Shared{target, files, texts};
        if (done)
            done(problem);
    }

    QMap<Target, QString> reasons;
    std::optional<QString> problem;
    QList<Shared> shared;
};

} // namespace quavelin
