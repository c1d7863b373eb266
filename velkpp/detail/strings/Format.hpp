// SPDX-License-Identifier: MIT
// velkpp/detail/strings/Format.hpp - the formatter behind stringPrintf and stringAppendf: the
// conversions whose output is certain to equal the C library's, written here; everything else
// is left to vsnprintf.
#ifndef VELKPP_DETAIL_STRINGS_FORMAT_HPP
#define VELKPP_DETAIL_STRINGS_FORMAT_HPP

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Our own path only where its output is known byte for byte: glibc's printf family, outside
// MinGW (whose vsnprintf may be Microsoft's or its own). Floating point needs std::to_chars
// with a precision, which prints the exact value rounded to nearest as glibc does.
#if defined(__GLIBC__) && !defined(__MINGW32__)
#define VELKPP_DETAIL_OWN_FORMAT 1
#include <cfenv>
#include <charconv>
#include <cmath>
#include <langinfo.h>
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define VELKPP_DETAIL_OWN_FLOAT 1
#endif
#endif

// The formatter's small steps inlined into its loop: as calls they cost more than the few
// bytes most of them write (BM_AppendfLine/20).
#if defined(__GNUC__) || defined(__clang__)
#define VELKPP_DETAIL_FORMAT_INLINE inline __attribute__((always_inline))
#else
#define VELKPP_DETAIL_FORMAT_INLINE inline
#endif

namespace velk {
namespace detail {

// Where formatted bytes go: a buffer, which is handed to `spill` when full, or, without a
// spill, keeps its first `cap` bytes and drops the rest. `count` is every byte produced.
class FormatOut {
public:
    inline FormatOut(char *_buf, size_t _cap, std::string *_spill)
        : buf(_buf), cap(_cap), spill(_spill) {}
    inline void put(const char *_bytes, size_t _n);
    inline void fill(char _c, size_t _n);
    // Hands what the buffer holds to the spill; the bytes kept without one.
    inline size_t flush();
    size_t count = 0;

private:
    char *buf;
    size_t cap;
    size_t used = 0;
    std::string *spill;
};

// Copies n bytes from b to o. A call of memcpy costs more than the few bytes most pieces
// hold, so those are copied by overlapping moves of fixed size, which compilers inline:
// BM_AppendfLine/20.
VELKPP_DETAIL_FORMAT_INLINE void copyFew(char *_o, const char *_b, size_t _n) {
    if (_n >= 8 && _n <= 16) {
        std::memcpy(_o, _b, 8);
        std::memcpy(_o + _n - 8, _b + _n - 8, 8);
    } else if (_n >= 4 && _n < 8) {
        std::memcpy(_o, _b, 4);
        std::memcpy(_o + _n - 4, _b + _n - 4, 4);
    } else if (_n > 0 && _n < 4) {
        _o[0] = _b[0];
        _o[_n / 2] = _b[_n / 2];
        _o[_n - 1] = _b[_n - 1];
    } else if (_n > 16) {
        std::memcpy(_o, _b, _n);
    }
}

VELKPP_DETAIL_FORMAT_INLINE void FormatOut::put(const char *_bytes, size_t _n) {
    count += _n;
    if (_n <= cap - used) {
        copyFew(buf + used, _bytes, _n);
        used += _n;
    } else if (spill != nullptr) {
        spill->append(buf, used).append(_bytes, _n);  // a long piece is not copied twice
        used = 0;
    } else {
        std::memcpy(buf + used, _bytes, cap - used);
        used = cap;
    }
}

VELKPP_DETAIL_FORMAT_INLINE void FormatOut::fill(char _c, size_t _n) {
    count += _n;
    if (_n <= cap - used) {
        std::memset(buf + used, _c, _n);
        used += _n;
    } else if (spill != nullptr) {
        spill->append(buf, used).append(_n, _c);
        used = 0;
    } else {
        std::memset(buf + used, _c, cap - used);
        used = cap;
    }
}

inline size_t FormatOut::flush() {
    if (spill == nullptr)
        return used;
    spill->append(buf, used);
    used = 0;
    return 0;
}

#if defined(VELKPP_DETAIL_OWN_FORMAT)

// One conversion's flags, width and precision, as written after its '%'.
struct FormatSpec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;  // none given
    char length = 0;     // 'H' for hh, 'h', 'l', 'L' for ll, 'j', 'z', 't'; 0 for none
    char conversion = 0;
};

// A va_list that callees advance in place (passing a va_list by value does not say whether
// the caller's is advanced).
struct FormatArgs {
    va_list ap;
};

// Widths and precisions beyond this are left to vsnprintf, with their overflow rules.
constexpr int formatLimit = 1 << 20;

// Reads the digits at *_f into *_value; false when they pass formatLimit.
VELKPP_DETAIL_FORMAT_INLINE bool formatNumber(const char **_f, int *_value) {
    int v = 0;
    for (; **_f >= '0' && **_f <= '9'; ++*_f) {
        v = v * 10 + (**_f - '0');
        if (v > formatLimit)
            return false;
    }
    *_value = v;
    return true;
}

// Parses the conversion after a '%' at *_f, taking '*' arguments from _args; false for
// anything this formatter does not write itself (positional arguments, the ' and I flags,
// L, q and wN lengths, %a %p %n and wide characters among them).
VELKPP_DETAIL_FORMAT_INLINE bool formatParse(const char **_f, FormatArgs &_args, FormatSpec *_s) {
    const char *f = *_f;
    for (;; ++f) {
        if (*f == '-')
            _s->left = true;
        else if (*f == '+')
            _s->plus = true;
        else if (*f == ' ')
            _s->space = true;
        else if (*f == '#')
            _s->alt = true;
        else if (*f == '0')
            _s->zero = true;
        else
            break;
    }
    if (*f == '*') {
        ++f;
        const int w = va_arg(_args.ap, int);
        if (w < -formatLimit || w > formatLimit)
            return false;
        _s->left = _s->left || w < 0;
        _s->width = w < 0 ? -w : w;
    } else if (!formatNumber(&f, &_s->width)) {
        return false;
    }
    if (*f == '.') {
        ++f;
        if (*f == '*') {
            ++f;
            const int p = va_arg(_args.ap, int);
            if (p > formatLimit)
                return false;
            _s->precision = p < 0 ? -1 : p;
        } else if (!formatNumber(&f, &_s->precision)) {
            return false;
        }
    }
    if (*f == '$')
        return false;
    if (*f == 'h' || *f == 'l') {
        _s->length = *f++;
        if (*f == _s->length) {
            _s->length = _s->length == 'h' ? 'H' : 'L';
            ++f;
        }
    } else if (*f == 'j' || *f == 'z' || *f == 't') {
        _s->length = *f++;
    }
    _s->conversion = *f++;
    *_f = f;
    return true;
}

// Writes a sign or base prefix, at most two bytes, a byte at a time: put's copy of a long
// piece would read past so short a buffer on a path that never runs, and GCC's -O0 builds
// warn of that (-Wstringop-overread).
VELKPP_DETAIL_FORMAT_INLINE void formatPrefix(FormatOut &_out, const char *_prefix,
                                              size_t _prefixLen) {
    for (size_t i = 0; i < _prefixLen; ++i)
        _out.fill(_prefix[i], 1);
}

// Writes body (with sign and prefix before it, and `zeros` zeros between them) padded to the
// width: on the right for '-', else with leading zeros for `padZeros`, else leading spaces.
VELKPP_DETAIL_FORMAT_INLINE void formatPadded(FormatOut &_out, const FormatSpec &_s,
                                              const char *_prefix, size_t _prefixLen, size_t _zeros,
                                              const char *_body, size_t _bodyLen, bool _padZeros) {
    const size_t len = _prefixLen + _zeros + _bodyLen, width = static_cast<size_t>(_s.width);
    if (width <= len) {  // the usual case: no padding
        formatPrefix(_out, _prefix, _prefixLen);
        if (_zeros != 0)
            _out.fill('0', _zeros);
        _out.put(_body, _bodyLen);
        return;
    }
    const size_t pad = width - len;
    if (!_s.left && !_padZeros)
        _out.fill(' ', pad);
    formatPrefix(_out, _prefix, _prefixLen);
    if (!_s.left && _padZeros)
        _out.fill('0', pad);
    _out.fill('0', _zeros);
    _out.put(_body, _bodyLen);
    if (_s.left)
        _out.fill(' ', pad);
}

// The digits of v in base 10, 16 or 8, written backwards from _end; their start.
inline char *formatDigits(char *_end, uintmax_t _v, unsigned _base, bool _upper) {
    static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930"
                                "31323334353637383940414243444546474849505152535455565758596061"
                                "62636465666768697071727374757677787980818283848586878889909192"
                                "93949596979899";
    char *p = _end;
    if (_base == 10) {
        for (; _v >= 100; _v /= 100) {
            p -= 2;
            std::memcpy(p, pairs + 2 * (_v % 100), 2);
        }
        if (_v >= 10) {
            p -= 2;
            std::memcpy(p, pairs + 2 * _v, 2);
        } else {
            *--p = static_cast<char>('0' + _v);
        }
        return p;
    }
    const char *const digits = _upper ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned shift = _base == 16 ? 4 : 3;
    do {
        *--p = digits[_v & (_base - 1)];
        _v >>= shift;
    } while (_v != 0);
    return p;
}

// The next integer argument of the conversion's length, read as the unsigned type of its width
// (which the ABI passes as the signed one); false for a length integers do not take.
inline bool formatIntegerArg(FormatArgs &_args, const FormatSpec &_s, uintmax_t *_v) {
    switch (_s.length) {
    case 0:
    case 'H':
    case 'h':  // promoted to int
        *_v = va_arg(_args.ap, unsigned);
        return true;
    case 'l':
        *_v = va_arg(_args.ap, unsigned long);
        return true;
    case 'L':
    case 'j':  // glibc's intmax_t has long long's width
        static_assert(sizeof(uintmax_t) == sizeof(unsigned long long), "intmax_t's width");
        *_v = va_arg(_args.ap, unsigned long long);
        return true;
    case 'z':
    case 't':
        *_v = va_arg(_args.ap, size_t);
        return true;
    }
    return false;
}

// v converted to the conversion's type, as printf converts the argument it read: signed (then
// extended) or unsigned.
inline intmax_t formatAsSigned(uintmax_t _v, char _length) {
    switch (_length) {
    case 0:
        return static_cast<int>(static_cast<unsigned>(_v));
    case 'H':
        return static_cast<signed char>(static_cast<unsigned char>(_v));
    case 'h':
        return static_cast<short>(static_cast<unsigned short>(_v));
    }
    return static_cast<intmax_t>(_v);
}

inline uintmax_t formatAsUnsigned(uintmax_t _v, char _length) {
    switch (_length) {
    case 'H':
        return static_cast<unsigned char>(_v);
    case 'h':
        return static_cast<unsigned short>(_v);
    }
    return _v;
}

// %d %i %u %o %x %X. False for flags whose effect C leaves undefined there.
inline bool formatInteger(FormatOut &_out, FormatArgs &_args, const FormatSpec &_s) {
    const char c = _s.conversion;
    const bool isSigned = c == 'd' || c == 'i';
    if (_s.alt && isSigned)
        return false;
    if (!isSigned && (_s.plus || _s.space))
        return false;
    uintmax_t magnitude = 0;
    if (!formatIntegerArg(_args, _s, &magnitude))
        return false;
    char sign = 0;
    if (isSigned) {
        const intmax_t v = formatAsSigned(magnitude, _s.length);
        magnitude = v < 0 ? uintmax_t{0} - static_cast<uintmax_t>(v) : static_cast<uintmax_t>(v);
        sign = v < 0 ? '-' : _s.plus ? '+' : _s.space ? ' ' : '\0';
    } else {
        magnitude = formatAsUnsigned(magnitude, _s.length);
    }
    const unsigned base = c == 'o' ? 8 : c == 'x' || c == 'X' ? 16 : 10;
    char digits[24];
    char *const end = digits + sizeof digits;
    char *start = end;
    if (magnitude != 0 || _s.precision != 0)
        start = formatDigits(end, magnitude, base, c == 'X');
    size_t n = static_cast<size_t>(end - start);
    const size_t precision = _s.precision < 0 ? 1 : static_cast<size_t>(_s.precision);
    size_t zeros = precision > n ? precision - n : 0;
    char prefix[2];
    size_t prefixLen = 0;
    if (sign != 0)
        prefix[prefixLen++] = sign;
    if (_s.alt && base == 8 && zeros == 0 && (n == 0 || *start != '0'))
        zeros = 1;  // '#' makes the first digit a zero
    if (_s.alt && base == 16 && magnitude != 0) {
        prefix[prefixLen++] = '0';
        prefix[prefixLen++] = c;
    }
    formatPadded(_out, _s, prefix, prefixLen, zeros, start, n, _s.zero && _s.precision < 0);
    return true;
}

// %c and %s of narrow characters; a null string is left to vsnprintf.
inline bool formatText(FormatOut &_out, FormatArgs &_args, const FormatSpec &_s) {
    if (_s.length != 0 || _s.plus || _s.space || _s.alt || _s.zero)
        return false;
    if (_s.conversion == 'c') {
        if (_s.precision >= 0)
            return false;
        const char ch = static_cast<char>(static_cast<unsigned char>(va_arg(_args.ap, int)));
        formatPadded(_out, _s, nullptr, 0, 0, &ch, 1, false);
        return true;
    }
    const char *const str = va_arg(_args.ap, const char *);
    if (str == nullptr)
        return false;
    if (_s.precision < 0 && _s.width == 0) {
        // Measured and copied a block at a time, so that a long string is read from memory
        // once, not once by strlen and again by the copy: BM_AppendfLine/1048576.
        constexpr size_t block = 16384;
        for (const char *p = str;; p += block) {
            const size_t n = strnlen(p, block);
            _out.put(p, n);
            if (n < block)
                return true;
        }
    }
    const size_t n =
        _s.precision < 0 ? std::strlen(str) : strnlen(str, static_cast<size_t>(_s.precision));
    formatPadded(_out, _s, nullptr, 0, 0, str, n, false);
    return true;
}

#if defined(VELKPP_DETAIL_OWN_FLOAT) && defined(__SIZEOF_INT128__)
// %.pf of a non-negative a below 1e9 with p at most 9, into _body; the end. Exact, as
// std::to_chars is, by integer arithmetic on a's binary digits: a = m * 2^-k, so a * 10^p is
// m * 10^p / 2^k, rounded to nearest and ties to even; faster than the general conversion
// for the short fields that are most of printf's (BM_AppendfLine/20).
__extension__ using FormatUint128 = unsigned __int128;  // a GCC and Clang extension

inline char *formatFixedSmall(char *_body, double _a, int _p) {
    static const uint64_t pow10[] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};
    uint64_t bits = 0;
    std::memcpy(&bits, &_a, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52);
    const uint64_t m = biased == 0 ? bits & ((uint64_t{1} << 52) - 1)
                                   : (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    const unsigned k = biased == 0 ? 1074 : 1075 - biased;  // above 22, as a < 2^30
    const FormatUint128 scaled = static_cast<FormatUint128>(m) * pow10[_p];
    uint64_t q = 0;
    if (k < 128) {  // else a * 10^p < 2^83 is below half of one unit
        q = static_cast<uint64_t>(scaled >> k);
        const FormatUint128 rest = scaled & ((static_cast<FormatUint128>(1) << k) - 1);
        const FormatUint128 half = static_cast<FormatUint128>(1) << (k - 1);
        if (rest > half || (rest == half && (q & 1) != 0))
            ++q;
    }
    char digits[24];
    char *const end = digits + sizeof digits;
    const char *const whole = formatDigits(end, q / pow10[_p], 10, false);
    char *o = _body;
    std::memcpy(o, whole, static_cast<size_t>(end - whole));
    o += end - whole;
    if (_p > 0) {
        *o++ = '.';
        const char *const frac = formatDigits(end, q % pow10[_p], 10, false);
        const size_t n = static_cast<size_t>(end - frac), zeros = static_cast<size_t>(_p) - n;
        std::memset(o, '0', zeros);
        std::memcpy(o + zeros, frac, n);
        o += _p;
    }
    return o;
}
#endif

#if defined(VELKPP_DETAIL_OWN_FLOAT)
// %f %F %e %E %g %G of a finite double, with the decimal point '.' and rounding to nearest
// (glibc follows both; std::to_chars knows neither). '#' with %g is left to vsnprintf.
inline bool formatFloat(FormatOut &_out, FormatArgs &_args, const FormatSpec &_s) {
    const double v = va_arg(_args.ap, double);
    const char c = _s.conversion;
    const bool general = c == 'g' || c == 'G';
    if (_s.length != 0 && _s.length != 'l')
        return false;
    if (!std::isfinite(v) || (_s.alt && general) || _s.precision > 500)
        return false;
    const char *const radix = nl_langinfo(RADIXCHAR);
    if (radix[0] != '.' || radix[1] != 0 || std::fegetround() != FE_TONEAREST)
        return false;
    const int precision = _s.precision < 0 ? 6 : _s.precision;
    const std::chars_format form = general                ? std::chars_format::general
                                   : c == 'e' || c == 'E' ? std::chars_format::scientific
                                                          : std::chars_format::fixed;
    char body[1024];
    const double a = std::fabs(v);
    size_t n = 0;
#if defined(__SIZEOF_INT128__)
    if (form == std::chars_format::fixed && a < 1e9 && precision <= 9) {
        n = static_cast<size_t>(formatFixedSmall(body, a, precision) - body);
    } else
#endif
    {
        const std::to_chars_result r =
            std::to_chars(body, body + sizeof body - 1, a, form, precision);
        if (r.ec != std::errc())
            return false;
        n = static_cast<size_t>(r.ptr - body);
    }
    if (_s.alt && precision == 0) {  // '#' keeps the point: "1." and "1.e+00"
        char *const at =
            c == 'f' || c == 'F' ? body + n : static_cast<char *>(std::memchr(body, 'e', n));
        std::memmove(at + 1, at, static_cast<size_t>(body + n - at));
        *at = '.';
        ++n;
    }
    if (c == 'E' || c == 'G')
        if (char *const e = static_cast<char *>(std::memchr(body, 'e', n)))
            *e = 'E';
    const char sign = std::signbit(v) ? '-' : _s.plus ? '+' : _s.space ? ' ' : '\0';
    formatPadded(_out, _s, &sign, sign != 0 ? 1 : 0, 0, body, n, _s.zero);
    return true;
}
#endif

// Writes fmt with _args to _out; false, with _out in any state, when some conversion is not
// one that this formatter writes itself.
inline bool formatOwn(FormatOut &_out, const char *_fmt, FormatArgs &_args) {
    for (const char *f = _fmt;;) {
        const char *pct = f;  // literal text is short between conversions: no call of strchr
        while (*pct != '%' && *pct != 0)
            ++pct;
        _out.put(f, static_cast<size_t>(pct - f));
        if (*pct == 0)
            return true;
        f = pct + 1;
        if (*f == '%') {
            _out.put(f, 1);
            ++f;
            continue;
        }
        FormatSpec s;
        if (!formatParse(&f, _args, &s))
            return false;
        bool done = false;
        switch (s.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            done = formatInteger(_out, _args, s);
            break;
        case 'c':
        case 's':
            done = formatText(_out, _args, s);
            break;
#if defined(VELKPP_DETAIL_OWN_FLOAT)
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            done = formatFloat(_out, _args, s);
            break;
#endif
        default:
            break;
        }
        if (!done)
            return false;
    }
}

#endif  // VELKPP_DETAIL_OWN_FORMAT

// Formats fmt with args into _out as vsnprintf would; false when that is left to vsnprintf.
// args is not used up: the caller still has it for vsnprintf.
inline bool formatOwnPath(FormatOut &_out, const char *_fmt, va_list _args) {
#if defined(VELKPP_DETAIL_OWN_FORMAT)
    FormatArgs args;
    va_copy(args.ap, _args);
    const bool done = formatOwn(_out, _fmt, args);
    va_end(args.ap);
    return done;
#else
    (void)_out;
    (void)_fmt;
    (void)_args;
    return false;
#endif
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_STRINGS_FORMAT_HPP
