#pragma once

#include "storage/StorageAction.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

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

    // State of the storage pages that the main view resets when it opens one by request.
    std::optional<QString> reviewGroup;
    std::optional<QString> focusKind;
    std::optional<QString> selectedApp;
    std::optional<QString> uninstall;
    QSet<QString> selectedUninstall;

    // The removal in progress or just finished.
    std::optional<RemovalProgress> progress() const { return m_progress; }
    void setProgress(std::optional<RemovalProgress> progress);
    void dismissProgress() { setProgress(std::nullopt); }
    // A fixed demonstration of the removal sheet (preview runs only).
    void previewRemovalDemo();

signals:
    void changed();

private:
    quint64 m_observer = 0;
    bool m_paused = true;
    std::optional<RemovalProgress> m_progress;
};

} // namespace quavelin
