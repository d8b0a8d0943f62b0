// xwin: find a top-level X window by size and close it the way a window
// manager's close button does, with a WM_DELETE_WINDOW client message.
//
//   xwin find WxH [SECONDS]   print the id of a window of that size
//   xwin close ID             ask window ID to close
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// Windows come and go while the tree is searched (SDL2 makes and destroys
// some as it starts): one that is gone by the time it is asked about is not
// the one sought. Xlib's default handler would end the program instead.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Depth-first search for a mapped window of the given size.
Window find_window(Display* d, Window w, unsigned width, unsigned height) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && static_cast<unsigned>(a.width) == width &&
        static_cast<unsigned>(a.height) == height)
        return w;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && found == 0; ++i) found = find_window(d, children[i], width, height);
    if (children != nullptr) XFree(children);
    return found;
}

int find(Display* d, const char* size, double seconds) {
    unsigned w = 0, h = 0;
    if (std::sscanf(size, "%ux%u", &w, &h) != 2) return 2;
    const time_t end = std::time(nullptr) + static_cast<time_t>(seconds + 0.999);
    do {
        if (Window win = find_window(d, DefaultRootWindow(d), w, h)) {
            std::printf("0x%lx\n", win);
            return 0;
        }
        usleep(50000);
    } while (std::time(nullptr) <= end);
    std::fprintf(stderr, "xwin: no %s window\n", size);
    return 1;
}

int close_window(Display* d, Window w) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: xwin find WxH [SECONDS] | xwin close ID\n", stderr);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fputs("xwin: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignore_error);
    int rc = 2;
    if (std::strcmp(argv[1], "find") == 0) rc = find(d, argv[2], argc > 3 ? std::atof(argv[3]) : 5);
    if (std::strcmp(argv[1], "close") == 0) rc = close_window(d, std::strtoul(argv[2], nullptr, 0));
    XCloseDisplay(d);
    return rc;
}
