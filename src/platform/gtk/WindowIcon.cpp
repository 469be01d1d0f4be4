#include "platform/gtk/WindowIcon.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"

namespace platform {

namespace {

// The picture of one size, or null when the file cannot serve as it.
GdkPixbuf* LoadIconOfSize(const std::wstring& path, int size) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(ToUtf8(path).c_str(), &error);
    if (error) {
        g_error_free(error);
    }
    if (pixbuf && (gdk_pixbuf_get_width(pixbuf) != size || gdk_pixbuf_get_height(pixbuf) != size)) {
        g_object_unref(pixbuf);
        pixbuf = nullptr;
    }
    return pixbuf;
}

}  // namespace

WindowIconReport SetDefaultWindowIcon(const std::wstring& folder) {
    WindowIconReport report;
    GList* icons = nullptr;
    for (int size : kWindowIconSizes) {
        const std::wstring path = JoinPath(folder, L"vokari-" + std::to_wstring(size) + L".png");
        if (GdkPixbuf* pixbuf = LoadIconOfSize(path, size)) {
            icons = g_list_append(icons, pixbuf);
            report.loaded.push_back(size);
        } else {
            report.unusable.push_back(path);
        }
    }
    if (icons) {
        // GTK keeps its own references to the pictures.
        gtk_window_set_default_icon_list(icons);
        g_list_free_full(icons, g_object_unref);
    }
    return report;
}

}  // namespace platform
