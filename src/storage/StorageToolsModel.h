#pragma once

#include <QObject>

namespace quavelin {

// The storage tools' model, owned by the main view. Its scans pause while
// the main panel is not visible.
class StorageToolsModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* visibilityNotification = "quavelinWindowVisibility";

    StorageToolsModel();
    ~StorageToolsModel() override;
    bool scansPaused() const { return m_paused; }

private:
    quint64 m_observer = 0;
    bool m_paused = true;
};

} // namespace quavelin
