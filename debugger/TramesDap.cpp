/*
 * Builds and parses debug adapter frames. TrameDap prefixes a body with its byte count and the
 * blank-line separator. TLecteurTrames::Suivante looks for the separator in its buffer and reads
 * the length from the header block through LongueurDeBloc and LongueurDeLigne. It removes bytes
 * only once a whole body or a faulty header is settled. A faulty header is dropped with its
 * separator and reported, leaving the following bytes for the next call.
 */
#include "debugger/TramesDap.h"

#include <cstdint>

#include "core/Texte.h"

namespace {

constexpr const char* FinEnTete = "\r\n\r\n";

// "Content-Length: 123" (name in any case, blanks around the value): the
// length, or nothing when the line is another header; a fault in `erreur`.
std::optional<size_t> LongueurDeLigne(const std::string& ligne, std::string& erreur) {
    // A line without a colon is a fault for the whole block.
    const size_t deux = ligne.find(':');
    if (deux == std::string::npos) {
        erreur = "en-tête sans « : »";
        return std::nullopt;
    }
    if (!EgalSansCasse(SansBlancs(ligne.substr(0, deux)), "Content-Length")) return std::nullopt;
    const std::string valeur = SansBlancs(ligne.substr(deux + 1));
    // At most nine digits keeps n below 10^9, so the loop cannot overflow size_t before the
    // CorpsDapMax check.
    if (valeur.empty() || valeur.size() > 9) {
        erreur = "Content-Length incorrect : « " + TexteVisible(valeur) + " »";
        return std::nullopt;
    }
    size_t n = 0;
    for (char c : valeur) {
        if (c < '0' || c > '9') {
            erreur = "Content-Length incorrect : « " + TexteVisible(valeur) + " »";
            return std::nullopt;
        }
        n = n * 10 + size_t(c - '0');
    }
    if (n > CorpsDapMax) {
        erreur = "Content-Length trop grand : " + valeur;
        return std::nullopt;
    }
    return n;
}

// The body length a header block announces, or the fault.
std::optional<size_t> LongueurDeBloc(const std::string& bloc, std::string& erreur) {
    std::optional<size_t> longueur;
    size_t debut = 0;
    while (debut < bloc.size()) {
        size_t fin = bloc.find("\r\n", debut);
        // The last line has no CR LF of its own, since the block stops before the separator.
        if (fin == std::string::npos) fin = bloc.size();
        const std::string ligne = bloc.substr(debut, fin - debut);
        debut = fin + 2;
        const auto n = LongueurDeLigne(ligne, erreur);
        // Nothing is returned both for another header and for a fault, so only erreur tells them
        // apart.
        if (!erreur.empty()) return std::nullopt;
        if (n && longueur) {
            erreur = "Content-Length donné deux fois";
            return std::nullopt;
        }
        if (n) longueur = n;
    }
    if (!longueur) erreur = "en-tête sans Content-Length";
    return longueur;
}

} // namespace

std::string TrameDap(const std::string& corps) {
    return "Content-Length: " + std::to_string(corps.size()) + FinEnTete + corps;
}

std::optional<TTrameLue> TLecteurTrames::Suivante() {
    const size_t fin = FTampon.find(FinEnTete);
    if (fin == std::string::npos) {
        // Without a separator, up to EnTeteDapMax bytes are awaited; beyond that the whole buffer
        // is discarded, since no frame boundary can be found in it.
        if (FTampon.size() <= EnTeteDapMax) return std::nullopt;
        FTampon.clear();
        return TTrameLue{{}, "en-tête trop long ou sans ligne vide"};
    }
    TTrameLue t;
    if (fin > EnTeteDapMax) {
        // Adding 4 skips the four-byte separator.
        FTampon.erase(0, fin + 4);
        t.Erreur = "en-tête trop long";
        return t;
    }
    const auto n = LongueurDeBloc(FTampon.substr(0, fin), t.Erreur);
    if (!n) {
        FTampon.erase(0, fin + 4);
        return t;
    }
    // While the body is incomplete, the header stays in the buffer and is parsed again on the next
    // call: with fin 20 and n 50, the buffer needs 74 bytes.
    if (FTampon.size() - (fin + 4) < *n) return std::nullopt;
    t.Corps = FTampon.substr(fin + 4, *n);
    FTampon.erase(0, fin + 4 + *n);
    return t;
}
