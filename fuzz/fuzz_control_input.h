// The bytes of a fuzz input read as the values a control's properties and
// events take: mostly small numbers, sometimes the extremes, NaN and
// infinities, system and special colours, short texts of any bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "vcl/GraphicsTypes.h"

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool More() const { return i_ < n_; }
    uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    int32_t Int()
    {
        const uint8_t k = Byte();
        switch (k & 7) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        case 2: return -int32_t(Byte());
        default: return int32_t(Byte()) | (k & 0x80 ? int32_t(Byte()) << 8 : 0);
        }
    }
    double Real()
    {
        const uint8_t k = Byte();
        if (k < 200) return (int(k) - 100) * (Byte() + 1) / 16.0;
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b) bits = bits << 8 | Byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v; // NaN, infinities, huge and tiny values
    }
    uint32_t Colour()
    {
        const uint8_t k = Byte();
        if (k < 64) return 0x80000000u | (k % 30); // system colours, some unknown
        if (k < 72) return k & 1 ? vcl::clNone : vcl::clDefault;
        uint32_t c = 0;
        for (int b = 0; b < 3; ++b) c = c << 8 | Byte();
        return k > 250 ? c | 0x12000000u : c;
    }
    std::string Text(size_t MaxLength = 12)
    {
        std::string s(Byte() % (MaxLength + 1), '\0');
        for (char& ch : s) ch = char(Byte());
        return s;
    }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};
