/*
 * Declares the on/off state of nearby sharing and the list of trusted computers. KivDropNearby
 * holds two roles that run independently and signal their own changes, while the trust store
 * manages its list as a whole.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace quavelin {

// Announces this computer to nearby ones, or looks for them.
class KivDropPeerRole : public QObject {
    Q_OBJECT
public:
    void start() { setRunning(true); }
    void stop() { setRunning(false); }
    bool isRunning() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    void setRunning(bool on)
    {
        // Repeated start() or stop() calls emit nothing. The flag is set before the signal, so a
        // slot that asks isRunning() gets the new state.
        if (m_running == on)
            return;
        m_running = on;
        emit runningChanged(on);
    }
    bool m_running = false;
};

// Nearby sharing between computers running the application.
class KivDropNearby : public QObject {
    Q_OBJECT
public:
    static KivDropNearby& shared();

    KivDropPeerRole& advertiser() { return m_advertiser; }
    KivDropPeerRole& browser() { return m_browser; }
    void previewState(const QString&) {}

private:
    KivDropNearby() = default;
    KivDropPeerRole m_advertiser;
    KivDropPeerRole m_browser;
};

struct KivDropTrustedMac {
    QString id; // base64 of the public key
    QString name;
    QDateTime added;
    // Compares all three fields, so two records with the same id but different names are unequal.
    bool operator==(const KivDropTrustedMac&) const = default;
};

// The computers the user trusts.
class KivDropTrustStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* storeKey = "quavelinKivDropTrustedMacs";
    static KivDropTrustStore& shared();

    // Returns a copy; edits to it take effect only when passed back through setMacs().
    QList<KivDropTrustedMac> macs() const { return m_macs; }
    void setMacs(QList<KivDropTrustedMac> macs);
    void save() const;

signals:
    void macsChanged();

private:
    KivDropTrustStore();
    QList<KivDropTrustedMac> m_macs;
};

} // namespace quavelin
