/*
 * Reads the numbers a user types: hexadecimal after stripping one 0x, $ or H marker, decimal with
 * an optional K or M multiplier, and a lenient leading integer. LitHexa and LitDecimal both pass
 * the remaining digits to one accumulator, which rejects a digit outside the base and checks the
 * running value against the caller's bound before each step. EstHexa checks the hexadecimal shape
 * without any bound, and ValeurChiffresTete clamps instead of failing.
 */
#include "core/Nombres.h"

#include "core/Texte.h"

int ValeurHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

// ValeurHexa also accepts a to f, so for base 10 the base test is what turns those letters away.
std::optional<uint64_t> Chiffres(std::string_view t, unsigned base, uint64_t max) {
    if (t.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : t) {
        const int d = ValeurHexa(c);
        if (d < 0 || unsigned(d) >= base) return std::nullopt;
        // The test runs before the multiply, so v cannot wrap. With base 10, max 255 and the text
        // "256": after "25", (255 - 6) / 10 is 24 and 25 exceeds it, so the read fails. With
        // "255", 250 / 10 is 25, which is not exceeded, so the result is 255.
        if (v > (max - uint64_t(d)) / base) return std::nullopt;
        v = v * base + uint64_t(d);
    }
    return v;
}

} // namespace

namespace {

// The digits of a hexadecimal number, without its prefix or suffix.
std::string_view ChiffresHexa(std::string_view t) {
    // Only the first matching marker is removed, so "0x21H" keeps its H and fails. A bare "0x",
    // "$" or "H" is left whole and then fails as a digit.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.remove_prefix(2);
    else if (t.size() > 1 && t[0] == '$')
        t.remove_prefix(1);
    else if (t.size() > 1 && (t.back() == 'h' || t.back() == 'H'))
        t.remove_suffix(1);
    return t;
}

} // namespace

std::optional<uint64_t> LitHexa(std::string_view t, uint64_t max) { return Chiffres(ChiffresHexa(t), 16, max); }

bool EstHexa(std::string_view t) {
    t = ChiffresHexa(t);
    if (t.empty()) return false;
    for (char c : t)
        if (ValeurHexa(c) < 0) return false;
    return true;
}

std::optional<uint64_t> LitDecimal(std::string_view t, uint64_t max, bool suffixes) {
    uint64_t facteur = 1;
    // A lone "K" or "M" is not stripped, so it fails as a digit instead of reading as an empty
    // number.
    if (suffixes && t.size() > 1) {
        const char s = t.back();
        if (s == 'k' || s == 'K') facteur = 1024;
        if (s == 'm' || s == 'M') facteur = 1024 * 1024;
        if (facteur > 1) t.remove_suffix(1);
    }
    // The bound UINT64_MAX / facteur keeps *v * facteur from overflowing before it is compared
    // with max. For example, "2K" gives 2 × 1024 = 2048.
    const auto v = Chiffres(t, 10, UINT64_MAX / facteur);
    if (!v || *v * facteur > max) return std::nullopt;
    return *v * facteur;
}

int32_t ValeurChiffresTete(std::string_view t, int32_t defaut) {
    size_t i = 0;
    while (i < t.size() && EstBlanc(t[i])) ++i;
    bool negatif = false;
    // A sign is taken only directly before the first digit; blanks between the sign and the digits
    // give defaut.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negatif = t[i++] == '-';
    if (i >= t.size() || t[i] < '0' || t[i] > '9') return defaut;
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // Capping the magnitude at INT32_MAX + 1 lets "-2147483648" reach INT32_MIN after
        // negation, and the clamp below brings a positive overflow back to INT32_MAX. Reading
        // stops at the first non-digit, so "+5x" gives 5.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negatif) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return int32_t(v);
}
