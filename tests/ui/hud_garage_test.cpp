// The garage's tabs for given view records: exact Russian texts and prices, the affordable and
// disabled states of the price tags, the action ops of purchases, the second tap that guards a
// mission in progress, and the catalogue's highlight and select.

#include <gtest/gtest.h>

#include <algorithm>

#include "figures/riders.h"
#include "hud_fixture.h"
#include "sim/fleet.h"
#include "sim/seats.h"

namespace {

using engine::CanvasRecorder;
using hud_fixture::HudTest;

bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

// Each of `shown` is drawn, none of `hidden`.
void expect_texts(const CanvasRecorder& rec, const std::vector<std::string>& shown,
                  const std::vector<std::string>& hidden, const char* what) {
    const auto texts = rec.texts();
    for (const auto& s : shown) EXPECT_TRUE(has(texts, s)) << what << ": " << s;
    for (const auto& s : hidden) EXPECT_FALSE(has(texts, s)) << what << ": " << s;
}

// The first fleet car with this many seats.
int fleet_kind_with(int seats) {
    for (int kind : sim::fleet::IDS)
        if (sim::seats::capacity(kind) == seats) return kind;
    return -1;
}

class GarageTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        record.garage = true;
        record.title = "Тест";
    }
    void open(int tab) {
        feed();
        hud._press("tab" + std::to_string(tab));
        feed();
    }
};

TEST_F(GarageTest, FrameHeadingTabsAndGoLabel) {
    struct Case {
        const char* what;
        bool test_drive, career, rescue;
        std::vector<std::string> shown, hidden;
        std::vector<std::string> areas, absent;
    };
    // Without the stage's level in the record, automatic quality names level 3.
    const Case cases[] = {
        {"plain", false, false, false, {"Гараж", "Прокачка", "Задания", "Автопарк", "Чуваки", "Продолжить  ·  Тест", "Авто  ·  Высокое"},
         {"Продолжить заезд"}, {"tab0", "tab1", "tab2", "tab3", "equip0", "quit"}, {"back_to_fleet"}},
        {"test drive", true, false, false, {"Задания", "Продолжить заезд"}, {"Гараж", "Прокачка", "Автопарк"},
         {"back_to_fleet", "mission0"}, {"tab0", "equip0", "range"}},
        {"career", false, true, false, {"Машина", "Чуваки", "Магазин"}, {"Прокачка", "Автопарк"},
         {"tab0", "tab3", "tab2"}, {"tab1"}},
        {"rescue", false, false, true, {"Авто  ·  Мини"}, {"Авто  ·  Высокое"}, {}, {}},
    };
    for (const Case& c : cases) {
        record.test_drive = c.test_drive;
        record.career = c.career;
        record.mobile_rescue = c.rescue;
        open(0);
        expect_texts(draw(), c.shown, c.hidden, c.what);
        for (const auto& a : c.areas) EXPECT_TRUE(hud.area(a)) << c.what << ": " << a;
        for (const auto& a : c.absent) EXPECT_FALSE(hud.area(a)) << c.what << ": " << a;
    }
    // The career's tabs stand in the order Машина, Чуваки, Магазин.
    record.test_drive = false;
    record.career = true;
    open(0);
    EXPECT_LT(hud.area("tab0")->x, hud.area("tab3")->x);
    EXPECT_LT(hud.area("tab3")->x, hud.area("tab2")->x);
}

TEST_F(GarageTest, UpgradePriceTagsShowAffordableShortAndTopped) {
    record.kind = fleet_kind_with(2);
    ASSERT_GE(record.kind, 0);
    record.capacity = 2;
    record.coins = 1000;
    record.levels = {0, 1, 3, 0};
    record.prices = {100, 1250, -1, 1000};
    open(0);
    const CanvasRecorder rec = draw();
    const auto texts = rec.texts();
    // Affordable: the amount in ink with the verb; short: the amount in silver with what is missing.
    ASSERT_NE(rec.find_text("100"), nullptr);
    EXPECT_EQ(rec.find_text("100")->colour, ui::INK);
    ASSERT_NE(rec.find_text("1 250"), nullptr);
    EXPECT_EQ(rec.find_text("1 250")->colour, ui::SILVER);
    EXPECT_TRUE(has(texts, "Ещё 250"));
    // Exactly the wallet is enough.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Улучшить"), 2);
    // A topped part shows no price.
    EXPECT_TRUE(has(texts, "Максимум"));
    EXPECT_TRUE(has(texts, "Чуваки  1/2"));

    // Presses: affordable parts emit `buy`, the short and the topped one only tip.
    for (int i = 0; i < 4; ++i) hud._press("buy" + std::to_string(i));
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"buy", 0}, {"buy", 3}}));
    EXPECT_EQ(hud.note(), "Уже на максимуме");
    ops.clear();
    hud._press("buy1");
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(hud.note(), "Нужно ещё 250 серебра");
}

// The passenger cards keep their texts inside their borders, also "Максимум" at a seat's cap, in
// the narrowest cards (landscape) and the widest (portrait).
TEST_F(GarageTest, PassengerCardTextsStayInsideTheCard) {
    record.kind = fleet_kind_with(4);
    ASSERT_GE(record.kind, 0);
    record.capacity = 4;
    record.crew = 3;
    record.coins = 0;
    for (int s = 1; s < 4; ++s) record.loadout[size_t(s)] = sim::seats::limit(record.kind, s);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{740, 1340}}) {
        SCOPED_TRACE(w);
        size(w, h);
        open(0);
        const CanvasRecorder rec = draw();
        int maxima = 0;
        for (int s = 1; s < 4; ++s) {
            const engine::Rect card = *hud.area("gear" + std::to_string(s));
            for (const auto& c : rec.commands) {
                if (c.kind != engine::CanvasCommand::Kind::Text || !card.contains(c.rect.centre())) continue;
                maxima += c.text == "Максимум";
                EXPECT_LE(c.rect.x + c.rect.w, card.x + card.w - 4) << s << ": " << c.text;
            }
        }
        EXPECT_EQ(maxima, 3);
    }
}

TEST_F(GarageTest, HireEmitsTheCurrentOccupancyAndStopsWhenFull) {
    record.kind = fleet_kind_with(4);
    ASSERT_GE(record.kind, 0);
    record.capacity = 4;
    record.coins = 1'000'000;
    struct Case {
        int crew;
        std::vector<ui::ActionOp> ops;
    };
    for (const Case& c : {Case{0, {{"hire", 1}}}, Case{1, {{"hire", 2}}}, Case{2, {{"hire", 3}}}, Case{3, {}}}) {
        ops.clear();
        record.crew = c.crew;
        open(0);
        hud._press("hire");
        EXPECT_EQ(ops, c.ops) << c.crew;
    }
    EXPECT_EQ(hud.note(), "В салоне нет свободных мест");
    EXPECT_TRUE(has(draw().texts(), "Салон полон"));

    // Without the coins: the tip says what is missing.
    ops.clear();
    record.crew = 0;
    record.coins = 0;
    open(0);
    hud._press("hire");
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(hud.note(), "Нужно ещё " + ui::Hud::_silver(sim::seats::hire_price(record.kind, 0)) + " серебра");
}

TEST_F(GarageTest, CrewTabRowsAndSeatNames) {
    const int four = fleet_kind_with(4);
    record.kind = four;
    record.capacity = 4;
    record.crew = 0;
    record.coins = 0;
    open(3);
    auto texts = draw().texts();
    EXPECT_TRUE(has(texts, "Купить чувака"));
    EXPECT_TRUE(has(texts, "На троих нужно " + ui::Hud::_silver(sim::seats::hire_remaining(four, 0))));
    for (const char* name : {"Водитель", "Справа", "Сзади слева", "Сзади справа"}) EXPECT_TRUE(has(texts, name)) << name;

    // A seat beyond the first free one is not taken out of turn.
    hud._press("person2");
    EXPECT_EQ(hud.note(), "Сначала займи место «Справа»");

    // The dump truck's rear seats, and its crew row with two seats left to hire.
    record.kind = 52;
    record.capacity = 4;
    record.crew = 1;
    open(3);
    texts = draw().texts();
    EXPECT_TRUE(has(texts, "Сверху · вперёд"));
    EXPECT_TRUE(has(texts, "Корма · назад"));
    EXPECT_TRUE(has(texts, "Стрелок над кабиной"));

    // A driver still recovering on a one-seat car: the row reads the recovery, the cabin is full.
    record.kind = fleet_kind_with(1);
    ASSERT_GE(record.kind, 0);
    record.capacity = 1;
    record.crew = 0;
    record.wounds = {2.0, 0, 0, 0};
    open(3);
    texts = draw().texts();
    EXPECT_TRUE(has(texts, "Чуваки  1/1"));
    EXPECT_TRUE(has(texts, "Водитель  ·  до нормы 2,0 с"));
    EXPECT_TRUE(has(texts, "Салон полон"));
}

// Each seat's portrait wears its rider's colours, the same style the 3D rider of that seat gets.
TEST_F(GarageTest, PortraitsWearTheSeatsColourStyles) {
    for (int kind : {fleet_kind_with(4), 52}) {
        record.kind = kind;
        record.capacity = 4;
        record.crew = 3;
        open(3);
        const CanvasRecorder rec = draw();
        for (int seat = 0; seat < 4; ++seat) {
            const int style = figures::crew::style(kind, seat);
            const engine::Color hull = figures::crew::HULL[size_t(style)];
            const bool found = std::any_of(rec.commands.begin(), rec.commands.end(), [&](const engine::CanvasCommand& c) {
                return c.kind == engine::CanvasCommand::Kind::Circle && c.radius == 16.0f && c.colour == hull;
            });
            EXPECT_TRUE(found) << "kind " << kind << " seat " << seat << " style " << style;
        }
    }
}

TEST_F(GarageTest, MissionSecondTapWithinItsWindow) {
    record.mission = 4;
    record.progress = 2;
    open(1);
    auto texts = draw().texts();
    for (const auto& t : ui::Hud::TASKS) EXPECT_TRUE(has(texts, std::string(t))) << t;
    EXPECT_TRUE(has(texts, "2 / 3"));

    hud._press("mission0");
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(hud.pending(), 0);
    texts = draw().texts();
    EXPECT_TRUE(has(texts, "Сбросить текущий прогресс?"));
    EXPECT_TRUE(has(texts, "Сменить"));
    EXPECT_TRUE(has(texts, "Уже начатое задание обнулится. Сменить?"));
    clock += 3000;
    hud._press("mission0");
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"mission", 0}}));
    EXPECT_EQ(hud.pending(), -1);

    // A second tap after the window arms the row again instead of switching.
    ops.clear();
    hud._press("mission5");
    clock += 3800;
    hud._press("mission5");
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(hud.pending(), 5);
    // Another row while one is pending takes the pending mark.
    hud._press("mission1");
    EXPECT_EQ(hud.pending(), 1);
    EXPECT_TRUE(ops.empty());
}

TEST_F(GarageTest, MissionRowsLockedPaidAndTestDrive) {
    struct Case {
        const char* what;
        int slot, mission, progress;
        bool paid, test_drive;
        int press;
        std::vector<ui::ActionOp> ops;
        std::string note;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {"task 2 in bay 0", 0, 0, 0, false, false, 2, {}, "Выбери самосвал или экскаватор",
         {"Самосвал или экскаватор", "Закрыто"}, {}},
        {"paid job switches at once", 0, 1, 2, true, false, 0, {{"mission", 0}}, "", {"Получено"}, {}},
        {"the active task", 0, 3, 0, false, false, 3, {}, "Это задание уже взято", {}, {}},
        {"builder bay", 2, 0, 0, false, false, 2, {{"mission", 2}}, "", {"Держи газ после удара", "до 50"},
         {"Закрыто"}},
        {"test drive", 0, 1, 1, true, true, 0, {{"mission", 0}}, "", {"1 / 2"}, {"Получено", "+30", "+40", "до 50"}},
    };
    for (const Case& c : cases) {
        ops.clear();
        record.slot = c.slot;
        record.mission = c.mission;
        record.progress = c.progress;
        record.job_paid = c.paid;
        record.test_drive = c.test_drive;
        open(1);
        expect_texts(draw(), c.shown, c.hidden, c.what);
        hud._press("mission" + std::to_string(c.press));
        EXPECT_EQ(ops, c.ops) << c.what;
        if (!c.note.empty()) EXPECT_EQ(hud.note(), c.note) << c.what;
    }
}

TEST_F(GarageTest, CatalogueHighlightsWrapsAndSelectsByKind) {
    record.starter_id = sim::fleet::IDS[1];
    record.kind = sim::fleet::IDS[1];
    open(2);
    EXPECT_EQ(hud.selected(), 1);
    auto texts = draw().texts();
    EXPECT_TRUE(has(texts, "Показать максимум"));
    EXPECT_TRUE(has(texts, "02"));
    EXPECT_TRUE(has(texts, std::string(sim::fleet::get_car(sim::fleet::IDS[1]).title)));
    for (const char* label : {"Скорость", "Зацеп на траве", "Оси", "Кузов", "Ремонт на ходу"})
        EXPECT_TRUE(has(texts, label)) << label;

    // Up from index 1 wraps to 17 and selects that car's kind, not its index.
    EXPECT_EQ(name_of(engine::Key::Up), "model17");
    key(engine::Key::Up);
    EXPECT_EQ(hud.selected(), 17);
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"select", sim::fleet::IDS[17]}}));
    hud._press("tuned");
    EXPECT_TRUE(hud.show_tuned);
    // Entering the tab again highlights the starter and clears the switch.
    hud._press("tab0");
    hud._press("tab2");
    EXPECT_EQ(hud.selected(), 1);
    EXPECT_FALSE(hud.show_tuned);
}

}  // namespace
