#pragma once

#include "shelf/KivDropItemProvider.h"
#include "shelf/KivDropTypes.h"

#include <QHash>

#include <functional>

namespace quavelin::test {

// A dropped item whose representations and answers a test writes down.
// Loads answer at once, or are held until the test releases them, or never.
class ScriptedProvider final : public KivDropItemProvider {
public:
    // Read at the moment of each load, so a change affects later loads and leaves those already
    // held waiting. With never, the callback is dropped and release() cannot bring it back.
    enum class Answer { now, held, never };

    QStringList types;
    std::optional<QString> suggested;
    // Keyed by registered type, as are the three maps below. An entry whose key is missing from
    // the list of types is never found.
    QHash<QString, QVariant> items;
    QHash<QString, std::pair<QUrl, bool>> inPlaceFiles;
    QHash<QString, QUrl> files;
    QHash<QString, QByteArray> data;
    std::optional<QString> string;
    std::optional<QImage> image;
    Answer answer = Answer::now;
    // Every load asked for, as "item:<type>", "inPlace:<type>", "file:<type>", "data:<type>", "string", "image".
    QStringList asked;

    QStringList registeredTypes() const override { return types; }
    std::optional<QString> suggestedName() const override { return suggested; }

    void loadItem(const QString& type, std::function<void(QVariant)> done) override
    {
        // The type is chosen when the load is asked for, but the value is read when it is
        // answered, so a held load sees edits made to the map before release.
        const QString t = registeredFor(type, items);
        asked << "item:" + type;
        respond([=, this] { done(t.isEmpty() ? QVariant() : items.value(t)); });
    }
    void loadInPlaceFile(const QString& type, std::function<void(std::optional<QUrl>, bool)> done) override
    {
        const QString t = registeredFor(type, inPlaceFiles);
        asked << "inPlace:" + type;
        respond([=, this] {
            if (t.isEmpty())
                done(std::nullopt, false);
            else
                done(inPlaceFiles.value(t).first, inPlaceFiles.value(t).second);
        });
    }
    void loadFile(const QString& type, std::function<void(std::optional<QUrl>)> done) override
    {
        const QString t = registeredFor(type, files);
        asked << "file:" + type;
        respond([=, this] { done(t.isEmpty() ? std::nullopt : std::optional(files.value(t))); });
    }
    void loadData(const QString& type, std::function<void(std::optional<QByteArray>)> done) override
    {
        const QString t = registeredFor(type, data);
        asked << "data:" + type;
        respond([=, this] { done(t.isEmpty() ? std::nullopt : std::optional(data.value(t))); });
    }
    bool canLoadString() const override { return string.has_value(); }
    void loadString(std::function<void(std::optional<QString>)> done) override
    {
        asked << "string";
        // Answers even when no string was set, with an empty optional.
        respond([=, this] { done(string); });
    }
    bool canLoadImage() const override { return image.has_value(); }
    void loadImage(std::function<void(std::optional<QImage>)> done) override
    {
        asked << "image";
        respond([=, this] { done(image); });
    }

    // Answers every held load, in the order asked.
    void release()
    {
        // The list is moved out before any callback runs. A callback may ask for another load,
        // which then joins a fresh list and waits for the next release instead of changing the
        // list being walked.
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& h : held)
            h();
    }
    bool holding() const { return !m_held.isEmpty(); }

private:
    // The order of the registered types decides. If two of them conform to the requested type but
    // only the second has an entry in the map, the second is returned; an empty string means no
    // match.
    template <class Map>
    QString registeredFor(const QString& type, const Map& map) const
    {
        for (const QString& t : types)
            if (map.contains(t) && KivDropTypes::conforms(t, type))
                return t;
        return {};
    }
    void respond(std::function<void()> f)
    {
        if (answer == Answer::now)
            f();
        else if (answer == Answer::held)
            m_held << std::move(f);
    }
    QList<std::function<void()>> m_held;
};

// A drag board a test fills.
class ScriptedBoard final : public KivDropDragBoard {
public:
    // The two lists are independent: adding a URL does not add a type, so a test sets both when it
    // needs both.
    QList<QUrl> urlList;
    QStringList typeList;
    QList<QUrl> urls() const override { return urlList; }
    QStringList types() const override { return typeList; }
};

} // namespace quavelin::test
