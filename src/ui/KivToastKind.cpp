#include "ui/KivToastKind.h"

#include <QFileInfo>

namespace quavelin {

KivToastKind toastKindForFile(const char* file)
{
    const QString name = QFileInfo(QString::fromUtf8(file)).fileName();
    if (name.startsWith(QLatin1String("KivArchive")))
        return KivToastKind::archive;
    if (name.startsWith(QLatin1String("KivDrop")))
        return KivToastKind::shelves;
    return KivToastKind::app;
}

} // namespace quavelin
