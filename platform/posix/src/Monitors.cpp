/*
 * Lists the monitors of the X display and passes them one by one to a callback. The X libraries
 * are bound once at run time into a shared table of function pointers. Each enumeration opens its
 * own connection, asks RandR first, then Xinerama, then falls back to the whole default screen.
 * The results are copied into plain areas, the connection is closed, and the areas are ordered and
 * shifted before the first callback runs.
 */
#include "platform/Monitors.h"

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <vector>

// The X libraries are loaded when first needed, so that a machine without them still
// loads us; only the few calls and records used here are declared.
namespace {

struct Display;
typedef unsigned long XWindow;
typedef unsigned long XAtom;
typedef int XBool;

// The X library fills these records, so the order and types of the fields must match its own
// declaration exactly, including fields that are not read here.
struct XRandrMonitorInfo {
  XAtom name;
  XBool primary;
  XBool automatic;
  int outputCount;
  int x;
  int y;
  int width;
  int height;
  int widthInMillimetres;
  int heightInMillimetres;
  unsigned long* outputs;
};

struct XineramaScreenInfo {
  int screenNumber;
  short x;
  short y;
  short width;
  short height;
};

// A null randrGetMonitors or xineramaQueryScreens means that the whole extension is unavailable;
// the other pointers of that extension may then be null or set and must not be used. The core
// pointers are all set whenever xLibrary returns the table.
struct XLibrary {
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  int (*defaultScreen)(Display*) = nullptr;
  XWindow (*rootWindow)(Display*, int) = nullptr;
  int (*displayWidth)(Display*, int) = nullptr;
  int (*displayHeight)(Display*, int) = nullptr;
  int (*free)(void*) = nullptr;

  XBool (*randrQueryExtension)(Display*, int*, int*) = nullptr;
  int (*randrQueryVersion)(Display*, int*, int*) = nullptr;
  XRandrMonitorInfo* (*randrGetMonitors)(Display*, XWindow, XBool, int*) = nullptr;
  void (*randrFreeMonitors)(XRandrMonitorInfo*) = nullptr;

  XBool (*xineramaIsActive)(Display*) = nullptr;
  XineramaScreenInfo* (*xineramaQueryScreens)(Display*, int*) = nullptr;
};

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
  // A library that did not load counts as one without the function, so callers need not check the
  // dlopen result first.
  function = library == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once and kept: unloading the X libraries is not safe.
const XLibrary* xLibrary() {
  static XLibrary x;
  static bool usable = false;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    void* core = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // The chain stops at the first missing function, and without the full core set no extension is
    // loaded.
    usable = bind(core, "XOpenDisplay", x.openDisplay) && bind(core, "XCloseDisplay", x.closeDisplay) &&
             bind(core, "XDefaultScreen", x.defaultScreen) && bind(core, "XRootWindow", x.rootWindow) &&
             bind(core, "XDisplayWidth", x.displayWidth) && bind(core, "XDisplayHeight", x.displayHeight) &&
             bind(core, "XFree", x.free);
    if (!usable) return;
    void* randr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
    // One missing function disables RandR as a whole, since the monitor list needs all four;
    // Xinerama below is treated the same way.
    if (!(bind(randr, "XRRQueryExtension", x.randrQueryExtension) && bind(randr, "XRRQueryVersion", x.randrQueryVersion) &&
          bind(randr, "XRRGetMonitors", x.randrGetMonitors) && bind(randr, "XRRFreeMonitors", x.randrFreeMonitors)))
      x.randrGetMonitors = nullptr;
    void* xinerama = dlopen("libXinerama.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!(bind(xinerama, "XineramaIsActive", x.xineramaIsActive) &&
          bind(xinerama, "XineramaQueryScreens", x.xineramaQueryScreens)))
      x.xineramaQueryScreens = nullptr;
  });
  return usable ? &x : nullptr;
}

struct Area {
  int x;
  int y;
  int width;
  int height;
  bool primary;
};

std::vector<Area> randrMonitors(const XLibrary& x, Display* display) {
  std::vector<Area> areas;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // Monitor queries came with RandR 1.5, which gives 105 here; 1.4 gives 104 and is turned away.
  // An empty result sends the caller on to Xinerama.
  if (x.randrGetMonitors == nullptr || !x.randrQueryExtension(display, &eventBase, &errorBase) ||
      !x.randrQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
    return areas;
  int count = 0;
  // The 1 asks for active monitors only.
  XRandrMonitorInfo* monitors = x.randrGetMonitors(display, x.rootWindow(display, x.defaultScreen(display)), 1, &count);
  for (int i = 0; monitors != nullptr && i < count; ++i)
    areas.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height, monitors[i].primary != 0});
  if (monitors != nullptr) x.randrFreeMonitors(monitors);
  return areas;
}

std::vector<Area> xineramaScreens(const XLibrary& x, Display* display) {
  std::vector<Area> areas;
  if (x.xineramaQueryScreens == nullptr || !x.xineramaIsActive(display)) return areas;
  int count = 0;
  XineramaScreenInfo* screens = x.xineramaQueryScreens(display, &count);
  // Xinerama marks no primary screen, so the first one takes that part.
  for (int i = 0; screens != nullptr && i < count; ++i)
    areas.push_back({screens[i].x, screens[i].y, screens[i].width, screens[i].height, i == 0});
  if (screens != nullptr) x.free(screens);
  return areas;
}

// A server busy with many connections that come and go refuses one now and then;
// a second try a few milliseconds later gets through.
Display* openDisplay(const XLibrary& x) {
  // Up to four attempts with pauses of 5, 10 and 20 ms between them, so a missing display costs
  // about 35 ms before null is returned.
  int pauseMs = 5;
  for (int attempt = 1;; ++attempt) {
    if (Display* display = x.openDisplay(nullptr)) return display;
    if (attempt == 4) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    pauseMs *= 2;
  }
}

// The monitors with the primary one first and at 0,0.
std::vector<Area> monitorAreas() {
  std::vector<Area> areas;
  const XLibrary* x = xLibrary();
  if (x == nullptr) return areas;
  Display* display = openDisplay(*x);
  if (display == nullptr) return areas;
  areas = randrMonitors(*x, display);
  if (areas.empty()) areas = xineramaScreens(*x, display);
  // After this step the list holds at least one area, which the call to front below relies on.
  if (areas.empty()) {
    const int screen = x->defaultScreen(display);
    areas.push_back({0, 0, x->displayWidth(display, screen), x->displayHeight(display, screen), true});
  }
  x->closeDisplay(display);
  // The stable form keeps the server's order among the other monitors. If none is marked primary,
  // nothing moves and the first serves as origin.
  std::stable_partition(areas.begin(), areas.end(), [](const Area& area) { return area.primary; });
  // This must be a copy: the loop sets the first area to 0,0, and a reference would leave the rest
  // unshifted. With the primary at 1920,0, a monitor at 0,0 ends up at -1920,0.
  const Area origin = areas.front();
  for (Area& area : areas) {
    area.x -= origin.x;
    area.y -= origin.y;
  }
  return areas;
}

}  // namespace

namespace os {

BOOL EnumDisplayMonitors(HDC context, LPCRECT clip, MONITORENUMPROC callback, LPARAM data) {
  if (context != nullptr || callback == nullptr) return FALSE;
  const std::vector<Area> areas = monitorAreas();
  for (size_t i = 0; i < areas.size(); ++i) {
    // Right and bottom lie just outside the monitor: 1920 by 1080 at 0,0 gives 0, 0, 1920, 1080.
    RECT bounds = {areas[i].x, areas[i].y, areas[i].x + areas[i].width, areas[i].y + areas[i].height};
    if (clip != nullptr) {
      bounds = {std::max(bounds.left, clip->left), std::max(bounds.top, clip->top), std::min(bounds.right, clip->right),
                std::min(bounds.bottom, clip->bottom)};
      // Areas that only touch at an edge have no common part and are skipped.
      if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) continue;
    }
    // The handle is the position plus one, so it is not null and does not depend on the clip. A
    // callback that returns 0 ends the enumeration with FALSE; having no monitors at all gives
    // TRUE.
    if (!callback(reinterpret_cast<HMONITOR>(i + 1), nullptr, &bounds, data)) return FALSE;
  }
  return TRUE;
}

}  // namespace os
