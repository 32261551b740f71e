/*
 * Reads and writes the disk's file system: a header in sector 1, a catalogue starting at position
 * 5 of that sector, directory lists, chained files and contiguous files. ParcourtCatalogue is the
 * single walker: it classifies each 12-byte entry through LitEntree and descends into each
 * directory right after that directory's entry. It reports the end marks as geFinCatal and
 * geFinRep, and those positions are where AjouteEntreeCatal and AjouteEntreeRep write. Allocation
 * is a single header word, the first free sector, that only grows; EcritSecteurLibre advances it
 * after data is placed. Damage found while walking or following chains is reported once per
 * distinct text through SignaleDommage. The name helpers convert between disk bytes, Latin-1
 * style, and UTF-8 host text.
 */
#include "disks/SystemeFichiers.h"

#include <algorithm>
#include <cstring>

#include "core/Texte.h"
#include "devices/JeuCaracteres.h"

namespace {

// Ends a catalogue or directory list.
constexpr uint8_t MarqueFin = 0xFF;
constexpr uint8_t MarqueSuite = 0xFE; // rest of this catalogue sector empty; last sector of a chain
// Followed by the next list sector's number, big-endian, in the next two bytes.
constexpr uint8_t MarqueLien = 0xFB;  // directory list continues in another sector
// Three of these at the start of an entry mark the continuation of a long name; one alone marks an
// entry that the walk skips.
constexpr uint8_t MarqueNom = 0xFD;
constexpr int32_t TailleEntree = 12;

// Entry words are little-endian, unlike the big-endian sector links of chains and directory lists.
int32_t Mot(const uint8_t* p) { return int32_t(p[0]) | int32_t(p[1]) << 8; }

void PoseMot(uint8_t* p, int32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The 12 bytes at `p`, classified in the order of the file system.
TAppelCatal LitEntree(const uint8_t* p) {
    TAppelCatal e;
    // The order matters: a continuation is recognised before the other kinds, and the lone
    // MarqueNom test comes before any use of C1 and C2. Only then does C1 = C2 = 0 mean a
    // directory.
    if (p[0] == MarqueNom && p[1] == MarqueNom && p[2] == MarqueNom) {
        e.Genre = geSuiteNom;
        // A continuation carries 9 more name bytes after its three marks, so a long name totals
        // 15.
        e.Nom.assign(reinterpret_cast<const char*>(p + 3), 9);
        return e;
    }
    e.Nom.assign(reinterpret_cast<const char*>(p), 6);
    e.C1 = Mot(p + 6);
    e.C2 = Mot(p + 8);
    e.Debut = Mot(p + 10);
    // C1 = 256 with C2 = 0 cannot be contiguous, because C2 is zero, so it reaches the long-name
    // test.
    if (p[0] == MarqueNom)
        e.Genre = geIgnoree;
    else if (e.C1 == 0 && e.C2 == 0)
        e.Genre = geRepertoire;
    else if (e.C1 != 0 && e.C2 != 0)
        e.Genre = geContigue;
    else if (e.C1 == 256 && e.C2 == 0)
        e.Genre = geTtx;
    else
        e.Genre = geChainee;
    return e;
}

// Writes 6 name bytes and then three little-endian words; nom6 must hold at least 6 bytes.
void PoseEntree(uint8_t* p, const std::string& nom6, int32_t c1, int32_t c2, int32_t debut) {
    std::memcpy(p, nom6.data(), 6);
    PoseMot(p + 6, c1);
    PoseMot(p + 8, c2);
    PoseMot(p + 10, debut);
}

// Cuts to n bytes or pads with spaces: Cadre("AB", 6) is "AB" followed by four spaces.
std::string Cadre(const std::string& nom, size_t n) {
    std::string r = nom.substr(0, n);
    r.resize(n, ' ');
    return r;
}

std::string Endommage(const std::string& quoi) { return "Disque endommag\u00e9 : " + quoi; }

std::string NomRep(const std::string& octets) { return NomAffichable(NomSansEspaces(octets)); }

// The pending first part of a long name, while walking.
struct TDebutTtx {
    // C3 holds the first part's start sector, its Debut word.
    bool Present = false;
    std::string Nom;
    int32_t C1 = 0, C2 = 0, C3 = 0;
};

std::string LigneFichier(const std::string& nom, const std::string& blancs, int32_t c1, int32_t c2,
                         int32_t debut) {
    return NomAffichable(nom) + blancs + Format("%.5d  %.5d  %.5d ", c1, c2, debut);
}

} // namespace

// ---------------------------------------------------------------- names

std::string OctetsEnTexte(std::string_view octets) {
    // Each byte is taken as a code point below 0x100: 0xE9 becomes C3 A9 and ASCII stays one byte.
    std::string r;
    for (unsigned char c : octets) {
        if (c < 0x80) {
            r += char(c);
        } else {
            r += char(0xC0 | (c >> 6));
            r += char(0x80 | (c & 0x3F));
        }
    }
    return r;
}

std::string NomAffichable(std::string_view octets) {
    std::string r;
    for (const char c : octets) {
        const uint8_t b = uint8_t(c);
        // Printable ASCII is shown unchanged.
        if (b >= 0x20 && b < 0x7F) {
            r += c;
            continue;
        }
        // Below 0x20 and at 0x7F the machine draws frame pieces, accented
        // letters and a shaded block. From 0xA0 the character of the same
        // code, as the export names host files (one column: the listing
        // stays aligned). The machine's line controls and 0x80 to 0x9F
        // (control codes on a terminal) have no character of their own.
        const char32_t vu = b < 0x80 ? TraduitZorvCourier(b) : b;
        // A byte of 0x80 to 0x9F, or one whose machine character falls below 0xA0, is shown as an
        // escape: 0x85 becomes "\x85".
        if (vu >= 0xA0)
            r += EnUtf8(vu);
        else
            r += Format("\\x%02X", unsigned(b));
    }
    return r;
}

std::string TexteEnOctets(std::string_view texte) {
    std::string r;
    for (size_t i = 0; i < texte.size();) {
        const uint8_t c = uint8_t(texte[i]);
        // Length of the UTF-8 sequence from its lead byte; a lead byte from 0xF8 up is reset to
        // one byte on the next line.
        size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c >= 0xF8) n = 1;
        // Payload bits of the lead byte, as in CaracteresStockables.
        uint32_t code = n == 1 ? c : c & (0x7F >> n);
        bool ok = n > 1 ? i + n <= texte.size() : true;
        for (size_t k = 1; ok && k < n; ++k) {
            const uint8_t s = uint8_t(texte[i + k]);
            ok = (s & 0xC0) == 0x80;
            code = code << 6 | (s & 0x3F);
        }
        // A truncated sequence, or one with a bad continuation, falls back to its lead byte taken
        // raw, and decoding resumes at the next byte.
        if (!ok) {
            n = 1;
            code = c;
        }
        // Only the low 8 bits are stored, so a code point above 0xFF would be cut; the import
        // rejects such names beforehand.
        r += char(uint8_t(code));
        i += n;
    }
    return r;
}

std::string NomCadre(std::string_view nom, size_t longueur) {
    // Host text to a stored name: uppercased, converted to bytes, then cut or padded to the given
    // length.
    return Cadre(TexteEnOctets(EnMajuscules(nom)), longueur);
}

std::string NomSansEspaces(std::string_view octets) {
    // Bytes up to 0x20 are trimmed at both ends, so control bytes go as well as spaces.
    size_t debut = 0, fin = octets.size();
    while (debut < fin && uint8_t(octets[debut]) <= 0x20) ++debut;
    while (fin > debut && uint8_t(octets[fin - 1]) <= 0x20) --fin;
    return std::string(octets.substr(debut, fin - debut));
}

// ---------------------------------------------------------------- header

void TSystemeFichiers::LitEntete(uint8_t* tampon) { FSecteurs.Lit(1, tampon); }

bool TSystemeFichiers::DisqueFormate() {
    if (!Present()) return false;
    uint8_t t[TailleSecteur];
    LitEntete(t);
    // Only the low 6 bits of the header's first byte are compared; the top two bits do not affect
    // the test.
    return (t[0] & 0x3F) == 0x0A;
}

int32_t TSystemeFichiers::NumeroDuDisque() {
    if (!Present()) return -1;
    uint8_t t[TailleSecteur];
    LitEntete(t);
    // Disk number: the little-endian word at bytes 1 and 2 of the header.
    return Mot(t + 1);
}

int32_t TSystemeFichiers::PremierSecteurLibre() {
    if (!Present()) return -1;
    uint8_t t[TailleSecteur];
    LitEntete(t);
    // First free sector: the little-endian word at bytes 3 and 4, where all new data is placed.
    return Mot(t + 3);
}

// Read-modify-write of sector 1, so the rest of the header and any catalogue entries it holds are
// kept.
void TSystemeFichiers::EcritSecteurLibre(int32_t libre) {
    uint8_t t[TailleSecteur];
    LitEntete(t);
    PoseMot(t + 3, libre);
    FSecteurs.Ecrit(1, t);
}

bool TSystemeFichiers::SecteurLibreValide() {
    const int32_t libre = PremierSecteurLibre();
    // Valid from the catalogue's last sector number through the disk's sector count; NbSecteurs
    // itself is accepted as a full disk.
    if (libre >= FSecteurs.NbSecteursCatal() && libre <= FSecteurs.NbSecteurs()) return true;
    SignaleDommage(Endommage(Format("le secteur libre de l'en-t\u00eate (%d) n'est pas entre le secteur %d "
                                    "et le secteur %d",
                                    libre, FSecteurs.NbSecteursCatal(), FSecteurs.NbSecteurs())));
    return false;
}

void TSystemeFichiers::SignaleDommage(const std::string& texte) {
    // The same text is shown only once for the life of this object, however many walks meet the
    // same damage.
    if (!FDommagesVus.insert(texte).second) return;
    FDommages.push_back(texte);
    FDialogue.Message(texte);
}

// ---------------------------------------------------------------- walker

void TSystemeFichiers::LitObserve(int32_t secteur, uint8_t* tampon, const std::string& repertoire) {
    FSecteurs.Lit(secteur, tampon);
    // The observer learns each catalogue or directory sector read, together with the directory it
    // belongs to, empty at catalogue level.
    if (ObservateurSecteur) ObservateurSecteur(secteur, repertoire);
}

bool TSystemeFichiers::ParcourtCatalogue(const TRappelCatal& rappel) {
    if (!Present()) return false;
    bool stop = false;
    // Once the callback returns true it is not called again, but the walk still runs to its end
    // and still reports damage.
    auto appelle = [&](const TAppelCatal& a) {
        if (!stop) stop = rappel(a);
    };
    // The catalogue may not extend beyond its reserved sectors, nor beyond the disk.
    const int32_t dernier = std::min(FSecteurs.NbSecteursCatal(), FSecteurs.NbSecteurs());
    // One record shared by all directories, so two directories sharing a sector, or a loop of
    // links, are caught.
    std::vector<bool> vus; // sectors of directory lists, over the whole walk
    uint8_t t[TailleSecteur];
    // The catalogue's entries begin at position 5 of sector 1, after the header's five bytes.
    int32_t secteur = 1, position = 5;
    LitObserve(secteur, t, {});
    for (;;) {
        const uint8_t b = t[position];
        if (b == MarqueFin) break;
        // The rest of this sector is unused; the catalogue continues at position 0 of the next
        // sector.
        if (b == MarqueSuite) {
            if (secteur >= dernier) {
                SignaleDommage(Endommage(Format("le catalogue continue apr\u00e8s le secteur %d, "
                                                "son dernier secteur",
                                                secteur)));
                return stop;
            }
            ++secteur;
            position = 0;
            LitObserve(secteur, t, {});
            continue;
        }
        // An entry that would cross the sector's end is damage; the walk stops there without any
        // geFinCatal, so nothing can be added.
        if (position + TailleEntree > TailleSecteur) {
            SignaleDommage(Endommage(Format("secteur %d du catalogue, position %d : entr\u00e9e coup\u00e9e "
                                            "par la fin du secteur",
                                            secteur, position)));
            return stop;
        }
        TAppelCatal e = LitEntree(t + position);
        e.Secteur = secteur;
        e.Position = position;
        appelle(e);
        // A directory's contents are reported right after its entry and before the next catalogue
        // entry.
        if (e.Genre == geRepertoire) ParcourtRepertoire(e, vus, appelle);
        position += TailleEntree;
    }
    // The end mark's place, where AjouteEntreeCatal writes the next entry.
    TAppelCatal fin;
    fin.Genre = geFinCatal;
    fin.Secteur = secteur;
    fin.Position = position;
    appelle(fin);
    return stop;
}

void TSystemeFichiers::ParcourtRepertoire(const TAppelCatal& entree, std::vector<bool>& vus,
                                          const std::function<void(const TAppelCatal&)>& appelle) {
    const int32_t n = FSecteurs.NbSecteurs();
    const std::string& rep = entree.Nom;
    // Sized once, on the first directory of the walk, with one slot per sector number from 1 to n.
    if (vus.empty()) vus.assign(size_t(n) + 1, false);
    int32_t secteur = entree.Debut;
    // A damaged directory reports no geFinRep, so no file can be added to it.
    if (secteur < 1 || secteur > n) {
        SignaleDommage(Endommage(Format("le r\u00e9pertoire %s commence au secteur %d, hors du disque",
                                        NomRep(rep).c_str(), secteur)));
        return;
    }
    if (vus[size_t(secteur)]) {
        SignaleDommage(Endommage(Format("le r\u00e9pertoire %s commence au secteur %d, d\u00e9j\u00e0 lu "
                                        "pour un autre r\u00e9pertoire",
                                        NomRep(rep).c_str(), secteur)));
        return;
    }
    uint8_t t[TailleSecteur];
    vus[size_t(secteur)] = true;
    LitObserve(secteur, t, rep);
    int32_t position = 0;
    for (;;) {
        const uint8_t b = t[position];
        if (b == MarqueFin) break;
        // A link mark with fewer than two bytes after it is not taken as a link; it then fails as
        // an entry cut by the sector's end.
        if (b == MarqueLien && position + 2 < TailleSecteur) {
            // The next list sector is big-endian; for example bytes 0x01 0x2C give sector 300.
            const int32_t suivant = int32_t(t[position + 1]) << 8 | t[position + 2];
            const char* faute = suivant < 1 || suivant > n ? "hors du disque"
                                : vus[size_t(suivant)]     ? "d\u00e9j\u00e0 lu"
                                                           : nullptr;
            if (faute) {
                SignaleDommage(Endommage(Format("le r\u00e9pertoire %s est li\u00e9 au secteur %d, %s "
                                                "(lien du secteur %d)",
                                                NomRep(rep).c_str(), suivant, faute, secteur)));
                return;
            }
            secteur = suivant;
            vus[size_t(secteur)] = true;
            LitObserve(secteur, t, rep);
            position = 0;
            continue;
        }
        // Entries in a list follow one another every 12 bytes until a MarqueFin or a link.
        if (position + TailleEntree > TailleSecteur) {
            SignaleDommage(Endommage(Format("secteur %d du r\u00e9pertoire %s, position %d : entr\u00e9e "
                                            "coup\u00e9e par la fin du secteur",
                                            secteur, NomRep(rep).c_str(), position)));
            return;
        }
        TAppelCatal e = LitEntree(t + position);
        // Every entry of a directory is reported as geDansRep whatever its C1 and C2, with its
        // directory's name attached.
        e.Genre = geDansRep;
        e.Secteur = secteur;
        e.Position = position;
        e.Repertoire = rep;
        appelle(e);
        position += TailleEntree;
    }
    // Where AjouteEntreeRep writes the next entry of this directory.
    TAppelCatal fin;
    fin.Genre = geFinRep;
    fin.Secteur = secteur;
    fin.Position = position;
    fin.Repertoire = rep;
    appelle(fin);
}

// ---------------------------------------------------------------- files

bool TSystemeFichiers::SuitChaine(int32_t debut, const std::string& nom, const TVisiteurSecteur& visiteur) {
    const int32_t n = FSecteurs.NbSecteurs();
    if (debut < 1 || debut > n) {
        SignaleDommage(Endommage(Format("le fichier %s commence au secteur %d, hors du disque",
                                        NomAffichable(nom).c_str(), debut)));
        return false;
    }
    // Sectors already read in this chain, to stop on a loop.
    std::vector<bool> vus(size_t(n) + 1, false);
    uint8_t t[TailleSecteur];
    for (int32_t s = debut;;) {
        vus[size_t(s)] = true;
        FSecteurs.Lit(s, t);
        visiteur(s, t);
        // The visitor has already seen the last sector when the chain ends; MarqueSuite in byte 0
        // ends it.
        if (t[0] == MarqueSuite) return true;
        // Big-endian link to the next sector: bytes 0x00 0x29 give sector 41.
        const int32_t suivant = int32_t(t[0]) << 8 | t[1];
        const char* faute = suivant < 1 || suivant > n ? "hors du disque"
                            : vus[size_t(suivant)]     ? "d\u00e9j\u00e0 lu dans ce fichier"
                                                       : nullptr;
        if (faute) {
            SignaleDommage(
                Endommage(Format("le fichier %s est li\u00e9 au secteur %d, %s (lien du secteur %d)",
                                 NomAffichable(nom).c_str(), suivant, faute, s)));
            return false;
        }
        s = suivant;
    }
}

bool TSystemeFichiers::SuitContigu(int32_t debut, int64_t nombre, const std::string& nom,
                                   const TVisiteurSecteur& visiteur) {
    const int32_t n = FSecteurs.NbSecteurs();
    // Last sector of the run: debut 10 with 3 sectors ends at 12.
    const int64_t fin = int64_t(debut) + nombre - 1;
    const bool dedans = debut >= 1 && fin <= n;
    if (!dedans)
        SignaleDommage(
            Endommage(Format("le fichier %s (secteurs %d \u00e0 %lld) sort du disque de %d secteurs",
                             NomAffichable(nom).c_str(), debut, (long long)fin, n)));
    uint8_t t[TailleSecteur];
    // A run partly outside the disk is reported, and the part that lies on the disk is still
    // visited.
    for (int64_t s = std::max<int64_t>(debut, 1); s <= std::min<int64_t>(fin, n); ++s) {
        FSecteurs.Lit(int32_t(s), t);
        visiteur(int32_t(s), t);
    }
    return dedans;
}

// ---------------------------------------------------------------- entries

int32_t TSystemeFichiers::DebutDonnees() {
    // The lowest start sector of any entry, or the free sector when it is lower. Start words below
    // 1 are ignored.
    int32_t debut = PremierSecteurLibre();
    ParcourtCatalogue([&](const TAppelCatal& a) {
        switch (a.Genre) {
        case geChainee:
        case geContigue:
        case geTtx:
        case geRepertoire:
        case geDansRep:
            // Directories count through their list sector, and files inside directories through
            // their own start.
            if (a.Debut >= 1) debut = std::min(debut, a.Debut);
            break;
        default: break;
        }
        return false;
    });
    return debut;
}

bool TSystemeFichiers::SecteurCatalLibre(int32_t secteur) {
    // Data grows up from the first allocated sector; the catalogue may not
    // run into it, nor into the sector the next allocation takes.
    return secteur <= FSecteurs.NbSecteursCatal() && secteur < DebutDonnees();
}

bool TSystemeFichiers::AjouteEntreeCatal(const std::string& nom, int32_t secteur, int32_t position,
                                         int32_t c1, int32_t c2) {
    // The refusal reason is reset so that DernierRefus describes this call only.
    FRefus = reAucun;
    // A name of exactly 15 bytes is written as an entry plus a continuation entry.
    const bool long15 = nom.size() == 15;
    const int32_t libre = PremierSecteurLibre();
    const bool repertoire = c1 == 0 && c2 == 0;
    // A directory needs its empty entry list at the free sector: test before
    // anything is written, so that no entry ever points outside the disk.
    if (repertoire && libre >= FSecteurs.NbSecteurs()) {
        FRefus = reDisquePlein;
        return false;
    }
    // Past 243, or past 231 for a long name, the entry, its continuation and the end mark go at
    // the start of the next catalogue sector. That sector must lie in the catalogue and below all
    // data.
    const bool suite = position > (long15 ? 231 : 243);
    if (suite && !SecteurCatalLibre(secteur + 1)) {
        FRefus = reCatalPlein;
        return false;
    }
    // The entry (and its continuation) followed by the end mark.
    uint8_t entree[2 * TailleEntree + 1] = {};
    // A new entry starts at the free sector. A file's data is written there by the caller
    // afterwards, and a directory gets its list there below.
    PoseEntree(entree, Cadre(nom, 6), c1, c2, libre);
    int32_t longueur = TailleEntree;
    if (long15) {
        entree[12] = entree[13] = entree[14] = MarqueNom;
        std::memcpy(entree + 15, nom.data() + 6, 9);
        longueur += TailleEntree;
    }
    // The end mark travels with the entry, so the list stays terminated after the write.
    entree[longueur] = MarqueFin;
    if (repertoire) { // its list first: the entry never points at a stale sector
        uint8_t liste[TailleSecteur] = {MarqueFin};
        FSecteurs.Ecrit(libre, liste);
        EcritSecteurLibre(libre + 1);
    }
    uint8_t t[TailleSecteur] = {};
    if (suite) {
        // The new sector is written before the mark that leads to it.
        std::memcpy(t, entree, size_t(longueur) + 1);
        FSecteurs.Ecrit(secteur + 1, t);
        FSecteurs.Lit(secteur, t);
        t[position] = MarqueSuite;
    } else {
        FSecteurs.Lit(secteur, t); // after the header's update, when it is this sector
        std::memcpy(t + position, entree, size_t(longueur) + 1);
    }
    FSecteurs.Ecrit(secteur, t);
    return true;
}

bool TSystemeFichiers::AjouteEntreeRep(const std::string& nom, int32_t secteur, int32_t position, int32_t c1,
                                       int32_t c2) {
    // Start of the new entry. It moves one sector up when a list sector is taken for a link.
    int32_t libre = PremierSecteurLibre();
    uint8_t t[TailleSecteur];
    // Past 240 the link and its two bytes still fit, but a 12-byte entry with its end mark might
    // not, so the list continues in a new sector.
    if (position > 240) {
        if (libre < 1 || libre >= FSecteurs.NbSecteurs()) {
            FDialogue.Message("Le catalogue est plein");
            return false;
        }
        // The new list sector is written before the link that reaches it, and the header moves
        // past it.
        std::memset(t, 0, sizeof t);
        FSecteurs.Ecrit(libre, t);
        EcritSecteurLibre(libre + 1);
        FSecteurs.Lit(secteur, t);
        // The link to the new sector is big-endian, as ParcourtRepertoire reads it.
        t[position] = MarqueLien;
        t[position + 1] = uint8_t(libre >> 8);
        t[position + 2] = uint8_t(libre);
        FSecteurs.Ecrit(secteur, t);
        secteur = libre;
        ++libre;
        position = 0;
    }
    FSecteurs.Lit(secteur, t);
    // The entry's start is the free sector, already moved past a new list sector if one was taken.
    PoseEntree(t + position, Cadre(nom, 6), c1, c2, libre);
    t[position + TailleEntree] = MarqueFin;
    FSecteurs.Ecrit(secteur, t);
    return true;
}

bool TSystemeFichiers::CreeRepertoire(const std::string& nom) {
    bool cree = false;
    ParcourtCatalogue([&](const TAppelCatal& a) {
        // Only the catalogue's end mark is used; the callback returns true to stop once the
        // directory is created.
        if (a.Genre != geFinCatal) return false;
        cree = AjouteEntreeCatal(nom, a.Secteur, a.Position, 0, 0);
        if (!cree) FDialogue.Message("Cr\u00e9ation impossible du r\u00e9pertoire " + NomAffichable(nom));
        return cree;
    });
    return cree;
}

bool TSystemeFichiers::FichierExiste(const std::string& repertoire, const std::string& nom) {
    bool trouve = false;
    std::string debutLong; // first 6 characters of a long name awaiting its continuation
    ParcourtCatalogue([&](const TAppelCatal& a) {
        switch (a.Genre) {
        case geChainee:
        case geContigue:
        case geRepertoire:
        // Names are compared as stored bytes, so the caller passes framed names. Entries inside
        // directories carry their directory's name and match only with it.
        case geDansRep: trouve = a.Repertoire == repertoire && a.Nom == nom; break;
        case geSuiteNom: // a long name: its two parts together
            trouve = !debutLong.empty() && repertoire.empty() && debutLong + a.Nom == nom;
            break;
        default: break;
        }
        // The first part of a long name is kept for one step only: it matches only when its
        // continuation comes next.
        debutLong = a.Genre == geTtx ? a.Nom : std::string();
        return trouve;
    });
    return trouve;
}

bool TSystemeFichiers::RepertoireExiste(const std::string& nom) {
    bool trouve = false;
    ParcourtCatalogue([&](const TAppelCatal& a) {
        // The directory's own entry counts too: a directory whose list is
        // damaged still exists and must not be created twice.
        trouve = a.Repertoire == nom || (a.Genre == geRepertoire && a.Nom == nom);
        return trouve;
    });
    return trouve;
}

bool TSystemeFichiers::FormatInconditionnel() {
    if (FSecteurs.Etat() != 1) return false;
    FSecteurs.Efface();
    const int32_t catal = FSecteurs.NbSecteursCatal();
    uint8_t t[TailleSecteur] = {0x0A, 0x00, 0x00, uint8_t(catal), uint8_t(catal >> 8), MarqueFin};
    return FSecteurs.Ecrit(1, t);
}

// ---------------------------------------------------------------- listing

std::vector<TEntreeListee> TSystemeFichiers::EntreesCatalogue() {
    std::vector<TEntreeListee> r;
    TDebutTtx ttx;
    // Each listed entry keeps its stored name, its trimmed export name, its directory, C1, C2 and
    // start.
    auto ajoute = [&](TGenreEntree genre, const std::string& nom, std::string nomExport, const std::string& rep,
                      int32_t c1, int32_t c2, int32_t debut) {
        r.push_back({genre, nom, std::move(nomExport), rep, c1, c2, debut});
    };
    auto vide = [&] { // a first part that no continuation followed is listed alone
        if (ttx.Present) ajoute(geTtx, ttx.Nom, NomSansEspaces(ttx.Nom), {}, ttx.C1, ttx.C2, ttx.C3);
        ttx = {};
    };
    ParcourtCatalogue([&](const TAppelCatal& a) {
        switch (a.Genre) {
        case geChainee:
        case geContigue:
            vide();
            ajoute(a.Genre, a.Nom, NomSansEspaces(a.Nom), {}, a.C1, a.C2, a.Debut);
            break;
        case geTtx:
            vide();
            // A long name's first part is held until the next entry shows whether it is continued.
            ttx = {true, a.Nom, a.C1, a.C2, a.Debut};
            break;
        case geSuiteNom:
            // The export trims the first part on its own, then the whole name.
            if (ttx.Present)
                ajoute(geTtx, ttx.Nom + a.Nom, NomSansEspaces(NomSansEspaces(ttx.Nom) + a.Nom), {}, ttx.C1, ttx.C2,
                       ttx.C3);
            ttx = {};
            break;
        case geRepertoire:
            vide();
            ajoute(geRepertoire, a.Nom, NomSansEspaces(a.Nom), {}, 0, 0, a.Debut);
            break;
        // Entries in a directory never flush a pending first part: a directory's own entry has
        // already done so.
        case geDansRep: ajoute(geDansRep, a.Nom, NomSansEspaces(a.Nom), a.Repertoire, a.C1, a.C2, a.Debut); break;
        case geFinCatal: vide(); break;
        default: break;
        }
        return false;
    });
    return r;
}

std::string LigneCatalogue(const TEntreeListee& e) {
    switch (e.Genre) {
    // Directory lines show their list sector in place of C1 and C2.
    case geRepertoire: return NomAffichable(e.Nom) + Format("   ...................... %.5d", e.Debut);
    case geDansRep: return "  " + LigneFichier(e.Nom, std::string(10, ' '), e.C1, e.C2, e.Debut);
    default: // a long name takes the room of the blanks after a short one
        // The name and its blanks always take 18 columns: 6 + 12 for a short name, 15 + 3 for a
        // long one, and 2 + 6 + 10 inside a directory.
        return LigneFichier(e.Nom, std::string(e.Nom.size() > 6 ? 3 : 12, ' '), e.C1, e.C2, e.Debut);
    }
}

TCatalogueAffiche TSystemeFichiers::AfficheCatalogue() {
    TCatalogueAffiche r;
    if (!Present()) return r;
    r.Disque = true;
    if (!DisqueFormate()) {
        r.Legende = "  Disque non format\u00e9";
        return r;
    }
    r.Formate = true;
    r.Legende = Format(" Disque : %.5d      Secteur libre : %.5d", NumeroDuDisque(), PremierSecteurLibre());
    // What the import accepts: a file ends before the disk's last sector; a
    // next free sector outside the data area takes nothing.
    const int32_t libre = PremierSecteurLibre(), n = FSecteurs.NbSecteurs();
    // The last sector is never given to a file, so with libre = 100 and n = 400 the count is 299.
    // A free sector outside the data area counts as none.
    r.SecteursLibres = libre >= FSecteurs.NbSecteursCatal() && libre < n ? n - 1 - libre : 0;
    r.Entrees = EntreesCatalogue();
    for (const TEntreeListee& e : r.Entrees) r.Lignes.push_back(LigneCatalogue(e));
    return r;
}

std::string TextePlaceLibre(const TCatalogueAffiche& c) {
    if (!c.Formate) return {};
    // Whole kilobytes, with the remainder dropped.
    return "Place libre : " + NombreFr(int64_t(c.SecteursLibres) * TailleSecteur / 1024) + " Ko";
}
