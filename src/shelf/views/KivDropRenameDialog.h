#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

namespace quavelin {

class KivDropPanel;
class KivDropRenameView;
class KivDropShelf;

// The one Batch Rename sheet: a floating panel of its own, centred on the
// shelf's screen. Main thread only.
class KivDropRenameDialog : public QObject {
    Q_OBJECT
public:
    static KivDropRenameDialog& shared();

    // Opens a fresh sheet for the items, replacing one that is open.
    void show(KivDropShelf& shelf, const QList<QUuid>& ids);
    void close();

    KivDropPanel* panel() const;
    KivDropRenameView* view() const;

private:
    QPointer<KivDropPanel> m_panel;
    QPointer<KivDropRenameView> m_view;
};

} // namespace quavelin
