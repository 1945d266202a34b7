#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

namespace quavelin {

struct KivDropReceiptMove {
    QUrl from;
    QUrl to;
    bool operator==(const KivDropReceiptMove&) const = default;
};

// What one operation did with files: texts and locations, never contents.
struct KivDropReceipt {
    enum class Outcome { completed, partial, failed, handedOff, undone };

    QUuid id;
    QDateTime at;
    QString title;
    QString detail;
    Outcome outcome = Outcome::completed;
    QList<QUrl> inputs;
    QList<QUrl> outputs;
    QList<KivDropReceiptMove> moves;

    bool operator==(const KivDropReceipt&) const = default;
};

// The history of receipts, newest first, mirrored into one JSON file.
// Main thread only.
class KivDropReceiptStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "quavelinKivDropReceipts";
    static constexpr const char* daysKey = "quavelinKivDropReceiptDays";
    static constexpr int limit = 100;

    static KivDropReceiptStore& shared();
    // A store of its own on that file (tests).
    explicit KivDropReceiptStore(QString file, QObject* parent = nullptr);

    const QList<KivDropReceipt>& receipts() const { return m_receipts; }
    QString file() const { return m_file; }
    // The file of the running application: the preview file in preview runs.
    static QString defaultFile();

    // Adds the receipt as the newest, then prunes and saves; nothing when receipts are off.
    void record(const KivDropReceipt& receipt);
    void prune();
    void save();

    static QByteArray encode(const QList<KivDropReceipt>& receipts);
    static std::optional<QList<KivDropReceipt>> decode(const QByteArray& json);

signals:
    void receiptsChanged();

private:
    QString m_file;
    QList<KivDropReceipt> m_receipts;
};

} // namespace quavelin
