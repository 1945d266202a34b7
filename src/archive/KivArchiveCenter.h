#pragma once

#include "archive/KivArchiveOptions.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace quavelin {

// The archive job center.
class KivArchiveCenter : public QObject {
    Q_OBJECT
public:
    static KivArchiveCenter& shared();

    // A quavelin-archive URL from the file-manager extension; false when its token is wrong or missing.
    bool handleFinderRequest(const QUrl& url);
    void open(const QList<QUrl>& urls, bool fromFinder);
    void compress(const QList<QUrl>& items, const KivArchiveOptions& options);
    void compressWithOptions(const QList<QUrl>& files);
    void extract(const QList<QUrl>& archives);

    int pageRequest() const { return m_pageRequest; }
    void requestPage();

signals:
    void pageRequestChanged(int value);

private:
    KivArchiveCenter() = default;
    int m_pageRequest = 0;
};

// The archive entries offered to other applications (the Services menu).
class KivArchiveServices : public QObject {
    Q_OBJECT
public:
    KivArchiveServices() = default;
    bool isInstalled() const { return m_installed; }
    void install() { m_installed = true; }

private:
    bool m_installed = false;
};

} // namespace quavelin
