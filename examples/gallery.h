// The gallery's pages. Each package's showcase lives in a file of its own
// (examples/gallery_<name>.cpp) and registers a page with a static
// `gallery::Registrar`. The headless run calls every page's Render in the
// order of registration keys; the window mode shows one tab button per page
// that has a Build function and builds the page into a panel when its tab is
// first shown.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TWinControl;
class TBitmap;
}

namespace gallery {

struct Page {
    // Sort key and tab caption: "10 Platform", "20 Meter"...; the number orders
    // the pages and is not shown.
    std::string Key;
    // Prints to the terminal and writes pictures into Dir; lists each file
    // written with `Wrote`.
    std::function<void(const std::filesystem::path& Dir)> Render;
    // Builds the live page into Host (a panel of about 1060 x 620 pixels);
    // may be empty for pages that only print.
    std::function<void(vcl::TWinControl& Host)> Build;
};

void Register(Page P);
const std::vector<Page>& Pages();

struct Registrar {
    explicit Registrar(Page P) { Register(std::move(P)); }
};

// Terminal output (text is cp1252).
void Print(const std::string& cp1252);
void Heading(const std::string& title);
// Saves a picture as PNG into Dir and prints "wrote FILE: what".
void Wrote(const vcl::TBitmap& Picture, const std::filesystem::path& Dir, const std::string& FileName,
           const std::string& What);

} // namespace gallery
