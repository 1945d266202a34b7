#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace quavelin {

// Presents update offers: attached to the main panel while it is visible,
// in a panel of its own otherwise.
class QuavelinUpdateUserDriver : public QObject {
    Q_OBJECT
public:
    std::function<QWidget*()> anchorWindow;
    void syncPresentation();
    int presentationSyncs() const { return m_syncs; }

private:
    int m_syncs = 0;
};

class QuavelinUpdater : public QObject {
    Q_OBJECT
public:
    static QuavelinUpdater& shared();

    QuavelinUpdateUserDriver& driver() { return m_driver; }
    bool isChecking() const { return m_checking; }
    QString status() const { return m_status; }
    void checkForUpdates();

signals:
    void statusChanged();

private:
    QuavelinUpdater() = default;
    QuavelinUpdateUserDriver m_driver;
    bool m_checking = false;
    QString m_status;
};

} // namespace quavelin
