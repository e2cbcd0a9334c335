// The driving overlay's texts for given view records (exact Russian strings and number formats),
// its series and reward values, the speedometer's lit ticks and the frame metrics.

#include <gtest/gtest.h>

#include <algorithm>

#include "hud_fixture.h"

namespace {

using engine::CanvasCommand;
using hud_fixture::HudTest;

bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

const CanvasCommand* text_cmd(const engine::CanvasRecorder& rec, const std::string& s) { return rec.find_text(s); }

TEST_F(HudTest, SeriesClockTexts) {
    struct Case {
        const char* what;
        int mission;
        double series, grace;
        bool active, test_drive;
        std::vector<std::string> shown, hidden;
    };
    // The pause is rounded up to a tenth and capped at 4 s: 1.41 shows 1,5 and 6.0 shows 4,0. The
    // series clock is cut instead, so 75.36 s reads 1:15.3. In the last case the series counts,
    // and a grace of 1.0 then shows no pause.
    const Case cases[] = {
        {"no series on the road task", 0, 0, 0, false, false, {"+30", "0:00.0", "СЕРИЯ", "Рекорд", "—"}, {"ПАУЗА"}},
        {"another task", 1, 0, 0, false, false, {"+20"}, {"+30"}},
        {"test drive", 0, 0, 0, false, true, {"0:00.0"}, {"+30"}},
        {"held", 0, 12.5, 1.41, false, false, {"ПАУЗА", "1,5 с", "0:12.5"}, {"СЕРИЯ"}},
        {"grace clamped", 0, 12.5, 6.0, false, false, {"4,0 с"}, {}},
        {"counting", 0, 75.36, 1.0, true, false, {"СЕРИЯ", "1:15.3", "+60"}, {"ПАУЗА"}},
    };
    for (const Case& c : cases) {
        record.mission = c.mission;
        record.series = c.series;
        record.grace = c.grace;
        record.active = c.active;
        record.test_drive = c.test_drive;
        feed();
        const auto texts = draw().texts();
        for (const auto& s : c.shown) EXPECT_TRUE(has(texts, s)) << c.what << ": " << s;
        for (const auto& s : c.hidden) EXPECT_FALSE(has(texts, s)) << c.what << ": " << s;
    }
    record = {};
    record.best = 62.04;
    record.stunt = true;
    record.altitude = 3.27;
    record.stunt_peak = 5.0;
    feed();
    auto texts = draw().texts();
    EXPECT_TRUE(has(texts, "Высота") && has(texts, "3,3 м") && has(texts, "Максимум") && has(texts, "5,0 м"));
    // This target turns the same two values from height into speed. The speed comes from v without
    // its sign, 10 * 3.6 = 36, while the peak is already in km/h and 61.4 is shown as 61.
    record.stunt_target = "pinch";
    record.v = -10;
    record.stunt_peak = 61.4;
    feed();
    texts = draw().texts();
    EXPECT_TRUE(has(texts, "Разгон") && has(texts, "36 км/ч") && has(texts, "61 км/ч"));
    EXPECT_TRUE(has(texts, "Таран у стены") && has(texts, "Прижми «Шмеля»"));
}

TEST_F(HudTest, SeriesAndRewardValues) {
    // The step at 30 s includes its own limit: 29.9 gives 30 and 30.0 gives 45. From 60 s the
    // reward stays at 60, as 200 s shows.
    for (const auto& [series, reward] : {std::pair{29.9, 30}, std::pair{30.0, 45}, std::pair{60.0, 60}, std::pair{200.0, 60}}) {
        record.series = series;
        feed();
        EXPECT_EQ(hud._road_reward(), reward) << series;
    }
    record.bonus = 45;
    feed();
    EXPECT_EQ(hud._series_bonus(), 45);
    record.mission = 1;
    record.job_paid = true;
    feed();
    EXPECT_TRUE(hud._job_paid(1));
    // The flag in the record belongs to the current task, here 1, so asking about task 4 gives
    // false although that task can be paid too.
    EXPECT_FALSE(hud._job_paid(4));
    EXPECT_EQ(hud._mission_reward(1, true), 40);
    // The second argument raises the reward by an amount that depends on the task: task 4 goes
    // from 8 to 14, which is not a doubling.
    EXPECT_EQ(hud._mission_reward(4, true), 14);
    EXPECT_EQ(hud._mission_reward(4), 8);
    record.mission = 5;
    feed();
    EXPECT_FALSE(hud._job_paid(5)) << "only tasks 1 and 4 are paid once a cycle";
    record.mission = 0;
    record.progress = 20;
    feed();
    EXPECT_FALSE(hud._loses_progress());
    record.mission = 3;
    feed();
    EXPECT_TRUE(hud._loses_progress());
    record.active = true;
    record.series = 5;
    record.grace = 1.0;
    feed();
    EXPECT_EQ(hud._grace(), 0.0) << "no pause ring while the series counts";
}

TEST_F(HudTest, TaskPanelTexts) {
    struct Case {
        int mission, progress;
        bool job_paid, test_drive;
        std::vector<std::string> shown;
    };
    // The road task counts down from 30 s: progress 12 leaves 18, and 40 leaves 0 and not -10. A
    // counted task stops at its goal in the same way, so progress 5 of 3 shows 3/3.
    const Case cases[] = {
        {0, 12, false, false, {"Держись на трассе", "Задания  M", "До бонуса", "18 с"}},
        {0, 40, false, true, {"Без наград", "Осталось", "0 с"}},
        {1, 1, false, false, {"Задеть 2 разных самолёта", "+20", "1/2"}},
        {1, 1, true, false, {"Выполнено", "Новый бонус за 30 с езды по трассе"}},
        {2, 0, false, false, {"Восстановить здание", "до 50", "0/1"}},
        {4, 5, false, true, {"Собрать 3 звезды", "Без наград", "3/3"}},
    };
    for (const Case& c : cases) {
        record.mission = c.mission;
        record.progress = c.progress;
        record.job_paid = c.job_paid;
        record.test_drive = c.test_drive;
        feed();
        const auto texts = draw().texts();
        for (const auto& s : c.shown) EXPECT_TRUE(has(texts, s)) << c.mission << ": " << s;
    }
    hud._mobile = true;
    // The last case left a test drive on; the blank record clears it. On touch the caption has no
    // key letter, so it must equal the bare word.
    record = {};
    feed();
    EXPECT_TRUE(has(draw().texts(), "Задания"));
}

TEST_F(HudTest, WalletStatusPadsAndToast) {
    record.coins = 12345;
    record.room = 3;
    record.humans = 2;
    record.bots = 30;
    feed();
    auto rec = draw();
    auto texts = rec.texts();
    for (const char* s : {"12 345", "СЕРЕБРО", "Комната 3", "Людей 2", "Ботов 30", "Гараж", "G", "A", "D",
                          "S  Тормоз", "W  Газ", "Голоса", "N", "КМ/Ч", "Асфальт", "0"})
        EXPECT_TRUE(has(texts, s)) << s;
    EXPECT_EQ(text_cmd(rec, "Асфальт")->colour, ui::TEAL);
    record.silver_delta = 1500;
    record.online = false;
    record.voices = false;
    record.toast = "Графика  ·  Баланс";
    feed();
    rec = draw();
    texts = rec.texts();
    for (const char* s : {"+1 500", "Тренировка", "В сеть", "Без реплик", "Графика  ·  Баланс"})
        EXPECT_TRUE(has(texts, s)) << s;
    const engine::Rect toast = hud._toast_box(hud._speed_box().centre(), record.toast);
    EXPECT_GT(toast.w, 0);
    EXPECT_EQ(hud._toast_box({0, 0}, ""), engine::Rect{});
    record.test_drive = true;
    feed();
    texts = draw().texts();
    for (const char* s : {"ПРОБНЫЙ", "ЗАЕЗД", "Без наград и трат серебра", "К сборке"}) EXPECT_TRUE(has(texts, s)) << s;
    hud._mobile = true;
    record = {};
    feed();
    texts = draw().texts();
    for (const char* s : {"Влево", "Вправо", "Тормоз", "Газ"}) EXPECT_TRUE(has(texts, s)) << s;
}

TEST_F(HudTest, SpeedometerTicksAndSurface) {
    // A lit tick is recognised by its exact stroke width of 4 and by one of three colours, so a
    // change of either in the drawing makes the count wrong.
    auto lit = [](const engine::CanvasRecorder& rec) {
        int n = 0;
        for (const auto& c : rec.commands) {
            if (c.kind == CanvasCommand::Kind::Polyline && c.stroke.width == 4.0f &&
                (c.colour == ui::TEAL || c.colour == ui::LIME || c.colour == ui::CORAL)) ++n;
        }
        return n;
    };
    struct Case {
        double v;
        const char* speed;
        const char* surface;
        int ticks;
    };
    // Speeds are v * 3.6 without the sign: -2 gives 7.2, shown as 7, and 50 gives 180. Going
    // backwards replaces the surface's name with Назад though the terrain is still asphalt.
    const Case cases[] = {{-2, "7", "Назад", 2}, {0, "0", "Асфальт", 0}, {50, "180", "Асфальт", 28}, {20, "72", "Трава", 13}};
    for (const Case& c : cases) {
        record.v = c.v;
        record.terrain = c.v == 20 ? "Трава" : "Асфальт";
        feed();
        const auto rec = draw();
        EXPECT_TRUE(rec.find_text(c.speed)) << c.v;
        ASSERT_TRUE(rec.find_text(c.surface)) << c.v;
        EXPECT_EQ(lit(rec), c.ticks) << c.v;
    }
    record.v = -2;
    feed();
    EXPECT_EQ(draw().find_text("Назад")->colour, ui::CORAL);
    record.v = 20;
    record.terrain = "Трава";
    feed();
    EXPECT_EQ(draw().find_text("Трава")->colour, ui::LIME);
}

TEST_F(HudTest, FrameMetrics) {
    feed();
    hud._press("online");  // connected: the status box switches the metrics on
    ASSERT_TRUE(hud.metrics());
    EXPECT_TRUE(has(draw().texts(), "Замер…"));
    // The test moves the clock itself. 62 steps of 16.67 ms make about 1033 ms, just over one
    // second and enough for a reading; 16.67 then rounds to the p95 of 17.
    for (int i = 0; i < 62; ++i) {
        clock += 1000.0 / 60.0;
        feed();
    }
    EXPECT_EQ(hud.fps(), 60);
    EXPECT_EQ(hud.p95(), 17);
    EXPECT_TRUE(has(draw().texts(), "60 FPS"));
    EXPECT_TRUE(has(draw().texts(), "p95 17 мс"));
    clock += 1200;  // a stall is not counted
    feed();
    hud.startup_ms = 2345;
    EXPECT_TRUE(has(draw().texts(), "Вход 2,3 с"));
    hud._press("online");
    EXPECT_FALSE(hud.metrics());
    // The start time is shown before this moment even with the metrics off, and with a longer
    // caption. 1250 ms reads as 1,3 s, so a half is rounded up.
    hud.startup_until = clock + 6500;
    hud.download_ms = 1250;
    auto texts = draw().texts();
    EXPECT_TRUE(has(texts, "Файлы 1,3 с"));
    EXPECT_TRUE(has(texts, "Вход за 2,3 с"));
}

TEST_F(HudTest, CompactSettingsPopover) {
    hud._mobile = true;
    record.quality = 3;
    record.sound = false;
    feed();
    ASSERT_TRUE(hud._compact_settings());
    // On the compact layout this button opens the popover and does not switch the voices, which is
    // why ops later holds the quality change alone.
    tap("voices");
    ASSERT_TRUE(hud.settings_open());
    auto texts = draw().texts();
    for (const char* s : {"Звук", "Выкл", "Голоса", "Вкл", "Графика", "Высокое"}) EXPECT_TRUE(has(texts, s)) << s;
    const engine::Rect box = hud._settings_box();
    EXPECT_EQ(hud._at({box.x + 20, box.y + 10}), "sound");
    EXPECT_EQ(hud._at({box.x + 20, box.y + 60}), "voices");
    EXPECT_EQ(hud._at({box.x + 20, box.y + 160}), "quality");
    // _at takes the box's own units but pointer events take window pixels, so the point goes
    // through px(). Down and up at one place make the tap.
    const engine::Vec2 q = px({box.x + 20, box.y + 140});
    down(0, q);
    up(0, q);
    // The tap asks for the next level, 3 + 1 = 4, and leaves the popover open for more changes.
    EXPECT_EQ(ops, (std::vector<ui::ActionOp>{{"quality", 4}}));
    EXPECT_TRUE(hud.settings_open());
    tap("gas");
    EXPECT_FALSE(hud.settings_open());
}

}  // namespace
