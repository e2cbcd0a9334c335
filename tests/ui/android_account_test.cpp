// The Android account form on the recording canvas: its modes and texts, what a submission sends
// and refuses, the pending state and its end, closing, typing limits and the keyboard fitting.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/input/input.h"
#include "ui/android_account.h"

namespace {

using ui::AndroidAccount;

struct Sent {
    std::string op, email, password;
    bool operator==(const Sent&) const = default;
};

class AndroidAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::shared_ptr<const engine::Font> font = engine::Font::load_ui(KORVETH_ASSET_DIR);
        ASSERT_TRUE(font);
        AndroidAccount::Platform p;
        p.keyboard_height = [this] { return keyboard; };
        p.hide_keyboard = [this] { ++hides; };
        p.touch_to_mouse = [this] { return touch_to_mouse; };
        p.set_touch_to_mouse = [this](bool on) { touch_to_mouse = on; };
        form = std::make_unique<AndroidAccount>(p);
        form->set_font(font);
        form->submitted = [this](const std::string& op, const std::string& mail, const std::string& pw) {
            sent.push_back({op, mail, pw});
        };
        form->dismissed = [this] { ++dismissals; };
        form->set_window_size(1280, 720);
    }

    engine::CanvasRecorder drawn(int w = 1280, int h = 720) {
        engine::CanvasRecorder rec;
        rec.set_font(form->font());
        form->draw(rec, w, h);
        return rec;
    }
    bool shows(const engine::CanvasRecorder& rec, std::string_view text) { return rec.find_text(text) != nullptr; }
    void tap(const AndroidAccount::Button& b) { tap_at(b.rect); }
    void tap_at(const engine::Rect& content) {
        // Content units to window pixels: the panel's inner corner, less the scroll.
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::TouchPress;
        e.finger = 0;
        e.position = engine::Vec2{form->panel.x + 14 + content.x + content.w / 2,
                                  form->panel.y + 14 + content.y - form->scroll + content.h / 2} *
                     form->ratio;
        EXPECT_TRUE(form->input(e));
    }
    void key(engine::Key k) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.key = e.code = k;
        e.pressed = true;
        form->input(e);
    }
    void fill(const std::string& mail, const std::string& pw) {
        form->focus(0);
        form->type_text(mail);
        form->focus(1);
        form->type_text(pw);
    }

    std::unique_ptr<AndroidAccount> form;
    std::vector<Sent> sent;
    int dismissals = 0, hides = 0;
    double keyboard = 0;
    bool touch_to_mouse = false;
};

TEST_F(AndroidAccountTest, ModesShowTheirTextsFieldsAndButtons) {
    struct Case {
        const char* mail;
        bool occupied;
        const char* mode;
        std::vector<std::string> texts;  // drawn
        bool fields, switch_shown, close_shown;
    };
    const Case cases[] = {
        {"", false, "register",
         {"Сохранить гараж", "Запомни пароль. Восстановления пока нет.", "Электронная почта", "Придумай пароль",
          "Уже есть гараж? Войти", "Закрыть"},
         true, true, true},
        {"me@example.ru", false, "logout",
         {"Гараж сохранён", "me@example.ru", "После выхода машины останутся в профиле.", "Выйти из профиля", "Закрыть"},
         false, false, true},
        {"", true, "occupied", {"Гараж уже открыт", "Подключиться"}, false, false, false},
        {"me@example.ru", true, "occupied", {"Гараж уже открыт", "Подключиться", "Выйти из профиля"}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.mail);
        form->present(c.mail, c.occupied);
        EXPECT_TRUE(form->visible);
        EXPECT_EQ(form->mode, c.mode);
        EXPECT_EQ(form->email.shown, c.fields);
        EXPECT_EQ(form->password.shown, c.fields);
        EXPECT_EQ(form->switch_button.shown, c.switch_shown);
        EXPECT_EQ(form->close_button.shown, c.close_shown);
        const engine::CanvasRecorder rec = drawn();
        for (const std::string& t : c.texts) EXPECT_TRUE(shows(rec, t)) << t;
        EXPECT_EQ(shows(rec, "Закрыть"), c.close_shown);
        EXPECT_EQ(shows(rec, "Электронная почта"), c.fields);
        // The long note wraps inside the panel and every line lies inside it.
        for (const auto& cmd : rec.commands) {
            if (cmd.kind != engine::CanvasCommand::Kind::Text) continue;
            EXPECT_GE(cmd.rect.x, form->panel.x) << cmd.text;
            EXPECT_LE(cmd.rect.x + cmd.rect.w, form->panel.x + form->panel.w + 0.5f) << cmd.text;
        }
        form->dismiss();
    }
    // The occupied note is longer than one line of the 650-wide panel.
    form->present("", true);
    const engine::CanvasRecorder rec = drawn();
    EXPECT_FALSE(shows(rec, "Закрой игру в браузере или на другом устройстве и подключись снова."));
    EXPECT_TRUE(std::any_of(rec.commands.begin(), rec.commands.end(),
                            [](const auto& c) { return c.text.rfind("Закрой игру", 0) == 0; }));

    // The switch button flips between saving and signing in; the texts follow.
    form->dismiss();
    form->present("");
    tap(form->switch_button);
    EXPECT_EQ(form->mode, "login");
    const engine::CanvasRecorder login = drawn();
    for (const char* t : {"Войти в гараж", "Гостевой гараж вернётся при выходе из профиля.", "Пароль", "Войти",
                          "Сохранить текущий гараж"})
        EXPECT_TRUE(shows(login, t)) << t;
    tap(form->switch_button);
    EXPECT_EQ(form->mode, "register");
}

TEST_F(AndroidAccountTest, ASubmissionSendsOnceAndWaitsForItsEnd) {
    form->present("");
    // Blanks for an address, or no password: nothing is sent, the empty field gets the focus.
    const struct {
        const char* mail;
        const char* pw;
        int focus;
    } refused[] = {{"", "", 0}, {"   ", "secret", 0}, {"me@example.ru", "", 1}};
    for (const auto& r : refused) {
        form->email.text.clear();
        form->password.text.clear();
        fill(r.mail, r.pw);
        tap(form->submit);
        EXPECT_TRUE(sent.empty()) << r.mail;
        EXPECT_EQ(form->warning, "Введи почту и пароль.");
        EXPECT_TRUE(shows(drawn(), "Введи почту и пароль."));
        EXPECT_EQ(form->focused, r.focus) << r.mail;
    }

    form->email.text.clear();
    form->password.text.clear();
    fill(" me@example.ru ", "secret");
    EXPECT_TRUE(shows(drawn(), "••••••"));
    EXPECT_FALSE(shows(drawn(), "secret"));  // the password is never drawn in clear
    const int hidden_before = hides;
    key(engine::Key::Enter);  // the enter key in the password field submits
    ASSERT_EQ(sent, (std::vector<Sent>{{"register", " me@example.ru ", "secret"}}));
    EXPECT_TRUE(form->pending);
    EXPECT_EQ(form->password.text, "");
    EXPECT_EQ(hides, hidden_before + 1);
    EXPECT_FALSE(form->submit.enabled || form->switch_button.enabled || form->close_button.enabled);
    EXPECT_TRUE(form->email.read_only && form->password.read_only);
    EXPECT_TRUE(shows(drawn(), "Подключаемся…"));
    // While pending: no second submission, no typing, no closing, no switching.
    form->type_text("x");
    tap(form->submit);
    form->press("switch");
    form->close();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(form->email.text, " me@example.ru ");
    EXPECT_TRUE(form->visible);

    form->finish("Неверный пароль");
    EXPECT_FALSE(form->pending);
    EXPECT_TRUE(form->submit.enabled && form->switch_button.enabled && form->close_button.enabled);
    EXPECT_FALSE(form->email.read_only || form->password.read_only);
    EXPECT_TRUE(shows(drawn(), "Неверный пароль"));
    form->finish("");
    EXPECT_FALSE(form->warning_shown);

    // The enter key in the address field moves on to the password.
    form->focus(0);
    key(engine::Key::Enter);
    EXPECT_EQ(form->focused, 1);
}

TEST_F(AndroidAccountTest, WhatEachModeSendsAndHowTheFormCloses) {
    // Signed in: the submit button signs out, with no fields to fill.
    form->present("me@example.ru");
    tap(form->submit);
    EXPECT_EQ(sent.back(), (Sent{"logout", "", ""}));
    form->dismiss();

    // Occupied: reconnect, or sign out through the switch button; no closing by button or back.
    touch_to_mouse = false;
    form->present("me@example.ru", true);
    EXPECT_TRUE(touch_to_mouse);  // taps work as clicks while the form is up
    tap(form->submit);
    EXPECT_EQ(sent.back().op, "retry");
    form->finish("");
    tap(form->switch_button);
    EXPECT_EQ(sent.back().op, "logout");
    form->finish("");
    form->close();
    EXPECT_TRUE(form->visible);
    EXPECT_EQ(dismissals, 1);  // the logout form's dismissal only

    // dismiss closes in any state, gives the touch setting back and forgets what was typed.
    form->dismiss();
    EXPECT_FALSE(form->visible);
    EXPECT_FALSE(touch_to_mouse);
    EXPECT_EQ(dismissals, 2);

    // Presenting again while shown keeps the setting remembered when it first opened.
    form->present("");
    form->present("", true);
    fill("a@b.c", "pw");
    form->dismiss();
    EXPECT_FALSE(touch_to_mouse);
    form->present("");
    EXPECT_EQ(form->email.text, "");
    EXPECT_EQ(form->password.text, "");

    // The close button and a tap on the backdrop.
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::MouseButton;
    e.button = 1;
    e.pressed = true;
    e.position = {2, 2};
    EXPECT_TRUE(form->input(e));  // taken by the backdrop, nothing happens
    EXPECT_TRUE(form->visible);
    tap(form->close_button);
    EXPECT_FALSE(form->visible);
    EXPECT_EQ(dismissals, 4);
    EXPECT_FALSE(form->input(e));  // hidden: the game gets its input back
}

TEST_F(AndroidAccountTest, TypingKeepsToTheLimitsInCharacters) {
    form->present("");
    form->focus(0);
    form->type_text(std::string(300, 'a'));
    EXPECT_EQ(form->email.text.size(), 254u);
    form->email.text.clear();
    form->focus(1);
    // Cyrillic counts one a letter; control characters and broken UTF-8 are dropped.
    std::string pw;
    for (int i = 0; i < 130; ++i) pw += "ж";
    form->type_text("a\n\x01\xff" + pw);
    EXPECT_EQ(form->password.text.substr(0, 1), "a");
    EXPECT_EQ(form->password.text.size(), 1u + 127u * 2u);
    key(engine::Key::Backspace);
    EXPECT_EQ(form->password.text.size(), 1u + 126u * 2u);  // a whole letter goes
    // Hidden fields take nothing.
    form->dismiss();
    form->present("me@example.ru");
    form->focus(0);
    EXPECT_EQ(form->focused, -1);
    form->type_text("x");
    EXPECT_EQ(form->email.text, "");
}

TEST_F(AndroidAccountTest, TheKeyboardMakesTheFormCompact) {
    struct Case {
        int w, h;
        double keyboard;  // window pixels
        bool wide;
        const char* submit;
    };
    const Case cases[] = {
        {1280, 720, 300, true, "Сохранить"},        // landscape: one row of fields and button
        {1080, 2160, 900, false, "Сохранить гараж"},  // upright phone: one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        form->set_window_size(c.w, c.h);
        form->present("");
        form->frame();
        EXPECT_FALSE(form->typing);
        EXPECT_TRUE(form->heading_shown);
        const float H = form->bounds.y;
        EXPECT_NEAR(form->panel.y, (H - form->panel.h) / 2, 0.01);
        EXPECT_NEAR(form->panel.w, std::min(650.0f, form->bounds.x - 28), 0.01);

        keyboard = c.keyboard;
        form->frame();
        EXPECT_TRUE(form->typing && form->compact);
        EXPECT_FALSE(form->heading_shown);
        EXPECT_EQ(form->wide, c.wide);
        EXPECT_EQ(form->submit.text, c.submit);
        EXPECT_FLOAT_EQ(form->submit.stretch, c.wide ? 0.65f : 1.0f);
        EXPECT_FLOAT_EQ(form->panel.y, 6.0f);
        const float usable = std::max(104.0f, H - float(c.keyboard) * H / float(c.h));
        EXPECT_LE(form->panel.y + form->panel.h, usable - 6 + 0.01f);
        if (c.wide) {
            EXPECT_NEAR(form->panel.w, std::min(1100.0f, form->bounds.x - 28), 0.01);
            EXPECT_EQ(form->email.rect.y, form->submit.rect.y - 1);  // one row
            EXPECT_NEAR(form->submit.rect.w / form->email.rect.w, 0.65, 0.01);
        } else {
            EXPECT_GT(form->password.rect.y, form->email.rect.y);
        }
        const engine::CanvasRecorder rec = drawn(c.w, c.h);
        EXPECT_FALSE(shows(rec, "Запомни пароль. Восстановления пока нет."));
        EXPECT_TRUE(shows(rec, "Электронная почта"));

        // Once compact the form stays so while the player types, keyboard or not; a closed form
        // opens afresh.
        keyboard = 0;
        form->frame();
        EXPECT_TRUE(form->compact);
        form->dismiss();
        form->present("");
        form->frame();
        EXPECT_FALSE(form->compact);
        EXPECT_TRUE(form->heading_shown);
        form->dismiss();
    }

    // A keyboard that leaves little room: the panel is cut to what is left and the focused
    // password scrolls into view.
    form->set_window_size(900, 720);
    form->present("");
    form->focus(1);
    keyboard = 560;
    form->frame();
    EXPECT_FALSE(form->wide);
    EXPECT_FLOAT_EQ(form->panel.h, 720.0f - 560.0f - 12.0f);
    EXPECT_GT(form->scroll, 0.0f);
    const float view = form->panel.h - 28;
    EXPECT_GE(form->password.rect.y, form->scroll - 0.01f);
    EXPECT_LE(form->password.rect.y + form->password.rect.h, form->scroll + view + 0.01f);
}

}  // namespace
