#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace quavelin {

class KivDropPanel;

// The one preview window of the shelves (the desktop has no shared preview
// panel): a photo, a PDF's first page or a video frame at a large size, the
// beginning of a text file, or a big icon with the name for anything else.
// It shows the first item of its data source, the shelf panel that opened it.
class KivDropQuickLook : public QWidget {
    Q_OBJECT
public:
    enum class Shows { nothing, picture, text, icon };
    static constexpr int pictureSide = 1600;
    static constexpr qint64 textBytes = 64 * 1024;

    static KivDropQuickLook& shared();
    // The shared window if it was ever made.
    static KivDropQuickLook* existing();

    void setDataSource(KivDropPanel* panel);
    KivDropPanel* dataSource() const { return m_source; }
    void orderFront();
    void orderOut();
    bool isShown() const { return isVisible(); }
    // Reads the data source's list again and shows its first item.
    void reloadData();

    std::optional<QUrl> currentURL() const { return m_url; }
    Shows shows() const { return m_shows; }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KivDropQuickLook();
    void show(const std::optional<QUrl>& url);

    QPointer<KivDropPanel> m_source;
    std::optional<QUrl> m_url;
    Shows m_shows = Shows::nothing;
    QImage m_image;
    QString m_text;
    quint64 m_generation = 0;
};

} // namespace quavelin
