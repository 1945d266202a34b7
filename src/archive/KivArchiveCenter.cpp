#include "archive/KivArchiveCenter.h"

#include "platform/UserDefaults.h"

namespace quavelin {

KivArchiveCenter& KivArchiveCenter::shared()
{
    static KivArchiveCenter* instance = new KivArchiveCenter();
    return *instance;
}

bool KivArchiveCenter::handleFinderRequest(const QUrl&) { return false; }

void KivArchiveCenter::open(const QList<QUrl>&, bool) { requestPage(); }

void KivArchiveCenter::compress(const QList<QUrl>&, const KivArchiveOptions&) {}

void KivArchiveCenter::compressWithOptions(const QList<QUrl>&) {}

void KivArchiveCenter::extract(const QList<QUrl>&) {}

void KivArchiveCenter::requestPage()
{
    ++m_pageRequest;
    emit pageRequestChanged(m_pageRequest);
}

} // namespace quavelin
