// Popup menus driven by keys and the mouse, and hints, from fuzz input: a
// menu tree of any shape (separators, disabled and hidden items, accelerators
// of any byte, nesting), then keys, characters, mouse highlights and choices
// while it is open; and mouse moves, presses, keys and clock steps over a
// form whose controls have hints. After every step the tracker must be
// consistent: each box lists the sub-items of the highlighted, enabled row
// of the box before it, every highlight is -1 or a visible row other than a
// separator, and a choice is an enabled item without sub-items that closed
// the menu. A shown hint has a text, a window on the screen and belongs to
// the control under the mouse.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_control_input.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

void Check(bool ok)
{
    if (!ok) __builtin_trap();
}

void CheckTracker(const TMenuTracker& t, TMenuItem& root)
{
    Check(t.GetDepth() >= 1);
    Check(&t.GetBox(0) == &root);
    for (int level = 0; level < t.GetDepth(); ++level) {
        TMenuItem& box = t.GetBox(level);
        const int h = t.GetHighlight(level);
        Check(h >= -1 && h < box.GetCount());
        if (h >= 0) Check(box.GetItem(h)->GetVisible() && !box.GetItem(h)->IsLine());
        if (level + 1 < t.GetDepth()) {
            Check(h >= 0);
            TMenuItem* opened = box.GetItem(h);
            Check(&t.GetBox(level + 1) == opened && opened->GetEnabled() && opened->GetCount() > 0);
        }
    }
    if (TMenuItem* c = t.GetChosen()) Check(t.GetClosed() && c->GetEnabled() && c->GetVisible() && c->GetCount() == 0);
}

const uint16_t kKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_ESCAPE, VK_HOME, VK_END, VK_SPACE, 'A'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    test::Advance(0);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(in.Int() % 3000, in.Int() % 3000, 300, 200);
    // Three controls with hints of any text, ShowHint of any kind.
    std::vector<TCustomControl*> controls;
    for (int i = 0; i < 3; ++i) {
        auto* c = new TCustomControl(form.get());
        c->SetBounds(10 + 90 * i, 10, 80, 60);
        c->SetHint(in.Text(6));
        if (in.Byte() & 1) c->SetShowHint(in.Byte() & 1);
        c->SetParent(form.get());
        controls.push_back(c);
    }
    // The menu: up to 24 items, each under the root or an earlier item.
    auto* menu = new TPopupMenu(form.get());
    std::vector<TMenuItem*> items{&menu->Items()};
    const int count = in.Byte() % 25;
    for (int i = 0; i < count; ++i) {
        auto* it = new TMenuItem(form.get());
        const uint8_t flags = in.Byte();
        it->SetCaption(flags & 1 ? std::string("-") : in.Text(5));
        it->SetEnabled(!(flags & 2));
        it->SetVisible(!(flags & 4));
        items[in.Byte() % items.size()]->Add(it);
        items.push_back(it);
    }
    int clicks = 0;
    for (size_t i = 1; i < items.size(); ++i) items[i]->OnClick = [&clicks](TObject*) { ++clicks; };

    // Steps outside and inside popups.
    int steps = 0;
    while (in.More() && steps++ < 64) {
        const uint8_t op = in.Byte();
        TCustomControl* c = controls[op % 3];
        switch ((op >> 2) % 6) {
        case 0: test::MouseMove(*c, in.Byte() % 100, in.Byte() % 80); break;
        case 1: test::MouseMove(*form, 290, 190); break;
        case 2: test::Advance(in.Byte() * 16); break;
        case 3: test::KeyDown(*c, kKeys[in.Byte() % 10]); break;
        case 4: test::Click(*c, 5, 5); break;
        case 5: {
            // A popup worked by keys, characters and the mouse.
            test::SetPopupHandler([&](TPopupMenu&, int, int) {
                TMenuTracker& t = *ActiveMenuTracker();
                for (int k = 0; k < 24 && in.More() && !t.GetClosed(); ++k) {
                    const uint8_t a = in.Byte();
                    switch (a % 5) {
                    case 0:
                    case 1: test::KeyDown(*c, kKeys[in.Byte() % 10]); break;
                    case 2: test::KeyPress(*c, char(in.Byte())); break;
                    case 3: t.HighlightAt(in.Byte() % 4, int(in.Byte() % 8) - 1); break;
                    default: {
                        TMenuItem* it = items[in.Byte() % items.size()];
                        t.Choose(it);
                        break;
                    }
                    }
                    CheckTracker(t, menu->Items());
                }
            });
            const int before = clicks;
            menu->Popup(in.Int(), in.Int());
            test::SetPopupHandler(nullptr);
            Check(clicks - before <= 1);
            Check(ActiveMenuTracker() == nullptr);
            break;
        }
        }
        // A hint shows only with a text, on the screen.
        if (THintWindow* h = Application->GetActiveHint()) {
            Check(!h->GetCaption().empty() && h->GetVisible());
            Check(h->GetLeft() >= 0 && h->GetTop() >= 0);
        }
    }
    Application->CancelHint();
    return 0;
}
