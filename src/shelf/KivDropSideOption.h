#pragma once

#include "shelf/KivDropItem.h"

#include <QList>
#include <QString>

#include <functional>

namespace quavelin {

class KivDropShelf;

// One hover choice of an action; `run` is called on the main thread with the
// shelf and the contents to work on.
struct KivDropSideOption {
    using Run = std::function<void(KivDropShelf& shelf, const QList<KivDropItem::Content>& contents)>;

    QString id;
    QString title;
    QString symbol;
    QString help;
    Run run;
};

} // namespace quavelin
