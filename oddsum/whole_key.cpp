// Reading one whole key: its code, or both codes of a key without one.
#include "oddsum/whole_key.h"

#include "services/console.h"

uint8_t read_whole_key() {
    uint8_t key = services::read_key();
    services::check_io();
    if (key == 0) {
        key = services::read_key();
        services::check_io();
    }
    return key;
}
