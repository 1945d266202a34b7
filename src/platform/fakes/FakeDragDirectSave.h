#pragma once

#include "platform/DragDirectSave.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace quavelin {

// A drag source that offers one file by name and writes `contents` wherever it is asked to.
class FakeDragDirectSave final : public DragDirectSave {
public:
    std::optional<QString> name;
    QByteArray contents;
    bool refuses = false;
    QStringList savedTo;

    std::optional<QString> suggestedName() override { return name; }
    bool save(const QString& path, double) override
    {
        savedTo << path;
        if (refuses || !name)
            return false;
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
    }
};

} // namespace quavelin
