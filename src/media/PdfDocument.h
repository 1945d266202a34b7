#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace quavelin {

// A PDF opened for reading with Poppler.
class PdfDocument {
public:
    // The open document inside the media module.
    struct Handle;

    // None when the file is no PDF, is damaged beyond repair or is locked.
    static std::optional<PdfDocument> open(const QString& path);

    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    ~PdfDocument();

    int pageCount() const;
    // The selectable text of every page, pages separated by line breaks.
    QString text() const;
    // The page's media box in points; empty when there is no such page.
    QSizeF pageSize(int index) const;
    // The page on white at `dpi` dots per inch, or at the lower resolution
    // that keeps the image within `maxPixels` pixels (0: no limit); none when
    // it cannot be drawn.
    std::optional<QImage> render(int index, double dpi, double maxPixels = 0) const;

private:
    struct Closer {
        void operator()(Handle* handle) const;
    };

    explicit PdfDocument(Handle* handle) : m_handle(handle) {}
    std::unique_ptr<Handle, Closer> m_handle;
};

} // namespace quavelin
