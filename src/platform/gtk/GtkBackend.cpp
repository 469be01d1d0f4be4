/*
 * Carries the program's windows, input and desktop services onto GTK 3 over X11. Each WindowId
 * gets an undecorated GTK window with a NativeWindow record, whose pointer is the data of every
 * signal handler; the handlers turn GTK events into InputEvents for the sink kept in Impl, and all
 * windows share that Impl through their owner pointer. Present() copies pixels into a per-window
 * cairo image that OnDraw paints, and without a compositor also cuts the X window to its visible
 * pixels. UpdateGrab() keeps one pointer grab for the capture window or the newest visible pop-up.
 * Open() must create the backend before any window exists.
 */
#include "platform/gtk/GtkBackend.h"

#include <gtk/gtk.h>

#include <atomic>
#include <clocale>
#include <cstring>
#include <map>

#include "platform/draw/LeakSuppressions.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiMessages.h"

namespace platform {

namespace {

// One per window, allocated here and owned through Impl::windows; the widget's handlers hold its
// pointer, so the widget is destroyed before the record is deleted.
struct NativeWindow {
    GtkBackend::Impl* owner = nullptr;
    WindowId id = 0;
    GtkWidget* widget = nullptr;
    // What the window shows, constant alpha applied; reused while the size
    // stays, and only the presented region of it is rewritten.
    cairo_surface_t* frame = nullptr;
    // The visible pixels (alpha > 0) of frame, kept while no compositor
    // runs: the window's X shape.
    cairo_region_t* shape = nullptr;
    // Screen rectangle last set by UpdateWindow() or seen moving in OnConfigure();
    // OutsideThroughGrab() compares root coordinates against it.
    Rect rect;
    // Whether SetNativeShape() last applied an X shape to this window.
    bool shaped = false;
    // The cursor last set, so UpdateWindow() only makes a new cursor on a change.
    CursorKind cursor = CursorKind::Arrow;
    // Only WindowKind::Popup; other non-top-level kinds are GTK pop-up windows too but never take
    // the grab.
    bool popup = false;
    bool minimized = false;
    // showCounter's value when the window was last shown; among visible pop-ups the highest one
    // holds the grab.
    std::uint64_t shownOrder = 0;
};

// Names from the cursor name set gdk_cursor_new_from_name() takes; a value outside the enum falls
// through to "default".
const char* CursorName(CursorKind kind) {
    switch (kind) {
        case CursorKind::Arrow:
            return "default";
        case CursorKind::Hand:
            return "pointer";
        case CursorKind::IBeam:
            return "text";
        case CursorKind::Wait:
            return "wait";
        case CursorKind::Cross:
            return "crosshair";
        case CursorKind::SizeAll:
            return "move";
        case CursorKind::SizeWE:
            return "ew-resize";
        case CursorKind::SizeNS:
            return "ns-resize";
        case CursorKind::UpArrow:
            return "n-resize";
        case CursorKind::No:
            return "not-allowed";
        case CursorKind::None:
            return "none";
    }
    return "default";
}

// Alt is read from MOD1; all other modifier bits are dropped.
std::uint32_t Modifiers(guint state) {
    std::uint32_t m = 0;
    if (state & GDK_SHIFT_MASK) {
        m |= kModShift;
    }
    if (state & GDK_CONTROL_MASK) {
        m |= kModControl;
    }
    if (state & GDK_MOD1_MASK) {
        m |= kModAlt;
    }
    return m;
}

}  // namespace

struct GtkBackend::Impl {
    EventSink sink;
    std::map<WindowId, NativeWindow*> windows;
    // Set by Wake(), possibly from another thread, and consumed by Wait(), so a wake that comes
    // before Wait() still keeps it from blocking.
    std::atomic<bool> woken{false};
    // One input-method context serves every window; imWindow is the window it serves, 0 for none.
    GtkIMContext* im = nullptr;
    WindowId imWindow = 0;
    // The pointer grab: the capture window's, else the latest shown
    // pop-up's (with our own windows still getting their events).
    WindowId capture = 0;
    // The window holding the seat grab, 0 for none; grabbedForPopup tells whether it was taken for
    // a pop-up rather than for capture.
    WindowId grabbed = 0;
    bool grabbedForPopup = false;
    std::uint64_t showCounter = 0;
    // Keeps several focus events from scheduling more than one CheckAppFocus().
    bool focusCheckPending = false;
    // The activation last reported, so only changes are emitted.
    bool appActive = false;
    // Where the folder chooser was last answered.
    std::string lastChosenFolder;

    void Emit(const InputEvent& e) {
        // Events are dropped while no sink is set.
        if (sink) {
            sink(e);
        }
    }
    bool AnyActive() const {
        for (const auto& [id, w] : windows) {
            if (gtk_window_is_active(GTK_WINDOW(w->widget))) {
                return true;
            }
        }
        return false;
    }
};

namespace {

// Grabs the pointer for the capture window, else for the latest shown
// pop-up, else for nobody.
void UpdateGrab(GtkBackend::Impl* impl) {
    // Example: no capture, visible pop-ups A shown as 3 and B as 5: want becomes B with forPopup
    // true. A capture window wins over any pop-up.
    WindowId want = impl->capture;
    const bool forPopup = want == 0;
    if (forPopup) {
        std::uint64_t latest = 0;
        for (const auto& [id, w] : impl->windows) {
            if (w->popup && gtk_widget_get_visible(w->widget) && w->shownOrder > latest) {
                want = id;
                latest = w->shownOrder;
            }
        }
    }
    // An unchanged target and kind does nothing, so repeated calls do not drop and retake the
    // grab.
    if (want == impl->grabbed && forPopup == impl->grabbedForPopup) {
        return;
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    if (!seat) {
        return;
    }
    // The old grab goes first; when want is 0 or unknown the function ends here with nobody
    // grabbed.
    if (impl->grabbed) {
        gdk_seat_ungrab(seat);
        impl->grabbed = 0;
    }
    const auto it = impl->windows.find(want);
    if (it == impl->windows.end()) {
        return;
    }
    GdkWindow* gdk = gtk_widget_get_window(it->second->widget);
    // owner_events is TRUE for pop-ups, so our other windows still get their own events; for
    // capture it is FALSE and every pointer event goes to the capture window. A failed grab leaves
    // grabbed at 0, so a later call tries again.
    if (gdk && gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_ALL_POINTING, forPopup ? TRUE : FALSE,
                             nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS) {
        impl->grabbed = want;
        impl->grabbedForPopup = forPopup;
    }
}

}  // namespace

std::uint32_t VirtualKeyFromGdk(unsigned keyval) {
    // Lower-case letter keyvals become the upper-case codes: GDK_KEY_c gives 'C'. Upper-case
    // letter and digit keyvals already equal those codes and pass unchanged.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        return keyval - GDK_KEY_a + 'A';
    }
    if ((keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) ||
        (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)) {
        return keyval;
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
        // F5 gives vk::kF1 + 4.
        return vk::kF1 + (keyval - GDK_KEY_F1);
    }
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
        // Keypad digit n gives 0x60 + n, so GDK_KEY_KP_3 gives 0x63.
        return 0x60 + (keyval - GDK_KEY_KP_0);
    }
    switch (keyval) {
        case GDK_KEY_BackSpace:
            return vk::kBack;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return vk::kTab;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return vk::kReturn;
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R:
            return vk::kShift;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R:
            return vk::kControl;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
            return vk::kMenu;
        case GDK_KEY_Escape:
            return vk::kEscape;
        case GDK_KEY_space:
            return vk::kSpace;
        case GDK_KEY_Page_Up:
            return vk::kPrior;
        case GDK_KEY_Page_Down:
            return vk::kNext;
        case GDK_KEY_End:
            return vk::kEnd;
        case GDK_KEY_Home:
            return vk::kHome;
        case GDK_KEY_Left:
            return vk::kLeft;
        case GDK_KEY_Up:
            return vk::kUp;
        case GDK_KEY_Right:
            return vk::kRight;
        case GDK_KEY_Down:
            return vk::kDown;
        case GDK_KEY_Insert:
            return vk::kInsert;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete:
            return vk::kDelete;
        default:
            // 0 means no key; OnKey then sends no key event, though the key may still produce
            // text.
            return 0;
    }
}

namespace {

// Sets (region) or clears (null) the window's bounding and input shape on
// the X server; defined at the end of the file.
bool SetNativeShape(GtkWidget* widget, const cairo_region_t* region);

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    // SOURCE replaces the window's pixels instead of blending over them, so transparent parts of
    // the frame stay transparent; before the first Present() the window is cleared to fully
    // transparent.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (w->frame) {
        cairo_set_source_surface(cr, w->frame, 0, 0);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    return TRUE;
}

InputEvent Base(NativeWindow* w, InputKind kind, double x, double y, guint state) {
    InputEvent e;
    e.kind = kind;
    e.window = w->id;
    // Positions are relative to the window and cut to whole pixels.
    e.position = {static_cast<int>(x), static_cast<int>(y)};
    e.modifiers = Modifiers(state);
    return e;
}

MouseButton ButtonOf(guint button) {
    // GDK button 3 is right, 2 is middle, and every other number, extra buttons included, counts
    // as left.
    return button == 3 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    w->owner->Emit(Base(w, InputKind::MouseMove, event->x, event->y, event->state));
    return TRUE;
}

// Whether a press or release reached a pop-up only through its grab: the
// pointer is outside it, and outside every window of ours (those get their
// own events under the grab).
bool OutsideThroughGrab(const NativeWindow* w, const GdkEventButton* event) {
    // Only the pop-up that holds a pop-up grab can get such events; the press's root coordinates
    // are tested against its screen rectangle. Pop-up at (100,100)-(300,200), press at (50,60):
    // outside.
    return w->owner->grabbedForPopup && w->owner->grabbed == w->id &&
           !w->rect.Contains({static_cast<int>(event->x_root), static_cast<int>(event->y_root)});
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (OutsideThroughGrab(w, event)) {
        // A press outside a grabbed pop-up becomes PressOutside with no position; the matching
        // release is swallowed.
        if (event->type == GDK_BUTTON_PRESS) {
            InputEvent e;
            e.kind = InputKind::PressOutside;
            e.window = w->id;
            w->owner->Emit(e);
        }
        return TRUE;
    }
    // Double and triple presses are told apart by the loop itself.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) {
        return TRUE;
    }
    InputEvent e =
        Base(w, event->type == GDK_BUTTON_PRESS ? InputKind::ButtonDown : InputKind::ButtonUp,
             event->x, event->y, event->state);
    e.button = ButtonOf(event->button);
    w->owner->Emit(e);
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    InputEvent e = Base(w, InputKind::Wheel, event->x, event->y, event->state);
    // Up is +1 and down -1; with smooth scrolling any nonzero vertical delta is one step, up for
    // negative. Horizontal scrolling emits nothing.
    if (event->direction == GDK_SCROLL_UP) {
        e.wheelSteps = 1;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        e.wheelSteps = -1;
    } else if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0) {
        e.wheelSteps = event->delta_y < 0 ? 1 : -1;
    } else {
        return TRUE;
    }
    w->owner->Emit(e);
    return TRUE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    // Crossings caused by taking or dropping a grab are ignored, so grabbing for a pop-up is not
    // seen as the pointer leaving.
    if (event->mode == GDK_CROSSING_NORMAL) {
        w->owner->Emit(Base(w, InputKind::MouseLeave, event->x, event->y, event->state));
    }
    return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    GtkBackend::Impl* impl = w->owner;
    // Keys arrive at the window holding the X focus, which stays with the
    // owner while a pop-up takes the keyboard: the input method gets them
    // whichever of our windows it serves.
    if (impl->im && impl->imWindow != 0 && gtk_im_context_filter_keypress(impl->im, event)) {
        return TRUE;
    }
    const std::uint32_t key = VirtualKeyFromGdk(event->keyval);
    if (key != 0) {
        // Key events carry no position; presses and releases both go out.
        InputEvent e = Base(w, event->type == GDK_KEY_PRESS ? InputKind::KeyDown : InputKind::KeyUp,
                            0, 0, event->state);
        e.key = key;
        impl->Emit(e);
    }
    // Text is made only from presses without Control or Alt, so shortcuts such as Ctrl+C produce
    // no text; control characters and DEL are skipped.
    if (event->type == GDK_KEY_PRESS && !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        const gunichar c = gdk_keyval_to_unicode(event->keyval);
        if (c >= 32 && c != 127) {
            InputEvent t = Base(w, InputKind::Text, 0, 0, event->state);
            t.text.assign(1, static_cast<wchar_t>(c));
            impl->Emit(t);
        }
    }
    return TRUE;
}

gboolean CheckAppFocus(gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    // Cleared before looking, so a focus event after this check schedules a new one.
    impl->focusCheckPending = false;
    const bool active = impl->AnyActive();
    if (active != impl->appActive) {
        impl->appActive = active;
        InputEvent e;
        e.kind = active ? InputKind::AppFocusIn : InputKind::AppFocusOut;
        impl->Emit(e);
    }
    return G_SOURCE_REMOVE;
}

// Focus moving between two of our windows is no change of the application's
// activation: look once the dust has settled.
gboolean OnFocus(GtkWidget*, GdkEventFocus*, gpointer data) {
    GtkBackend::Impl* impl = static_cast<NativeWindow*>(data)->owner;
    if (!impl->focusCheckPending) {
        impl->focusCheckPending = true;
        // The check runs once GTK is idle, after both the focus-out and focus-in of a switch
        // between our windows have arrived.
        g_idle_add(CheckAppFocus, impl);
    }
    // FALSE lets GTK's own focus handling go on.
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    InputEvent e;
    e.kind = InputKind::CloseRequest;
    e.window = w->id;
    w->owner->Emit(e);
    return TRUE;  // the program decides
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    // Only moves are reported; the size in rect is kept. Rect (10,10)-(210,110) moved to (50,20)
    // becomes (50,20)-(250,120).
    if (event->x != w->rect.left || event->y != w->rect.top) {
        InputEvent e;
        e.kind = InputKind::Moved;
        e.window = w->id;
        e.position = {event->x, event->y};
        w->rect = {event->x, event->y, event->x + w->rect.Width(), event->y + w->rect.Height()};
        w->owner->Emit(e);
    }
    // FALSE lets GTK handle the configure event as usual.
    return FALSE;
}

void OnCommit(GtkIMContext*, gchar* text, gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    InputEvent e;
    e.kind = InputKind::Text;
    // Text goes to the window the input method serves, which may differ from the window that got
    // the key.
    e.window = impl->imWindow;
    e.text = FromUtf8(text ? text : "");
    impl->Emit(e);
}

void OnPreeditChanged(GtkIMContext* im, gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    gchar* text = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &text, nullptr, &cursor);
    InputEvent e;
    e.window = impl->imWindow;
    e.text = FromUtf8(text ? text : "");
    e.cursor = cursor;
    // An empty preedit string ends the composition; cursor is the position GTK gives within the
    // preedit text.
    e.kind = e.text.empty() ? InputKind::CompositionEnd : InputKind::Composition;
    g_free(text);
    impl->Emit(e);
}

void OnPreeditEnd(GtkIMContext*, gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    InputEvent e;
    e.kind = InputKind::CompositionEnd;
    e.window = impl->imWindow;
    impl->Emit(e);
}

gboolean WakeTimeout(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

// Puts OnDisplayLost in front of GDK's reaction to a broken connection.
void WatchDisplayConnection();

GtkBackend::GtkBackend() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<GtkBackend> GtkBackend::Open() {
    UseThirdPartyLeakSuppressions();
    // Shaping, the native handle and the display-loss handler here all rely on Xlib, so only the
    // X11 backend is allowed.
    gdk_set_allowed_backends("x11");
    // GTK would set the whole locale from the environment, and with it the
    // decimal comma of many languages in every number the C library prints
    // or reads; only the character type is taken (input methods need it).
    gtk_disable_setlocale();
    std::setlocale(LC_CTYPE, "");
    // Null when GTK cannot start or no display is open.
    if (!gtk_init_check(nullptr, nullptr) || !gdk_display_get_default()) {
        return nullptr;
    }
    // Installed before any window exists, so a lost display is caught from the start.
    WatchDisplayConnection();
    std::unique_ptr<GtkBackend> backend(new GtkBackend());
    Impl* impl = backend->impl_.get();
    impl->im = gtk_im_multicontext_new();
    // The input method's signals get impl, which lives as long as the backend.
    g_signal_connect(impl->im, "commit", G_CALLBACK(OnCommit), impl);
    g_signal_connect(impl->im, "preedit-changed", G_CALLBACK(OnPreeditChanged), impl);
    g_signal_connect(impl->im, "preedit-end", G_CALLBACK(OnPreeditEnd), impl);
    return backend;
}

GtkBackend::~GtkBackend() {
    // Each window's image, shape, widget and record are freed here, as DestroyWindow() would,
    // without the grab and input-method steps.
    for (auto& [id, w] : impl_->windows) {
        if (w->frame) {
            cairo_surface_destroy(w->frame);
        }
        if (w->shape) {
            cairo_region_destroy(w->shape);
        }
        gtk_widget_destroy(w->widget);
        delete w;
    }
    impl_->windows.clear();
    if (impl_->im) {
        g_object_unref(impl_->im);
    }
    // Let GTK finish what the destruction queued.
    while (g_main_context_pending(nullptr)) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

void GtkBackend::SetEventSink(EventSink sink) {
    impl_->sink = std::move(sink);
}

void GtkBackend::Wait(int timeoutMs) {
    bool fired = false;
    guint timeout = 0;
    // A positive timeout adds a timer so the blocking iteration below returns when it runs out; 0
    // never blocks; a negative value blocks until some event arrives.
    if (timeoutMs > 0) {
        timeout = g_timeout_add(static_cast<guint>(timeoutMs), WakeTimeout, &fired);
    }
    // A Wake() that came before this call is consumed here and keeps the iteration from blocking.
    const bool block = timeoutMs != 0 && !impl_->woken.exchange(false);
    g_main_context_iteration(nullptr, block ? TRUE : FALSE);
    // Everything else already queued is handled before returning.
    while (g_main_context_pending(nullptr)) {
        g_main_context_iteration(nullptr, FALSE);
    }
    // A timer that already fired has removed itself; one that has not must go now, because it
    // points at the fired flag on this stack frame.
    if (timeout && !fired) {
        g_source_remove(timeout);
    }
}

void GtkBackend::Wake() {
    // The flag is set first, so a Wait() that has not started blocking yet sees it; the wakeup
    // ends a Wait() already blocked.
    impl_->woken = true;
    g_main_context_wakeup(nullptr);
}

void GtkBackend::CreateWindow(WindowId id, const WindowState& state) {
    auto* w = new NativeWindow;
    w->owner = impl_.get();
    w->id = id;
    // Pop-ups and tool tips both become GTK pop-up windows, but only pop-ups take part in the
    // grab.
    w->popup = state.desc.kind == WindowKind::Popup;
    const bool popup = state.desc.kind != WindowKind::TopLevel;
    w->widget = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(w->widget);
    gtk_window_set_decorated(window, FALSE);
    gtk_widget_set_app_paintable(w->widget, TRUE);
    // With an RGBA visual the frame's alpha reaches the compositor; without one the window stays
    // opaque and relies on shaping.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w->widget))) {
        gtk_widget_set_visual(w->widget, rgba);
    }
    if (state.desc.kind == WindowKind::ToolTip) {
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_window_set_accept_focus(window, FALSE);
    }
    // Without these masks GTK delivers none of the pointer, key and focus events the handlers
    // below wait for.
    gtk_widget_add_events(w->widget, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                         GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                         GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                         GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(w->widget, "draw", G_CALLBACK(OnDraw), w);
    g_signal_connect(w->widget, "motion-notify-event", G_CALLBACK(OnMotion), w);
    g_signal_connect(w->widget, "button-press-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->widget, "button-release-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->widget, "scroll-event", G_CALLBACK(OnScroll), w);
    g_signal_connect(w->widget, "leave-notify-event", G_CALLBACK(OnLeave), w);
    g_signal_connect(w->widget, "key-press-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->widget, "key-release-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->widget, "focus-in-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->widget, "focus-out-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->widget, "delete-event", G_CALLBACK(OnDelete), w);
    g_signal_connect(w->widget, "configure-event", G_CALLBACK(OnConfigure), w);
    // Registered before UpdateWindow(), which finds the window through this map.
    impl_->windows[id] = w;
    const auto owner = impl_->windows.find(state.desc.owner);
    // Only an owner that is one of our windows makes this window its transient.
    if (owner != impl_->windows.end()) {
        gtk_window_set_transient_for(window, GTK_WINDOW(owner->second->widget));
    }
    UpdateWindow(id, state);
}

void GtkBackend::DestroyWindow(WindowId id) {
    const auto it = impl_->windows.find(id);
    if (it == impl_->windows.end()) {
        return;
    }
    NativeWindow* w = it->second;
    // Removed from the map first, so the UpdateGrab() below cannot choose this window again.
    impl_->windows.erase(it);
    if (impl_->capture == id) {
        impl_->capture = 0;
    }
    // A grab held by this window is dropped directly; UpdateGrab() then passes it to the capture
    // window or to the newest remaining pop-up.
    if (impl_->grabbed == id) {
        if (GdkDisplay* display = gdk_display_get_default()) {
            gdk_seat_ungrab(gdk_display_get_default_seat(display));
        }
        impl_->grabbed = 0;
    }
    UpdateGrab(impl_.get());
    if (impl_->imWindow == id) {
        StopTextInput(id);
    }
    if (w->frame) {
        cairo_surface_destroy(w->frame);
    }
    if (w->shape) {
        cairo_region_destroy(w->shape);
    }
    gtk_widget_destroy(w->widget);
    delete w;
}

void GtkBackend::UpdateWindow(WindowId id, const WindowState& state) {
    const auto it = impl_->windows.find(id);
    if (it == impl_->windows.end()) {
        return;
    }
    NativeWindow* w = it->second;
    GtkWindow* window = GTK_WINDOW(w->widget);
    const Rect& r = state.desc.rect;
    // A rectangle with no width or height moves the window but leaves its size as it was.
    if (r.Width() > 0 && r.Height() > 0) {
        gtk_widget_set_size_request(w->widget, r.Width(), r.Height());
        gtk_window_resize(window, r.Width(), r.Height());
    }
    gtk_window_move(window, r.left, r.top);
    w->rect = r;
    gtk_window_set_title(window, ToUtf8(state.desc.title).c_str());
    gtk_window_set_keep_above(window, state.desc.topmost ? TRUE : FALSE);
    if (state.visible && !gtk_widget_get_visible(w->widget)) {
        // The order is set before showing, so UpdateGrab() sees this pop-up as the newest.
        w->shownOrder = ++impl_->showCounter;
        gtk_widget_show(w->widget);
        if (w->popup) {
            UpdateGrab(impl_.get());
        }
    } else if (!state.visible && gtk_widget_get_visible(w->widget)) {
        gtk_widget_hide(w->widget);
        if (w->popup) {
            UpdateGrab(impl_.get());
        }
    }
    // Iconifying only happens while visible; a hidden window is recorded as not minimized, so
    // showing it again applies the minimized state once more.
    if (state.visible && state.minimized != w->minimized) {
        state.minimized ? gtk_window_iconify(window) : gtk_window_deiconify(window);
    }
    w->minimized = state.visible && state.minimized;
    // A cursor needs the realized GdkWindow; until then w->cursor keeps its old value, so the
    // change is tried again on a later update.
    if (GdkWindow* gdk = gtk_widget_get_window(w->widget); gdk && state.cursor != w->cursor) {
        GdkCursor* cursor =
            gdk_cursor_new_from_name(gdk_window_get_display(gdk), CursorName(state.cursor));
        gdk_window_set_cursor(gdk, cursor);
        if (cursor) {
            g_object_unref(cursor);
        }
        w->cursor = state.cursor;
    }
}

void GtkBackend::Raise(WindowId id) {
    const auto it = impl_->windows.find(id);
    // A hidden window is not raised.
    if (it != impl_->windows.end() && gtk_widget_get_visible(it->second->widget)) {
        // Present also un-iconifies and, under a window manager, asks for the focus.
        gtk_window_present(GTK_WINDOW(it->second->widget));
    }
}

namespace {

// Copies r of pixels into the window's frame, scaled by the constant alpha.
void CopyRect(NativeWindow* w, const PixelView& pixels, std::uint8_t alpha, const Rect& r) {
    auto* data = cairo_image_surface_get_data(w->frame);
    const int stride = cairo_image_surface_get_stride(w->frame);
    // Each rectangle must lie inside both the pixels and the frame; no bounds are checked.
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* from = pixels.Row(y) + r.left;
        auto* to =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) +
            r.left;
        // With alpha 255 rows are copied as they are.
        if (alpha == 255) {
            std::memcpy(to, from, static_cast<std::size_t>(r.Width()) * sizeof(std::uint32_t));
            continue;
        }
        for (int x = 0; x < r.Width(); ++x) {
            const std::uint32_t p = from[x];
            std::uint32_t out = 0;
            // All four channels, alpha included, are scaled and rounded to nearest, so
            // premultiplied colour stays consistent: channel 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100.
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                out |= ((c * alpha + 127) / 255) << shift;
            }
            to[x] = out;
        }
    }
}

// The runs of visible pixels (alpha > 0) of the frame inside r, added to
// region.
void AddVisibleRuns(cairo_surface_t* frame, const Rect& r, cairo_region_t* region) {
    const auto* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    for (int y = r.top; y < r.bottom; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int x = r.left;
        while (x < r.right) {
            // The top byte of an ARGB32 word is alpha. Each row becomes runs of pixels with
            // nonzero alpha, each added as a one-pixel-high rectangle: alphas 0,0,9,9,0,5 give
            // runs [2,4) and [5,6).
            while (x < r.right && (row[x] >> 24) == 0) {
                ++x;
            }
            const int start = x;
            while (x < r.right && (row[x] >> 24) != 0) {
                ++x;
            }
            if (x > start) {
                const cairo_rectangle_int_t run{start, y, x - start, 1};
                cairo_region_union_rectangle(region, &run);
            }
        }
    }
}

}  // namespace

void GtkBackend::Present(WindowId id, const PixelView& pixels, std::uint8_t constantAlpha,
                         std::span<const Rect> region) {
    const auto it = impl_->windows.find(id);
    if (it == impl_->windows.end() || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    NativeWindow* w = it->second;
    // The frame is reused while the size stays; a new size gets a new image with nothing in it.
    if (w->frame && (cairo_image_surface_get_width(w->frame) != pixels.width ||
                     cairo_image_surface_get_height(w->frame) != pixels.height)) {
        cairo_surface_destroy(w->frame);
        w->frame = nullptr;
    }
    if (!w->frame) {
        w->frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    }
    // cairo requires a flush before its image data is written directly, and the written area to be
    // marked dirty afterwards.
    cairo_surface_flush(w->frame);
    for (const Rect& r : region) {
        CopyRect(w, pixels, constantAlpha, r);
        cairo_surface_mark_dirty_rectangle(w->frame, r.left, r.top, r.Width(), r.Height());
    }
    UpdateShape(w, region);
    for (const Rect& r : region) {
        // Only the presented rectangles are redrawn, from the frame, in OnDraw.
        gtk_widget_queue_draw_area(w->widget, r.left, r.top, r.Width(), r.Height());
    }
}

// Without a compositor the window takes the shape of its visible pixels;
// only the presented region of the shape is worked out again.
void GtkBackend::UpdateShape(void* window, std::span<const Rect> region) {
    auto* w = static_cast<NativeWindow*>(window);
    // With a compositor the alpha channel does the shaping, so any X shape and kept region are
    // removed; when the compositor goes away later, w->shape is null and the next call scans the
    // whole frame.
    if (Composited()) {
        if (w->shaped) {
            SetNativeShape(w->widget, nullptr);
            w->shaped = false;
        }
        if (w->shape) {
            cairo_region_destroy(w->shape);
            w->shape = nullptr;
        }
        return;
    }
    if (!w->shape) {
        // The first shape (or the compositor just went away): all of it.
        w->shape = cairo_region_create();
        AddVisibleRuns(w->frame,
                       {0, 0, cairo_image_surface_get_width(w->frame),
                        cairo_image_surface_get_height(w->frame)},
                       w->shape);
    } else {
        // Each presented rectangle is cut out of the kept shape and filled again from the new
        // pixels, so the rest of the shape is not scanned again.
        for (const Rect& r : region) {
            const cairo_rectangle_int_t area{r.left, r.top, r.Width(), r.Height()};
            cairo_region_subtract_rectangle(w->shape, &area);
            AddVisibleRuns(w->frame, r, w->shape);
        }
    }
    // shaped is true only when the X shape was applied.
    w->shaped = SetNativeShape(w->widget, w->shape);
}

void GtkBackend::SetCapture(WindowId id) {
    // An unknown id releases capture, and the grab falls back to the newest visible pop-up.
    impl_->capture = impl_->windows.count(id) ? id : 0;
    UpdateGrab(impl_.get());
}

void GtkBackend::StartTextInput(WindowId id, const Rect& candidate) {
    const auto it = impl_->windows.find(id);
    if (it == impl_->windows.end() || !impl_->im) {
        return;
    }
    // Starting on another window simply moves the context there.
    impl_->imWindow = id;
    gtk_im_context_set_client_window(impl_->im, gtk_widget_get_window(it->second->widget));
    // The candidate rectangle is in window coordinates and tells the input method where to put its
    // candidate window.
    GdkRectangle area{candidate.left, candidate.top, candidate.Width(), candidate.Height()};
    gtk_im_context_set_cursor_location(impl_->im, &area);
    gtk_im_context_focus_in(impl_->im);
}

void GtkBackend::StopTextInput(WindowId id) {
    // Only the window being served can stop it; reset drops any unfinished composition.
    if (impl_->im && impl_->imWindow == id) {
        gtk_im_context_focus_out(impl_->im);
        gtk_im_context_reset(impl_->im);
        gtk_im_context_set_client_window(impl_->im, nullptr);
        impl_->imWindow = 0;
    }
}

void GtkBackend::SetClipboardText(const std::wstring& text) {
    const std::string utf8 = ToUtf8(text);
    // The length is given in UTF-8 bytes.
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(),
                           static_cast<gint>(utf8.size()));
}

std::wstring GtkBackend::ClipboardText() {
    // gtk_clipboard_wait_for_text runs a nested main loop until the clipboard owner answers; no
    // text gives an empty string.
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::wstring out = text ? FromUtf8(text) : std::wstring();
    g_free(text);
    return out;
}

namespace {

// The primary monitor, else the first; null without a display.
GdkMonitor* PrimaryMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    return monitor;
}

}  // namespace

Size GtkBackend::ScreenSize() {
    GdkMonitor* monitor = PrimaryMonitor();
    if (!monitor) {
        // An empty size without a monitor.
        return {};
    }
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return {geometry.width, geometry.height};
}

// The desktop's logical resolution (its font DPI setting), as windows are
// laid out by: the monitor's physical size is often missing or wrong (a
// television reports its own), and would scale the skins oddly.
int GtkBackend::HorizontalDpi() {
    GdkScreen* screen = gdk_screen_get_default();
    const double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
    // gdk_screen_get_resolution gives -1 when no resolution is set, and 96 is used then; 96.5
    // rounds to 97.
    return dpi > 0 ? static_cast<int>(dpi + 0.5) : 96;
}

std::optional<std::wstring> GtkBackend::ChooseFolder(WindowId parent,
                                                     const FolderChooserTexts& texts) {
    const auto it = impl_->windows.find(parent);
    // An unknown parent opens the dialog with no owner.
    GtkWindow* owner = it != impl_->windows.end() ? GTK_WINDOW(it->second->widget) : nullptr;
    // Mnemonic labels: an underscore of the program's text would otherwise
    // vanish or underline a letter.
    const std::string title = ToUtf8(texts.title);
    const std::string accept = ToUtf8(texts.accept);
    const std::string cancel = ToUtf8(texts.cancel);
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        title.c_str(), owner, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, cancel.c_str(),
        GTK_RESPONSE_CANCEL, accept.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    for (const gint response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT}) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
        // Underlines in the button labels are shown as they are rather than taken as mnemonics.
        if (GTK_IS_BUTTON(button)) {
            gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
        }
    }
    // Enter on a folder typed into the location bar chooses it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Only local folders, so the result is a path on this machine.
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    // It opens where the previous choice was made, else in the home folder
    // (GTK's own start, the recent files, chooses no folder).
    const std::string start =
        impl_->lastChosenFolder.empty() ? g_get_home_dir() : impl_->lastChosenFolder;
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.c_str());
    std::optional<std::wstring> chosen;
    // gtk_dialog_run blocks in a nested main loop until the dialog is answered; cancel or close
    // returns no value.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            // Kept in GLib's filename form, as gtk_file_chooser_set_current_folder takes it on the
            // next call.
            impl_->lastChosenFolder = name;
            chosen = FromUtf8(name);
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

Frame GtkBackend::CaptureScreen(const Rect& area) const {
    Frame out;
    GdkWindow* root = gdk_get_default_root_window();
    // An empty frame when there is no root window or the area is empty.
    if (!root || area.Width() <= 0 || area.Height() <= 0) {
        return out;
    }
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(root, area.left, area.top, area.Width(), area.Height());
    if (!pixbuf) {
        return out;
    }
    // The pixbuf may have three or four channels; the fourth is ignored and every pixel is made
    // opaque, so (10,20,30) packs to 0xFF0A141E.
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    out.width = gdk_pixbuf_get_width(pixbuf);
    out.height = gdk_pixbuf_get_height(pixbuf);
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const guchar* p = data + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x)] =
                0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
    }
    g_object_unref(pixbuf);
    return out;
}

bool GtkBackend::Shaped(WindowId id) const {
    const auto it = impl_->windows.find(id);
    // False for unknown ids.
    return it != impl_->windows.end() && it->second->shaped;
}

Rect GtkBackend::WorkArea() {
    GdkMonitor* monitor = PrimaryMonitor();
    if (!monitor) {
        return {};
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // Origin and size become edges: (0,27) of 1920x1053 gives right 1920, bottom 1080.
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

bool GtkBackend::Composited() const {
    GdkScreen* screen = gdk_screen_get_default();
    // False without a default screen.
    return screen && gdk_screen_is_composited(screen);
}

}  // namespace platform

// Last, as Xlib's macros (None, Success...) would clash with the code above.
#include <gdk/gdkx.h>
#include <unistd.h>

namespace platform {

namespace {

std::function<void()>& DisplayLostSlot() {
    // A function-local static, so the Xlib handler reaches it whether or not a backend exists.
    static std::function<void()> handler;
    return handler;
}

// GDK's own handler, saved when ours replaced it.
XIOErrorHandler gdkIoErrorHandler = nullptr;

// Xlib never returns to the program after this: the handler saves what it
// can, and the process ends.
int OnDisplayLost(Display* display) {
    // With a handler set, it runs and the process ends with _exit, which skips atexit handlers and
    // static destructors; without one GDK's handler decides.
    if (std::function<void()> handler = DisplayLostSlot()) {
        handler();
        _exit(0);
    }
    return gdkIoErrorHandler ? gdkIoErrorHandler(display) : 0;
}

}  // namespace

void GtkBackend::SetDisplayLostHandler(std::function<void()> handler) {
    // An empty function brings back GDK's behaviour.
    DisplayLostSlot() = std::move(handler);
}

void WatchDisplayConnection() {
    static bool installed = false;
    // Installed once per process; a second install would save our own handler as GDK's.
    if (!installed) {
        installed = true;
        gdkIoErrorHandler = XSetIOErrorHandler(OnDisplayLost);
    }
}

std::uint64_t GtkBackend::NativeHandle(WindowId id) const {
    const auto it = impl_->windows.find(id);
    if (it == impl_->windows.end()) {
        return 0;
    }
    GdkWindow* gdk = gtk_widget_get_window(it->second->widget);
    // 0 for an unknown id, an unrealized window or a window that is not an X11 window.
    return gdk && GDK_IS_X11_WINDOW(gdk) ? GDK_WINDOW_XID(gdk) : 0;
}

}  // namespace platform

#include <X11/extensions/shape.h>

#include <vector>

namespace platform {
namespace {

bool SetNativeShape(GtkWidget* widget, const cairo_region_t* region) {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    // An unrealized window gets no shape, and false keeps shaped unset.
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) {
        return false;
    }
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
    const Window xid = GDK_WINDOW_XID(gdk);
    // A null region resets both shapes to the whole window and reports the window as not shaped.
    if (!region) {
        XShapeCombineMask(display, xid, ShapeBounding, 0, 0, 0, ShapeSet);
        XShapeCombineMask(display, xid, ShapeInput, 0, 0, 0, ShapeSet);
        return false;
    }
    std::vector<XRectangle> rects(static_cast<std::size_t>(cairo_region_num_rectangles(region)));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, static_cast<int>(i), &r);
        // X rectangles hold 16-bit coordinates and sizes.
        rects[i] = {static_cast<short>(r.x), static_cast<short>(r.y),
                    static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)};
    }
    // Bounding and input shapes are set alike, so pointer events over transparent pixels reach
    // whatever lies beneath; YXBanded states the rectangles come in rows sorted by y and then x,
    // the order a cairo region gives.
    for (int kind : {ShapeBounding, ShapeInput}) {
        XShapeCombineRectangles(display, xid, kind, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), ShapeSet, YXBanded);
    }
    return true;
}

}  // namespace
}  // namespace platform
