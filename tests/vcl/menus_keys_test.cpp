// Popup menus driven by the keyboard: while a menu is open it takes the keys
// of the forms (arrows, Enter, Escape, Right and Left for sub-menus,
// accelerator letters), and the item chosen is clicked once it has closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

struct MenuKeys : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TCustomControl* field = nullptr;
    TPopupMenu* menu = nullptr;
    TMenuItem* exportItem = nullptr;
    std::vector<std::string> log;

    TMenuItem* Add(TMenuItem& parent, const std::string& caption, bool enabled = true)
    {
        auto* item = new TMenuItem(form.get());
        item->SetCaption(caption);
        item->SetEnabled(enabled);
        item->OnClick = [this, caption](TObject*) {
            // Clicked after the menu closed.
            log.push_back(caption + (ActiveMenuTracker() ? " (menu open)" : ""));
        };
        parent.Add(item);
        return item;
    }

    void SetUp() override
    {
        field = new TCustomControl(form.get());
        field->SetBounds(10, 10, 100, 30);
        field->SetTabStop(true);
        field->SetParent(form.get());
        field->OnKeyDown = [this](TObject*, uint16_t& k, TShiftState) { log.push_back("field key " + std::to_string(k)); };
        field->OnKeyPress = [this](TObject*, char& c) { log.push_back(std::string("field char ") + c); };
        field->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("field press"); };
        field->OnClick = [this](TObject*) { log.push_back("field click"); };
        test::SetFocus(*field);
        menu = new TPopupMenu(form.get());
        TMenuItem& root = menu->Items();
        Add(root, "&Open");                // 0
        Add(root, "-");                    // 1
        Add(root, "&Save", false);         // 2
        exportItem = Add(root, "E&xport"); // 3
        Add(*exportItem, "&PNG");
        Add(*exportItem, "&BMP", false);
        Add(*exportItem, "&JPEG");
        Add(root, "&Close");    // 4
        Add(root, "&Copy");     // 5
        Add(root, "&Hidden")->SetVisible(false); // 6
    }
    void TearDown() override { test::SetPopupHandler(nullptr); }

    // Sends the keys: named keys go down and up, single characters are typed
    // (key down, character, key up).
    void Send(const std::vector<std::string>& keys)
    {
        for (const std::string& k : keys) {
            uint16_t vk = 0;
            if (k == "Down") vk = VK_DOWN;
            else if (k == "Up") vk = VK_UP;
            else if (k == "Left") vk = VK_LEFT;
            else if (k == "Right") vk = VK_RIGHT;
            else if (k == "Enter") vk = VK_RETURN;
            else if (k == "Esc") vk = VK_ESCAPE;
            else if (k == "Home") vk = VK_HOME;
            else if (k == "End") vk = VK_END;
            if (vk) {
                test::KeyDown(*field, vk);
                test::KeyUp(*field, vk);
            } else {
                test::TypeText(*field, k);
            }
        }
    }

    // The highlighted rows box by box ("3>2"), with " closed" once closed.
    static std::string State(const TMenuTracker& t)
    {
        std::string s;
        for (int i = 0; i < t.GetDepth(); ++i) s += (i ? ">" : "") + std::to_string(t.GetHighlight(i));
        return s + (t.GetClosed() ? " closed" : "");
    }
};

struct KeyCase {
    std::vector<std::string> keys;
    std::string state;  // tracker after the keys
    std::string click;  // the item clicked afterwards, or ""
};

TEST_F(MenuKeys, KeysMoveOpenCloseAndChoose)
{
    const std::vector<KeyCase> cases = {
        // The first Down highlights the first item; Enter chooses it.
        {{"Down"}, "0", ""},
        {{"Down", "Enter"}, "0 closed", "&Open"},
        // The separator and the disabled item are passed over.
        {{"Down", "Down"}, "3", ""},
        // Up from nothing and wrapping around; the hidden item is not there.
        {{"Up"}, "5", ""},
        {{"Down", "Up"}, "5", ""},
        {{"Up", "Down"}, "0", ""},
        {{"End", "Home"}, "0", ""},
        // Right and Enter open a sub-menu with its first item highlighted;
        // its disabled item is passed over too.
        {{"Down", "Down", "Right"}, "3>0", ""},
        {{"Down", "Down", "Enter", "Down"}, "3>2", ""},
        {{"Down", "Down", "Right", "Down", "Enter"}, "3>2 closed", "&JPEG"},
        // Left and Escape close the sub-menu only; Escape in the first box
        // closes the menu without a choice.
        {{"Down", "Down", "Right", "Left"}, "3", ""},
        {{"Down", "Down", "Right", "Esc", "Down", "Enter"}, "4 closed", "&Close"},
        {{"Down", "Esc"}, "0 closed", ""},
        {{"Down", "Esc", "Down", "Enter"}, "0 closed", ""},
        // Right on an item without sub-items, Left in the first box and
        // Enter without a highlight do nothing.
        {{"Down", "Right", "Left", "Enter"}, "0 closed", "&Open"},
        {{"Enter"}, "-1", ""},
        // Accelerators, without regard to case: one match runs its item or
        // opens its sub-menu; a disabled item's does nothing; several
        // matches take turns in the highlight.
        {{"o"}, "0 closed", "&Open"},
        {{"O"}, "0 closed", "&Open"},
        {{"x"}, "3>0", ""},
        {{"x", "j"}, "3>2 closed", "&JPEG"},
        {{"x", "b"}, "3>0", ""},
        {{"s"}, "-1", ""},
        {{"c"}, "4", ""},
        {{"c", "c"}, "5", ""},
        {{"c", "c", "c", "Enter"}, "4 closed", "&Close"},
        {{"h", "q"}, "-1", ""},
    };
    for (const KeyCase& c : cases) {
        std::string keys;
        for (const std::string& k : c.keys) keys += k + " ";
        SCOPED_TRACE(keys);
        log.clear();
        std::string state;
        test::SetPopupHandler([&](TPopupMenu&, int, int) {
            ASSERT_NE(ActiveMenuTracker(), nullptr);
            Send(c.keys);
            state = State(*ActiveMenuTracker());
        });
        menu->Popup(100, 50);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(ActiveMenuTracker(), nullptr);
        // The keys never reached the focused control; the choice is
        // clicked after the menu closed.
        EXPECT_EQ(log, c.click.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.click});
    }
    // Closed, the form has its keys again.
    log.clear();
    test::KeyDown(*field, VK_DOWN);
    test::KeyPress(*field, 'o');
    EXPECT_EQ(log, (std::vector<std::string>{"field key 40", "field char o"}));
}

TEST_F(MenuKeys, APressClosesTheMenuAndGoesNoFurther)
{
    test::SetPopupHandler([&](TPopupMenu&, int, int) {
        Send({"Down"});
        test::MouseDown(*field, 5, 5);
        EXPECT_TRUE(ActiveMenuTracker()->GetClosed());
        Send({"Enter"});
    });
    menu->Popup(100, 50);
    test::MouseUp(*field, 5, 5);
    EXPECT_TRUE(log.empty());
    // The next click is the field's again.
    test::Click(*field, 5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"field press", "field click"}));
}

TEST_F(MenuKeys, MouseHighlightOpensSubMenusAndChooses)
{
    test::SetPopupHandler([&](TPopupMenu&, int, int) {
        TMenuTracker& t = *ActiveMenuTracker();
        t.HighlightAt(0, 3);
        EXPECT_EQ(State(t), "3>-1");
        // A separator or a disabled row is highlighted by the mouse but
        // opens nothing and cannot be chosen.
        t.HighlightAt(1, 1);
        EXPECT_EQ(State(t), "3>1");
        t.Choose(exportItem->GetItem(1));
        EXPECT_FALSE(t.GetClosed());
        t.Choose(exportItem); // has sub-items
        EXPECT_FALSE(t.GetClosed());
        t.HighlightAt(0, 0);
        EXPECT_EQ(State(t), "0");
        t.Choose(menu->Items().GetItem(0));
        EXPECT_EQ(State(t), "0 closed");
    });
    menu->Popup(100, 50);
    EXPECT_EQ(log, std::vector<std::string>{"&Open"});
}

TEST_F(MenuKeys, AnItemReopeningItsMenuGetsAFreshTracker)
{
    int rounds = 0;
    menu->Items().GetItem(0)->OnClick = [&](TObject*) {
        log.push_back("open " + std::to_string(rounds));
        if (++rounds < 2) menu->Popup(0, 0);
    };
    test::SetPopupHandler([&](TPopupMenu&, int, int) {
        EXPECT_EQ(State(*ActiveMenuTracker()), "-1");
        Send({"o"});
    });
    menu->Popup(100, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"open 0", "open 1"}));
    EXPECT_EQ(ActiveMenuTracker(), nullptr);
}

TEST_F(MenuKeys, NestedPopupsTakeTheKeysInnermostFirst)
{
    TPopupMenu other(nullptr);
    auto* only = new TMenuItem(&other);
    only->SetCaption("&Yes");
    only->OnClick = [this](TObject*) { log.push_back("yes"); };
    other.Items().Add(only);
    bool inner = false;
    test::SetPopupHandler([&](TPopupMenu& m, int, int) {
        if (&m == &other) {
            inner = true;
            Send({"y"});
            return;
        }
        other.Popup(0, 0); // a handler may pop up another menu
        EXPECT_TRUE(inner);
        Send({"Down", "Enter"});
    });
    menu->Popup(100, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "&Open"}));
}

TEST(MenuBoxGeometry, ItemRectsMatchTheHitTest)
{
    TForm form(nullptr);
    TPopupMenu menu(&form);
    for (const char* c : {"One", "-", "Two", "Three"}) {
        auto* it = new TMenuItem(&form);
        it->SetCaption(c);
        menu.Items().Add(it);
    }
    menu.Items().GetItem(2)->SetVisible(false);
    EXPECT_TRUE(MenuBoxItemRect(menu.Items(), 2).IsEmpty());
    EXPECT_TRUE(MenuBoxItemRect(menu.Items(), 9).IsEmpty());
    const TBitmap box = PaintMenuBox(menu.Items());
    for (int i : {0, 3}) {
        const TRect r = MenuBoxItemRect(menu.Items(), i);
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_EQ(r.Right, box.GetWidth() - 2);
        EXPECT_EQ(MenuBoxItemAt(menu.Items(), 10, r.Top), menu.Items().GetItem(i));
        EXPECT_EQ(MenuBoxItemAt(menu.Items(), 10, r.Bottom - 1), menu.Items().GetItem(i));
    }
    EXPECT_EQ(MenuBoxItemRect(menu.Items(), 3).Bottom, box.GetHeight() - 2);
}

} // namespace
