// Pango matches fonts on a GLib worker thread ("[pango] FcFontSetMatch")
// and hands the result over with GLib's own locks and conditions, which are
// not built for ThreadSanitizer: the hand-over is invisible to it and reads
// as a race inside Pango and fontconfig. Nothing of ours is on those stacks.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpangoft2-1.0.so\n"
           "race:libfontconfig.so\n";
}
