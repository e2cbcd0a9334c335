/*
 * Combines build tags, command line and page into one Start, then builds the token and hello text
 * that follow from it. choose runs the helpers first and settles the mode last, in the order
 * career, hunt scene, test drive, then practice or free game, because the final mode overrides
 * some of the values gathered earlier. No state is kept between calls.
 */
#include "client_mode.h"

#include <algorithm>

#include "net/digest.h"
#include "net/entropy.h"
#include "net/profile.h"
#include "sim/hunt_drive.h"
#include "sim/stunts.h"

namespace client {
namespace {

// substr clamps to the length of s, so a text shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Nothing means the prefix did not match; an empty string means the option was given without a
// value. Callers treat the two differently.
std::optional<std::string> after(std::string_view arg, std::string_view prefix) {
    if (!starts_with(arg, prefix)) return std::nullopt;
    return std::string(arg.substr(prefix.size()));
}

bool is_trial_key(std::string_view key) {
    for (const auto& t : net::Profile::TRIALS)
        if (t.mode == key) return true;
    return false;
}

int slug_index(std::string_view slug) {
    const auto& slugs = sim::HuntDrive::SLUGS;
    for (std::size_t i = 0; i < slugs.size(); ++i)
        if (slugs[i] == slug) return int(i);
    return -1;
}

// The trials that put the player on foot; the page may not start them.
bool on_foot_trial(std::string_view key) { return key == "rpg" || key == "city" || key == "mill"; }

// Only the exact text "1" switches a page flag on; an empty value or "true" leaves it off.
bool is_one(const std::optional<std::string>& v) { return v && *v == "1"; }

}  // namespace

// Unknown arguments are skipped. A repeated value option overwrites the earlier one, while trial
// keys accumulate. The bare "--" match must stay last, because it would otherwise see the named
// options first.
Options parse_options(const std::vector<std::string>& args) {
    Options o;
    for (const std::string& a : args) {
        if (a == "--career") o.career = true;
        else if (a == "--fresh") o.fresh = true;
        else if (a == "--drop") o.drop = true;
        else if (a == "--pair") o.pair = true;
        else if (a == "--repair") o.repair = true;
        else if (a == "--solo") o.solo = true;
        else if (auto v = after(a, "--hunt=")) o.hunt = std::move(v);
        else if (auto v = after(a, "--drive=")) o.drive = std::move(v);
        else if (auto v = after(a, "--url=")) o.url = std::move(v);
        else if (auto v = after(a, "--capture=")) o.capture = std::move(v);
        else if (auto v = after(a, "--"); v && is_trial_key(*v)) o.trials.push_back(*v);
    }
    return o;
}

std::string hunt_choice(const Tags& tags, const Options& options, const Page& page) {
    std::string choice;
    if (tags.web && page.params.hunt) choice = *page.params.hunt;
    // Even an empty --hunt= replaces the page's choice, which cancels the scene unless the build
    // is a hunt_demo.
    if (options.hunt) choice = *options.hunt;
    if (tags.hunt_demo && slug_index(choice) < 0) choice = std::string(sim::HuntDrive::SLUGS[0]);
    return choice;
}

std::string trial_choice(const Tags& tags, const Options& options, const Page& page) {
    std::string mode;
    if (tags.web && page.params.fresh && !on_foot_trial(*page.params.fresh)) mode = *page.params.fresh;
    if (options.fresh) mode = "1";
    // There is no break, so with several trial options the last matching row of the table wins,
    // whatever their order on the command line. These options may also name the on-foot trials
    // that the page may not.
    for (const auto& t : net::Profile::TRIALS)
        if (std::find(options.trials.begin(), options.trials.end(), t.mode) != options.trials.end())
            mode = std::string(t.mode);
    // Page text is checked against the table only here, so an unknown key ends as no trial.
    return is_trial_key(mode) ? mode : std::string();
}

// Later rules overwrite earlier ones: the default, the page's address, --url, then the browser
// career rules.
std::string endpoint(const Tags& tags, bool career, bool trial, const Options& options, const Page& page) {
    std::string url(DEFAULT_ENDPOINT);
    const PageAddress& at = page.address;
    if (tags.web) {
        if (at.protocol == "https:") url = "wss://" + at.hostname + "/vuda";
        else if (at.hostname == "127.0.0.1" && at.port == "19086") url = "ws://127.0.0.1:19087";
        else url = "ws://" + at.hostname + ":9687";
    }
    // An empty --url= names no server: the address stays.
    if (options.url && !options.url->empty()) url = *options.url;
    // In a browser career these rules come after --url and win over it when they match. A loopback
    // host beats the path rule, and the account's address beats both, except in a trial. The path
    // rule uses host, which keeps the port, unlike the hostname used above.
    if (tags.web && career) {
        if (starts_with(at.path, "/tavrik/")) url = "wss://" + at.host + "/tavrik/vuda";
        if (at.hostname == "127.0.0.1") url = at.port == "19686" ? "ws://127.0.0.1:20687" : "ws://127.0.0.1:19687";
        // An account that names no address leaves the rules above standing.
        if (page.has_account && !trial && !page.account_endpoint.empty()) url = page.account_endpoint;
    }
    return url;
}

std::string stunt_choice(const PageParams& params) {
    if (!params.stunt || !params.drive) return {};
    const std::string& s = *params.stunt;
    if (sim::stunts::has_route(s)) return s;
    // The comma is part of the check: a build code "52,100" passes, "520,1" does not.
    if (s == "pinch" && starts_with(*params.drive, "52,")) return s;
    return {};
}

Start choose(const Tags& tags, const std::vector<std::string>& args, const Page& page) {
    const Options o = parse_options(args);
    Start s;
    s.career = tags.tavrik || o.career;
    const std::string hunt = hunt_choice(tags, o, page);
    // An unknown or empty choice gives -1, and the scene branches below are then passed over.
    const int scene = slug_index(hunt);

    if (s.career) {
        s.trial_mode = trial_choice(tags, o, page);
        s.trial = !s.trial_mode.empty();
        s.hud = Hud::shop;
        if (s.trial_mode == "squad") s.hud_page = 4;
    } else if (scene >= 0) {
        s.experiment = scene;
        s.hud = Hud::hunt;
    }

    // Page values go in first so that the options can override them. The option flags can only
    // switch something on: --drop adds to the page's choice, and its absence does not clear it.
    if (tags.web) {
        s.drop = is_one(page.params.drop);
        s.build_code = page.params.drive;
        s.stunt = stunt_choice(page.params);
        s.waiting_pair = is_one(page.params.pair);
        s.waiting_damage = is_one(page.params.repair);
    }
    s.endpoint = endpoint(tags, s.career, s.trial, o, page);
    if (o.drop) s.drop = true;
    if (o.pair) s.waiting_pair = true;
    if (o.repair) s.waiting_damage = true;
    if (o.drive) s.build_code = o.drive;
    s.skip_connect = o.solo;
    if (o.capture) s.capture_dir = *o.capture;
    if (s.drop) s.banner = BANNER_DROP;

    // Career comes first, so a hunt scene or build code given with it does not change the mode.
    // The drop flag gathered above is replaced: only an on-foot trial starts a career on foot.
    // connect is set even when --solo was given.
    if (s.career) {
        s.mode = RunMode::career;
        s.drop = on_foot_trial(s.trial_mode);
        s.banner = s.drop ? BANNER_DROP : BANNER_GARAGE;
        s.token = s.trial ? TokenKind::fresh : (tags.web && !page.has_account ? TokenKind::stored : TokenKind::identity);
        // Must agree with hello_text, which appends the page id for exactly the careers that are
        // not trials.
        s.page_id = !s.trial;
        s.connect = true;
    } else if (scene >= 0) {
        s.mode = RunMode::hunt_scene;
        s.test_drive = true;
        s.drop = false;
        // For a scene the build code is passed on as the scene's build instead of selecting a test
        // drive.
        s.hunt_build = s.build_code.value_or("");
        s.token = TokenKind::none;
    } else if (s.build_code) {
        s.mode = RunMode::test_drive;
        s.drop = false;
        s.test_drive = true;
        s.token = TokenKind::none;
        s.banner = BANNER_TEST_DRIVE;
    } else {
        s.mode = s.skip_connect ? RunMode::practice : RunMode::free_game;
        s.connect = !s.skip_connect;
    }
    // Only a test drive takes a stunt scene or a demo.
    if (s.mode != RunMode::test_drive) {
        s.stunt.clear();
        s.waiting_pair = s.waiting_damage = false;
    }
    // The screenshot tour runs only in the free game and practice.
    if (s.mode != RunMode::free_game && s.mode != RunMode::practice) s.capture_dir.clear();
    return s;
}

std::string random_hex() {
    const auto bytes = net::entropy::bytes(16);
    return bytes ? net::digest::hex(bytes->data(), bytes->size()) : std::string();
}

// A fresh token is drawn anew on each call, so call once per run and keep the result; a second
// call would give another identity.
TokenChoice token_for(TokenKind kind, std::string_view identity, std::string_view stored) {
    switch (kind) {
        case TokenKind::none: return {};
        case TokenKind::identity: return {std::string(identity), false};
        case TokenKind::fresh: return {random_hex(), false};
        case TokenKind::stored:
            if (net::Profile::valid(stored)) return {std::string(stored), false};
            // The page's entry was missing or malformed, so the identity token is used and the
            // caller is asked to save it there.
            return {std::string(identity), true};
    }
    return {};
}

// An unknown stunt gives an empty text, not a toast without a name.
std::string stunt_toast(std::string_view stunt) {
    std::string_view name;
    if (stunt == "mill") name = "Мельница";
    else if (stunt == "house") name = "Дом";
    else if (stunt == "pinch") name = "Прижми «Шмеля»";
    else return {};
    return "Держи газ прямо  ·  " + std::string(name);
}

// The parts are joined without separators: "C", token and page id for a career; the trial's letter
// and token; "D" and token for a drop; the bare token otherwise. Trial is tested before drop
// because an on-foot trial sets both and must send its own letter.
std::string hello_text(const Start& start, std::string_view token, std::string_view page_id) {
    std::string text;
    if (start.career && !start.trial) {
        text = "C";
        text += token;
        text += page_id;
        return text;
    }
    if (start.trial) {
        for (const auto& t : net::Profile::TRIALS)
            if (t.mode == start.trial_mode) text += t.letter;
    } else if (start.drop) {
        text = "D";
    }
    text += token;
    return text;
}

}  // namespace client
