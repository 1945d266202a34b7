#pragma once

#include <QString>

namespace quavelin {

// A file or folder written under a hidden temporary name beside its final
// place and moved there at the end, never replacing an existing item. Until
// it is committed, dropping it removes whatever was written.
class StagedOutput {
public:
    enum class Commit { done, exists, failed };
    enum class Type { file, folder };

    // Nothing is created for a file; a folder is made at once (and `path`
    // is empty when that fails).
    StagedOutput(const QString& finalPath, Type type = Type::file);
    ~StagedOutput();
    StagedOutput(StagedOutput&& other) noexcept;
    StagedOutput& operator=(StagedOutput&& other) noexcept;
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Where to write.
    QString path() const { return m_path; }
    bool isCommitted() const { return m_committed; }

    // Moves the item to `target`; `exists` when something is already there.
    Commit commit(const QString& target);
    // Removes what was written.
    void discard();

    // Moves `from` to `to` unless `to` exists; atomic where the file system allows.
    static Commit moveNoReplace(const QString& from, const QString& to);

private:
    QString m_path;
    Type m_type;
    bool m_committed = false;
};

} // namespace quavelin
