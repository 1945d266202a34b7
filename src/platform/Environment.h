#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quavelin::Environment {

// A run is a preview or test run when any variable's name begins with this.
inline constexpr const char* previewPrefix = "QUAVELIN_PREVIEW";

bool isPreviewRun();
std::optional<QString> value(const char* name);
bool has(const char* name);
// True when the variable is set to exactly this text.
bool equals(const char* name, const QString& text);
QStringList names();

} // namespace quavelin::Environment
