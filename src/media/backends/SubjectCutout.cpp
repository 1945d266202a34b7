#include "media/SubjectCutout.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace quavelin::SubjectCutout {

namespace {

constexpr int workingSide = 512;       // the mask is found on a copy of this size
constexpr double edgeShare = 0.04;     // the strip along the edges taken as background
constexpr double standOut = 15.0;      // colour distance (CIE Lab) that counts as different
constexpr double minimumShare = 0.005; // a subject covers at least this much of the photo
constexpr double maximumShare = 0.92;  // and leaves at least some background
constexpr double edgeMajority = 0.12;  // an edge colour this common is background

MediaError noSubject() { return {MediaError::Code::empty, QStringLiteral("No clear subject.")}; }

cv::Mat toBGR(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// How far each pixel's colour is from the nearest background colour. The
// background colours are those that fill a fair share of the edges; a
// subject that reaches the edge (a person cut off at the waist) covers too
// little of them to count as background.
cv::Mat distanceFromBackground(const cv::Mat& lab, int strip)
{
    std::vector<cv::Vec3f> edge;
    for (int y = 0; y < lab.rows; ++y)
        for (int x = 0; x < lab.cols; ++x)
            if (x < strip || y < strip || x >= lab.cols - strip || y >= lab.rows - strip)
                edge.push_back(lab.at<cv::Vec3f>(y, x));
    cv::Mat samples(int(edge.size()), 3, CV_32F, edge.data());
    const int k = std::min(6, samples.rows);
    cv::Mat labels, centres;
    cv::kmeans(samples, k, labels, cv::TermCriteria(cv::TermCriteria::EPS | cv::TermCriteria::COUNT, 20, 0.5), 3,
               cv::KMEANS_PP_CENTERS, centres);
    std::vector<int> members(size_t(k), 0);
    for (int i = 0; i < labels.rows; ++i)
        ++members[size_t(labels.at<int>(i))];
    std::vector<cv::Vec3f> background;
    for (int c = 0; c < k; ++c)
        if (members[size_t(c)] >= edgeMajority * labels.rows)
            background.emplace_back(centres.at<float>(c, 0), centres.at<float>(c, 1), centres.at<float>(c, 2));
    cv::Mat distance(lab.size(), CV_32F, cv::Scalar(1e9));
    for (const cv::Vec3f& centre : background) {
        for (int y = 0; y < lab.rows; ++y) {
            const cv::Vec3f* row = lab.ptr<cv::Vec3f>(y);
            float* out = distance.ptr<float>(y);
            for (int x = 0; x < lab.cols; ++x) {
                const cv::Vec3f d = row[x] - centre;
                out[x] = std::min(out[x], std::sqrt(d.dot(d)));
            }
        }
    }
    return distance;
}

// Keeps the connected parts of a mask that are big enough to be a subject.
cv::Mat keepLargeParts(const cv::Mat& mask, double minimumArea)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
    int largest = 0;
    for (int i = 1; i < n; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    cv::Mat kept = cv::Mat::zeros(mask.size(), CV_8U);
    for (int i = 1; i < n; ++i) {
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area >= minimumArea && area >= largest * 0.15)
            kept.setTo(255, labels == i);
    }
    return kept;
}

} // namespace

MediaResult<QImage> cutOut(const QImage& photo, bool onWhite)
{
    if (photo.isNull() || photo.width() < 8 || photo.height() < 8)
        return std::unexpected(noSubject());
    try {
        const cv::Mat full = toBGR(photo);
        const double scale = std::min(1.0, double(workingSide) / std::max(full.cols, full.rows));
        cv::Mat small;
        cv::resize(full, small, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        const double area = double(small.total());

        // The estimate: what differs from every colour along the edges.
        cv::Mat blurred, lab;
        cv::GaussianBlur(small, blurred, cv::Size(5, 5), 0);
        blurred.convertTo(lab, CV_32FC3, 1.0 / 255);
        cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
        const int strip = std::max(2, int(std::lround(std::min(small.cols, small.rows) * edgeShare)));
        const cv::Mat distance = distanceFromBackground(lab, strip);
        cv::Mat seed = distance > standOut;
        cv::morphologyEx(seed, seed, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
        seed = keepLargeParts(seed, area * minimumShare);
        const double seeded = cv::countNonZero(seed);
        if (seeded < area * minimumShare || seeded > area * maximumShare)
            return std::unexpected(noSubject());

        // GrabCut refines it: background-coloured edges are background for
        // sure, the seed's core is subject for sure, the rest is a guess.
        cv::Mat mask(small.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        mask.setTo(cv::GC_PR_FGD, seed);
        cv::Mat edges = cv::Mat::zeros(small.size(), CV_8U);
        edges(cv::Rect(0, 0, small.cols, strip)).setTo(255);
        edges(cv::Rect(0, small.rows - strip, small.cols, strip)).setTo(255);
        edges(cv::Rect(0, 0, strip, small.rows)).setTo(255);
        edges(cv::Rect(small.cols - strip, 0, strip, small.rows)).setTo(255);
        mask.setTo(cv::GC_BGD, edges & ~seed);
        cv::Mat core;
        cv::erode(seed, core, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));
        mask.setTo(cv::GC_FGD, core);
        cv::Mat bgModel, fgModel;
        cv::grabCut(small, mask, cv::Rect(), bgModel, fgModel, 4, cv::GC_INIT_WITH_MASK);
        cv::Mat subject = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
        subject = keepLargeParts(subject, area * minimumShare);
        const double found = cv::countNonZero(subject);
        if (found < area * minimumShare || found > area * maximumShare)
            return std::unexpected(noSubject());

        // Back at full size, with slightly soft edges.
        cv::Mat soft;
        subject.convertTo(soft, CV_32F, 1.0 / 255);
        cv::resize(soft, soft, full.size(), 0, 0, cv::INTER_LINEAR);
        const int feather = std::max(1, int(std::lround(1.0 / scale))) | 1;
        cv::GaussianBlur(soft, soft, cv::Size(feather, feather), 0);
        cv::Mat alpha;
        soft.convertTo(alpha, CV_8U, 255);
        const cv::Rect bounds = cv::boundingRect(alpha > 127);
        if (bounds.empty())
            return std::unexpected(noSubject());

        QImage out(bounds.width, bounds.height, onWhite ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        for (int y = 0; y < bounds.height; ++y) {
            const cv::Vec3b* src = full.ptr<cv::Vec3b>(bounds.y + y) + bounds.x;
            const uchar* a = alpha.ptr<uchar>(bounds.y + y) + bounds.x;
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < bounds.width; ++x) {
                const uchar b = src[x][0], g = src[x][1], r = src[x][2];
                if (onWhite) {
                    const int k = a[x];
                    dst[3 * x + 0] = uchar((r * k + 255 * (255 - k)) / 255);
                    dst[3 * x + 1] = uchar((g * k + 255 * (255 - k)) / 255);
                    dst[3 * x + 2] = uchar((b * k + 255 * (255 - k)) / 255);
                } else {
                    dst[4 * x + 0] = r;
                    dst[4 * x + 1] = g;
                    dst[4 * x + 2] = b;
                    dst[4 * x + 3] = a[x];
                }
            }
        }
        return out;
    } catch (const cv::Exception& e) {
        return std::unexpected(MediaError{MediaError::Code::failed, QString::fromStdString(e.msg)});
    }
}

} // namespace quavelin::SubjectCutout
