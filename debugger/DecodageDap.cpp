/*
 * Reads the JSON arguments of debug-adapter requests and provides the small text formats those
 * requests use. TChampsDap wraps an argument object. Each typed read returns nothing for a missing
 * or null field, and records an error when the type or range is wrong. Once an error is recorded,
 * later reads return nothing, so a caller can read every field and check Ok() once at the end.
 * Separate helpers parse hit-count conditions, split log messages into literal text and
 * {expression} parts, read and write hex memory references, and encode and decode Base64.
 * LitLancement combines these to fill a launch description.
 */
#include "debugger/DecodageDap.h"

#include <cctype>

#include "core/Texte.h"

TChampsDap::TChampsDap(const TJsonDap& arguments) : FArguments(arguments) {
    // Null arguments are accepted as an empty object; any other non-object is an error from the
    // start.
    if (!arguments.is_object() && !arguments.is_null()) FErreur = "arguments : un objet est attendu";
}

// A missing or null key gives nullptr with no error. A present key of the wrong kind records "key
// : expected kind est attendu".
const TJsonDap* TChampsDap::Champ(const char* cle, bool (TJsonDap::*genre)() const, const char* attendu) {
    if (!Ok() || !FArguments.is_object()) return nullptr;
    const auto i = FArguments.find(cle);
    if (i == FArguments.end() || i->is_null()) return nullptr;
    if (!((*i).*genre)()) {
        Echoue(std::string(cle) + " : " + attendu + " est attendu");
        return nullptr;
    }
    return &*i;
}

std::optional<std::string> TChampsDap::Texte(const char* cle) {
    const TJsonDap* c = Champ(cle, &TJsonDap::is_string, "un texte");
    if (!c) return std::nullopt;
    return c->get<std::string>();
}

std::optional<bool> TChampsDap::Booleen(const char* cle) {
    const TJsonDap* c = Champ(cle, &TJsonDap::is_boolean, "un booléen");
    if (!c) return std::nullopt;
    return c->get<bool>();
}

// An unsigned JSON number above INT64_MAX is refused before the range check. For example, model
// 100 with the range 0 to 99 gives "model : nombre hors limites (0 à 99)".
std::optional<int64_t> TChampsDap::Entier(const char* cle, int64_t min, int64_t max) {
    const TJsonDap* c = Champ(cle, &TJsonDap::is_number_integer, "un nombre entier");
    if (!c) return std::nullopt;
    int64_t v = 0;
    if (c->is_number_unsigned()) {
        const uint64_t u = c->get<uint64_t>();
        if (u > uint64_t(INT64_MAX)) {
            Echoue(std::string(cle) + " : nombre hors limites");
            return std::nullopt;
        }
        v = int64_t(u);
    } else {
        v = c->get<int64_t>();
    }
    if (v < min || v > max) {
        Echoue(std::string(cle) + " : nombre hors limites (" + std::to_string(min) + " à " + std::to_string(max) + ")");
        return std::nullopt;
    }
    return v;
}

const TJsonDap* TChampsDap::Objet(const char* cle) { return Champ(cle, &TJsonDap::is_object, "un objet"); }

const TJsonDap* TChampsDap::Tableau(const char* cle) { return Champ(cle, &TJsonDap::is_array, "un tableau"); }

void TChampsDap::Exige(const char* cle) {
    // A key that is present but null counts as missing.
    if (Ok() && (!FArguments.is_object() || !FArguments.contains(cle) || FArguments[cle].is_null()))
        Echoue(std::string(cle) + " : champ manquant");
}

// --- Hit counts -------------------------------------------------------------------

std::optional<TConditionCoups> LitConditionCoups(const std::string& texte) {
    std::string t = SansBlancs(texte);
    TConditionCoups c;
    // Two-character operators come first so that ">=5" is not read as ">" followed by "=5". Both
    // "=" and "==" mean Egal.
    const std::pair<const char*, TConditionCoups::TOp> ops[] = {
        {">=", TConditionCoups::SupEgal}, {"<=", TConditionCoups::InfEgal}, {"==", TConditionCoups::Egal},
        {">", TConditionCoups::Sup},      {"<", TConditionCoups::Inf},      {"=", TConditionCoups::Egal},
        {"%", TConditionCoups::Modulo}};
    for (const auto& [signe, op] : ops) {
        const std::string s = signe;
        if (t.compare(0, s.size(), s) == 0) {
            c.Op = op;
            t = SansBlancs(t.substr(s.size()));
            break;
        }
    }
    // Only digits may follow, at most 18 of them, which keeps N below 10^18 and inside uint64_t.
    // For example, "%0" is refused because the modulo would divide by zero.
    if (t.empty() || t.size() > 18) return std::nullopt;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return std::nullopt;
        c.N = c.N * 10 + uint64_t(ch - '0');
    }
    if (c.Op == TConditionCoups::Modulo && c.N == 0) return std::nullopt;
    return c;
}

// Modulo is true at every multiple: "%3" holds at hits 3, 6 and 9.
bool CoupsAtteints(const TConditionCoups& c, uint64_t coups) {
    switch (c.Op) {
    case TConditionCoups::Egal: return coups == c.N;
    case TConditionCoups::Sup: return coups > c.N;
    case TConditionCoups::SupEgal: return coups >= c.N;
    case TConditionCoups::Inf: return coups < c.N;
    case TConditionCoups::InfEgal: return coups <= c.N;
    case TConditionCoups::Modulo: return coups % c.N == 0;
    }
    return true;
}

// --- Log messages -------------------------------------------------------------------

std::vector<TMorceauMessage> DecoupeMessage(const std::string& message) {
    // "{{" and "}}" give literal braces. A "{" with a later "}" gives an expression part. An
    // unmatched "{" and a lone "}" stay literal. Tracing "x={a}}}" gives literal "x=", expression
    // "a" and literal "}".
    std::vector<TMorceauMessage> morceaux;
    std::string texte;
    const auto litteral = [&] {
        if (!texte.empty()) morceaux.push_back({texte, false});
        texte.clear();
    };
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if ((c == '{' || c == '}') && i + 1 < message.size() && message[i + 1] == c) {
            texte += c;
            ++i;
            continue;
        }
        const size_t fin = c == '{' ? message.find('}', i + 1) : std::string::npos;
        if (fin == std::string::npos) {
            texte += c;
            continue;
        }
        litteral();
        morceaux.push_back({message.substr(i + 1, fin - i - 1), true});
        i = fin;
    }
    litteral();
    return morceaux;
}

// --- Memory references and values ------------------------------------------------------

std::string ReferenceMemoire(uint16_t adresse) { return Format("0x%.4X", unsigned(adresse)); }

// Accepts an optional 0x prefix or H suffix and at most 8 hex digits, so "0x1F" and "1FH" both
// give 31. OR-ing with 0x20 lowers a letter so A to F and a to f share one formula.
std::optional<uint32_t> LitValeurHexa(const std::string& texte) {
    std::string t = SansBlancs(texte);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = t.substr(2);
    else if (t.size() > 1 && (t.back() == 'H' || t.back() == 'h'))
        t.pop_back();
    if (t.empty() || t.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

// Values above FFFF are refused rather than cut to 16 bits.
std::optional<uint16_t> LitReferenceMemoire(const std::string& texte) {
    const auto v = LitValeurHexa(texte);
    if (!v || *v > 0xFFFF) return std::nullopt;
    return uint16_t(*v);
}

// --- Base64 -----------------------------------------------------------------------------

namespace {

constexpr const char* Alphabet64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Valeur64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

// Each group of up to three bytes gives four characters: n + 1 data characters, with '=' padding
// the rest. One byte therefore gives two characters followed by "==".
std::string EnBase64(const std::vector<uint8_t>& octets) {
    std::string t;
    for (size_t i = 0; i < octets.size(); i += 3) {
        const size_t n = std::min<size_t>(3, octets.size() - i);
        uint32_t v = uint32_t(octets[i]) << 16;
        if (n > 1) v |= uint32_t(octets[i + 1]) << 8;
        if (n > 2) v |= octets[i + 2];
        for (size_t k = 0; k < 4; ++k) t += k <= n ? Alphabet64[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return t;
}

// At most two trailing '=' are removed. A length of 1 mod 4 cannot encode a byte, and padded input
// must fill whole groups of four. Bits left over after the last full byte are dropped.
std::optional<std::vector<uint8_t>> DeBase64(const std::string& texte) {
    std::string t = texte;
    size_t remplissage = 0;
    while (!t.empty() && t.back() == '=' && remplissage < 2) {
        t.pop_back();
        ++remplissage;
    }
    if (t.size() % 4 == 1 || (remplissage && (t.size() + remplissage) % 4 != 0)) return std::nullopt;
    std::vector<uint8_t> octets;
    uint32_t v = 0;
    int bits = 0;
    for (char c : t) {
        const int x = Valeur64(c);
        if (x < 0) return std::nullopt;
        v = (v << 6) | uint32_t(x);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            octets.push_back(uint8_t(v >> bits));
        }
    }
    return octets;
}

// --- Launch -------------------------------------------------------------------------------

bool LitLancement(const TJsonDap& arguments, TLancementDap& l, std::string& erreur) {
    // "program" is required and must not be empty. The disks list must hold only texts.
    // "loadAddress" and "pc" take either a hex text or an integer from 0 to FFFF. The error text
    // is copied out whether or not reading succeeded.
    TChampsDap c(arguments);
    c.Exige("program");
    l.Programme = c.Texte("program").value_or("");
    l.Carte = c.Texte("debugInfo").value_or("");
    if (const auto m = c.Entier("model", 0, 99)) l.Modele = int(*m);
    if (const TJsonDap* d = c.Tableau("disks")) {
        for (const TJsonDap& e : *d) {
            if (!e.is_string()) {
                c.Echoue("disks : des textes « N=IMAGE » sont attendus");
                break;
            }
            l.Disques.push_back(e.get<std::string>());
        }
    }
    l.Rom = c.Texte("rom").value_or("");
    l.GenCar = c.Texte("chargen").value_or("");
    l.Prom = c.Texte("prom").value_or("");
    l.ArretEntree = c.Booleen("stopOnEntry").value_or(false);
    l.SansRetour = c.Booleen("noHistory").value_or(false);
    for (const auto& [cle, champ] : {std::pair{"loadAddress", &l.AdresseChargement}, std::pair{"pc", &l.PC}}) {
        if (!c.Ok()) break;
        const auto i = arguments.is_object() ? arguments.find(cle) : arguments.end();
        if (arguments.is_object() && i != arguments.end() && i->is_string()) {
            *champ = LitReferenceMemoire(i->get<std::string>());
            if (!*champ) c.Echoue(std::string(cle) + " : adresse hexadécimale attendue (0000 à FFFF)");
        } else if (const auto v = c.Entier(cle, 0, 0xFFFF)) {
            *champ = uint16_t(*v);
        }
    }
    if (c.Ok() && l.Programme.empty()) c.Echoue("program : nom de fichier vide");
    erreur = c.Erreur();
    return c.Ok();
}
