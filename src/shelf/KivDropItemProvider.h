#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

// One dropped thing as its source offers it: the types it is registered
// under and loaders for its representations. A loader answers exactly
// once, on any thread and at any time (also before it returns); a missing
// representation answers with nothing.
class KivDropItemProvider {
public:
    virtual ~KivDropItemProvider() = default;

    // In the source's order of preference (see KivDropTypes).
    virtual QStringList registeredTypes() const = 0;
    // The file name the source suggests for what it delivers.
    virtual std::optional<QString> suggestedName() const = 0;

    // The item registered under the type: a QUrl, a QByteArray or a QString.
    virtual void loadItem(const QString& type, std::function<void(QVariant)> done) = 0;
    // A file with the contents, and whether it is the original where it lies
    // (true) or a copy made for this read that may vanish after `done`.
    virtual void loadInPlaceFile(const QString& type, std::function<void(std::optional<QUrl> file, bool inPlace)> done) = 0;
    // A temporary file with the contents, valid until `done` returns.
    virtual void loadFile(const QString& type, std::function<void(std::optional<QUrl> file)> done) = 0;
    virtual void loadData(const QString& type, std::function<void(std::optional<QByteArray>)> done) = 0;

    virtual bool canLoadString() const = 0;
    virtual void loadString(std::function<void(std::optional<QString>)> done) = 0;
    virtual bool canLoadImage() const = 0;
    virtual void loadImage(std::function<void(std::optional<QImage>)> done) = 0;

    // Some registered type is the given one or a kind of it.
    bool hasItemConforming(const QString& type) const;
};

using KivDropProviders = QList<std::shared_ptr<KivDropItemProvider>>;

// What the drag under way carries, as a whole: the drag pasteboard.
class KivDropDragBoard {
public:
    virtual ~KivDropDragBoard() = default;
    // Every address on it, files and others, in order.
    virtual QList<QUrl> urls() const = 0;
    virtual QStringList types() const = 0;
    QList<QUrl> fileURLs() const;

    // The board of the drag over one of our windows, set by the drop target
    // while the drag is over it; none otherwise. Main thread only.
    static const KivDropDragBoard* current();
    static void setCurrent(std::shared_ptr<const KivDropDragBoard> board);
};

} // namespace quavelin
