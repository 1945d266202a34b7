#pragma once

#include <QString>

#include <optional>

namespace quavelin {

// The image formats photos can be turned into.
class KivDropImageFormat {
public:
    enum Case { png, jpeg, heic, tiff };

    static constexpr const char* convertFormatKey = "quavelinKivDropConvertFormat";

    constexpr KivDropImageFormat(Case c) : m_case(c) {}
    constexpr operator Case() const { return m_case; }

    static std::optional<KivDropImageFormat> fromRawValue(const QString& raw);
    // The format chosen for Convert; PNG when none or an unknown one is stored.
    static KivDropImageFormat current();

    QString rawValue() const;
    // "png", "jpg", "heic" or "tiff".
    QString fileExtension() const;
    // The MIME type that files of this format have.
    QString typeName() const;

private:
    Case m_case;
};

} // namespace quavelin
