/*
 * Loads and saves the trusted computers as a JSON array in UserDefaults, and creates the two
 * shared objects on first use. The trust store reads its list once, in its constructor; from then
 * on setMacs() replaces the list in memory, saves it and signals, in that order.
 */
#include "nearby/KivDropNearby.h"

#include "platform/Environment.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quavelin {

KivDropNearby& KivDropNearby::shared()
{
    static KivDropNearby* instance = new KivDropNearby();
    return *instance;
}

KivDropTrustStore& KivDropTrustStore::shared()
{
    static KivDropTrustStore* instance = new KivDropTrustStore();
    return *instance;
}

namespace {
// Dates travel as seconds since 2001-01-01, the reference date of stored records.
const QDateTime referenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
} // namespace

KivDropTrustStore::KivDropTrustStore()
{
    auto data = UserDefaults::standard().dataValue(QString::fromLatin1(storeKey));
    // With nothing stored the list stays empty, as it does when the data isn't a JSON array.
    if (!data)
        return;
    const QJsonArray list = QJsonDocument::fromJson(*data).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        // An entry needs a string id to be kept. A missing name becomes empty and a missing date
        // becomes the reference date; 86400.5 would be half a second into 2 January 2001.
        if (!o.value(QStringLiteral("id")).isString())
            continue;
        m_macs << KivDropTrustedMac{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                                    referenceDate.addMSecs(qint64(o.value(QStringLiteral("added")).toDouble() * 1000))};
    }
}

void KivDropTrustStore::setMacs(QList<KivDropTrustedMac> macs)
{
    m_macs = std::move(macs);
    save();
    emit macsChanged();
}

void KivDropTrustStore::save() const
{
    // In a preview run, changes stay in memory and the stored list is left alone.
    if (Environment::isPreviewRun())
        return;
    QJsonArray list;
    for (const KivDropTrustedMac& m : m_macs)
        list.append(QJsonObject{{QStringLiteral("id"), m.id},
                                {QStringLiteral("name"), m.name},
                                {QStringLiteral("added"), double(referenceDate.msecsTo(m.added)) / 1000.0}});
    UserDefaults::standard().set(QString::fromLatin1(storeKey), QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace quavelin
