#pragma once
// The fonts, read on a thread of their own while the program starts: first the desktop's
// font configuration (fontconfig's files and cache, which need nothing of Qt) while the
// application object connects to the display, then Qt's list of the fonts once that object
// exists. The window's first text needs both, and reading them is a good part of the start;
// the font database serialises its users, so the first text simply waits for what is left.
//
//     FontPreload fonts;                          // before the application object
//     QApplication app(argc, argv);
//     const FontPreload::FontList list(fonts);    // after it, gone before it

#include <condition_variable>
#include <mutex>
#include <thread>

class FontPreload {
public:
    // Starts reading the font configuration.
    FontPreload();
    // Waits for the thread (which reads no font list once nobody asked for one).
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

    // While it lives, the thread reads Qt's font list (the application object exists); it
    // waits for that to be done as it goes, so that the list is read before the application
    // object is gone.
    class FontList {
    public:
        explicit FontList(FontPreload& preload);
        ~FontList();
        FontList(const FontList&) = delete;
        FontList& operator=(const FontList&) = delete;

    private:
        FontPreload& preload_;
    };

private:
    enum class Next { Wait, FontList, Stop };
    void run();
    void tell(Next next);

    std::mutex mutex_;
    std::condition_variable told_;
    Next next_ = Next::Wait;
    std::thread thread_; // started last, once the members it uses exist
};
