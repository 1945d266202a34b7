#pragma once

#include "archive/KivArchiveDialogModel.h"
#include "platform/MainQueue.h"
#include "shelf/KivDropPanel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quavelin {

// The one floating archive panel: the archive dialog or the password prompt,
// centred on the main screen and kept fitted to what it shows.
class KivDropArchiveDialog : public QObject {
    Q_OBJECT
public:
    static KivDropArchiveDialog& shared();

    // Shows the view in the panel, replacing whatever it showed.
    void present(QWidget* view);
    void close();
    // The archive dialog for these items; Make remembers the options and queues the job.
    void presentArchiveDialog(const QStringList& files, bool startLocked);
    // The password prompt for `archive` (one of `count` locked archives).
    void askPassword(const QString& archive, int count, std::function<void(const QString&)> onOpen);

    KivDropPanel* panel() const { return m_panel; }
    KivArchiveDialogModel* previewModel() const { return m_model.get(); }

private:
    void placePanel();

    QPointer<KivDropPanel> m_panel;
    std::unique_ptr<KivArchiveDialogModel> m_model;
    ScopedTask m_resizer;
    QSize m_lastSize;
};

} // namespace quavelin
