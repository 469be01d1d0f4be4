#include "platform/power/SleepWatcher.h"

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

struct SleepWatcher::Impl {
    Callback onSleep;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    std::atomic<bool> listening{false};

    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        gboolean starting = FALSE;
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
            g_variant_get(parameters, "(b)", &starting);
        }
        if (starting && self->onSleep) {
            self->onSleep();
        }
    }

    void Run() {
        g_main_context_push_thread_default(context);
        bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
        if (bus != nullptr) {
            subscription = g_dbus_connection_signal_subscribe(
                bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::OnSignal, this,
                nullptr);
            listening = true;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready = true;
        }
        started.notify_all();
        if (bus != nullptr) {
            g_main_loop_run(loop);
            g_dbus_connection_signal_unsubscribe(bus, subscription);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context);
    }
};

SleepWatcher::SleepWatcher(Callback onSleep) : impl_(std::make_unique<Impl>()) {
    impl_->onSleep = std::move(onSleep);
    impl_->context = g_main_context_new();
    impl_->loop = g_main_loop_new(impl_->context, FALSE);
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->started.wait(lock, [this] { return impl_->ready; });
}

SleepWatcher::~SleepWatcher() {
    // Quitting from inside the loop: a quit before the loop runs would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return gboolean{G_SOURCE_REMOVE};
        },
        impl_->loop, nullptr);
    g_source_attach(quit, impl_->context);
    g_source_unref(quit);
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    g_main_loop_unref(impl_->loop);
    g_main_context_unref(impl_->context);
}

bool SleepWatcher::Listening() const {
    return impl_->listening;
}

}  // namespace platform
