#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quavelin {

class X11Connection;

// Files that a drag source writes only when the drop asks for them (the
// X Direct Save protocol, XdndDirectSave0). Main thread, during the drop.
class DragDirectSave {
public:
    virtual ~DragDirectSave() = default;

    static DragDirectSave& shared();
    static std::unique_ptr<DragDirectSave> makeDefault();

    // The file name the source of the drag under way suggests; none when it offers no such file.
    virtual std::optional<QString> suggestedName() = 0;
    // Asks the source to write its file as `path` (a new file in a folder of
    // ours) and waits at most `timeout` seconds; true once the file is there.
    virtual bool save(const QString& path, double timeout) = 0;
};

class X11DragDirectSave final : public DragDirectSave {
public:
    // Without a connection, the application's shared one.
    explicit X11DragDirectSave(X11Connection* connection = nullptr);
    ~X11DragDirectSave() override;

    std::optional<QString> suggestedName() override;
    bool save(const QString& path, double timeout) override;

private:
    quint32 sourceWindow();
    quint32 requestor();

    X11Connection* m_x = nullptr;
    quint32 m_requestor = 0;
};

} // namespace quavelin
