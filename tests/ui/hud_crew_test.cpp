// The crew and damage plate's lines for given damage and wound states, the seat marks, the pod row,
// and the on-foot overlay's trooper card, landing card and controls.

#include <gtest/gtest.h>

#include <algorithm>

#include "hud_fixture.h"

namespace {

using engine::CanvasCommand;
using engine::CanvasRecorder;
using hud_fixture::HudTest;

// Matches whole strings only, so "F" is not found inside a longer text.
bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

// The plate's box: the recorded box that fills the `crew` area's width.
const CanvasCommand* plate_box(const CanvasRecorder& rec, const ui::Rect& area) {
    // The plate is known by its right and bottom edges, which stay on the area's corner while its
    // height and width change. The width limit of area.w − 41 lets the form that is 40 narrower
    // through and keeps out smaller boxes in the same corner. The result points into
    // `rec.commands`, so it has to be looked up again once `rec` is assigned a new frame.
    for (const auto& c : rec.commands) {
        if (c.kind != CanvasCommand::Kind::Box) continue;
        if (std::abs(c.rect.x + c.rect.w - (area.x + area.w)) < 0.5f && std::abs(c.rect.y + c.rect.h - (area.y + area.h)) < 0.5f &&
            c.rect.w > area.w - 41)
            return &c;
    }
    return nullptr;
}

using Lines = std::vector<std::pair<std::string, ui::Color>>;

// Each text drawn, in its colour.
void expect_lines(const CanvasRecorder& rec, const Lines& lines, const char* what) {
    // A missing text ends this helper only: ASSERT returns from the function it stands in, and the
    // caller goes on with its next case. That is why the case's name goes into each message.
    for (const auto& [text, colour] : lines) {
        const CanvasCommand* t = rec.find_text(text);
        ASSERT_NE(t, nullptr) << what << ": " << text;
        EXPECT_EQ(t->colour, colour) << what << ": " << text;
    }
}

TEST_F(HudTest, CrewPlateLinesForDamageStates) {
    struct Case {
        const char* what;
        int crew, capacity;
        // Seconds left for each seat, the driver first. Above 3.5 the seat cannot fire and the
        // plate counts down to 3.5; from 3.5 down it fires again and the plate counts down to 0.
        std::array<double, 4> wounds;
        // `ejected` has one bit per seat, so 2 is the seat beside the driver. `mask` and `dents`
        // have one bit per part: 1 is the front left wheel, 8 the rear right one, the low four
        // bits of `dents` are the wheels and 0x10 is body damage.
        int ejected, mask, dents, core;
        double repair, wait;
        bool service;
        Lines lines;
        // Texts that must be absent, for states where one line gives way to another.
        std::vector<std::string> hidden;
    };
    // Wounds of 5.0 and 2.0 give 5.0 − 3.5 = 1.5 s until the driver fires, and "1/2" because only
    // the other seat can. `crew` leaves the driver out: with 1 and nobody past 3.5 the count is
    // "2/2". Repair times are rounded up to a tenth, so 2.34 reads 2,4 and a wait of 0.61 reads
    // 0,7. While that wait runs, the service speed-up is not shown, even though `service` is set.
    const Case cases[] = {
        {"nothing wrong", 0, 2, {}, 0, 0, 0, 0, 0, 0, false,
         {{"Корпус цел", ui::TEAL}, {"1/2", ui::PAPER}}, {"Есть поломки", "Ремонт 0,0 с"}},
        {"one out of action, one recovering", 1, 2, {5.0, 2.0}, 0, 0, 0, 0, 0, 0, false,
         {{"Водитель · до огня 1,5 с", ui::CORAL}, {"1/2", ui::PAPER}}, {}},
        {"equal times: the lower seat", 1, 2, {2.0, 2.0}, 0, 0, 0, 0, 0, 0, false,
         {{"Водитель · до нормы 2,0 с", ui::LIME}}, {}},
        {"thrown out", 1, 2, {0, 4.0}, 2, 0, 0, 0, 0, 0, false, {{"Справа · вернётся 0,5 с", ui::CORAL}}, {}},
        {"exactly 3.5 s fires again", 1, 2, {3.5, 0}, 0, 0, 0, 0, 0, 0, false,
         {{"Водитель · до нормы 3,5 с", ui::LIME}, {"2/2", ui::PAPER}}, {}},
        {"a lost wheel, moving", 0, 2, {}, 0, 1, 0, 0, 2.34, 0, false,
         {{"Есть поломки", ui::GOLD}, {"Спереди слева", ui::LIME}, {"2,4 с", ui::LIME}, {"Ремонт 2,4 с", ui::PAPER},
          {"Стоя ×3", ui::TEAL}},
         {}},
        {"held after a hit, standing", 0, 2, {}, 0, 8, 0, 1, 1.0, 0.61, true,
         {{"Корпус помят", ui::GOLD}, {"Сзади справа", ui::PAPER}, {"Пауза 0,7 с", ui::LOW}}, {"Ускорен ×3"}},
        {"serviced", 0, 2, {}, 0, 2, 0, 0, 1.0, 0, true, {{"Ускорен ×3", ui::TEAL}}, {}},
        {"wreck", 0, 2, {}, 0, 255, 0, 3, 1.0, 4.0, true,
         {{"Разгром", ui::CORAL}, {"−100%", ui::CORAL}, {"Без хода 4,0 с", ui::LOW}}, {}},
        {"worn wheels only", 0, 2, {}, 0, 0, 0x0f, 0, 0, 0, false, {{"Износ колёс", ui::GOLD}}, {"Ремонт 0,0 с"}},
        {"dented body", 0, 2, {}, 0, 0, 0x10, 0, 0, 0, false, {{"Есть вмятины", ui::GOLD}}, {}},
    };
    for (const Case& c : cases) {
        // Every field in the table is written for every case, so no damage or wound is carried
        // over from the one before.
        record.crew = c.crew;
        record.capacity = c.capacity;
        record.wounds = c.wounds;
        record.ejected = c.ejected;
        record.mask = c.mask;
        record.dent_mask = c.dents;
        record.core = c.core;
        record.repair = c.repair;
        record.repair_wait = c.wait;
        record.service = c.service;
        feed();
        const CanvasRecorder rec = draw();
        expect_lines(rec, c.lines, c.what);
        for (const auto& s : c.hidden) EXPECT_FALSE(has(rec.texts(), s)) << c.what << ": " << s;
    }
}

TEST_F(HudTest, CrewPlateHeightOutlineAndMarkers) {
    feed();
    // Taken after a feed and kept for the whole test: the plate changes size inside this area, and
    // plate_box finds it by the area's corner.
    const ui::Rect area = *hud.area("crew");
    // Two rows: 121 high and 40 narrower, outlined in RIM.
    CanvasRecorder rec = draw();
    const CanvasCommand* box = plate_box(rec, area);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.h, 121);
    EXPECT_FLOAT_EQ(box->rect.w, area.w - 40);
    EXPECT_EQ(box->box.border, ui::RIM);

    // A wreck takes five rows of 26 + 18 and the coral outline; every part gets a lost marker.
    record.mask = 255;
    record.core = 3;
    record.repair = 1;
    feed();
    rec = draw();
    box = plate_box(rec, area);
    ASSERT_NE(box, nullptr);
    // 4 × 26 + 18 = 122, unless the area itself is lower.
    EXPECT_FLOAT_EQ(box->rect.h, std::min(area.h, 4 * 26.0f + 18));
    EXPECT_FLOAT_EQ(box->rect.w, area.w);
    EXPECT_EQ(box->box.border, ui::CORAL);
    // Small disks are soft dots: images tinted with their colour, 12/10.5 of their size across.
    auto disks = [&](ui::Color col, float radius) {
        // For radius 8.5 this is 2 × 8.75 × 12 / 10.5 = 20 across. Other dots are drawn with the
        // same kind of command, so both colour and width are needed to pick out the part markers.
        const float across = 2 * (radius + 0.25f) * 12.0f / 10.5f;
        return std::count_if(rec.commands.begin(), rec.commands.end(), [&](const CanvasCommand& c) {
            return c.kind == CanvasCommand::Kind::Image && c.colour == col && std::abs(c.rect.w - across) < 0.01f;
        });
    };
    // One marker for each of the eight bits in mask 255.
    EXPECT_EQ(disks(ui::Chassis::LOST, 8.5f), 8);
    // Dent bits on lost parts are not drawn as dents.
    record.dent_mask = 255;
    feed();
    rec = draw();
    // All eight dent bits are set here, but the lost mask covers the same parts and wins.
    EXPECT_EQ(disks(ui::Chassis::WORN, 8.5f), 0);
    record.mask = 0;
    record.core = 0;
    record.dent_mask = 0x0f;
    feed();
    rec = draw();
    // With the lost parts cleared, the four wheel bits show as worn, and wear alone is enough for
    // the gold outline.
    EXPECT_EQ(disks(ui::Chassis::WORN, 8.5f), 4);
    EXPECT_EQ(plate_box(rec, area)->box.border, ui::GOLD);
}

TEST_F(HudTest, CrewPlatePodRows) {
    record.pod_code = 4;  // the rocket pair
    // Both pods of the pair are damaged, and `pod_active` names the one being repaired by its bit.
    // So the first shows its progress and the second stays lost.
    record.pod_damage = 1 | 2;
    record.pod_active = 1;
    record.pod_repair = 0.5;
    feed();
    auto texts = draw().texts();
    for (const char* s : {"Ракеты", "Л", "П", "50%"}) EXPECT_TRUE(has(texts, s)) << s;
    // _pod_status takes the pod's bit, not its index: 2 is the second pod.
    EXPECT_EQ(hud._pod_status(1), "50%");
    EXPECT_EQ(hud._pod_status(2), "lost");
    record.pod_code = 3;  // the turret
    record.pod_damage = 0;
    record.pod_active = 0;
    feed();
    texts = draw().texts();
    EXPECT_TRUE(has(texts, "Турель") && has(texts, "В строю"));
    // Damaged but not under repair; once `pod_active` is set below, the progress replaces this
    // word, and 1.7 is shown as 100%.
    record.pod_damage = 1;
    feed();
    EXPECT_TRUE(has(draw().texts(), "Повреждена"));
    record.pod_active = 1;
    record.pod_repair = 1.7;  // clamped
    feed();
    EXPECT_TRUE(has(draw().texts(), "Ремонт 100%"));
    // No pod: no pod row.
    record.pod_code = 0;
    feed();
    // Damage and repair are still set in the record, so the code alone decides whether the row is
    // drawn.
    EXPECT_FALSE(has(draw().texts(), "Турель"));
}

TEST_F(HudTest, CrewPlatePressOpensTheCrewTab) {
    // The key badge shows outside a test drive only.
    feed();
    EXPECT_TRUE(has(draw().texts(), "F"));
    EXPECT_EQ(name_of(engine::Key::F), "crew");
    record.test_drive = true;
    feed();
    EXPECT_FALSE(has(draw().texts(), "F"));
    record.test_drive = false;
    feed();
    tap("crew");
    // The log is compared whole, so this also shows that asking for the key's name earlier raised
    // no action: name_of only looks the name up.
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"toggle", -1}}));
    EXPECT_EQ(hud.tab(), 3);
}

TEST_F(HudTest, TrooperCardAndLandingCard) {
    record.walk = true;
    struct Case {
        const char* what;
        double out, altitude;
        std::string inside;
        std::string situation;
        ui::Color tint;
        std::string landing;
    };
    // Both countdowns are rounded up: 4.2 s reads 5 and 9.2 m reads 10, so neither shows 0 before
    // it is over.
    const Case cases[] = {
        {"knocked out", 4.2, 0, "", "Выбит", ui::CORAL, "Новый прыжок через 5 с"},
        {"coming down", 0, 9.2, "", "Снижение", ui::GOLD, "Высота  ·  10 м"},
        {"in the street", 0, 0, "", "На улице", ui::TEAL, ""},
        {"inside", 0, 0, "Склад · 2 этаж", "Склад · 2 этаж", ui::TEAL, ""},
    };
    for (const Case& c : cases) {
        record.out = c.out;
        record.altitude = c.altitude;
        record.inside = c.inside;
        feed();
        const CanvasRecorder rec = draw();
        const auto texts = rec.texts();
        ASSERT_NE(rec.find_text(c.situation), nullptr) << c.what;
        ASSERT_NE(rec.find_text("ДЕСАНТ"), nullptr) << c.what;
        EXPECT_EQ(rec.find_text("ДЕСАНТ")->colour, c.tint) << c.what;
        // The landing text also decides what to expect of the controls: a case that has one must
        // have lost the fire controls.
        const bool landing = !c.landing.empty();
        if (landing) EXPECT_TRUE(has(texts, c.landing)) << c.what;
        // While landing there are no fire controls, and Q and Space do nothing.
        EXPECT_EQ(has(texts, "ЛКМ / Пробел"), !landing) << c.what;
        EXPECT_EQ(has(texts, "РЕЖИМ ОГНЯ"), !landing) << c.what;
        EXPECT_EQ(name_of(engine::Key::Space), landing ? "" : "fire") << c.what;
        EXPECT_EQ(name_of(engine::Key::Q), landing ? "" : "mode") << c.what;
        // The camera key is the exception and keeps working during a landing.
        EXPECT_EQ(name_of(engine::Key::V), "camera") << c.what;
        // The graphics-quality button stands on foot too (its area takes presses).
        EXPECT_TRUE(has(texts, "Графика  ·  3D 100%")) << c.what;
        EXPECT_TRUE(has(texts, "Авто  ·  Высокое")) << c.what;
    }
}

TEST_F(HudTest, OnFootControlsAndInfoCard) {
    record.walk = true;
    struct Case {
        const char* what;
        bool rpg;
        int mode, walls, tubes;
        double wait;
        Lines lines;
    };
    // Near a building the trooper's card counts the sections left before the collapse, which comes
    // at 3: 5 standing gives 5 − 3 = 2, and 2 standing gives 0, not a negative number. The rifle's
    // card shows the plain count out of 8 instead. −1 means no building, and the line gives way to
    // another hint. A rocket wait of 3.04 is shown in mode 0 only; in mode 1 the minigun stays
    // ready.
    const Case cases[] = {
        {"rifle, whole building", false, 0, 8, 0, 0,
         {{"Секций уцелело", ui::PAPER}, {"8 из 8", ui::TEAL}, {"Одиночный", ui::PAPER}, {"РЕЖИМ ОГНЯ", ui::TEAL}}},
        {"rifle, broken building, bursts", false, 1, 5, 0, 0,
         {{"5 из 8", ui::CORAL}, {"Очередь", ui::PAPER}, {"РЕЖИМ ОГНЯ", ui::GOLD}}},
        {"trooper near a building", true, 0, 5, 3, 0, {{"До обвала", ui::PAPER}, {"2 секц.", ui::CORAL}, {"Ракеты  3/4", ui::PAPER}}},
        {"trooper, building nearly down", true, 0, 2, 0, 0, {{"0 секц.", ui::CORAL}}},
        {"rockets reloading", true, 0, -1, 0, 3.04, {{"3.0 с", ui::LOW}, {"СМЕНИТЬ ОРУЖИЕ", ui::TEAL}}},
        {"minigun ready", true, 1, -1, 0, 3.04, {{"ЛКМ / Пробел", ui::INK}, {"Миниган", ui::PAPER}}},
        {"no building", false, 0, -1, 0, 0, {{"Клик  ·  Захватить мышь", ui::PAPER}}},
    };
    for (const Case& c : cases) {
        record.rpg = c.rpg;
        record.mode = c.mode;
        record.walls = c.walls;
        record.tubes = c.tubes;
        record.rocket_wait = c.wait;
        // The HUD is handed this flag separately from the wait, so the test keeps the two in step:
        // a reload blocks mode 0 only.
        record.can_fire = c.wait <= 0 || c.mode == 1;
        feed();
        const CanvasRecorder rec = draw();
        expect_lines(rec, c.lines, c.what);
    }
    // The rocket dots: with 3 tubes the first is LOW, the other three GOLD.
    record.rpg = true;
    record.walls = -1;
    record.rocket_wait = 0;
    record.mode = 0;
    record.tubes = 3;
    feed();
    CanvasRecorder rec = draw();
    auto dots = [&](ui::Color col) {
        // 2 × 4.05 × 12 / 10.5 is about 9.26, the width of a dot of radius 3.8.
        const float across = 2 * (3.8f + 0.25f) * 12.0f / 10.5f;
        return std::count_if(rec.commands.begin(), rec.commands.end(), [&](const CanvasCommand& c) {
            return c.kind == CanvasCommand::Kind::Image && c.colour == col && std::abs(c.rect.w - across) < 0.01f;
        });
    };
    // Three loaded tubes and one spent make the four dots.
    EXPECT_EQ(dots(ui::GOLD), 3);
    EXPECT_EQ(dots(ui::LOW), 1);

    // The touch layout: the lower line of the info card, and the trigger's reload countdown.
    hud._mobile = true;
    hud.device_touch = true;
    record.rpg = false;
    feed();
    rec = draw();
    ASSERT_NE(rec.find_text("Отдельный тап для выстрела"), nullptr);
    EXPECT_EQ(rec.find_text("Отдельный тап для выстрела")->colour, ui::TEAL);
    record.rpg = true;
    record.rocket_wait = 3.04;
    record.rocket_reload = 7.2;
    feed();
    rec = draw();
    // The trigger rounds 3.04 up and writes a comma, whereas the mouse layout above shows the same
    // wait as "3.0 с".
    EXPECT_NE(rec.find_text("3,1 с"), nullptr);
}

}  // namespace
