// What the runtime answers about a CallVB / CallVBasync target.
//
// Plain C++ (no Qt), so that the runtime link's text query can carry it too. The runtime
// answers "S" (known) or "E" with a number; 13 and 14 tell how much of a dotted target is
// known, every other number means unknown. Numbers other than the named ones are kept as
// they came (the enum's underlying type holds them).
#pragma once

namespace tovix::language {

enum class CallResult : int {
    NoAnswer = -1,           // nothing was asked (no runtime) or the answer was unreadable
    Known = 0,               // "S": the whole target, with its parameter names
    FirstPartKnown = 13,     // "E13": only the part before the first full stop is known
    AllButLastPartKnown = 14 // "E14": only the part before the last full stop is known
};

} // namespace tovix::language
