#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace quavelin::FileManager1 {

// Asks the desktop's file manager (org.freedesktop.FileManager1) to run
// `method` ("ShowItems", "ShowItemProperties") on the local files. Where no
// file manager answers, each file's folder is handed to `openFolder`, once
// per folder. `done` learns whether anything was shown: the file manager
// answered, or a folder opened. Does not block.
void ask(const QDBusConnection& bus, const QString& method, const QList<QUrl>& files,
         std::function<bool(const QUrl& folder)> openFolder, std::function<void(bool shown)> done = {});

} // namespace quavelin::FileManager1
