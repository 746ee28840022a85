#pragma once
// The desktop's list of fonts, read on a thread of its own while the window is being built:
// the window's first text needs it, and reading it (fontconfig's configuration and cache)
// takes a good part of the start. The font database serialises its users, so the window's
// first text simply waits for what is left of it. The thread is joined with the object.

#include <thread>

class FontPreload {
public:
    // Needs the application object (the platform's font database comes with it).
    FontPreload();
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

private:
    std::thread thread_;
};
