#pragma once

#include "shelf/KivDropKind.h"

#include <QList>
#include <QString>

#include <optional>

namespace quavelin {

// Everything a shelf can do with its items.
class KivDropAction {
public:
    enum Case {
        add,
        compress,
        extractAudio,
        convert,
        extractText,
        removeBackground,
        zip,
        airdrop,
        messages,
        mail,
        resize,
        removeMetadata,
        makePDF,
        copyPath,
        getInfo,
        rename,
        trash,
        videoTools,
        audioTools,
        pdfPages,
        mergePDF,
        extract,
        sendToMac,
    };

    // The four corner actions, joined by "," in the order top left, top
    // right, bottom left, bottom right.
    static constexpr const char* cornersKey = "quavelinKivDropCorners";

    constexpr KivDropAction(Case c) : m_case(c) {}
    constexpr operator Case() const { return m_case; }

    static const QList<KivDropAction>& allCases();
    static std::optional<KivDropAction> fromRawValue(const QString& raw);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    QString symbol() const;
    QString explanation() const;
    // Whether the action suits a selection of these kinds.
    bool accepts(const KivDropKinds& kinds) const;

    // The buttons beside the shelf square for the kinds being dragged
    // (the empty set when nothing is dragged).
    static QList<KivDropAction> sideActions(const KivDropKinds& kinds);
    // The tool row of the shelf bar for the same kinds.
    static QList<KivDropAction> barTools(const KivDropKinds& kinds);

    static QList<KivDropAction> currentCorners();
    // Index 0 to 3.
    static void setCorner(int index, KivDropAction action);

private:
    Case m_case;
};

inline size_t qHash(KivDropAction action, size_t seed = 0) { return ::qHash(int(KivDropAction::Case(action)), seed); }

} // namespace quavelin
