// The table of the detection's queries and the readers of their replies.
#include "graphics/detect/replies.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "graphics/detect/multiplexer.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

namespace seq = services::seq;

// One whole reply taken apart: a control sequence (CSI, with its parameters
// and final byte) or a string (its introducer and text).
struct reply_parts {
    char introducer = 0;       // '[' for CSI, else the string's (seq::is_string_introducer)
    bool private_mode = false; // CSI ?
    // Parameters past the sixteenth are dropped, not written past the array; the ones before them
    // are kept.
    static constexpr std::size_t most_params = 16;
    long params[most_params] = {};
    std::size_t count = 0; // parameters given
    bool dollar = false;   // '$' among the intermediate bytes
    char final = 0;
    std::string_view text; // a string's text, without introducer and end

    // -1 marks a parameter that was not given. A parsed one is never negative, so it can't be
    // confused with an explicit 0 or an empty field, which reads as 0.
    long param(std::size_t i) const { return i < count ? params[i] : -1; }
};

// Splits a reply without judging it; input that fits neither form leaves the fields at their
// defaults. `text` is a view into `r`, so the reply's bytes must outlive the parts. For example
// "ESC [ ? 2 ; 0 ; 800 ; 600 S" gives private_mode, params 2, 0, 800, 600, count 4 and final 'S'.
reply_parts parts_of(std::string_view r) {
    reply_parts p;
    // CSI comes as ESC [ or in one byte.
    if (!r.empty() && r[0] == seq::csi_8bit) {
        p.introducer = '[';
        r = r.substr(1);
    } else if (r.size() >= 2 && r[0] == seq::esc) {
        p.introducer = r[1];
        r = r.substr(2);
    }
    if (p.introducer == '[') {
        std::size_t j = 0;
        p.private_mode = j < r.size() && r[j] == '?';
        if (p.private_mode) ++j;
        long value = 0;
        bool any = false;
        for (; j < r.size() && (std::isdigit(static_cast<unsigned char>(r[j])) || r[j] == ';');
             ++j) {
            any = true;
            if (r[j] == ';') {
                if (p.count < reply_parts::most_params) p.params[p.count++] = value;
                // Digits are ignored once the value has nine of them, so it stays at most
                // 999999999: no overflow here, nor in the readers' casts to int.
                value = 0;
            } else if (value < 100000000) {
                value = value * 10 + (r[j] - '0');
            }
        }
        // The last parameter has no ';' after it. `any` keeps a sequence without parameters at
        // count 0 instead of one parameter 0.
        if (any && p.count < reply_parts::most_params) p.params[p.count++] = value;
        for (; j + 1 < r.size(); ++j)
            p.dollar = p.dollar || r[j] == '$';
        if (!r.empty()) p.final = r.back();
    } else if (seq::is_string_introducer(p.introducer)) {
        // The end is BEL, one byte, or else taken as the two bytes of ESC \. A string too short to
        // hold its end keeps an empty text.
        const std::size_t end_size = !r.empty() && r.back() == seq::bel ? 1 : 2;
        if (r.size() >= end_size) p.text = r.substr(0, r.size() - end_size);
    }
    return p;
}

// The readers: true when the reply is this query's answer, with what it
// tells put into `into`.

bool read_kitty(const reply_parts &p, terminal_replies &into) {
    // "Gi=31;OK": keys before ';', message after.
    const std::string_view t = p.text;
    // In "Gi=31;OK" semi is 5, and substr(1, 4) is the key list "i=31". The tests below run in
    // order: 'G' first and a ';' found make semi - 1 a valid length.
    const std::size_t semi = t.find(';');
    if (p.introducer != '_' || t.empty() || t[0] != 'G' || semi == std::string_view::npos ||
        !comma_list_has(t.substr(1, semi - 1), "i=" + std::to_string(seq::kitty_query_id)))
        return false;
    // An error message is an answer too: the reply is claimed, with kitty false.
    into.kitty = t.substr(semi + 1) == "OK";
    return true;
}

bool read_sixel_limit(const reply_parts &p, terminal_replies &into) {
    if (p.introducer != '[' || !p.private_mode || p.final != 'S' || p.param(0) != 2) return false;
    // Read successfully: 2 ; 0 ; width ; height.
    if (p.count >= 4 && p.param(1) == 0) {
        into.sixel_max_width = static_cast<int>(p.params[2]);
        into.sixel_max_height = static_cast<int>(p.params[3]);
    }
    return true;
}

bool read_sync(const reply_parts &p, terminal_replies &into) {
    if (p.introducer != '[' || !p.private_mode || !p.dollar || p.final != 'y' || p.param(0) != 2026)
        return false;
    // Set (1) or reset (2): synchronized output is there.
    into.sync = p.param(1) == 1 || p.param(1) == 2;
    return true;
}

bool read_version(const reply_parts &p, terminal_replies &into) {
    if (p.introducer != 'P' || p.text.substr(0, 2) != ">|") return false;
    into.named = true;
    into.version = std::string(p.text.substr(2));
    into.tmux = names_multiplexer(into.version);
    return true;
}

// CSI kind ; height ; width t: the text area (4) or the cell size (6).
bool read_size(const reply_parts &p, long kind, int &width, int &height) {
    // Height comes before width: "4;600;800" is 800 wide and 600 high. The count test guards the
    // direct reads of params[1] and params[2].
    if (p.introducer != '[' || p.private_mode || p.final != 't' || p.count < 3 ||
        p.param(0) != kind)
        return false;
    height = static_cast<int>(p.params[1]);
    width = static_cast<int>(p.params[2]);
    return true;
}

bool read_text_area(const reply_parts &p, terminal_replies &into) {
    return read_size(p, 4, into.text_width_px, into.text_height_px);
}

bool read_cell_size(const reply_parts &p, terminal_replies &into) {
    return read_size(p, 6, into.cell_width, into.cell_height);
}

// Accepts whatever it is given, so it may only see a reply already known to be DA1's. The loop
// starts at 1 because the first parameter is the terminal's class, not a feature: "?62;4c" sets
// sixel.
bool read_da1(const reply_parts &p, terminal_replies &into) {
    into.da1 = true;
    for (std::size_t k = 1; k < p.count; ++k)
        if (p.params[k] == 4) into.sixel = true;
    return true;
}

struct query_row {
    query id;
    const char *bytes;
    bool (*read)(const reply_parts &reply, terminal_replies &into);
};

// In the order of query: the order of a write.
constexpr query_row rows[] = {
    {query::kitty, seq::kitty_query, read_kitty},
    {query::sixel_limit, seq::sixel_limit_query, read_sixel_limit},
    {query::sync, seq::sync_query, read_sync},
    {query::version, seq::version_query, read_version},
    {query::text_area, seq::text_area_query, read_text_area},
    {query::cell_size, seq::cell_size_query, read_cell_size},
    {query::da1, seq::da1_query, read_da1},
};
static_assert(std::size(rows) == query_count);

// `answers` is indexed by query number, and DA1 must stay last in a write because its reply
// completes the round.
constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < query_count; ++i)
        if (static_cast<std::size_t>(rows[i].id) != i) return false;
    return true;
}
static_assert(rows_in_order());

} // namespace

// DA1 is added even when `asked` lacks it. `wrap`, where given, is applied to each query
// separately.
std::string query_bytes(query_set asked, std::string (*wrap)(std::string_view)) {
    std::string q;
    for (const query_row &row : rows)
        if ((asked & query_bit(row.id)) != 0 || row.id == query::da1)
            q += wrap != nullptr ? wrap(row.bytes) : std::string(row.bytes);
    return q;
}

// Returns true only for the DA1 reply, which ends the round. Others are stored if they answer a
// query that was asked, a repeat replacing the earlier one, and dropped otherwise.
bool reply_round::take(std::string_view reply) {
    if (services::is_da1_reply(reply)) {
        answers[static_cast<std::size_t>(query::da1)] = std::string(reply);
        complete = true;
        return true;
    }
    const reply_parts parts = parts_of(reply);
    // Reading here only finds whose reply it is; the values are discarded, and told() reads the
    // stored text again.
    terminal_replies scratch;
    for (const query_row &row : rows) {
        // DA1's reader would claim every reply left unmatched.
        if (row.id == query::da1 || (asked & query_bit(row.id)) == 0) continue;
        if (row.read(parts, scratch)) {
            answers[static_cast<std::size_t>(row.id)] = std::string(reply);
            break;
        }
    }
    return false;
}

// A query that `newer` asked without getting an answer has its old answer cleared; one it did not
// ask keeps its own.
void reply_round::update(const reply_round &newer) {
    for (const query_row &row : rows)
        if ((newer.asked & query_bit(row.id)) != 0)
            answers[static_cast<std::size_t>(row.id)] =
                newer.answers[static_cast<std::size_t>(row.id)];
    asked |= newer.asked;
    complete = complete || newer.complete;
}

terminal_replies reply_round::told() const {
    terminal_replies r;
    for (const query_row &row : rows) {
        const std::string &answer = answers[static_cast<std::size_t>(row.id)];
        if (!answer.empty()) row.read(parts_of(answer), r);
    }
    return r;
}

// "kitty(0.28.1)" gives 0 and 28, so true; "kitty(0.27.0)" is false, and any major above 0 passes
// whatever its minor. Another name, or an empty one, fails the scan.
bool kitty_with_placeholders(const std::string &version) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "kitty(%d.%d", &major, &minor) != 2) return false;
    return major > 0 || minor >= 28;
}

} // namespace graphics
