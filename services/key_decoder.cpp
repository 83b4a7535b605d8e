// Decoding of terminal key sequences into PC key codes.
#include "services/key_decoder.h"
#include "services/terminal_sequences.h"
#include "services/terminfo_lookup.h"

#include <array>

namespace services {

namespace {

constexpr char ESC = seq::esc;

// PC scan codes of a key without a character: plain, with Shift, with Ctrl,
// with Alt.
struct scan_codes {
    uint8_t plain, shift, ctrl, alt;
};

constexpr scan_codes up{72, 72, 141, 152}, down{80, 80, 145, 160}, left{75, 75, 115, 155},
    right{77, 77, 116, 157}, home{71, 71, 119, 151}, end{79, 79, 117, 159},
    page_up{73, 73, 132, 153}, page_down{81, 81, 118, 161}, insert{82, 82, 146, 162},
    del{83, 83, 147, 163};

constexpr scan_codes function_key(int n) {
    if (n == 11) return {133, 135, 137, 139};
    if (n == 12) return {134, 136, 138, 140};
    auto i = static_cast<uint8_t>(n - 1);
    return {static_cast<uint8_t>(59 + i), static_cast<uint8_t>(84 + i),
            static_cast<uint8_t>(94 + i), static_cast<uint8_t>(104 + i)};
}

// xterm's modifier parameter N is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl.
// With several modifiers Ctrl counts first, then Alt.
uint8_t modified(const scan_codes &k, int n) {
    int bits = n - 1;
    if (bits & 4) return k.ctrl;
    if (bits & 2) return k.alt;
    if (bits & 1) return k.shift;
    return k.plain;
}

// Alt+key sent as ESC then the key's character: the scan code of that key.
uint8_t alt_scan(unsigned char c) {
    static constexpr char letters[] = "qwertyuiopasdfghjklzxcvbnm";
    static constexpr uint8_t letter_scan[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                              33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    for (std::size_t i = 0; i < 26; ++i)
        if (static_cast<unsigned char>(letters[i]) == c) return letter_scan[i];
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
    switch (c) {
    case '0':
        return 129;
    case '-':
        return 130;
    case '=':
        return 131;
    case '[':
        return 26;
    case ']':
        return 27;
    case ';':
        return 39;
    case '\'':
        return 40;
    case '`':
        return 41;
    case '\\':
        return 43;
    case ',':
        return 51;
    case '.':
        return 52;
    case '/':
        return 53;
    case 0x7f:
    case 0x08:
        return 14; // Alt+Backspace
    case '\r':
    case '\n':
        return 28; // Alt+Enter
    case '\t':
        return 165; // Alt+Tab
    default:
        return 0;
    }
}

// Code page 437 for the characters a keyboard can type beyond ASCII: Unicode
// code point of codes 128 to 175 and 224 to 255 (the box-drawing block
// 176 to 223 is not typed).
constexpr std::array<uint16_t, 48> cp437_low = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB};
constexpr std::array<uint16_t, 32> cp437_high = {
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The code page 437 code of a code point, 0 when it has none.
uint8_t cp437_code(uint32_t cp) {
    for (std::size_t i = 0; i < cp437_low.size(); ++i)
        if (cp437_low[i] == cp) return static_cast<uint8_t>(128 + i);
    for (std::size_t i = 0; i < cp437_high.size(); ++i)
        if (cp437_high[i] == cp) return static_cast<uint8_t>(224 + i);
    return 0;
}

// The keys that terminfo names, each with its PC scan code.
struct terminfo_key {
    const char *capability;
    uint8_t scan;
};
constexpr terminfo_key terminfo_keys[] = {
    {"kcuu1", up.plain},
    {"kcud1", down.plain},
    {"kcub1", left.plain},
    {"kcuf1", right.plain},
    {"khome", home.plain},
    {"kend", end.plain},
    {"kpp", page_up.plain},
    {"knp", page_down.plain},
    {"kich1", insert.plain},
    {"kdch1", del.plain},
    {"kf1", function_key(1).plain},
    {"kf2", function_key(2).plain},
    {"kf3", function_key(3).plain},
    {"kf4", function_key(4).plain},
    {"kf5", function_key(5).plain},
    {"kf6", function_key(6).plain},
    {"kf7", function_key(7).plain},
    {"kf8", function_key(8).plain},
    {"kf9", function_key(9).plain},
    {"kf10", function_key(10).plain},
    {"kf11", function_key(11).plain},
    {"kf12", function_key(12).plain},
    {"kcbt", 15}, // Shift+Tab
};

bool is_parameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool is_intermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool is_final(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}

// Whether a control sequence the table does not know is a terminal's reply
// to a query rather than a key: a private marker before the parameters (DA1
// "?...c", XTSMGRAPHICS "?...S", DECRQM "?...$y", DA2 ">...c"), or a final
// byte that only reports use: "t" (window and cell sizes), "n" (status),
// "$y" (mode), "R" (cursor position; the keys sent with R are all in the
// table). `final` is 0 for a sequence cut off before its final byte.
bool is_reply(std::string_view parameters, std::string_view intermediates, unsigned char final) {
    if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') return true;
    if (final == 't' || final == 'n' || final == 'R') return true;
    return final == 'y' && intermediates == "$";
}

} // namespace

key_decoder::key_decoder(const char *term) {
    auto add = [this](std::string seq, uint8_t scan) {
        if (seq.size() >= 2 && seq[0] == ESC) table_.push_back({std::move(seq), scan});
    };

    // What terminfo names for this terminal comes first, so that it wins
    // over the general forms below.
    std::vector<const char *> caps;
    for (const terminfo_key &k : terminfo_keys)
        caps.push_back(k.capability);
    const std::vector<std::string> found = terminfo_lookup(term, caps);
    for (std::size_t i = 0; i < found.size(); ++i)
        add(found[i], terminfo_keys[i].scan);

    const std::string csi = seq::csi, ss3 = seq::ss3;

    // Cursor and editing keys: CSI and SS3 final letters (normal and
    // application cursor mode), with xterm's modifiers as CSI 1;N X.
    struct letter_key {
        char final;
        scan_codes codes;
    };
    for (const letter_key &k :
         {letter_key{'A', up}, letter_key{'B', down}, letter_key{'C', right}, letter_key{'D', left},
          letter_key{'H', home}, letter_key{'F', end}, letter_key{'P', function_key(1)},
          letter_key{'Q', function_key(2)}, letter_key{'R', function_key(3)},
          letter_key{'S', function_key(4)}}) {
        add(csi + k.final, k.codes.plain);
        add(ss3 + k.final, k.codes.plain);
        for (int n = 2; n <= 8; ++n) {
            add(csi + "1;" + std::to_string(n) + k.final, modified(k.codes, n));
            add(ss3 + std::to_string(n) + k.final, modified(k.codes, n));
        }
    }

    // Keys sent as CSI n ~ (VT220, xterm, rxvt, the Linux console), with
    // xterm's modifiers as CSI n;N ~.
    struct tilde_key {
        int number;
        scan_codes codes;
    };
    for (const tilde_key &k : {tilde_key{1, home},
                               tilde_key{2, insert},
                               tilde_key{3, del},
                               tilde_key{4, end},
                               tilde_key{5, page_up},
                               tilde_key{6, page_down},
                               tilde_key{7, home},
                               tilde_key{8, end},
                               tilde_key{11, function_key(1)},
                               tilde_key{12, function_key(2)},
                               tilde_key{13, function_key(3)},
                               tilde_key{14, function_key(4)},
                               tilde_key{15, function_key(5)},
                               tilde_key{17, function_key(6)},
                               tilde_key{18, function_key(7)},
                               tilde_key{19, function_key(8)},
                               tilde_key{20, function_key(9)},
                               tilde_key{21, function_key(10)},
                               tilde_key{23, function_key(11)},
                               tilde_key{24, function_key(12)}}) {
        std::string number = std::to_string(k.number);
        add(csi + number + "~", k.codes.plain);
        for (int n = 2; n <= 8; ++n)
            add(csi + number + ";" + std::to_string(n) + "~", modified(k.codes, n));
    }

    // The Linux console's F1 to F5, and Shift+Tab.
    for (int i = 0; i < 5; ++i)
        add(csi + "[" + static_cast<char>('A' + i), function_key(i + 1).plain);
    add(csi + "Z", 15);
}

namespace {

// The 7-bit form's second byte of an 8-bit introducer (CSI, DCS, APC, OSC,
// PM, SOS), 0 for any other byte. A C1 control byte is ESC and the byte
// 0x40 below it.
char seven_bit_form(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || byte > 0x9f) return 0;
    const char second = static_cast<char>(byte - 0x40);
    return second == '[' || seq::is_string_introducer(second) ? second : '\0';
}

} // namespace

key_decoder::pending_kind key_decoder::incomplete_kind() const {
    if (given_start_.empty()) return kind_of(buffer_);
    return kind_of(given_start_ + buffer_);
}

key_decoder::pending_kind key_decoder::kind_of(std::string_view bytes) const {
    // The introducer's second byte and what follows it, in the 7-bit form.
    if (bytes.empty()) return pending_kind::none;
    std::string seven_bit;
    if (const char second = seven_bit_form(bytes[0])) {
        if (bytes.size() == 1) return pending_kind::reply; // no key sends it
        seven_bit = std::string(1, ESC) + second;
        seven_bit.append(bytes.substr(1));
        bytes = seven_bit;
    }
    if (bytes[0] != ESC) { // a UTF-8 character cut short, or a whole one
        const unsigned char lead = static_cast<unsigned char>(bytes[0]);
        return lead >= 0xc2 && lead <= 0xf4 ? pending_kind::key : pending_kind::none;
    }
    if (bytes.size() == 1) return pending_kind::key_or_reply;
    const char second = bytes[1];
    if (seq::is_string_introducer(second))
        return bytes.size() == 2 ? pending_kind::key_or_reply : pending_kind::reply;
    if (second == 'O') return pending_kind::key;  // SS3 and its rest
    if (second != '[') return pending_kind::none; // Alt and a key
    if (bytes.size() == 2) return pending_kind::key_or_reply;
    const unsigned char first = static_cast<unsigned char>(bytes[2]);
    if (first >= '<' && first <= '?') return pending_kind::reply; // a private marker
    // A key whose sequence begins so: its rest comes at once or not at all.
    // rxvt sends its Shift keys as CSI n $, which ends as it is cut off.
    const std::string_view parameters = bytes.substr(2);
    const std::size_t digits = parameters.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string_view::npos && parameters.substr(digits) == "$")
        return pending_kind::reply_or_cut_key;
    for (const entry &e : table_)
        if (e.seq.size() > bytes.size() && e.seq.compare(0, bytes.size(), bytes) == 0)
            return pending_kind::reply_or_cut_key;
    return pending_kind::reply;
}

bool key_decoder::take_reply(std::size_t n) {
    if (reply_sink_) reply_sink_(std::string_view(buffer_).substr(0, n));
    buffer_.erase(0, n);
    return true;
}

bool key_decoder::take_string(std::size_t n) {
    eight_bit_ = false;
    return take_reply(n);
}

void key_decoder::feed(const char *data, std::size_t size) {
    buffer_.append(data, size);
}

bool key_decoder::give(std::vector<uint8_t> &codes, std::size_t n,
                       std::initializer_list<uint8_t> given) {
    after_cr_ = false;
    eight_bit_ = false;
    buffer_.erase(0, n);
    codes.insert(codes.end(), given);
    return true;
}

bool key_decoder::give_cut_off(std::vector<uint8_t> &codes, std::size_t n,
                               std::initializer_list<uint8_t> given) {
    const pending_kind kind = kind_of(std::string_view(buffer_).substr(0, n));
    const bool may_be_reply = kind != pending_kind::none && kind != pending_kind::key;
    std::string start = may_be_reply ? buffer_.substr(0, n) : "";
    give(codes, n, given);
    if (buffer_.empty()) given_start_ = std::move(start);
    return true;
}

bool key_decoder::give_held_key(std::vector<uint8_t> &codes, std::size_t held) {
    if (held == 0 || held >= buffer_.size() || !given_start_.empty()) return false;
    // A trial decoding of the bytes as they are, its effects undone.
    const std::string bytes = buffer_;
    const bool after_cr = after_cr_, eight_bit = eight_bit_;
    reply_sink sink = std::move(reply_sink_);
    reply_sink_ = nullptr;
    std::vector<uint8_t> got;
    const bool decoded = next_sequence(got, false);
    reply_sink_ = std::move(sink);
    buffer_ = bytes;
    after_cr_ = after_cr;
    eight_bit_ = eight_bit;
    given_start_.clear();
    if (!decoded || got.empty()) return false;
    // A key: the held bytes alone are one, cut off; what came after them is
    // no reply's rest.
    std::string after = buffer_.substr(held);
    buffer_.resize(held);
    next_sequence(codes, true);
    buffer_ += after;
    given_start_.clear();
    return true;
}

bool key_decoder::next(std::vector<uint8_t> &codes, bool at_timeout) {
    if (buffer_.empty()) return false;
    if (!given_start_.empty()) return next_after_given_start(codes, at_timeout);
    return next_sequence(codes, at_timeout);
}

bool key_decoder::next_after_given_start(std::vector<uint8_t> &codes, bool at_timeout) {
    // The given start and the bytes after it, decoded together: taken when
    // they give no key and consume more than the start (a reply, or a
    // reply's broken start); else the bytes are decoded on their own.
    std::string start = std::move(given_start_);
    given_start_.clear();
    const std::string bytes = buffer_;
    const bool after_cr = after_cr_;
    buffer_.insert(0, start);
    // The replies of the trial go to the sink only if it is taken.
    std::vector<std::string> replies;
    reply_sink sink = std::move(reply_sink_);
    reply_sink_ = [&replies](std::string_view reply) { replies.emplace_back(reply); };
    std::vector<uint8_t> got;
    const bool decoded = next_sequence(got, at_timeout);
    reply_sink_ = std::move(sink);
    if (decoded) {
        if (got.empty() && buffer_.size() < bytes.size()) {
            if (reply_sink_)
                for (const std::string &reply : replies)
                    reply_sink_(reply);
            return true;
        }
    } else if (const pending_kind kind = kind_of(buffer_);
               kind != pending_kind::none && kind != pending_kind::key) {
        buffer_ = bytes; // the next bytes tell
        given_start_ = std::move(start);
        return false;
    }
    given_start_.clear();
    buffer_ = bytes;
    after_cr_ = after_cr;
    eight_bit_ = false;
    return next_sequence(codes, at_timeout);
}

bool key_decoder::next_sequence(std::vector<uint8_t> &codes, bool at_timeout) {
    // An 8-bit introducer: only a terminal sends it (no key gives a lone
    // byte of these), and it means the same as ESC and its 7-bit form. It is
    // decoded in that form; while incomplete, it stays as it came.
    const char first = buffer_[0];
    if (const char second = seven_bit_form(first)) {
        if (buffer_.size() == 1 && at_timeout) return give_cut_off(codes, 1, {}); // a reply's start
        buffer_[0] = second;
        buffer_.insert(buffer_.begin(), ESC);
        eight_bit_ = second != '[';
        if (next_escape(codes, at_timeout)) return true;
        buffer_.replace(0, 2, 1, first);
        return false;
    }
    if (buffer_[0] == ESC) return next_escape(codes, at_timeout);
    return next_character(codes, at_timeout);
}

bool key_decoder::next_character(std::vector<uint8_t> &codes, bool at_timeout) {
    const std::size_t size = buffer_.size();
    auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    const unsigned char first = byte(0);
    if (first == 0) return give(codes, 1, {0, 3}); // Ctrl+@
    // CR LF (telnet, serial lines, newline mode) is one Enter: the LF right
    // after a CR, in the buffer or at the start of the next bytes fed, gives
    // nothing. A lone LF is Enter.
    if (first == '\n' && after_cr_) return give(codes, 1, {});
    if (first == '\r') {
        if (size > 1 && byte(1) == '\n') return give(codes, 2, {13});
        give(codes, 1, {13});
        after_cr_ = size == 1; // the LF may come with the next bytes
        return true;
    }
    if (first == '\n') return give(codes, 1, {13});
    if (first == 0x7f || first == 0x08) return give(codes, 1, {8});
    if (first < 0x80) return give(codes, 1, {first});
    // UTF-8: the whole character is consumed; it gives its code page 437
    // code, or 0 and no_pc_scan when it has none. Bytes that are no
    // character (a stray continuation byte, a character cut short) came from
    // a key too and give the same.
    std::size_t length = first >= 0xc2 && first <= 0xdf   ? 2
                         : first >= 0xe0 && first <= 0xef ? 3
                         : first >= 0xf0 && first <= 0xf4 ? 4
                                                          : 1;
    if (length == 1) return give(codes, 1, {0, no_pc_scan});
    uint32_t cp = first & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == size) return at_timeout ? give(codes, size, {0, no_pc_scan}) : false;
        if ((byte(i) & 0xc0) != 0x80) return give(codes, i, {0, no_pc_scan});
        cp = cp << 6 | (byte(i) & 0x3f);
    }
    uint8_t code = cp437_code(cp);
    if (code == 0) return give(codes, length, {0, no_pc_scan});
    return give(codes, length, {code});
}

bool key_decoder::next_escape(std::vector<uint8_t> &codes, bool at_timeout) {
    const std::size_t size = buffer_.size();
    // A known sequence at the start of the buffer; the longest wins.
    const entry *best = nullptr;
    bool longer_possible = false;
    for (const entry &e : table_) {
        if (e.seq.size() <= size) {
            if (buffer_.compare(0, e.seq.size(), e.seq) == 0 &&
                (best == nullptr || e.seq.size() > best->seq.size()))
                best = &e;
        } else if (e.seq.compare(0, size, buffer_) == 0) {
            longer_possible = true;
        }
    }
    if (best != nullptr) return give(codes, best->seq.size(), {0, best->scan});
    if (longer_possible && !at_timeout) return false;

    if (size == 1) return at_timeout ? give_cut_off(codes, 1, {27}) : false; // the Esc key itself

    const unsigned char second = static_cast<unsigned char>(buffer_[1]);
    // ESC followed by nothing more in time: Alt and that key, even where the
    // character could start a sequence (Alt+[, Alt+O, Alt+P).
    auto alt_key = [&]() {
        uint8_t scan = alt_scan(second);
        return give_cut_off(codes, 2, {0, scan != 0 ? scan : no_pc_scan});
    };
    if (second == '[' || second == 'O') {
        if (size == 2) return at_timeout ? alt_key() : false;
        return next_control_sequence(codes, at_timeout);
    }
    if (seq::is_string_introducer(buffer_[1])) {
        if (size == 2) return at_timeout ? alt_key() : false;
        // DCS, APC, OSC, PM or SOS string: only a terminal's reply, up to ST
        // or BEL. What breaks it off ends it as a broken reply.
        for (std::size_t i = 2; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(buffer_[i]);
            if (c == 0x07) return take_string(i + 1);
            if (c == 0x9c && eight_bit_) {
                buffer_.replace(i, 1, seq::st);
                return take_string(i + 2);
            }
            if (c == ESC) {
                if (i + 1 == size) break; // ST, or what comes next: the next byte tells
                if (buffer_[i + 1] == '\\') return take_string(i + 2);
                return take_string(i); // the ESC starts the next sequence
            }
            if (c == 0x18 || c == 0x1a) return take_string(i + 1); // CAN, SUB: cancelled
            // A control character that no reply holds: a key typed after
            // a reply that never ended.
            if (c < 0x20 || c == 0x7f) return take_string(i);
        }
        if (!at_timeout) return false;
        // Nothing more came: the string is given up; an ESC at its end is
        // the Esc key.
        return take_string(buffer_[size - 1] == ESC ? size - 1 : size);
    }
    if (second == ESC) return give(codes, 1, {27}); // Esc, then whatever the second ESC starts
    if (second >= 0x80)
        return give(codes, 1, {}); // Alt with a non-ASCII character: the character alone
    return alt_key();
}

bool key_decoder::next_control_sequence(std::vector<uint8_t> &codes, bool at_timeout) {
    const std::size_t size = buffer_.size();
    auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    // A sequence not in the table: consumed whole, one key without a PC
    // code, unless it is a terminal's reply.
    auto unknown = [&](std::size_t n, bool reply) {
        return reply ? give(codes, n, {}) : give(codes, n, {0, no_pc_scan});
    };
    // Parameters, intermediates, one final byte.
    std::size_t i = 2;
    while (i < size && is_parameter(byte(i)))
        ++i;
    const std::size_t parameters_end = i;
    while (i < size && is_intermediate(byte(i)))
        ++i;
    const bool has_final = i < size && is_final(byte(i));
    const bool reply =
        buffer_[1] == '[' &&
        is_reply(std::string_view(buffer_).substr(2, parameters_end - 2),
                 std::string_view(buffer_).substr(parameters_end, i - parameters_end),
                 has_final ? byte(i) : 0);
    if (i == size) { // cut off: a key the table does not know, or a reply's start
        if (!at_timeout) return false;
        if (reply || kind_of(buffer_) == pending_kind::reply) return give_cut_off(codes, size, {});
        return give_cut_off(codes, size, {0, no_pc_scan});
    }
    if (has_final) return reply ? take_reply(i + 1) : unknown(i + 1, false);
    // Broken off by another byte, which is next.
    return unknown(i,
                   reply || kind_of(std::string_view(buffer_).substr(0, i)) == pending_kind::reply);
}

} // namespace services
