#pragma once

#include "shelf/KivDropItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

namespace quavelin {

// What a shelf item is, judged from its content and its name alone: it never
// looks at the disk, so it is cheap enough for every hovered drag and drawn row.
class KivDropKind {
public:
    enum Case { image, video, audio, pdf, folder, other, link, text, archive };

    constexpr KivDropKind(Case c) : m_case(c) {}
    explicit KivDropKind(const QUrl& url);
    explicit KivDropKind(const KivDropItem::Content& content);

    constexpr operator Case() const { return m_case; }

    // The sixteen lower-case extensions that make a file an archive.
    static const QSet<QString>& archiveExtensions();
    static const QList<KivDropKind>& allCases();

    // Every kind but link and text is the kind of a file.
    constexpr bool isFileKind() const { return m_case != link && m_case != text; }
    QString name() const;

private:
    Case m_case;
};

inline size_t qHash(KivDropKind kind, size_t seed = 0) { return ::qHash(int(KivDropKind::Case(kind)), seed); }

using KivDropKinds = QSet<KivDropKind>;

} // namespace quavelin
