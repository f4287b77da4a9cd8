#pragma once

#include "settings/Scrambler.h"

// The scrambling key the tests use; the same values as the installed one.
inline dox::ScrambleKey testKey() {
    dox::ScrambleKey key;
    key.start = 40503;
    key.multiplier = 31337;
    key.addend = 12289;
    key.substitute = 1;
    key.escape = 2;
    return key;
}
