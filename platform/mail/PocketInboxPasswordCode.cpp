#include "platform/mail/PocketInboxPasswordCode.h"

namespace plat::mail {

namespace {

// Shifts within 1..127 (0 stays 0).
template <int Shift>
uint8_t shiftUp(uint8_t code) {
    code &= 0x7F;
    return code == 0 ? 0 : static_cast<uint8_t>((code - 1 + Shift) % 127 + 1);
}

template <int Shift>
uint8_t shiftDown(uint8_t code) {
    return shiftUp<127 - Shift>(code);
}

// Rotations of the seven bits.
template <int Bits>
uint8_t rotateLeft(uint8_t code) {
    code &= 0x7F;
    return static_cast<uint8_t>(((code << Bits) | (code >> (7 - Bits))) & 0x7F);
}

template <int Bits>
uint8_t rotateRight(uint8_t code) {
    return rotateLeft<7 - Bits>(code);
}

// The seven bits in reverse order.
uint8_t reverseBits(uint8_t code) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 7; ++bit) {
        if (code & (1 << bit))
            reversed = static_cast<uint8_t>(reversed | (1 << (6 - bit)));
    }
    return reversed;
}

// Multiplication by 5 modulo 127 (0 and 127 stay); 51 is its inverse.
template <int Factor>
uint8_t multiply(uint8_t code) {
    code &= 0x7F;
    return code == 127 ? 127 : static_cast<uint8_t>(code * Factor % 127);
}

}  // namespace

const std::array<PasswordTransform, 7>& pocketInboxPasswordTransforms() {
    static const std::array<PasswordTransform, 7> transforms = {{
        {shiftUp<41>, shiftDown<41>},
        {rotateLeft<3>, rotateRight<3>},
        {shiftUp<41>, shiftDown<41>},
        {reverseBits, reverseBits},
        {multiply<5>, multiply<51>},
        {rotateRight<2>, rotateLeft<2>},
        {shiftUp<90>, shiftDown<90>},
    }};
    return transforms;
}

}  // namespace plat::mail
