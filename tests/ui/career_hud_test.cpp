// The career HUD chain on the recording canvas: the dashboard's panels for given feeds, its chase
// zoom and update offer, the bots page's roster and paging, and the car shop's cells, purchase
// confirmation, owned cars and progress report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hud_fixture.h"
#include "net/career_feed.h"
#include "sim/modules.h"
#include "sim/showroom.h"
#include "ui/shop_hud.h"

namespace {

using engine::CanvasRecorder;
using engine::InputEvent;
namespace S = sim::showroom;

bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

class CareerTest : public hud_fixture::HudTestOf<ui::ShopHud> {
protected:
    void SetUp() override {
        HudTestOf::SetUp();
        record.career = true;
        record.kind = 4;
        record.title = "Пуля";
        record.coins = 500;
        cars.assign(8, sim::Car{});
        for (size_t i = 0; i < cars.size(); ++i) {
            cars[i].slot = int(i);
            cars[i].kind = 4;
            cars[i].pos = {0.0, -20.0 * double(i)};
        }
        career.cars = cars;
        career.running = true;
        career.played = 30;
        hud.vuda = &career;
    }
    std::vector<std::string> texts() { return draw().texts(); }
    void garage(int tab) {
        record.garage = true;
        feed();
        hud._press("tab" + std::to_string(tab));
        feed();
    }
    void roster(int n) {
        career.roster.clear();
        for (int i = 0; i < n; ++i) {
            sim::RosterRow r;
            r.slot = i + 1;
            r.kind = 4;
            r.total = 10 * i;
            r.coins = 100 + i;
            r.plan = i % 2 ? "" : "Мотор";
            r.cost = i % 2 ? 0 : 250;
            career.roster.push_back(r);
        }
    }
    net::CareerFeed career;
    std::vector<sim::Car> cars;
    const std::string name4{S::title(4)};
};

// -- Dashboard ----------------------------------------------------------------------------------

TEST_F(CareerTest, AmountsOfEachCategory) {
    EXPECT_EQ(ui::VudaDashboard::_amount(0, 450), "15 с");
    EXPECT_EQ(ui::VudaDashboard::_amount(0, 455), "15,2 с");
    EXPECT_EQ(ui::VudaDashboard::_amount(0, 0), "0 с");
    EXPECT_EQ(ui::VudaDashboard::_amount(1, 3), "3");
}

TEST_F(CareerTest, LeaderLineByTierAndPace) {
    // The top tier reads past no table: it has no next step.
    struct Case {
        int rounds, ticks;
        bool active;
        const char *upper, *lower;
    };
    for (const Case& c : {Case{3, 150, true, "+5 · 0:10", "+7 через 1:10"}, Case{20, 0, true, "+10 · 0:15", "Макс. ставка"},
                          Case{20, 0, false, "Пауза · +10", "Набери 20 км/ч"},
                          Case{8, 0, true, "+7 · 0:15", "+10 через 3:00"}}) {
        career.leads = {0, -1, -1};
        career.lead_rounds = c.rounds;
        career.lead_ticks = c.ticks;
        career.lead_active = c.active;
        feed();
        const auto t = texts();
        EXPECT_TRUE(has(t, c.upper)) << c.rounds << " " << c.upper;
        EXPECT_TRUE(has(t, c.lower)) << c.rounds << " " << c.lower;
        EXPECT_TRUE(has(t, "В розыске"));
        EXPECT_TRUE(has(t, "Гонщик"));
    }
}

TEST_F(CareerTest, LeadersStripStatesAndRows) {
    feed();
    auto t = texts();
    EXPECT_TRUE(has(t, "Лидеры · L"));
    EXPECT_TRUE(has(t, "до +10 / 15 с"));
    // A lost title with a standings row asks for it back.
    career.ranks = {{300, 450, 150, 240}, {2, 3, 1, 1}, {0, 1, 1, 0}, {}, {1, 2, 1, 0}};
    career.lost_title = 0;
    feed();
    t = texts();
    EXPECT_TRUE(has(t, "Верни титул"));
    EXPECT_TRUE(has(t, "Ещё 5 с"));
    EXPECT_TRUE(has(t, "+5 за 15 с"));
    // Unfolded with the key L: the viewer leads the road, car 2 the rivals, nobody the rest.
    career.lost_title = -1;
    career.leads = {0, 2, -1};
    career.cars[2].pos = {0.0, -40.4};
    career.tags.clear();
    net::FeedTag tag;
    tag.tag.slot = 2;
    tag.tag.why = 1;
    tag.tag.value = 22;
    career.tags.push_back(tag);
    career.snapshot(career.cars, 0);
    feed();
    key(engine::Key::L);
    EXPECT_TRUE(hud.expanded);
    feed();
    t = texts();
    for (const std::string& s : std::vector<std::string>{"Ты лидер", "Твой результат  15 с   ·   следом  8 с", "до 16", "Ещё 1",
                          "Ты  2   ·   " + name4 + "  3   ·   40 м", "+22", "Разные здания  ·  0"})
        EXPECT_TRUE(has(t, s)) << s;
    // Fewer than five standings rows keep the fold shut.
    career.ranks.resize(3);
    career.leads = {-1, -1, -1};
    feed();
    EXPECT_TRUE(has(texts(), "до +10 / 15 с"));
}

TEST_F(CareerTest, FeedbackBoxAndStatusLine) {
    struct Case {
        bool running, trial, works, squad;
        double grace, series;
        const char *headline, *second;
    };
    for (const Case& c : {
             Case{false, false, false, false, 0, 0, "Зажми W", "30 секунд на трассе   +30 серебра"},
             Case{false, true, true, false, 0, 0, "Стройка  ·  4 чувака в самосвале",
                  "Слева работает экскаватор  ·  заезд без сохранения"},
             Case{false, true, false, true, 0, 0, "Десантник  ·  полная прокачка",
                  "Прокачка в списке ботов  ·  без сохранения"},
             Case{true, false, false, false, 2.5, 12, "Разгонись до 20 км/ч", "До сброса серии   2,5 с"},
             Case{true, false, false, false, 0, 0, "Набери 20 км/ч", ""},
         }) {
        career.running = c.running;
        career.played = 5;
        record.trial = c.trial;
        record.works = c.works;
        record.squad = c.squad;
        record.grace = c.grace;
        record.series = c.series;
        feed();
        const auto t = texts();
        EXPECT_TRUE(has(t, c.headline)) << c.headline;
        if (*c.second) {
            EXPECT_TRUE(has(t, c.second)) << c.second;
        }
    }
    // A live notice without "+" is the status line when no headline stands; payments never are.
    career.running = true;
    career.played = 40;
    record.trial = record.works = record.squad = false;
    record.grace = 0;
    record.series = 20;
    career._clock = 100;
    career.nav.line = "Налево к стройке";
    career.nav.until = 60;
    career.notices = {{"Громила рядом", 105, 0}};
    feed();
    EXPECT_TRUE(has(texts(), "Громила рядом"));
    career.notices = {{"+22 за разгром", 105, 0}};
    feed();
    auto t = texts();
    EXPECT_FALSE(has(t, "+22 за разгром"));
    EXPECT_TRUE(has(t, "Налево к стройке"));
}

TEST_F(CareerTest, ReceiptBoxOneAndTwoLines) {
    career.receipt = {{"road", {25, "За трассу", 1}}};
    feed();
    auto t = texts();
    EXPECT_TRUE(has(t, "За трассу"));
    EXPECT_EQ(std::count(t.begin(), t.end(), "+25"), 1) << "one line shows only the total";
    career.receipt = {{"road", {25, "За трассу", 1}}, {"wreck", {7, "Разгром", 1}}};
    feed();
    t = texts();
    for (const char* s : {"+32", "+25", "+7", "За трассу", "Разгром"}) EXPECT_TRUE(has(t, s)) << s;
    EXPECT_FALSE(has(t, "Набери 20 км/ч")) << "the receipt takes the feedback box's place";
    // On foot the receipt is the toast, and it is drawn.
    record.walk = true;
    feed();
    EXPECT_TRUE(has(texts(), "За трассу +25  ·  Разгром +7"));
}

// A plain career run (a simple HUD) on foot, with the mouse and on touch: the trooper card comes
// before the wallet and the minimap, and the stick, the reticle and the fire control are drawn
// after them; the quality button stands where the settings popover does not take its place.
TEST_F(CareerTest, SimpleHudOnFootDrawsTheFootControls) {
    using K = engine::CanvasCommand::Kind;
    record.walk = true;
    record.crosshair = sim::Vec2{640, 360};
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        hud._mobile = touch;
        feed();
        ASSERT_TRUE(hud._simple_hud());
        const CanvasRecorder rec = draw();
        const auto& cmds = rec.commands;
        auto first = [&](auto&& pred) {
            const auto it = std::find_if(cmds.begin(), cmds.end(), pred);
            return it == cmds.end() ? -1 : int(it - cmds.begin());
        };
        auto text_at = [&](const std::string& s) {
            return first([&](const engine::CanvasCommand& c) { return c.kind == K::Text && c.text == s; });
        };
        const float stick_r = hud.area("stick")->w / 2;
        const int trooper = text_at("ДЕСАНТ");
        const int wallet = text_at("СЕРЕБРО");
        const int stick = first([&](const engine::CanvasCommand& c) {
            return c.kind == K::Circle && std::abs(c.radius - stick_r) < 0.01f;
        });
        const int reticle = first([&](const engine::CanvasCommand& c) {
            return c.kind == K::Polyline && std::abs(c.stroke.width - 2.2f) < 0.01f && c.rect.x > 630 &&
                   c.rect.x + c.rect.w < 650;
        });
        const int fire = text_at(touch ? "Огонь" : "ЛКМ / Пробел");
        EXPECT_GE(trooper, 0);
        EXPECT_LT(trooper, wallet) << "the trooper card stands before the wallet";
        EXPECT_LT(wallet, stick);
        EXPECT_LT(stick, reticle);
        EXPECT_LT(reticle, fire);
        EXPECT_TRUE(has(rec.texts(), touch ? "Веди пальцем по колесу" : "Клик  ·  Захватить мышь"))
            << "the foot info card";
        EXPECT_EQ(has(rec.texts(), "Графика"), !touch) << "the quality button, unless the popover holds it";
    }
}

TEST_F(CareerTest, CrewCardBodyLines) {
    struct Case {
        int mask, dents, pod_code, pod_damage;
        const char* body;
    };
    for (const Case& c : {Case{0, 0, sim::modules::TURRET, 1, "Турель"}, Case{0, 0, sim::modules::ROCKET, 3, "Обе ракеты"},
                          Case{0, 0x30, 0, 0, "Вмятины"}, Case{0, 0x03, 0, 0, "Износ колёс"}}) {
        record.mask = c.mask;
        record.dent_mask = c.dents;
        record.pod_code = c.pod_code;
        record.pod_damage = c.pod_damage;
        feed();
        const auto t = texts();
        EXPECT_TRUE(has(t, c.body)) << c.body;
        EXPECT_TRUE(has(t, "Стой ×3"));
        EXPECT_TRUE(has(t, "Пуля"));
    }
}

TEST_F(CareerTest, SpeedPanelAndUtilityBar) {
    record.v = -1;
    record.render_fps = 58;
    feed();
    auto t = texts();
    for (const char* s : {"4", "Назад", "Гараж", "500", "58 FPS"}) EXPECT_TRUE(has(t, s)) << s;
    EXPECT_FALSE(hud.area("online").value_or(engine::Rect{}).w > 0) << "a simple HUD has no bots button";
    hud.diagnostics = true;
    record.v = 130 / 3.6;
    feed();
    t = texts();
    EXPECT_TRUE(has(t, "130"));
    EXPECT_TRUE(has(t, "Боты"));
}

TEST_F(CareerTest, ChaseZoomByDragWheelAndTap) {
    feed();
    const engine::Vec2 c = centre_of("chase");
    struct Case {
        float up;
        double zoom;
        const char* preset;
    };
    for (const Case& k : {Case{57, 0.5, "Стандарт"}, Case{58, 58 / 114.0, "Близко"}}) {
        hud.chase_zoom = 0;
        down(0, c);
        drag(0, c + engine::Vec2{0, -k.up});
        EXPECT_NEAR(hud.chase_zoom, k.zoom, 1e-9);
        EXPECT_TRUE(has(texts(), k.preset));
        up(0, c + engine::Vec2{0, -k.up});
    }
    // A cancelled touch restores the zoom at the press; a tap cycles the preset.
    hud.chase_zoom = 0;
    down(0, c);
    drag(0, c + engine::Vec2{0, -40});
    hud.input(touch(InputEvent::Type::TouchCancel, 0, c));
    EXPECT_EQ(hud.chase_zoom, 0);
    tap("chase");
    EXPECT_EQ(hud.chase_zoom, 1);
    // Five notches up from far reach standard; more stop at close.
    hud.chase_zoom = -1;
    InputEvent wheel;
    wheel.type = InputEvent::Type::MouseWheel;
    wheel.wheel = {0, 1};
    for (int i = 0; i < 5; ++i) hud.input(wheel);
    EXPECT_EQ(hud.chase_zoom, 0.0) << "exactly: this is the value that is saved";
    for (int i = 0; i < 9; ++i) hud.input(wheel);
    EXPECT_EQ(hud.chase_zoom, 1);
    key(engine::Key::C);
    EXPECT_EQ(hud.chase_zoom, -1);
}

// The base drops held input on its own: focus lost, the pointer leaving the window, a layout
// rebuild, the page's touch end. A finger or the mouse holding the camera button at that moment
// must not leave the button deaf: later taps still cycle and drags still zoom.
TEST_F(CareerTest, CameraButtonWorksAfterTheBaseDropsHeldInput) {
    enum class Drop { focus, leave, rebuild, touch_end };
    for (Drop how : {Drop::focus, Drop::leave, Drop::rebuild, Drop::touch_end}) {
        SCOPED_TRACE(int(how));
        size(1280, 720);
        engine::Vec2 c = centre_of("chase");
        // The pointer leaving drops the mouse; the other ways drop a finger.
        if (how == Drop::leave) click(c, true);
        else down(0, c);
        switch (how) {
            case Drop::focus: hud.input(InputEvent{.type = InputEvent::Type::FocusLost}); break;
            case Drop::leave: hud.input(InputEvent{.type = InputEvent::Type::PointerLeave}); break;
            case Drop::rebuild: size(1300, 720); break;
            case Drop::touch_end:
                hud.window_touch_end(false);
                hud.end_frame();
                break;
        }
        c = centre_of("chase");
        hud.chase_zoom = 0;
        tap("chase");
        EXPECT_EQ(hud.chase_zoom, 1) << "a tap cycles";
        hud.chase_zoom = 0;
        down(1, c);
        drag(1, c + engine::Vec2{57, 0});
        EXPECT_EQ(hud.chase_zoom, 0.5) << "a drag zooms";
        up(1, c + engine::Vec2{57, 0});
    }
}

TEST_F(CareerTest, UpdateOfferWaitsAfterFeedback) {
    hud.offer_update(7);
    hud.offer_update(5);
    EXPECT_EQ(hud.offered(), 7);
    feed();
    EXPECT_TRUE(has(texts(), "Обновить"));
    hud._press("apk_update");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0], (ui::ActionOp{"apk_update", 7}));
    hud.download_feedback(false);
    clock += 3900;
    hud._press("apk_update");
    EXPECT_EQ(ops.size(), 1u);
    EXPECT_TRUE(has(texts(), "Повтори"));
    clock += 200;
    hud._press("apk_update");
    EXPECT_EQ(ops.size(), 2u);
}

TEST_F(CareerTest, RoomBadgeDiagnosticsAndPortraitPlacement) {
    // A shared room: the badge opens the diagnostics panel, a tap on it closes it.
    hud.diagnostics = true;
    career.shared = true;
    record.room = 7;
    record.humans = 12;
    record.max_frame_ms = 41;
    feed();
    auto t = texts();
    EXPECT_TRUE(has(t, "Комната №7"));
    EXPECT_TRUE(has(t, "12 / 36"));
    const engine::Vec2 badge = px(hud._room_box().centre());
    down(0, badge);
    up(0, badge);
    EXPECT_TRUE(hud.stats_open());
    t = texts();
    EXPECT_TRUE(has(t, "Кадр  41 мс"));
    EXPECT_TRUE(has(t, "Обновления  —"));
    down(0, badge);
    up(0, badge);
    EXPECT_FALSE(hud.stats_open());
    // A simple HUD never keeps it open.
    hud._press("room");
    hud.diagnostics = false;
    feed();
    EXPECT_FALSE(hud.stats_open());

    // Landscape keeps the frame rate in its own box; a narrow portrait with a bots button drops
    // the camera button to a second row and shows the rate in the bots button.
    hud.diagnostics = true;
    career.shared = false;
    feed();
    const engine::Rect wide = *hud.area("chase");
    EXPECT_EQ(wide.y, hud.area("voices")->y);
    size(720, 1280);
    EXPECT_LT(hud.bounds.x, 920);
    EXPECT_GT(hud.area("chase")->y, hud.area("voices")->y);
    // Portrait with the rows unfolded: no feedback box; a receipt stands below the rows.
    career.running = false;
    hud.expanded = true;
    feed();
    EXPECT_FALSE(has(texts(), "Зажми W"));
    career.receipt = {{"road", {25, "За трассу", 1}}};
    const engine::CanvasRecorder rec = draw();
    const engine::CanvasCommand* label = rec.find_text("За трассу");
    ASSERT_TRUE(label);
    const engine::Rect l = *hud.area("leaders");
    EXPECT_GT(label->rect.y, l.y + l.h + hud._row_height() * float(hud._row_count()));
}

// -- Bots page ----------------------------------------------------------------------------------

TEST_F(CareerTest, BotsRosterPagesWrapRound) {
    hud.diagnostics = true;
    roster(30);
    career.purchases = 12;
    feed();
    hud._press("online");
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), (ui::ActionOp{"toggle", -1}));
    record.garage = true;
    feed();
    EXPECT_EQ(hud.tab(), 1);
    auto t = texts();
    for (const std::string& s : std::vector<std::string>{"Боты", "На старте у каждого 120 серебра", "БОТ   /   ПОКУПКИ", "01  " + name4, "Заводская", "+50",
                          "105 сер.", "Мотор", "250 сер.", "Максимум", "1 / 5   ·   12 покупок", "Заезд продолжается",
                          "Продолжить заезд"})
        EXPECT_TRUE(has(t, s)) << s;
    EXPECT_FALSE(hud.area("tab0"));
    hud._press("fewer");
    EXPECT_TRUE(has(texts(), "5 / 5   ·   12 покупок"));
    hud._press("more");
    EXPECT_EQ(hud.HudPort::page, 0);
    hud._press("mission2");
    hud._press("tab0");
    EXPECT_EQ(hud.tab(), 1);
    // Seven rows make two pages, the second with one row.
    roster(7);
    hud._press("more");
    t = texts();
    EXPECT_TRUE(has(t, "2 / 2   ·   12 покупок"));
    EXPECT_TRUE(has(t, "07  " + name4));
}

TEST_F(CareerTest, BotsRosterSoldiersSharedAndEmpty) {
    hud.diagnostics = true;
    // The squad trial's fifth page: six soldiers with their skill ranks.
    roster(30);
    career.cars.resize(42);
    for (int i = 0; i < 6; ++i) {
        career.roster[size_t(24 + i)].slot = 36 + i;
        career.cars[size_t(36 + i)].skills = {1, 2, 3, i % 4};
    }
    hud.HudPort::page = 4;
    hud._press("online");
    record.garage = true;
    feed();
    auto t = texts();
    EXPECT_TRUE(has(t, "25  Десантник"));
    EXPECT_TRUE(has(t, "Удар 1  Броня 2  Бег 3  Темп 1"));
    // A shared room numbers rows by slot.
    career.shared = true;
    record.humans = 3;
    feed();
    t = texts();
    EXPECT_TRUE(has(t, "37  Десантник"));
    EXPECT_TRUE(has(t, "3 игрока"));
    career.roster.clear();
    feed();
    t = texts();
    EXPECT_TRUE(has(t, "Все места заняли игроки"));
    EXPECT_FALSE(has(t, "‹  Назад"));
}

TEST_F(CareerTest, SimpleHudHasNoBotsPage) {
    roster(7);
    feed();
    hud._press("online");
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(name_of(engine::Key::M), "");
}

// -- Car shop -----------------------------------------------------------------------------------

TEST_F(CareerTest, ShopShowsEveryModelWithPriceAndOwnership) {
    hud.inventory({{4, {1, 0, 0, 0}, 0, {}, {}}, {52, {}, 0, {}, {}}});
    record.coins = 8000;
    garage(2);
    EXPECT_EQ(hud.selected(), 1) << "the shop opens on the current car";
    ASSERT_TRUE(hud.area("model22"));
    EXPECT_FALSE(hud.area("model23"));
    const auto t = texts();
    EXPECT_TRUE(has(t, "Магазин"));
    for (int i = 0; i < 23; ++i) EXPECT_TRUE(has(t, std::string(S::title(S::MODELS[size_t(i)])))) << i;
    EXPECT_EQ(std::count(t.begin(), t.end(), "Моя"), 2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "3 000"), 19);
    for (const char* s : {"6 000", "12 000", "Прокачать", "Максимум"}) EXPECT_TRUE(has(t, s)) << s;
    struct Case {
        int model;
        const char* label;
    };
    for (const Case& c : {Case{21, "Выбрать машину"}, Case{20, "Купить за 6 000"}, Case{22, "Не хватает 4 000"},
                          Case{0, "Купить за 3 000"}}) {
        hud._press("model" + std::to_string(c.model));
        EXPECT_EQ(hud.purchase_label().first, c.label) << c.model;
        EXPECT_TRUE(has(texts(), c.label)) << c.model;
    }
    EXPECT_TRUE(ops.empty()) << "choosing a model sends nothing";
}

TEST_F(CareerTest, PurchaseNeedsASecondPressWithinFourSeconds) {
    record.coins = 2999;
    garage(2);
    hud._press("model0");
    EXPECT_EQ(hud.purchase_label().first, "Не хватает 1");
    hud._press("purchase");
    EXPECT_EQ(hud.note(), "Нужно ещё 1 серебра");
    record.coins = 3000;
    feed();
    hud._press("purchase");
    EXPECT_TRUE(has(texts(), "Подтвердить  −3 000"));
    clock += 3900;
    hud._press("purchase");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0], (ui::ActionOp{"order", 3}));
    // Too late: a new confirmation starts; another model in between cancels it.
    hud._press("purchase");
    clock += 4100;
    EXPECT_TRUE(hud._redraw_due(clock));
    hud._press("purchase");
    EXPECT_EQ(ops.size(), 1u);
    hud._press("model2");
    hud._press("model0");
    hud._press("purchase");
    EXPECT_EQ(ops.size(), 1u);
    EXPECT_EQ(hud.pending_model(), 3);
}

TEST_F(CareerTest, SlotsGoAndOwnedCars) {
    // The locked excavator slot opens the shop on the excavator, after the tab's own choice.
    garage(0);
    hud.show_tuned = true;
    hud._press("equip2");
    EXPECT_EQ(hud.tab(), 2);
    EXPECT_EQ(hud.selected(), 22);
    EXPECT_FALSE(hud.show_tuned);
    EXPECT_TRUE(ops.empty());
    // `go` on a model not owned only closes the garage; an owned special is equipped.
    hud._press("go");
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"toggle", -1}}));
    ops.clear();
    hud.inventory({{4, {}, 0, {}, {}}, {55, {2, 1, 0, 0}, 1, {0, 1, 0, 0}, {0, 0, 0, 0}}});
    hud._press("purchase");
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"equip", 2}}));
    EXPECT_EQ(hud.tab(), 0);
    // The preview of an owned car wears its own upgrades.
    sim::Car car;
    car.kind = 55;
    hud.fit_preview(car);
    EXPECT_EQ(car.levels, (std::array<int, 4>{2, 1, 0, 0}));
    EXPECT_EQ(car.crew, 1);
    car = {};
    car.kind = 10;
    hud.fit_preview(car);
    EXPECT_EQ(car.levels, (std::array<int, 4>{}));
}

TEST_F(CareerTest, AccountButtonMovesTheQuitButtonWhole) {
    // With an account button in the garage the quit button stands at the account box's corner and
    // keeps the base's size, so its caption is drawn at full size inside it.
    hud.account_label = "Сохранить гараж";
    struct Case {
        const char* name;
        int w, h;
        bool deploy;
        engine::Vec2 offset;
    };
    for (const Case& c : {Case{"landscape", 1280, 720, false, {0, 64}},
                          Case{"landscape, deploy", 1280, 720, true, {0, 64}},
                          Case{"portrait", 720, 1280, false, {218, 0}}}) {
        SCOPED_TRACE(c.name);
        hud.can_deploy = c.deploy;
        hud.set_window_size(c.w, c.h);
        garage(0);
        const engine::Rect a = hud._garage_account_box();
        ASSERT_EQ(hud.area("account"), a);
        const auto q = hud.area("quit");
        ASSERT_TRUE(q);
        EXPECT_EQ(*q, (engine::Rect{a.x + c.offset.x, a.y + c.offset.y, 206, 56}));
        const engine::CanvasRecorder rec = draw();
        const engine::CanvasCommand* caption = rec.find_text("Выйти из игры");
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->size, 18.0f);
        EXPECT_GE(caption->rect.x, q->x);
        EXPECT_LE(caption->rect.x + caption->rect.w, q->x + q->w);
        record.garage = false;
        feed();
    }
}

TEST_F(CareerTest, ProgressIsReportedOnce) {
    int calls = 0;
    hud.android_progress = [&calls] { ++calls; };
    hud.inventory({{4, {}, 0, {}, {}}});
    career.played = 30;
    career.earned = 0;
    net::wire::FrameProfile profile;
    profile.coins = 120;
    profile.road_best = 299;
    hud.android_offer = true;
    hud.report_progress(profile);
    EXPECT_EQ(calls, 0);
    profile.coins = 121;
    hud.report_progress(profile);
    hud.report_progress(profile);
    EXPECT_EQ(calls, 1);
    // Without the page's offer nothing is reported.
    ui::ShopHud other;
    other.android_progress = [&calls] { ++calls; };
    other.report_progress(profile);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(other.progress_reported());
}

}  // namespace
