// The replies in a terminal's bytes, read the way the program reads them:
// the console's key decoder takes each reply out of the bytes (keys between
// them stay keys) and the router's queue files it in the oldest round still
// open, one round for each write of queries. No terminal is needed: the
// tests of the table's readers and the fuzz target of the replies feed the
// bytes here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"
#include "services/key_decoder.h"

namespace replies_read {

// Every query of the table, DA1 too: a write that asks them all.
constexpr graphics::query_set all_queries = (1u << graphics::query_count) - 1;

// The rounds that `bytes` bring to writes that asked `asked` (one round
// each, DA1 added), in order: the complete ones, then those still open. The
// bytes arrive `piece` bytes at a time (0: all at once) and are decoded as
// each piece arrives, never at a timeout: the wait for the replies ends at
// its deadline with an incomplete sequence still pending.
inline std::vector<graphics::reply_round> rounds(std::string_view bytes,
                                                 std::initializer_list<graphics::query_set> asked,
                                                 std::size_t piece = 0) {
    graphics::round_queue queue;
    for (const graphics::query_set a : asked)
        queue.open(a, 1, nullptr, nullptr, 0);
    std::vector<graphics::reply_round> read;
    services::key_decoder decoder;
    decoder.set_reply_sink([&](std::string_view reply) {
        graphics::queued_round done;
        if (queue.file(reply, done)) read.push_back(done.round);
    });
    const std::size_t step = piece == 0 ? std::max<std::size_t>(bytes.size(), 1) : piece;
    std::vector<uint8_t> keys;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        decoder.feed(bytes.data() + at, std::min(step, bytes.size() - at));
        while (decoder.next(keys, false)) {
        }
    }
    for (const graphics::queued_round &open : queue.still_open())
        read.push_back(open.round);
    return read;
}

// What the replies in `bytes` to one write of every query told.
inline graphics::terminal_replies told(std::string_view bytes, std::size_t piece = 0) {
    return rounds(bytes, {all_queries}, piece).front().told();
}

} // namespace replies_read
