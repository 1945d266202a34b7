/*
 * Declares a shared object that holds one display mode at a time and signals its changes.
 */
#pragma once

#include <QObject>

#include <optional>

namespace quavelin {

// Extra brightness and extra dimming.
class KivXDRController : public QObject {
    Q_OBJECT
public:
    enum class Mode { off, bright, dim };
    static constexpr const char* appliedKey = "quavelinXDRApplied";
    static constexpr const char* quickMenuKey = "quavelinXDRQuickMenu";

    static KivXDRController& shared();

    Mode mode() const { return m_mode; }
    bool hasXDRScreen() const { return m_hasXDRScreen; }
    std::optional<bool> previewSupported;
    bool previewOnly = false;

    void start();
    bool isStarted() const { return m_started; }
    void stopLoop();
    // Goes to off; the stored applied flag is cleared too unless keepFlag is true.
    void restore(bool keepFlag);
    void toggle(Mode mode);
    void setOn(bool on);

signals:
    void modeChanged(Mode mode);

private:
    KivXDRController();
    Mode m_mode = Mode::off;
    // The mode switched on last. It is never off, because toggle writes it only after ruling off
    // out.
    Mode m_lastOnMode = Mode::bright;
    bool m_hasXDRScreen = false;
    bool m_started = false;
};

} // namespace quavelin
