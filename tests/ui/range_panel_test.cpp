// The range screen on the recording canvas: its layout, the show's pacing, the choices and their
// refusals, and the words of its cards, caption and hint for given trial states.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "ui/gear_grid.h"
#include "ui/range_panel.h"

namespace {

using ui::GearGrid;
using ui::RangePanel;
using Trial = sim::RangeTrial;
namespace modules = sim::modules;

std::shared_ptr<const engine::Font> ui_font() {
    static std::shared_ptr<const engine::Font> font = engine::Font::load_ui(KORVETH_ASSET_DIR);
    return font;
}

// Counts what the screen asks of its stage.
struct Tableau : ui::RangeTableau {
    int aligned = 0, setups = 0, advances = 0;
    double last_dt = -1;
    std::array<engine::Rect, 2> windows{};
    void align(engine::Vec2, const std::array<engine::Rect, 2>& w) override {
        ++aligned;
        windows = w;
    }
    void setup(std::array<Trial, 2>&) override { ++setups; }
    void advance(std::array<Trial, 2>&, double dt, bool) override {
        ++advances;
        last_dt = dt;
    }
};

int index_of(int kind) {
    const auto& m = Trial::MODELS;
    return int(std::find(m.begin(), m.end(), kind) - m.begin());
}

// The first range model with this many seats, or -1.
int kind_with_seats(int seats) {
    for (int k : Trial::MODELS) {
        if (sim::seats::capacity(k) == seats) return k;
    }
    return -1;
}

class RangePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.set_font(ui_font());
        panel.tableau = &stage;
        panel.touch = false;
        panel.closed = [this] { ++closes; };
        panel.sample = [this](int tier, int code) { samples.push_back({tier, code}); };
    }
    void start(engine::Vec2 size = {1220, 684}) { panel.start(size); }
    std::vector<std::string> texts() {
        engine::CanvasRecorder rec;
        panel.paint(rec);
        return rec.texts();
    }
    bool shows(const std::string& s) {
        const auto t = texts();
        return std::find(t.begin(), t.end(), s) != t.end();
    }
    const engine::CanvasCommand* find(const std::string& s) {
        rec.clear();
        panel.paint(rec);
        return rec.find_text(s);
    }
    bool key(engine::Key k) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.code = e.key = k;
        e.pressed = true;
        return panel.input(e);
    }
    void click(const std::string& box) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::MouseButton;
        e.button = 1;
        e.pressed = true;
        e.position = panel.box(box)->centre() * panel.ratio;
        panel.input(e);
    }
    // Steps the show until it is complete (or the budget runs out).
    void run(double seconds = 120.0) {
        for (double t = 0; t < seconds && !panel.complete(); t += 0.1) panel.advance(0.1);
    }

    Tableau stage;
    RangePanel panel;
    engine::CanvasRecorder rec;
    int closes = 0;
    std::vector<std::pair<int, int>> samples;
};

TEST(GearGridTest, CellsRunOverModelsSeatsAndTiers) {
    EXPECT_EQ(GearGrid::count(), 225);
    EXPECT_EQ(GearGrid::index(4, 0, 0), 8);
    EXPECT_EQ(GearGrid::index(10, 0, 0), 190);
    EXPECT_EQ(GearGrid::index(52, 0, 0), 205);
    EXPECT_EQ(GearGrid::index(55, 0, 0), 221);
    EXPECT_EQ(GearGrid::index(4, 1, 2), 13);
    const engine::Rect r = GearGrid::region(4, 1, 2);
    EXPECT_EQ(r.x, 168);
    EXPECT_EQ(r.y, 46);
    const engine::Rect last = GearGrid::region(55, 0, 3);
    EXPECT_EQ(GearGrid::index(55, 0, 3), 224);
    EXPECT_EQ(last.x, 336);
    EXPECT_EQ(last.y, 920);
    EXPECT_EQ(last.w, 84);
    EXPECT_EQ(last.h, 46);
    // Triples outside the table have no cell.
    EXPECT_EQ(GearGrid::index(4, 5, 0), -1);
    EXPECT_EQ(GearGrid::index(99, 0, 0), -1);
    EXPECT_EQ(GearGrid::region(4, 0, 9).w, 0);
}

TEST_F(RangePanelTest, DefaultShowAndWideLayout) {
    start();
    EXPECT_EQ(Trial::MODELS[size_t(panel.shooter)], 4);
    EXPECT_EQ(Trial::MODELS[size_t(panel.model)], 4);
    EXPECT_EQ(panel.seat, 1);
    EXPECT_EQ(panel.tier, 2);
    EXPECT_EQ(panel.rank, 3);
    EXPECT_EQ(panel.count, 1);
    EXPECT_EQ(panel.trials[1].grade, 3);
    EXPECT_EQ(panel.trials[0].grade, 0);
    EXPECT_EQ(panel.trials[0].rounds, 2);
    EXPECT_FALSE(panel.tall);
    EXPECT_FLOAT_EQ(panel.ratio, 1.0f);
    EXPECT_EQ(stage.aligned, 1);
    EXPECT_EQ(stage.setups, 1);
    // Boxes of the wide layout, in design units (W 1220, H 684).
    struct Case {
        const char* name;
        engine::Rect r;
    };
    const float c = 1220 - 462, e = 0.56f * c, b = (e - 6) / 4;
    for (const Case& k : std::vector<Case>{{"exit", {1054, 12, 146, 58}},
                                           {"prev", {205, 12, 62, 58}},
                                           {"right", {1036 - 62, 12, 62, 58}},
                                           {"m1", {16 + b, 86, b - 6, 76}},
                                           {"lower", {e + 24, 86, 68, 76}},
                                           {"higher", {c - 46, 86, 68, 76}},
                                           {"b0", {c + 92, 86, 52, 76}},
                                           {"b3", {c + 92 + 52 + 52 + 94 + 15, 86, 129, 76}},
                                           {"repeat", {1220 - 28 - 240.34f, 610, 240.34f, 60}},
                                           {"seat", {16, 684 - 88 + 12, 171, 62}}}) {
        const auto r = panel.box(k.name);
        ASSERT_TRUE(r) << k.name;
        EXPECT_NEAR(r->x, k.r.x, 0.01) << k.name;
        EXPECT_NEAR(r->y, k.r.y, 0.01) << k.name;
        EXPECT_NEAR(r->w, k.r.w, 0.01) << k.name;
        EXPECT_NEAR(r->h, k.r.h, 0.01) << k.name;
    }
    EXPECT_FLOAT_EQ(panel.top, 174);
    EXPECT_FLOAT_EQ(panel.bottom, 596);
    // Lane windows beside their cards; the stage got the same windows.
    const float r = 372, s = 1220 - r - 30, h = (596 - 174) / 2.0f;
    EXPECT_FLOAT_EQ(panel.windows[1].y, 174 + h + 5);
    EXPECT_FLOAT_EQ(panel.windows[0].w, s - 16);
    EXPECT_FLOAT_EQ(panel.cards[0].x, s + 6);
    EXPECT_FLOAT_EQ(stage.windows[1].y, panel.windows[1].y);
    // The box order decides overlaps: the first box containing the point wins.
    EXPECT_EQ(panel._at(panel.box("rank")->centre()), "rank");
    EXPECT_EQ(panel._at({600, 400}), "");
}

TEST_F(RangePanelTest, TallLayout) {
    start({760, 1210});
    EXPECT_TRUE(panel.tall);
    EXPECT_FLOAT_EQ(panel.top, 312);
    EXPECT_FLOAT_EQ(panel.bottom, 1210 - 164);
    EXPECT_FLOAT_EQ(panel.box("prev")->y, 82);
    EXPECT_FLOAT_EQ(panel.box("m0")->y, 154);
    EXPECT_FLOAT_EQ(panel.box("b0")->x, 760 / 2.0f - 118);
    EXPECT_FLOAT_EQ(panel.box("b0")->h, 60);
    EXPECT_FLOAT_EQ(panel.box("repair")->w, 760 / 2.0f - 28);
    const float h = (1046 - 312) / 2.0f;
    EXPECT_FLOAT_EQ(panel.cards[0].y, 312 + h - 147);
    EXPECT_FLOAT_EQ(panel.windows[0].h, h - 157);
}

TEST_F(RangePanelTest, PaceOfTheShow) {
    start();
    // The lead-in: nothing steps before it has passed.
    EXPECT_DOUBLE_EQ(panel.elapsed, -0.46);
    for (int i = 0; i < 3; ++i) panel.advance(0.15);
    EXPECT_EQ(panel.trials[0].ticks, 0);
    EXPECT_DOUBLE_EQ(panel.clock, 0.0);
    // A frame of 1 s moves the show by 0.15 s at pace 0.36, less the 0.01 s left of the lead-in.
    panel.advance(1.0);
    const double moved = panel.trials[0].ticks * Trial::STEP + panel.clock;
    EXPECT_NEAR(moved, (0.15 - 0.01) * 0.36, 1e-9);
    EXPECT_NEAR(stage.last_dt, 0.15 * 0.36, 1e-12);
    // Paused: nothing moves, not even the stage.
    const int advances = stage.advances;
    const double elapsed = panel.elapsed;
    panel.paused = true;
    panel.advance(1.0);
    EXPECT_EQ(stage.advances, advances);
    EXPECT_DOUBLE_EQ(panel.elapsed, elapsed);
    panel.paused = false;
    run();
    EXPECT_TRUE(panel.complete());
    EXPECT_EQ(panel.trials[0].source.fired, 2);
    // One sample per step in which a shooter fired, with the screen's tier and module.
    ASSERT_FALSE(samples.empty());
    EXPECT_LE(samples.size(), 2u);
    EXPECT_EQ(samples[0], std::make_pair(2, panel.module));
}

TEST_F(RangePanelTest, UntilWreckSpeedsUpExceptRealTimeSeries) {
    start();
    panel._act("b3");
    EXPECT_EQ(panel.count, 3);
    EXPECT_EQ(panel.trials[0].rounds, Trial::UNTIL_WRECK);
    // Pace 1 for the first 3 s after the lead-in, then faster up to 3.5 by 7 s.
    for (int i = 0; i < 20; ++i) panel.advance(0.15);  // elapsed 2.54
    const int early = panel.trials[0].ticks;
    EXPECT_NEAR(early * Trial::STEP + panel.clock, 2.54, 1e-6);
    EXPECT_NEAR(stage.last_dt, 0.15, 1e-12);
    if (!panel.complete()) {
        for (int i = 0; i < 40 && !panel.complete(); ++i) panel.advance(0.15);  // past 7 s
        if (!panel.complete()) {
            EXPECT_NEAR(stage.last_dt, 0.15, 1e-12);  // capped at real time
        }
    }
}

TEST_F(RangePanelTest, ChoicesAndRefusals) {
    start();
    const int setups = stage.setups;
    // Esc and P leave; the show is untouched.
    EXPECT_TRUE(key(engine::Key::Escape));
    EXPECT_TRUE(key(engine::Key::P));
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(stage.setups, setups);
    // The repair button does nothing before both trials are done.
    click("repair");
    EXPECT_FALSE(panel.repairing);
    // Keys and boxes act alike: D and the "next" box step the shooter.
    key(engine::Key::D);
    EXPECT_EQ(panel.shooter, index_of(4) + 1);
    click("prev");
    EXPECT_EQ(panel.shooter, index_of(4));
    // Wrapping over the 23 models.
    panel.shooter = 0;
    panel._act("prev");
    EXPECT_EQ(panel.shooter, 22);
    panel._act("right");
    panel.model = 22;
    panel._act("right");
    EXPECT_EQ(panel.model, 0);
    // Rank: lower, higher and the value between them, wrapping over 4.
    panel.rank = 0;
    key(engine::Key::Q);
    EXPECT_EQ(panel.rank, 3);
    click("rank");
    EXPECT_EQ(panel.rank, 0);
    // B steps the show length, wrapping.
    panel.count = 3;
    key(engine::Key::B);
    EXPECT_EQ(panel.count, 0);
    // Keys outside the table, and releases, do nothing but are the screen's.
    const int before = stage.setups;
    EXPECT_TRUE(key(engine::Key::Z));
    EXPECT_EQ(stage.setups, before);
}

TEST_F(RangePanelTest, LockedTierShowsNoticeWithoutRestart) {
    // A seat whose limit is 2.
    int kind = -1, seat = -1;
    for (int k : Trial::MODELS) {
        for (int s = 0; s < sim::seats::capacity(k) && kind < 0; ++s) {
            if (Trial::max_tier(k, s) == 2) kind = k, seat = s;
        }
    }
    ASSERT_GE(kind, 0);
    panel.shooter = index_of(kind);
    panel.seat = seat;
    start();
    panel.advance(0.6);
    panel.advance(0.15);
    const int ticks = panel.trials[0].ticks, setups = stage.setups;
    key(engine::Key::Num4);
    EXPECT_DOUBLE_EQ(panel.notice, 2.5);
    EXPECT_EQ(stage.setups, setups);
    EXPECT_EQ(panel.trials[0].ticks, ticks);
    EXPECT_TRUE(shows("Предел III"));
    const auto [hint, tone] = panel._hint();
    EXPECT_EQ(tone, ui::GOLD);
    const std::string expected = sim::seats::capacity(kind) == 3 ? "На этом месте максимум III  ·  Выбери заднее"
                                                                 : "У этого места три ступени личного оружия";
    EXPECT_EQ(hint, expected);
    EXPECT_TRUE(shows(expected));
    // The notice runs out after 2.5 s and the show goes on.
    for (int i = 0; i < 20; ++i) panel.advance(0.15);
    EXPECT_DOUBLE_EQ(panel.notice, 0.0);
    EXPECT_NE(panel._hint().second, ui::GOLD);
    EXPECT_GT(panel.trials[0].ticks, ticks);
}

TEST_F(RangePanelTest, SeatCyclingAndTierLoweredForGood) {
    start();
    const int one = kind_with_seats(1), three = kind_with_seats(3);
    if (one >= 0) {
        panel.shooter = index_of(one);
        panel.seat = 0;
        panel.replay();
        const int setups = stage.setups;
        key(engine::Key::Tab);
        EXPECT_EQ(panel.seat, 0);
        EXPECT_EQ(stage.setups, setups);
        EXPECT_EQ(panel._seat_text(), "Одно место");
    }
    ASSERT_GE(three, 0);
    panel.shooter = index_of(three);
    panel.seat = 0;
    panel.replay();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        key(engine::Key::Tab);
        seen.push_back(panel.seat);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    panel.seat = 2;
    EXPECT_EQ(panel._seat_role(), "Сзади");
    EXPECT_EQ(panel._seat_text(), "Место 3/3   ·   Tab");
    panel.touch = true;
    EXPECT_EQ(panel._seat_text(), "Место 3/3");
    // Tier 3 on a two-seater's seat with limit 3, then a four-seater: the new active seat, and the
    // tier lowered to its limit stays lowered.
    int two = -1;
    for (int k : Trial::MODELS) {
        if (sim::seats::capacity(k) == 2 && Trial::max_tier(k, Trial::active_seat(k)) == 3) two = k;
    }
    int four = -1;
    for (int k : Trial::MODELS) {
        if (sim::seats::capacity(k) == 4 && Trial::max_tier(k, Trial::active_seat(k)) == 2) four = k;
    }
    if (two >= 0 && four >= 0) {
        panel.shooter = index_of(two);
        panel.seat = Trial::active_seat(two);
        panel.tier = 3;
        panel.replay();
        EXPECT_EQ(panel.tier, 3);
        panel.shooter = index_of(four) - 1;
        panel._act("next");
        EXPECT_EQ(panel.seat, Trial::active_seat(four));
        EXPECT_EQ(panel.tier, 2);
    }
}

TEST_F(RangePanelTest, ScreenTextsOfAFreshShow) {
    start();
    for (const char* s : {"Полигон", "Без начислений", "В гараж", "Стреляет", "Цель", "Навык чувака", "Ас", "Показ",
                          "B", "1", "2", "4", "До краха", "Заводская", "Прокачанная", "Без поломок", "0%", "—",
                          "Повторить", "Ремонт", "Справа", "Макс. скорость", "Ремонт стоя"}) {
        EXPECT_TRUE(shows(s)) << s;
    }
    EXPECT_TRUE(shows(Trial::title(4)));
    EXPECT_TRUE(shows("Место 2/" + std::to_string(sim::seats::capacity(4)) + "   ·   Tab"));
    // The weapon buttons name the weapon until the gear atlas exists.
    EXPECT_TRUE(shows(panel._weapon_label(2)));
    EXPECT_EQ(panel._weapon_label(0).rfind("Пистолет ", 0), std::string::npos);
    // Touch layout: the key hint goes.
    panel.touch = true;
    EXPECT_FALSE(shows("B"));
    // Crew and the title colours.
    ui::Color tone{};
    const std::string crew = panel._crew_text(0, &tone);
    EXPECT_EQ(crew, "В строю  " + std::to_string(panel.trials[0].target.crew + 1) + "/" +
                        std::to_string(panel.trials[0].target.crew + 1));
    EXPECT_EQ(tone, ui::TEAL);
    EXPECT_EQ(find("Заводская")->colour, ui::CORAL);
    EXPECT_EQ(find("Прокачанная")->colour, ui::TEAL);
    EXPECT_EQ(find("Повторить")->colour, ui::INK);
    // Before the first shot the caption is the title alone; after it damage and step join it.
    EXPECT_EQ(panel._caption(), modules::title(4, 1, 2) + (panel.module == modules::BURST || panel.module == modules::COMPACT
                                                               ? " ×" + std::to_string(panel.trials[0].burst_count)
                                                           : panel.module == modules::RAPID ? "  ·  Без перезарядки"
                                                                                            : ""));
    EXPECT_EQ(panel._hint().first, "Замедленный показ  ·  В гонке разброс выше");
    run();
    EXPECT_NE(panel._caption().find("  ·  Урон "), std::string::npos);
    EXPECT_NE(panel._caption().find("  ·  Шаг "), std::string::npos);
    EXPECT_NE(panel._caption().find(" с"), std::string::npos);
    EXPECT_EQ(panel._caption().find('.'), std::string::npos);  // decimal comma
    EXPECT_NE(panel._hit_line(0).find("Попаданий  "), std::string::npos);
}

// Labels stand in the middle of their buttons (the text helper takes the line's middle), and the
// six arrow icons in the middle of their round badges (the icon helper centres on its point).
TEST_F(RangePanelTest, LabelsAndArrowsSitInTheMiddle) {
    for (engine::Vec2 size : {engine::Vec2{1220, 684}, engine::Vec2{760, 1210}}) {
        SCOPED_TRACE(size.x);
        start(size);
        rec.clear();
        panel.paint(rec);
        const std::pair<const char*, std::string> labels[] = {
            {"exit", "В гараж"}, {"b0", "1"},           {"b1", "2"},         {"b2", panel._series_label()},
            {"b3", "До краха"},  {"repeat", "Повторить"}, {"repair", "Ремонт"},
        };
        for (const auto& [key, label] : labels) {
            const engine::Rect b = *panel.box(key);
            const auto it = std::find_if(rec.commands.begin(), rec.commands.end(), [&](const engine::CanvasCommand& c) {
                return c.kind == engine::CanvasCommand::Kind::Text && c.text == label && b.contains(c.rect.centre());
            });
            ASSERT_NE(it, rec.commands.end()) << key;
            EXPECT_NEAR(it->rect.centre().x, b.centre().x, 0.5f) << key;
            EXPECT_NEAR(it->rect.centre().y, b.centre().y, 0.5f) << key;
        }
        for (const char* key : {"prev", "next", "left", "right", "lower", "higher"}) {
            const engine::Vec2 want = panel.box(key)->centre() * panel.ratio;
            const bool centred = std::any_of(rec.commands.begin(), rec.commands.end(), [&](const engine::CanvasCommand& c) {
                const engine::Vec2 origin = c.transform.apply({0, 0});
                return c.kind == engine::CanvasCommand::Kind::Polygon && c.transform.e != 0 &&
                       std::abs(origin.x - want.x) < 0.5f && std::abs(origin.y - want.y) < 0.5f;
            });
            EXPECT_TRUE(centred) << key << ": its arrow is drawn round the badge's centre";
        }
    }
}

TEST_F(RangePanelTest, WreckRepairAndFinish) {
    start();
    panel._act("b3");
    run(200);
    ASSERT_TRUE(panel.complete());
    const Trial& base = panel.trials[0];
    if (base.final_core != 3) GTEST_SKIP() << "the factory target survived the series";
    EXPECT_EQ(panel._status(0), "Машина разбита");
    EXPECT_EQ(panel._speed_text(0), "Стоп");
    EXPECT_NE(panel._hit_line(0).find("   ·   До краха  "), std::string::npos);
    EXPECT_TRUE(panel.can_repair());
    EXPECT_EQ(panel._repair_value(0), RangePanel::_time(base.initial_work));
    key(engine::Key::R);
    EXPECT_TRUE(panel.repairing);
    EXPECT_FALSE(panel.can_repair());  // not during the repair view
    EXPECT_TRUE(shows("Ремонт…"));
    EXPECT_EQ(panel._repair_label(0), "Осталось");
    EXPECT_EQ(panel._hint().first, "Ремонт без газа  ·  В реальном времени");
    panel.advance(0.15);
    const std::string assembling = panel._status(0);
    if (base.target.mask != 0) {
        EXPECT_EQ(assembling.rfind("Сборка  ·  ", 0), 0u) << assembling;
    }
    for (int i = 0; i < 2000 && !panel.finished(); ++i) panel.advance(0.15);
    ASSERT_TRUE(panel.finished());
    EXPECT_EQ(panel._status(0), "Машина восстановлена");
    EXPECT_EQ(panel._hint().first, "Ремонт завершён  ·  Время от последнего попадания");
    EXPECT_TRUE(shows("Готово"));
    EXPECT_EQ(panel._repair_value(0), RangePanel::_time(base.seconds));
    // Repeat leaves the repair view and starts again.
    key(engine::Key::Space);
    EXPECT_FALSE(panel.repairing);
    EXPECT_FALSE(panel.complete());
}

TEST_F(RangePanelTest, StatusLineAndTimeFormat) {
    start();
    Trial& t = panel.trials[0];
    struct Case {
        int core, mask;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0, 0, "Без поломок"},
                                           {0, 0x01, "Потеряно колесо"},
                                           {0, 0x20, "Сорвана панель"},
                                           {0, 0x11, "Панель + колесо"},
                                           {1, 0, "Рама помята"},
                                           {2, 0x01, "Критический износ рамы"},
                                           {3, 0xff, "Машина разбита"}}) {
        t.target.core = c.core;
        t.target.mask = c.mask;
        EXPECT_EQ(panel._status(0), c.text) << c.core << " " << c.mask;
    }
    EXPECT_EQ(RangePanel::_time(0.634), "0,63 с");
    EXPECT_EQ(RangePanel::_time(12.0), "12,00 с");
}

TEST_F(RangePanelTest, InputIgnoredWhileHiddenOrSynthesised) {
    start();
    panel.visible = false;
    EXPECT_FALSE(key(engine::Key::Escape));
    panel.visible = true;
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::MouseButton;
    e.button = 1;
    e.pressed = true;
    e.emulated = true;
    e.position = panel.box("exit")->centre();
    EXPECT_FALSE(panel.input(e));
    EXPECT_EQ(closes, 0);
    // A touch sets the touch layout and acts on the press.
    e.type = engine::InputEvent::Type::TouchPress;
    e.emulated = false;
    EXPECT_TRUE(panel.input(e));
    EXPECT_TRUE(panel.touch);
    EXPECT_EQ(closes, 1);
    // Mouse motion only hovers.
    e.type = engine::InputEvent::Type::MouseMotion;
    e.position = panel.box("repeat")->centre();
    EXPECT_FALSE(panel.input(e));
    EXPECT_EQ(panel.hover, "repeat");
}

}  // namespace
