// Lists of words separated by commas, as terminals and tmux give them
// ("i=31,s=1,v=1", "256,RGB,sixel,title").
#pragma once

#include <string_view>

namespace graphics {

// Whether `word` is one of the list's items, whole.
inline bool comma_list_has(std::string_view list, std::string_view word) {
    for (;;) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == word) return true;
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

} // namespace graphics
