#pragma once
// The byte code of the API fuzzer's programs. A program is a run of
// operations: one byte picks the operation (modulo OP_COUNT), the bytes after
// it are its operands, and a missing byte reads as zero, so every input is a
// valid program. Objects live in a few numbered slots of each kind; an
// operand byte picks a slot modulo the slot count, and an operation on an
// empty slot does nothing.
//
// Operand encodings (read by Code in api_program.cpp):
//   slot    one byte, modulo the slots of the kind
//   coord   one byte: b * 2 (0 .. 478), or above 239 one of the odd values
//   number  one byte: (b - 112) / 4 (-28 .. 27.75), or above 223 an odd value
//           (zero of both signs, denormals, huge values, infinities, NaNs)
//   code    a length byte n and the n % 32 + 1 bytes after it: the body of a
//           hook or zone response, skipped by the program that registers it

#include <cstdint>

namespace apifuzz {

enum Op : uint8_t {
    // World: Create(w: coord, h: coord, gravity y: number, iterations: byte % 8).
    WORLD_CREATE,
    WORLD_FREE,
    // Slot of held worlds: byte even holds the current world, odd lets go.
    WORLD_HOLD,
    // Field byte % 4 (gravity, iterations, bounds, friction), then numbers.
    WORLD_SET,
    // On/off byte, size byte.
    GRID,
    // byte % 3 + 1 steps.
    STEP,
    // Draws what the slots hold on the memory display through a view.
    DRAW,

    // Masses: slot, x: coord, y: coord, mass, radius, friction: number, group byte.
    MASS_CREATE,
    MASS_COPY,       // to slot, from slot
    MASS_ADDREF,     // slot
    MASS_SUBREF,     // slot
    MASS_FREEZE,     // slot, byte even freezes, odd thaws
    MASS_SET,        // slot, field byte % 10, numbers
    MASS_DROP,       // slot
    MASS_ADDTOGRID,  // slot
    MASS_COLLIDE,    // slot, slot

    // Constraints: slot, mass slot, mass slot, rest length, stiffness.
    CON_CREATE,
    CON_REF,     // slot, byte even adds a reference, odd takes one
    CON_SET,     // slot, field byte % 3 (rest length, stiffness, satisfy), number
    CON_ASSIGN,  // slot, body slot, byte even assigns, odd frees
    CON_DROP,    // slot

    // Plain bodies: slot, byte % 3 (create, clear, drop).
    BODY,

    // Compound bodies.
    ADV_CREATE,     // slot
    ADV_MASSADD,    // slot, x, y: coord, mass, radius, friction: number, group byte
    ADV_CONADD,     // slot, mass slot byte, mass slot byte, rest, stiffness; 255: ConAddAll
    ADV_ACTIVATE,   // slot, byte even activates, odd deactivates
    ADV_COPY,       // to slot, from slot
    ADV_SAVELOAD,   // slot, saved slot, byte even saves, odd loads (activate: byte & 2)
    ADV_TRANSFORM,  // slot, kind byte % 6, numbers
    ADV_REMOVE,     // slot, kind byte % 6, element slot bytes
    ADV_COLLIDE,    // slot, other slot, zone slot
    ADV_RIG,        // slot, image/rig kind byte % 3, operands
    ADV_DROP,       // slot

    // Rigs: slot, kind byte % 4 (create, set, draw, drop), operands.
    RIG,

    // Zones: slot, style byte, vertex count byte % 5 + 2, coords, friction, group byte, level byte.
    ZONE_CREATE,
    ZONE_SET,       // slot, field byte % 11, operands
    ZONE_FREE,      // slot
    ZONE_COPY,      // to slot, from slot
    ZONE_SAVELOAD,  // slot, saved slot, byte even saves, odd loads
    ZONE_RESPONSE,  // slot, byte even: code as the response, odd: the default one
    ZONE_DROP,      // slot

    // Events.
    EVENT_MODE,    // byte % 5: discard, update, replace, and two values outside them
    EVENT_CREATE,  // slot, mass slot, other kind byte % 5, other slot, x, y: coord, force
    EVENT_SEND,    // slot, byte % 4: emit, or post in mode 0..2
    EVENT_QUERY,   // slot, byte % 6 (poll, peek, seek, flush, current, read), mass slot, other kind, other slot
    HOOK_ADD,      // priority byte, code
    HOOK_REMOVE,   // byte: which registration, from the first

    // For the code of a hook or response; elsewhere they act on event slot 0.
    CB_EVENT_CHANGE,  // field byte % 5 (x, y, force, mass, other), slot byte, number
    CB_EVENT_RESULT,  // byte % 4 (the event, none, another object, a new event), mass slot, kind, x, y, force
    CB_RESPONSE,      // byte % 3 (default response, a push of its own, nothing), push fraction
    CB_TAKE,          // mass slot, event slot, zone slot: keep the callback's objects

    // Whole-world states, in two slots: byte % 2. A restore at the top level
    // then replays the operations that followed that slot's save, when they
    // act only on what a state holds, and the world must come out line for
    // line as the first time. A callback may save but not restore.
    STATE_SAVE,
    STATE_RESTORE,

    OP_COUNT
};

}  // namespace apifuzz
