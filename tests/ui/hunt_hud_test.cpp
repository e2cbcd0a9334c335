// The hunt layer: the hint box and notice line of the hunt scenes, the statement's keys and
// press rules, the wanted board's rows and the placing of target tags, on the recording canvas.

#include <gtest/gtest.h>

#include <algorithm>

#include "hud_fixture.h"
#include "sim/loaner.h"
#include "ui/hunt_hud.h"

namespace {

using engine::CanvasCommand;
using engine::CanvasRecorder;

// Matches a whole drawn string, so the double spaces and separators in the expected texts count
// too.
bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

// A hunt HUD whose race source is a record the test fills in, when set.
class ScriptedHunt : public ui::HuntHud {
public:
    // While this is empty, race() falls through to the HUD's own reading of the staged room.
    // Setting it swaps in the scripted record. race() returns a copy, but the copy's cars pointer
    // still leads to the fixture's cars.
    std::optional<ui::Race> scripted;
    ui::Race race() const override { return scripted ? *scripted : HuntHud::race(); }
};

// Tests draw from one of two sources: the room staged in SetUp, or a race made by script() that is
// either put in hud.scripted or passed straight to the method under test.
class HuntTest : public hud_fixture::HudTestOf<ScriptedHunt> {
protected:
    void SetUp() override {
        HudTestOf::SetUp();
        record.test_drive = true;  // the hunt scenes run as test drives
        record.kind = 19;
        record.capacity = 2;
        // Scenes count from 0 here: scene 3 is the one the simulation button shows as 4/5.
        room.stage_scene(3);
        hud.vuda = static_cast<sim::Hunt*>(&room);
    }
    // A race of `n` tagged rivals in slots 1..n, ahead of the player.
    ui::Race script(int n) {
        // Refills all eight cars on each call, so nothing a previous case did to them survives.
        // Races share this one vector through r.cars, so a second call also changes the cars
        // behind an earlier race.
        cars.assign(8, sim::Car{});
        for (size_t i = 0; i < cars.size(); ++i) {
            cars[i].slot = int(i);
            cars[i].kind = 19;
            // Cars stand 20 apart, with the player in slot 0 at the origin. Slot 3 is therefore 60
            // away, which the wanted board test reads back as "60 м".
            cars[i].pos = {0.0, -20.0 * double(i)};
        }
        // The career statement's total comes from this figure.
        cars[0].earned = 57;
        ui::Race r;
        r.cars = &cars;
        r.running = true;
        r.scenario = 1;
        // The full allowance: the statement shows it as 32/32. Cases that lower it get one of the
        // limit hints instead.
        r.available = 32;
        // Holds the leader's slot for each category, with -1 for none. Slot 0 means that the
        // player leads.
        r.leads = {-1, -1, -1};
        // Starts at 1 because slot 0 is the player's. With eight cars, n can be at most 7.
        for (int i = 1; i <= n; ++i) {
            sim::TargetTag t;
            t.slot = i;
            t.why = 1;
            // Flags are category indices, in the same numbering as leads; two entries mark a rival
            // that leads two categories.
            t.flags = {1};
            t.value = 22;
            r.tags.push_back(t);
        }
        return r;
    }
    sim::loaner::HuntScenes room;
    std::vector<sim::Car> cars;
};

TEST_F(HuntTest, BeforeTheStartOfTheRevengeScene) {
    feed();
    const CanvasRecorder rec = draw();
    const CanvasCommand* header = rec.find_text("Догони обидчика");
    ASSERT_NE(header, nullptr);
    const CanvasCommand* subtitle = rec.find_text("На реванш есть 90 с   ·   +8");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->colour, ui::HuntHud::TAGS[3]);
    // Asked directly because the icon's key is not among the drawn texts. The empty list stands
    // for no tagged rivals.
    const auto lines = hud.hint_lines(hud.race(), room.cars[0], {});
    EXPECT_EQ(lines.icon, "reset");
    EXPECT_TRUE(has(rec.texts(), "W или газ   •   Все задания уже идут"));
    // The scene's buttons.
    for (const char* s : {"СИМУЛЯЦИЯ  4/5", "Дальше  ›", "Выйти из демо   ·   Esc", "Доход · Tab", "Повтор"})
        EXPECT_TRUE(has(rec.texts(), s)) << s;
    // No objective box and no room line.
    EXPECT_EQ(hud.area("missions")->w, 0);
    EXPECT_TRUE(hud._can_replay());
    EXPECT_EQ(hud._series_bonus(), 0);
}

TEST_F(HuntTest, HintPriorities) {
    struct Case {
        const char* what;
        std::function<void(ui::Race&, sim::Car&)> set;
        std::string header, subtitle;
    };
    // Each row changes one situation and leaves the rest of script(1) alone, so its tagged rival
    // is still there unless the row clears it. In the row with leads {0, 0, -1} the player leads
    // categories 0 and 1, and the header names category 1. The minute limit row leaves 10, less
    // than the tag's 22, while the exhausted row leaves 0.
    const Case cases[] = {
        {"wrecked", [](ui::Race&, sim::Car& c) { c.core = 3; }, "Эвакуация", "Защита до конца ремонта"},
        {"rebuilding", [](ui::Race&, sim::Car& c) { c.rebuilding = true; }, "Идёт сборка", "Защита до конца ремонта"},
        {"leads two categories: the higher prize",
         [](ui::Race& r, sim::Car&) { r.leads = {0, 0, -1}; },
         "Громила  ·  лидер по разгромам", "За твой разгром сопернику до 22"},
        {"a live suggestion in the free scene",
         [](ui::Race& r, sim::Car&) {
             // The hint ends one unit past the race's own clock, which is what makes it live. Its
             // text then becomes the header.
             r.scenario = 4;
             r.hint = "Прыгни с трамплина";
             r.hint_until = r.clock + 1;
         },
         "Прыгни с трамплина", "На трассе   ·   ещё 30 с до +30"},
        {"pot exhausted", [](ui::Race& r, sim::Car&) { r.available = 0; }, "Догони лидера",
         "Лимит розыска   ·   32 из 32"},
        {"minute limit", [](ui::Race& r, sim::Car&) { r.available = 10; }, "Догони лидера",
         "Лимит на минуту   ·   осталось +10"},
        {"no series yet, off the road",
         [](ui::Race& r, sim::Car& c) {
             // With the rival still tagged, the hint would be about chasing; clearing the list
             // lets the series hint through.
             r.tags.clear();
             c.x = 9;
         },
         "Выезжай на асфальт", "30 с без остановки   ·   +30"},
    };
    for (const Case& c : cases) {
        ui::Race race = script(1);
        // The copy has to follow script(), which fills cars. The setter then changes only this
        // copy.
        sim::Car car = cars[0];
        c.set(race, car);
        feed();
        const auto h = hud.hint_lines(race, car, race.tags);
        EXPECT_EQ(h.header, c.header) << c.what;
        EXPECT_EQ(h.subtitle, c.subtitle) << c.what;
    }
}

TEST_F(HuntTest, NoticeLine) {
    // The table below keeps pointers to these three, so they must outlive the loop. The -1.0 makes
    // the last one out of date, while the other two are still live.
    sim::Notice wanted{"Тебя разыскивают", 5.0, 5}, crash{"Громила разбит", 5.0, 2}, old{"Старое", -1.0, 2};
    struct Case {
        const char* what;
        std::vector<const sim::Notice*> notices;
        std::vector<int> leads;
        double grace;
        int ejected;
        bool running;
        std::string line;
        // Expected value of the out parameter. Two rows give the same "Ещё 30 с" line but differ
        // here: a live wanted notice still turns the line lime although its own text is left out.
        bool lime;
    };
    // The grace row also has the driver thrown out, so it shows that the countdown wins over the
    // ejection text. Its 1.25 is an exact tie at one decimal and must come out as 1,3, rounded up
    // and with a decimal comma.
    const Case cases[] = {
        {"a live notice", {&crash}, {-1, -1, -1}, 0, 0, true, "Громила разбит", true},
        {"an old notice", {&old}, {-1, -1, -1}, 0, 0, true, "", false},
        {"the wanted notice is not repeated", {&wanted}, {0, -1, -1}, 0, 0, true, "Ещё 30 с по трассе   ·   +30", true},
        {"leading", {}, {0, -1, -1}, 0, 0, true, "Ещё 30 с по трассе   ·   +30", false},
        {"leading, driver thrown out", {}, {0, -1, -1}, 0, 1, true, "Водитель вылетел  ·  Розыск остаётся", false},
        {"leading, grace", {}, {0, -1, -1}, 1.25, 1, true, "До сброса серии  1,3 с", false},  // a held series
        {"before the start", {}, {-1, -1, -1}, 0, 0, false, "W или газ   •   Все задания уже идут", false},
        {"nothing", {}, {-1, -1, -1}, 0, 0, true, "", false},
    };
    for (const Case& c : cases) {
        ui::Race r = script(0);
        r.notices = c.notices;
        r.leads = c.leads;
        r.running = c.running;
        sim::Car me = cars[0];
        me.ejected = c.ejected;
        // Grace and series reach the HUD through the record, not the race, so they are set before
        // feed(). The record is shared by all cases, hence each one rewrites all three fields.
        record.grace = c.grace;
        record.series = c.grace > 0 ? 12.0 : 0.0;  // a series broken off, held for its grace
        record.active = false;
        feed();
        // Reset for each case, so a true from the row before cannot pass for this row's result.
        bool lime = false;
        EXPECT_EQ(hud.notice_line(r, me, lime), c.line) << c.what;
        EXPECT_EQ(lime, c.lime) << c.what;
    }
}

TEST_F(HuntTest, StatementKeysAndPresses) {
    feed();
    EXPECT_EQ(name_of(engine::Key::Tab), "statement");
    key(engine::Key::Tab);
    EXPECT_TRUE(hud.statement);
    auto texts = draw().texts();
    EXPECT_TRUE(has(texts, "За этот заезд"));
    EXPECT_TRUE(has(texts, "Закрыть  ·  Tab"));
    // Outside a career the statement lists only the first 11 channels; the next three must stay
    // out. The career test expects the whole table.
    for (size_t i = 0; i < 11; ++i) EXPECT_TRUE(has(texts, std::string(ui::HuntHud::CHANNEL_TEXTS[i].first))) << i;
    for (size_t i = 11; i < 14; ++i) EXPECT_FALSE(has(texts, std::string(ui::HuntHud::CHANNEL_TEXTS[i].first))) << i;
    EXPECT_TRUE(has(texts, "Розыск  32/32"));
    EXPECT_TRUE(has(texts, "Итого   0"));
    // Esc closes the statement, a second Esc ends the demo.
    key(engine::Key::Escape);
    EXPECT_FALSE(hud.statement);
    EXPECT_TRUE(ops.empty());
    key(engine::Key::Escape);
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"quit", 0}}));
    // M and the next-scene button start the next scene and close the statement.
    ops.clear();
    hud.statement = true;
    key(engine::Key::M);
    EXPECT_FALSE(hud.statement);
    // This press and the M key end in the same operation, so ops holds two equal entries, one from
    // each.
    hud._press("back_to_fleet");
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"scene", 0}, {"scene", 0}}));
    // The crew plate does nothing here.
    ops.clear();
    hud._press("crew");
    EXPECT_TRUE(ops.empty());
    EXPECT_FALSE(hud._in_garage());
}

TEST_F(HuntTest, CareerStatementListsEveryChannelAndTheDamageLimit) {
    ui::Race r = script(0);
    r.career = true;
    r.damage_left = 17;
    r.silver = {{"wreck", 9}};
    // Stores a copy, so every change to r has to be made before this line.
    hud.scripted = r;
    hud.statement = true;
    feed();
    const CanvasRecorder rec = draw();
    for (const auto& [name, rate] : ui::HuntHud::CHANNEL_TEXTS) EXPECT_TRUE(has(rec.texts(), std::string(name))) << name;
    EXPECT_TRUE(has(rec.texts(), "Доступно  ·  Урон 17/24  ·  Розыск  32/32"));
    // Fatal on purpose: the next line dereferences the result.
    ASSERT_NE(rec.find_text("+9"), nullptr);
    EXPECT_EQ(rec.find_text("+9")->colour, ui::TEAL);
    // The total is the player car's earned value, not the sum of the listed amounts, which here
    // would be 9.
    EXPECT_TRUE(has(rec.texts(), "Итого   57"));
}

TEST_F(HuntTest, WantedBoardRows) {
    ui::Race r = script(3);
    // The wait is shown in whole seconds, rounded up: 4.2 reads as 5.
    r.tags[0].left = 4.2;                     // the hunter's lock on it runs
    // A zero value changes two things in the row: the limit text appears and the prize badge
    // becomes a dash.
    r.tags[1].value = 0;                      // capped by the minute limit
    r.tags[2].flags = {0, 1};                 // leads two categories
    r.tags[2].why = 1;
    hud.scripted = r;
    feed();
    const CanvasRecorder rec = draw();
    const auto texts = rec.texts();
    EXPECT_TRUE(has(texts, "РОЗЫСК"));
    EXPECT_TRUE(has(texts, "ЗА РАЗГРОМ"));
    EXPECT_TRUE(has(texts, "Повтор через 5 с"));
    EXPECT_TRUE(has(texts, "Лимит на минуту"));
    EXPECT_TRUE(has(texts, "Гонщик · Громила"));
    EXPECT_TRUE(has(texts, "Громила ×0"));
    // The title is looked up from the fleet, so renaming car kind 19 does not break this check.
    EXPECT_TRUE(has(texts, std::string(sim::fleet::get_car(19).title) + "  ·  60 м"));
    // The capped row's badge, inside the board.
    EXPECT_TRUE(std::any_of(rec.commands.begin(), rec.commands.end(), [](const CanvasCommand& c) {
        return c.kind == CanvasCommand::Kind::Text && c.text == "—" && c.rect.x < 277 && c.colour == ui::LOW;
    }));
    // The rows share the height above the map less 109 and 46, held between 36 and 48. With three
    // rows, a map top at 281 gives 126 / 3 = 42; below 263 the spacing stays at 36 and above 299
    // at 48.
    EXPECT_FLOAT_EQ(hud._spacing(3), std::clamp((hud._map_area().y - 109 - 46) / 3, 36.0f, 48.0f));
}

TEST_F(HuntTest, TagsStackOverOneScreenPoint) {
    hud.scripted = script(3);
    feed();
    // No camera: no tags.
    auto tag_boxes = [&](const CanvasRecorder& rec) {
        // Picks out tags by fill and by their height of 38, in drawing order.
        std::vector<ui::Rect> out;
        for (const auto& c : rec.commands)
            if (c.kind == CanvasCommand::Kind::Box && c.box.fill == ui::HuntHud::NIGHT && c.rect.h == 38) out.push_back(c.rect);
        return out;
    };
    EXPECT_TRUE(tag_boxes(draw()).empty());
    // Every car projects onto nearly the same point, low on the screen: the tags stack 54 apart.
    hud.project = [](sim::Vec3 p) { return std::optional<ui::Vec2>{ui::Vec2{700.0f + float(p.x), 560.0f}}; };
    auto boxes = tag_boxes(draw());
    ASSERT_EQ(boxes.size(), 3u);
    // Screen y grows downwards, so the first tag is the lowest and later ones climb. A step of 54
    // leaves 16 clear between boxes 38 high.
    EXPECT_FLOAT_EQ(boxes[0].y - boxes[1].y, 54);
    EXPECT_FLOAT_EQ(boxes[1].y - boxes[2].y, 54);
    // Near the ceiling stacking would cross it: the later tags go beside, at the ceiling.
    hud.project = [](sim::Vec3 p) { return std::optional<ui::Vec2>{ui::Vec2{700.0f + float(p.x), 240.0f}}; };
    boxes = tag_boxes(draw());
    ASSERT_EQ(boxes.size(), 3u);
    // Adding 19, half the height, gives the tag's middle; that is what must stay at or below 158.
    // The 0.01 absorbs float rounding.
    for (const auto& b : boxes) EXPECT_GE(b.y + 19, 158 - 0.01f);
    // Tags placed beside each other need at least 107 between their left edges.
    EXPECT_GE(std::abs(boxes[1].x - boxes[0].x), 101 + 6);
    // Behind the camera: no tag.
    hud.project = [](sim::Vec3) { return std::optional<ui::Vec2>{}; };
    EXPECT_TRUE(tag_boxes(draw()).empty());
}

}  // namespace
