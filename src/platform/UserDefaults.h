#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace quavelin {

// A domain of settings: typed property-list values under string keys, with
// registered defaults that are consulted when nothing is stored and are
// never written. The standard instance keeps the running application's
// domain in $XDG_CONFIG_HOME/Glimmerfold/<domain>.plist.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // An empty file path keeps the domain in memory only (tests).
    UserDefaults(QString domain, QString filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    static std::unique_ptr<UserDefaults> makeDefault();
    static std::unique_ptr<UserDefaults> inMemory(const QString& domain = QStringLiteral("test"));
    static UserDefaults& standard();

    QString domain() const { return m_domain; }
    QString filePath() const { return m_filePath; }

    // The stored value, or the registered one.
    std::optional<QVariant> object(const QString& key) const;
    // Whether the domain itself stores a value (registered defaults don't count).
    bool hasStoredValue(const QString& key) const;
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void registerDefaults(const QVariantMap& defaults);

    // Strict reads: a value only when it is stored (or registered) with that
    // type. A text never counts as a Bool, a Bool never as a number.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const; // integers, and reals with no fraction
    std::optional<double> doubleValue(const QString& key) const;  // integers and reals
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;

    bool boolOr(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    double doubleOr(const QString& key, double fallback) const { return doubleValue(key).value_or(fallback); }
    qint64 integerOr(const QString& key, qint64 fallback) const { return integerValue(key).value_or(fallback); }
    QString stringOr(const QString& key, const QString& fallback) const { return stringValue(key).value_or(fallback); }

    // Coercing reads with the platform's long-standing rules: numbers count
    // as Bools (non-zero is true), texts such as "YES", "true" or "1" do too,
    // numeric texts count as numbers, and anything else reads as false or 0.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // A text, or a number written as text.
    std::optional<QString> stringForKey(const QString& key) const;

    // What the domain stores, without registered defaults.
    QVariantMap persistentDomain() const;
    // Registered defaults overlaid with the stored values.
    QVariantMap dictionaryRepresentation() const;
    // Another domain, read from its file; none when missing or unreadable.
    static std::optional<QVariantMap> persistentDomain(const QString& domainName);

    // Writes pending changes now. Returns false when the file could not be written.
    bool synchronize();
    // True when the file on disk could not be read or kept aside, so it is
    // never written over.
    bool writeBlocked() const;

signals:
    // The key whose value changed (set or removed).
    void changed(const QString& key);

private:
    void load();
    void scheduleFlush();
    bool flushLocked();

    QString m_domain;
    QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_registered;
    bool m_dirty = false;
    bool m_flushScheduled = false;
    bool m_writeBlocked = false;
};

} // namespace quavelin
