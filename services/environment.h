// The process environment as the layers read it.
#pragma once

#include <cstdlib>

namespace services {

// True when the variable `name` has a value: an empty one counts as unset,
// as the shells that clear a variable by `NAME=` mean it.
inline bool variable_set(const char *name) {
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

} // namespace services
