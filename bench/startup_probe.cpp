// Starts a program on the current X display and waits until a top-level
// window with the given title is mapped; prints the time that took and,
// when asked, the resident memory and CPU time once the program is idle.
// Run it on a display without a window manager, so that top-level windows
// map as children of the root.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The length 256 counts 32-bit units, so up to 1024 bytes of title are read. The value carries its
// own length and need not end in a zero byte. A window that is already gone gives no reply and so
// an empty name.
std::string windowName(xcb_connection_t* c, xcb_window_t w)
{
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    if (!r)
        return {};
    std::string s(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    free(r);
    return s;
}

// Finds the line that starts with the field and reads the number after it. atol skips the blanks
// and stops at the unit, so `VmRSS:   51200 kB` gives 51200. Returns -1 when the process or the
// field is not there.
long readStatusKb(pid_t pid, const char* field)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so fields are counted from the last one. Skipping two characters from there lands on the
    // state field.
    const auto close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t pos = close + 2;
    while (pos < all.size()) {
        const size_t next = all.find(' ', pos);
        fields.push_back(all.substr(pos, next - pos));
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    // utime and stime are fields 14 and 15 of the line; here 11 and 12 after the state field.
    if (fields.size() < 13)
        return -1;
    // Both times are in clock ticks. At 100 ticks a second, 150 + 50 ticks make 2.0 seconds.
    return double(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    std::string title;
    int minWidth = 100;
    double idleRss = 0, idleCpu = 0, timeout = 20;
    bool noWait = false;
    int i = 1;
    // Reads options up to `--`, and the rest is the program with its arguments. An option that
    // lacks its value matches no branch and is reported as unknown.
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--title" && i + 1 < argc) title = argv[++i];
        else if (a == "--min-width" && i + 1 < argc) minWidth = std::atoi(argv[++i]);
        else if (a == "--idle-rss" && i + 1 < argc) idleRss = std::atof(argv[++i]);
        else if (a == "--idle-cpu" && i + 1 < argc) idleCpu = std::atof(argv[++i]);
        else if (a == "--no-window") noWait = true;
        else if (a == "--timeout" && i + 1 < argc) timeout = std::atof(argv[++i]);
        else if (a == "--") { ++i; break; }
        else { std::fprintf(stderr, "unknown option %s\n", a.c_str()); return 2; }
    }
    if (i >= argc || (title.empty() && !noWait)) {
        std::fprintf(stderr, "usage: startup-probe --title T [--min-width N] [--idle-rss S] [--idle-cpu S] [--no-window] -- program args...\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    // Asks for events about direct children of the root. It is flushed before the program is
    // spawned, so that an early map is not missed.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, mask);
    xcb_flush(c);

    // Taken before the spawn, so creating the process counts as start-up time.
    const auto t0 = Clock::now();
    pid_t pid = 0;
    // The path is used as given, without a search through PATH. The child gets this environment,
    // and with it the same display.
    if (posix_spawn(&pid, argv[i], nullptr, nullptr, argv + i, environ) != 0) {
        std::perror("spawn");
        return 2;
    }
    double mapMs = -1;
    if (!noWait) {
        const int fd = xcb_get_file_descriptor(c);
        while (mapMs < 0) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
            if (elapsed > timeout)
                break;
            pollfd p{fd, POLLIN, 0};
            // Wakes after 50 ms at the latest, so the timeout is noticed even when no event comes.
            poll(&p, 1, 50);
            // Empties the queue completely, since xcb may already have read several events from
            // the socket and poll() would not report those again.
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                // The high bit only marks events sent by another client, so it is masked off.
                if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m->window), nullptr);
                    // Keeps a small helper window from being taken for the main one. There is no
                    // geometry when the window has already gone.
                    const bool wide = g && g->width >= minWidth;
                    free(g);
                    // The clock is read after both queries, so the figure includes their round
                    // trips.
                    if (wide && windowName(c, m->window) == title)
                        mapMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                }
                free(e);
            }
        }
        if (mapMs < 0) {
            // SIGKILL cannot be ignored, so the wait that follows does not hang on a stuck
            // program.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            std::fprintf(stderr, "no window titled %s within %.0f s\n", title.c_str(), timeout);
            return 1;
        }
        std::printf("map_ms=%.1f\n", mapMs);
    }
    if (idleRss > 0) {
        // Counted from the moment the window mapped, or from the spawn with --no-window.
        std::this_thread::sleep_for(std::chrono::duration<double>(idleRss));
        std::printf("rss_kb=%ld\n", readStatusKb(pid, "VmRSS:"));
    }
    if (idleCpu > 0) {
        // Let start-up settle before measuring what idle costs.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleCpu));
        const double after = cpuSeconds(pid);
        // Only the growth between the two readings counts, so the CPU time of start-up drops out.
        std::printf("idle_cpu_ms=%.1f over %.1f s\n", (after - before) * 1000.0, idleCpu);
    }
    kill(pid, SIGTERM);
    int status = 0;
    // Reaps the program, so it is gone before the probe returns and cannot disturb a following
    // run.
    waitpid(pid, &status, 0);
    xcb_disconnect(c);
    return 0;
}
