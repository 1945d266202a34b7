#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace quavelin {

// How Batch Rename names files: a common name with a zero-padded number,
// or find and replace inside the names. Extensions never change.
struct KivDropRenameRule {
    enum class Mode { format, replace };

    Mode mode = Mode::format;
    QString name;
    qint64 start = 1;
    QString find;
    QString replace;
    bool caseSensitive = false;

    bool operator==(const KivDropRenameRule&) const = default;

    // One file of the batch: its id on the shelf and where it is.
    struct File {
        QUuid id;
        QUrl url;
    };
    // One line of the preview.
    struct PlanEntry {
        QUuid id;
        QUrl url;
        QString name;
        std::optional<QString> problem;
        bool operator==(const PlanEntry&) const = default;
    };

    // The new name of the file named `current`, at `index` of `count` files.
    QString newName(const QString& current, int index, int count) const;
    // What blocks a planned name in `folder`, or none. `planned` holds the
    // new names of the whole batch, this one included.
    static std::optional<QString> problem(const QString& name, const QString& folder, const QUrl& original,
                                          const QStringList& planned);
    // Every file with its new name and what blocks it, in the files' order.
    QList<PlanEntry> plan(const QList<File>& files) const;

    static QString modeRawValue(Mode mode);
    // Splits a file name into base and extension the way file URLs do; the
    // extension is empty when there is none.
    static std::pair<QString, QString> split(const QString& fileName);
};

} // namespace quavelin
