#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace quavelin {

// The twelve kinds of result toast. Each has its own switch beside the master
// switch, so the user can silence toasts as a whole or by topic.
class KivToastKind {
public:
    enum Value { shelves, sendToMac, storage, drives, tinkrels, preventSleep, kivSelect, windows, xdr, archive, volume, app };

    static constexpr const char* masterSwitchKey = "quavelinToastsEnabled";
    static constexpr const char* switchKeyPrefix = "quavelinToasts_";
    static constexpr const char* shelvesSwitchKey = "quavelinKivDropActionToasts";

    constexpr KivToastKind(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    // The kind whose raw value is exactly this text (case-sensitive).
    static std::optional<KivToastKind> fromRawValue(const QString& raw);
    // The kind a caller's source file gives its toasts: its name after the
    // last "/" is matched against the families' prefixes; anything else is `app`.
    static KivToastKind fromFile(const QString& file);
    static const std::array<KivToastKind, 12>& allCases();

    // Whether a toast of this kind may show now; reads the settings every time.
    static bool allows(KivToastKind kind);

    QString id() const;
    QString title() const;
    QString explanation() const;
    QString symbol() const;
    QString switchKey() const;

private:
    Value m_value;
};

// What an operation did and did not manage, drawn as outcome lines.
struct KivDropOutcome {
    QStringList done;
    QStringList failed;
    QString doneWord;   // the rest of a sentence, e.g. "were deleted permanently"
    QString failedWord; // e.g. "couldn't be deleted"

    bool operator==(const KivDropOutcome&) const = default;

    // One name, two names joined by " and ", otherwise the count and " items".
    static QString summary(const QStringList& names);
};

} // namespace quavelin
