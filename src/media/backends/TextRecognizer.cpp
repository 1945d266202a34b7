/*
 * Finds lines of English text in an image with Tesseract. recognizeLines() builds a new engine for
 * each call, gives it the grey and possibly enlarged copy from prepared(), then walks the result
 * and keeps the lines that are non-empty and confident enough. Failures come back as a MediaError,
 * while a run that keeps no line gives an empty list.
 */
#include "media/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace quavelin::TextRecognizer {

namespace {

// Below this a line is more likely noise in a photo than text.
constexpr float minimumConfidence = 40.0f;

// Tesseract reads small print best at around 300 dpi; screenshots are much coarser.
QImage prepared(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int longest = std::max(grey.width(), grey.height());
    if (longest > 0 && longest < 1600) {
        // An 800-pixel side doubles to 1600, but a 400-pixel one stops at the factor 3 and becomes
        // 1200.
        const double f = std::min(3.0, 1600.0 / longest);
        grey = grey.scaled(int(grey.width() * f), int(grey.height() * f), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return grey;
}

} // namespace

MediaResult<QStringList> recognizeLines(const QImage& image)
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Its own chatter would go to the terminal otherwise.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("Text recognition isn't available on this computer.")});
    api->SetVariable("debug_file", "/dev/null");
    api->SetPageSegMode(tesseract::PSM_AUTO);

    const QImage grey = prepared(image);
    // One byte per pixel; the row length is passed separately because Qt pads rows to a multiple
    // of four bytes.
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api->SetSourceResolution(300);
    if (api->Recognize(nullptr) != 0) {
        api->End();
        return std::unexpected(MediaError{MediaError::Code::failed, QStringLiteral("Text recognition failed.")});
    }

    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            // In a do-while loop, continue jumps to the condition, so Next() still moves on.
            if (!text)
                continue;
            const QString line = QString::fromUtf8(text.get()).trimmed();
            if (line.isEmpty() || it->Confidence(tesseract::RIL_TEXTLINE) < minimumConfidence)
                continue;
            lines << line;
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->End();
    return lines;
}

} // namespace quavelin::TextRecognizer
