// The frames of the debug adapter's wire: a header block of lines ending in
// CR LF, one of them "Content-Length: N", an empty line, then N bytes of
// JSON. The reader takes bytes as they come (a pipe, a socket) and gives
// back whole bodies, or the fault of a header it had to drop; it never
// waits for more than one body's worth and never keeps more than that.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Longest header block accepted, and largest body.
constexpr size_t EnTeteDapMax = 1024;
constexpr size_t CorpsDapMax = size_t(16) << 20;

// The frame of one body.
std::string TrameDap(const std::string& corps);

struct TTrameLue {
    std::string Corps;  // the JSON text when Erreur is empty
    std::string Erreur; // the fault of a dropped header (French)
};

class TLecteurTrames {
public:
    void Ajoute(const char* octets, size_t n) { FTampon.append(octets, n); }
    void Ajoute(const std::string& octets) { FTampon += octets; }
    // The next whole body, or the fault of the header just dropped; nothing
    // while more bytes are needed.
    std::optional<TTrameLue> Suivante();
    size_t EnAttente() const { return FTampon.size(); }

private:
    std::string FTampon;
};
