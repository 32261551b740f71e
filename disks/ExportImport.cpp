/*
 * Exports a disk's catalogue to host files and imports host files back onto the disk. The host
 * name carries the disk name, escaped with %XX, and the two catalogue words C1 and C2, as
 * NAME_C1_C2. Export lists the catalogue through TSystemeFichiers::EntreesCatalogue and hands each
 * entry to TExport. TExport reads the entry's sectors as a chain or as a contiguous run and
 * creates the host file relative to folder descriptors opened once. Import visits the sub-folders
 * of the chosen folder first, as disk directories, and then its plain files. Each file is checked
 * in ImporteUn, which fills FIgnores and FNomsImportes. ImporteOctets then checks room, adds the
 * catalogue or directory entry and writes the sectors from the header's free sector onward.
 */
#include "disks/ExportImport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/DossierHote.h"
#include "core/Fichiers.h"
#include "core/Nombres.h"
#include "core/Texte.h"
#include "disks/FichierImage.h"

namespace {

constexpr int32_t DonneesChaine = 253; // data bytes of a chained sector

// Bytes escaped as %XX in host names: controls, DEL, both path separators, and '%' itself so that
// decoding is unambiguous.
bool AEchapper(uint8_t c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%'; }

// Temporaries of the export: ".NAME_C1_C2.XXXXXX".
bool NomExporte(const std::string& base) { return DecodeNomHote(base).Valide; }

// Division rounded up for non-negative a and positive b, for example Plafond(506, 253) = 2 and
// Plafond(507, 253) = 3.
int64_t Plafond(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The export of the catalogue's listing. Every file is created relative to
// the folder descriptors opened at the start, never through a link: a
// sub-folder swapped for a link meanwhile cannot lead a file (or a
// temporary) elsewhere.
class TExport {
public:
    // FRacine is opened once here and every later file of this export is created through it or
    // through a sub-folder opened from it.
    TExport(TExportImport& ei, TSystemeFichiers& fs, IDialogue& dlg)
        : FEi(ei), FFs(fs), FDlg(dlg), FRacine(TDossierHote::Ouvre(ei.RepExport)) {
        // Leftover temporaries from an interrupted export are removed, but only those whose name
        // decodes as NAME_C1_C2.
        FRacine.NettoieTemporaires(NomExporte);
    }

    // One entry of the catalogue's listing: a directory is its sub-folder
    // (made when missing), a file goes into its directory's.
    void Exporte(const TEntreeListee& e) {
        // Only catalogue-level entries can be contiguous; a directory entry just makes its folder.
        // Chained files, first parts of long names and files inside directories all go through
        // Chaine with their Repertoire, which is empty at catalogue level.
        switch (e.Genre) {
        case geRepertoire: SousDossier(e.Nom); break;
        case geContigue: Contigu(e.NomExport, e.C1, e.C2, e.Debut); break;
        default: Chaine(e.NomExport, e.Repertoire, e.C1, e.C2, e.Debut); break;
        }
    }

    // One file of the catalogue view, named and placed as the whole export
    // would; nothing when its directory's sub-folder cannot be made.
    void ExporteUn(const TEntreeListee& e) {
        // The sub-folder is made first so that a failure is reported once, by SousDossier, and no
        // file is attempted.
        if (!e.Repertoire.empty() && !SousDossier(e.Repertoire)) return;
        Exporte(e);
    }

private:
    // A directory whose name is all blanks gets "%20", so it never maps onto the export folder
    // itself.
    static std::string NomSousDossier(const std::string& rep) {
        const std::string n = NomHoteSur(NomSansEspaces(rep));
        return n.empty() ? "%20" : n;
    }

    // The host folder of a disk directory, made when missing; a folder
    // already there is used, anything else (a link, a file) is refused.
    const TDossierHote* SousDossier(const std::string& rep) {
        // Each directory is opened at most once per export, and failures are cached too: a folder
        // that cannot be made is reported once, not once per file.
        auto it = FSous.find(rep);
        if (it == FSous.end()) {
            it = FSous.emplace(rep, FRacine.Sous(NomSousDossier(rep), true)).first;
            const TDossierHote& d = it->second;
            if (d.Ouvert())
                d.NettoieTemporaires(NomExporte);
            else
                FDlg.Message("Impossible de cr\u00e9er le sous-r\u00e9pertoire : " + FEi.RepExport +
                             NomSousDossier(rep) + Raison(d.Erreur()));
        }
        // Null means the folder could not be made or opened; callers then skip the file.
        return it->second.Ouvert() ? &it->second : nullptr;
    }

    // Turns an errno from opening a folder into a French reason; ELOOP is how a refused link shows
    // up.
    static std::string Raison(int err) {
        if (err == ELOOP) return " (c'est un lien symbolique, jamais suivi)";
        if (err == ENOTDIR || err == EEXIST) return " (le nom est pris par un fichier)";
        return " (" + RaisonHoteFr(err) + ")";
    }

    void Chaine(const std::string& nom, const std::string& rep, int32_t c1, int32_t c2, int32_t debut) {
        // Chained data comes out as 253 bytes per sector, so the host file's size is a multiple of
        // 253, including the unused tail of the last sector.
        Ecrit(NomHoteExport(nom, c1, c2), rep, OctetsChaine(FFs, debut, rep, nom));
    }

    void Contigu(const std::string& nom, int32_t c1, int32_t c2, int32_t debut) {
        // Contiguous files only exist at catalogue level, hence the empty directory. The export
        // holds whole sectors, not exactly C1 × C2 bytes.
        Ecrit(NomHoteExport(nom, c1, c2), {}, OctetsContigu(FFs, debut, c1, c2, nom));
    }

    void Ecrit(const std::string& base, const std::string& rep, const std::vector<uint8_t>& donnees) {
        // This path is only used in messages; the file itself is created by name inside the open
        // folder.
        const std::string chemin = FEi.RepExport + (rep.empty() ? base : NomSousDossier(rep) + "/" + base);
        const TDossierHote* dossier = rep.empty() ? &FRacine : SousDossier(rep);
        if (!dossier || !dossier->Ouvert()) {
            FDlg.Message("Impossible de cr\u00e9er le fichier : " + chemin +
                         (dossier ? Raison(dossier->Erreur()) : std::string(" (pas de sous-r\u00e9pertoire)")));
            return;
        }
        bool existe = false;
        int err = 0;
        // CreeFichier sets existe when the name is already taken, so an earlier export is never
        // overwritten. Only a successful creation counts.
        if (dossier->CreeFichier(base, donnees.data(), donnees.size(), existe, err)) {
            ++FEi.NbExport;
            return;
        }
        FDlg.Message(existe ? "Le fichier : " + chemin + " Existe d\u00e9j\u00e0"
                            : "Impossible de cr\u00e9er le fichier : " + chemin + " (" + RaisonHoteFr(err) + ")");
    }

    TExportImport& FEi;
    TSystemeFichiers& FFs;
    IDialogue& FDlg;
    TDossierHote FRacine;
    std::map<std::string, TDossierHote> FSous;
};

} // namespace

// %.5u pads each word to five digits: "PROG" with C1 = 12 and C2 = 0 gives "PROG_00012_00000".
std::string NomHoteExport(const std::string& nom, int32_t c1, int32_t c2) {
    return Format("%s_%.5u_%.5u", NomHoteSur(nom).c_str(), unsigned(c1), unsigned(c2));
}

std::vector<uint8_t> OctetsChaine(TSystemeFichiers& fs, int32_t debut, const std::string& repertoire,
                                  const std::string& nom) {
    std::vector<uint8_t> donnees;
    const std::string qui = repertoire.empty() ? nom : NomSansEspaces(repertoire) + "/" + nom;
    // Each visited sector contributes bytes 2 to 254; the first two bytes are the link to the next
    // sector.
    fs.SuitChaine(debut, qui, [&](int32_t, const uint8_t* t) {
        donnees.insert(donnees.end(), t + 2, t + 2 + DonneesChaine);
    });
    return donnees;
}

std::vector<uint8_t> OctetsContigu(TSystemeFichiers& fs, int32_t debut, int32_t c1, int32_t c2,
                                   const std::string& nom) {
    // Number of whole sectors covering C1 × C2 bytes, computed in 64 bits because the product of
    // two 16-bit words can exceed int32_t.
    const int64_t nombre = Plafond(int64_t(c1) * c2, TailleSecteur);
    std::vector<uint8_t> donnees; // at most the whole disk, whatever the entry says
    // The reservation is clamped so that a corrupt entry with a huge C1 × C2 cannot allocate more
    // than the disk. SuitContigu also stops at the disk's end.
    donnees.reserve(size_t(std::clamp<int64_t>(nombre, 0, fs.Secteurs().NbSecteurs())) * TailleSecteur);
    fs.SuitContigu(debut, nombre, nom,
                   [&](int32_t, const uint8_t* t) { donnees.insert(donnees.end(), t, t + TailleSecteur); });
    return donnees;
}

// Escapes each byte that AEchapper selects, so "A/B" becomes "A%2FB". Other bytes are kept, and
// bytes 0x80 and above later become two-byte UTF-8 through OctetsEnTexte.
std::string NomHoteSur(const std::string& octets) {
    std::string r;
    for (char c : octets)
        if (AEchapper(uint8_t(c)))
            r += Format("%%%02X", unsigned(uint8_t(c)));
        else
            r += c;
    // "." and ".." would name the current or parent folder, so every dot is escaped: ".." becomes
    // "%2E%2E".
    if (r == "." || r == "..") {
        std::string points;
        for (size_t i = 0; i < r.size(); ++i) points += "%2E";
        r = points;
    }
    return OctetsEnTexte(r);
}

std::string DecodeEchappements(const std::string& texte) {
    std::string r;
    for (size_t i = 0; i < texte.size(); ++i) {
        // A '%' is decoded only when two characters follow it and both are hex digits. "%4" at the
        // end, or "%G1", is kept literally.
        const int h = i + 2 < texte.size() && texte[i] == '%' ? ValeurHexa(texte[i + 1]) : -1;
        const int l = h >= 0 ? ValeurHexa(texte[i + 2]) : -1;
        if (l >= 0) {
            // The decoded byte goes through OctetsEnTexte, so %E9 yields the two-byte UTF-8 form
            // of that byte rather than a raw byte.
            r += OctetsEnTexte(std::string(1, char(h * 16 + l)));
            i += 2;
        } else {
            r += texte[i];
        }
    }
    return r;
}

TNomHote DecodeNomHote(const std::string& texte) {
    TNomHote r;
    std::string reste = texte, nom;
    // The first '_' ends the name. The text up to the next '_' is C1, and the rest is C2, each
    // limited to 0xFFFF.
    const size_t p = reste.find('_');
    if (p != std::string::npos) {
        nom = reste.substr(0, p);
        reste.erase(0, p + 1);
    }
    const size_t q = reste.find('_');
    if (q != std::string::npos) {
        // For "PROG_00012_00000" the name is "PROG", C1 parses from "00012" as 12, and C2 from
        // "00000" as 0.
        const auto c1 = LitDecimal(reste.substr(0, q), 0xFFFF);
        if (!c1) return r;
        r.C1 = int32_t(*c1);
        reste.erase(0, q + 1);
    }
    const auto c2 = LitDecimal(reste, 0xFFFF);
    if (!c2 || r.C1 < 0) return r; // exactly one "_" leaves C1 unknown: refused
    r.C2 = int32_t(*c2);
    // C1 = 256 with C2 = 0 marks the first part of a long name, so the name is framed to 15 bytes;
    // every other name is framed to 6.
    r.Nom = NomCadre(DecodeEchappements(nom), r.C1 == 256 && r.C2 == 0 ? 15 : 6);
    r.Valide = true;
    return r;
}

// ---------------------------------------------------------------- export

void TExportImport::Exporte(ISecteurs& disque, IDialogue& dialogue) {
    // The count is reset first so that every early return reports no exported file.
    NbExport = 0;
    if (disque.Etat() == 0) return;
    TSecteursTampon secteurs(disque);
    TSystemeFichiers fs(secteurs, dialogue);
    // The formatting check comes before the folder dialog, so nothing is asked for an unformatted
    // disk.
    if (!fs.DisqueFormate()) { // its "catalogue" would be whatever the sectors hold
        dialogue.Message("Le disque n'est pas format\u00e9");
        return;
    }
    const auto dossier = dialogue.ChoisitDossier("S\u00e9lectionnez le dossier de destination", RepExport);
    if (!dossier) return;
    // The chosen folder is remembered, with a trailing separator, so the next dialog starts there
    // and paths can be joined by plain concatenation.
    RepExport = AvecSeparateur(*dossier);
    TExport e(*this, fs, dialogue);
    for (const TEntreeListee& entree : fs.EntreesCatalogue()) e.Exporte(entree);
    dialogue.Information("Fichier(s) export\u00e9(s) : " + std::to_string(NbExport));
}

std::string FormeNomHote() {
    return "Forme attendue : NOM_C1_C2 ou NOM_C1_C2.EXT, C1 et C2 en d\u00e9cimal de 0 \u00e0 " +
           NombreFr(int64_t(0xFFFF)) + " (par exemple PROG_00012_00000.TXT)";
}

bool ExportableSeul(const TEntreeListee& e) {
    // Directories and end marks are excluded; a single file may be at catalogue level or inside a
    // directory.
    return e.Genre == geChainee || e.Genre == geContigue || e.Genre == geTtx || e.Genre == geDansRep;
}

void TExportImport::ExporteFichier(ISecteurs& disque, IDialogue& dialogue, const TEntreeListee& entree) {
    NbExport = 0;
    if (disque.Etat() == 0 || !ExportableSeul(entree)) return;
    TSecteursTampon secteurs(disque);
    TSystemeFichiers fs(secteurs, dialogue);
    if (!fs.DisqueFormate()) {
        dialogue.Message("Le disque n'est pas format\u00e9");
        return;
    }
    const auto dossier = dialogue.ChoisitDossier("S\u00e9lectionnez le dossier de destination", RepExport);
    if (!dossier) return;
    RepExport = AvecSeparateur(*dossier);
    TExport e(*this, fs, dialogue);
    e.ExporteUn(entree);
    dialogue.Information("Fichier(s) export\u00e9(s) : " + std::to_string(NbExport));
}

// ---------------------------------------------------------------- import

bool CaracteresStockables(std::string_view texte) {
    for (size_t i = 0; i < texte.size();) {
        const uint8_t c = uint8_t(texte[i]);
        // Length of the UTF-8 sequence from its lead byte. A stray continuation byte, or a lead
        // byte from 0xF8 up, counts as one byte.
        const size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 && c < 0xE0 ? 2 : 1;
        // The lead byte keeps its payload bits only: 0x1F for n = 2, 0x0F for n = 3, 0x07 for n =
        // 4.
        uint32_t code = n == 1 ? c : c & (0x7F >> n);
        bool ok = i + n <= texte.size();
        for (size_t k = 1; ok && k < n; ++k) {
            ok = (uint8_t(texte[i + k]) & 0xC0) == 0x80;
            code = code << 6 | (uint8_t(texte[i + k]) & 0x3F);
        }
        // Only code points up to 0xFF fit one disk byte: "é" (C3 A9) gives 0xE9 and is accepted,
        // while "€" (E2 82 AC) gives 0x20AC and is refused. A malformed sequence is skipped one
        // byte at a time and accepted.
        if (ok && code > 0xFF) return false;
        i += ok ? n : 1;
    }
    return true;
}

namespace {

std::string Ignore(const std::string& chemin, const std::string& raison) {
    return "Fichier ignor\u00e9 : " + chemin + " (" + raison + ")";
}

// Why a host entry that is no plain file is not read.
std::string RaisonGenre(TGenreHote g) {
    switch (g) {
    case TGenreHote::Lien: return "lien symbolique, jamais suivi";
    case TGenreHote::Special: return "pas un fichier ordinaire : tube, p\u00e9riph\u00e9rique ou socket";
    case TGenreHote::Dossier:
        return "dossier dans un sous-dossier : le disque n'a qu'un niveau de r\u00e9pertoires";
    default: return "a disparu pendant l'import";
    }
}

} // namespace

bool TExportImport::ImporteFichier(TSystemeFichiers& fs, IDialogue& dialogue, const std::string& chemin,
                                   const std::string& repertoire, const std::string& nom, int32_t c1,
                                   int32_t c2) {
    // Read beside its folder, never through a link.
    const TDossierHote dossier = TDossierHote::Ouvre(DossierDe(chemin).empty() ? "." : DossierDe(chemin));
    std::vector<uint8_t> octets;
    int err = 0;
    const TLectureFichier lu =
        dossier.Lit(NomSansDossier(chemin), octets, uint64_t(fs.Secteurs().NbSecteurs()) * TailleSecteur, err);
    // TropGros is passed on, so the refusal for lack of room is worded by ImporteOctets.
    if (lu != TLectureFichier::Ok && lu != TLectureFichier::TropGros) {
        dialogue.Message("Impossible de lire le fichier " + chemin +
                         (err ? " (" + RaisonHoteFr(err) + ")" : std::string()));
        return false;
    }
    // Returns whether the bytes were written onto the disk.
    return ImporteOctets(fs, dialogue, chemin, octets, lu == TLectureFichier::TropGros, repertoire, nom, c1, c2);
}

bool TExportImport::ImporteOctets(TSystemeFichiers& fs, IDialogue& dialogue, const std::string& chemin,
                                  const std::vector<uint8_t>& octets, bool tropGros,
                                  const std::string& repertoire, const std::string& nom, int32_t c1,
                                  int32_t c2) {
    // The target of the current import is recorded in the object's fields before any check.
    NomRepZorv = repertoire;
    NomFicZorv = nom;
    C1FicZorv = c1;
    C2FicZorv = c2;
    ISecteurs& disque = fs.Secteurs();
    const int32_t n = disque.NbSecteurs();
    // Files of a directory are always chained: that is how they are read back.
    const bool contigu = c1 != 0 && c2 != 0 && repertoire.empty();
    // A file read as too big counts as filling the whole disk, so a chained file then fails the
    // room test below.
    const int64_t longueur = tropGros ? int64_t(n) * TailleSecteur : int64_t(octets.size());
    // Sectors claimed by a contiguous entry, from its name's C1 × C2 bytes.
    const int64_t reserve = Plafond(int64_t(c1) * c2, TailleSecteur);
    // A contiguous file is read back as its C1 × C2 bytes: sectors written
    // past them would be reached by no entry.
    if (contigu && !tropGros && Plafond(longueur, TailleSecteur) > reserve) {
        dialogue.Message(Ignore(chemin, Format("%lld octets, plus que les %d \u00d7 %d de son nom",
                                               (long long)longueur, c1, c2)));
        return false;
    }
    // A chained file takes 253 data bytes per sector, at least one. An empty file still gets one
    // sector, and 600 bytes take 3.
    const int64_t besoin = contigu ? reserve : std::max<int64_t>(1, Plafond(longueur, DonneesChaine));
    // Room is tested before the entry is written, so that a refused file
    // leaves no entry behind; a directory may need one more sector for a link.
    if (int64_t(fs.PremierSecteurLibre()) + besoin + (repertoire.empty() ? 0 : 1) >= n) {
        dialogue.Message("Pas assez de place pour importer " + chemin);
        return false;
    }
    bool ajoute = false;
    bool plein = false;
    // The walk reaches each end mark with its sector and position. The callback returns true once
    // an entry is added, so no later end mark triggers a second add.
    fs.ParcourtCatalogue([&](const TAppelCatal& a) {
        if (repertoire.empty() && a.Genre == geFinCatal) {
            ajoute = fs.AjouteEntreeCatal(nom, a.Secteur, a.Position, c1, c2);
            plein = fs.DernierRefus() == reCatalPlein;
        } else if (!repertoire.empty() && a.Genre == geFinRep && a.Repertoire == repertoire) {
            ajoute = fs.AjouteEntreeRep(nom, a.Secteur, a.Position, c1, c2);
        }
        // An entry inside a directory is added only at the end mark of that same directory.
        return ajoute;
    });
    if (!ajoute) {
        dialogue.Message(plein ? "Le catalogue est plein : " + chemin + " n'est pas import\u00e9"
                               : "Impossible de cr\u00e9er le fichier " + NomAffichable(repertoire) + " " +
                                     NomAffichable(nom));
        return false;
    }
    // The free sector is read again after the entry is added, because AjouteEntreeRep may have
    // taken a sector for a directory link. The entry's start sector and this value then agree.
    const int32_t libre = fs.PremierSecteurLibre();
    const size_t pas = contigu ? TailleSecteur : DonneesChaine;
    // All sectors are built zero-filled in one buffer and written in one call.
    std::vector<uint8_t> secteurs(size_t(besoin) * TailleSecteur, 0);
    for (int64_t i = 0; i < besoin; ++i) {
        uint8_t* t = secteurs.data() + size_t(i) * TailleSecteur;
        const size_t debut = size_t(i) * pas;
        // Number of file bytes in sector i; the sectors past the data of a contiguous file stay
        // zero.
        const size_t k = debut < octets.size() ? std::min(pas, octets.size() - debut) : 0;
        // Sectors are consecutive, so each chained sector links to the next number: with libre =
        // 40 and besoin = 3 the links are 41, 42 and then the end mark.
        const int32_t suivant = libre + int32_t(i) + 1;
        if (k > 0) std::memcpy(contigu ? t : t + 2, octets.data() + debut, k);
        if (!contigu) {
            // The link is big-endian; the last sector carries 0xFE in byte 0 as the chain's end.
            t[0] = i + 1 == besoin ? 0xFE : uint8_t(suivant >> 8);
            t[1] = uint8_t(suivant);
        }
    }
    // Data is written before the header's free sector moves past it.
    disque.EcritPlage(libre, int32_t(besoin), secteurs.data());
    fs.EcritSecteurLibre(libre + int32_t(besoin));
    return true;
}

// One entry of a host folder. False when an invalid name ends the import.
bool TExportImport::ImporteUn(TSystemeFichiers& fs, IDialogue& dialogue, const TDossierHote& dossier,
                              const TElementHote& e, const std::string& repertoire) {
    // Folder paths from Chemin end with a separator, so the name is simply appended.
    const std::string chemin = dossier.Chemin() + e.Nom;
    if (e.Genre == TGenreHote::Dossier) { // said for itself: none of what it holds goes onto the disk
        FIgnores.push_back("Dossier ignor\u00e9 : " + chemin + "/ (" + RaisonGenre(e.Genre) +
                           " ; rien de ce qu'il contient n'est import\u00e9)");
        return true;
    }
    if (e.Genre != TGenreHote::Fichier) {
        FIgnores.push_back(Ignore(chemin, RaisonGenre(e.Genre)));
        return true;
    }
    // Only the last extension is dropped, and a leading dot is not an extension:
    // ".PROG_00001_00002" keeps its whole name.
    const size_t point = e.Nom.find_last_of('.');
    const std::string base = point == std::string::npos || point == 0 ? e.Nom : e.Nom.substr(0, point);
    TNomHote h = DecodeNomHote(base);
    // An invalid name stops the whole import. The files ignored so far are shown first so that
    // nothing is lost, and the list is cleared so it is not shown again.
    if (!h.Valide) {
        dialogue.Messages(FIgnores);
        FIgnores.clear();
        dialogue.Messages({"Nom de fichier trop long ou nom invalide : " + chemin, FormeNomHote()});
        return false;
    }
    // The name part is checked as it will be stored, decoded and uppercased, because TexteEnOctets
    // keeps only the low 8 bits of a code point.
    if (!CaracteresStockables(EnMajuscules(DecodeEchappements(base.substr(0, base.find('_')))))) {
        FIgnores.push_back(Ignore(chemin, "un caract\u00e8re du nom ne s'\u00e9crit pas sur le disque"));
        return true;
    }
    // At catalogue level, C1 = C2 = 0 is how LitEntree recognises a directory.
    if (repertoire.empty() && h.C1 == 0 && h.C2 == 0) {
        FIgnores.push_back(Ignore(chemin, "C1 et C2 valent 0 : le disque le prendrait pour un r\u00e9pertoire"));
        return true;
    }
    // Inside a directory only the first 6 bytes are stored, so two long names differing after byte
    // 6 collide in the duplicate test below.
    if (!repertoire.empty()) h.Nom.resize(6); // names are not continued inside directories
    // The duplicate key is the disk name within its directory, mapped to the first host path that
    // took it.
    const std::string cle = repertoire + '/' + h.Nom;
    if (const auto pris = FNomsImportes.find(cle); pris != FNomsImportes.end()) {
        FIgnores.push_back(Ignore(chemin, "m\u00eame nom sur le disque que " + pris->second));
        return true;
    }
    // An existing name is left as it is and not counted.
    if (fs.FichierExiste(repertoire, h.Nom)) return true; // already on the disk: skipped, not counted
    std::vector<uint8_t> octets;
    int err = 0;
    // The file is read again, by name within the open folder, so what is written is what the
    // folder holds now and not what the listing showed.
    const TLectureFichier lu = dossier.Lit(e.Nom, octets, uint64_t(fs.Secteurs().NbSecteurs()) * TailleSecteur, err);
    // Swapped since the listing (for a link, a FIFO, a folder) or gone: said
    // for what it is now.
    if (lu == TLectureFichier::PasOrdinaire || lu == TLectureFichier::Dossier || lu == TLectureFichier::Absent) {
        FIgnores.push_back(Ignore(chemin, RaisonGenre(dossier.Genre(e.Nom))));
        return true;
    }
    if (lu == TLectureFichier::Illisible) {
        FIgnores.push_back(Ignore(chemin, "illisible : " + RaisonHoteFr(err)));
        return true;
    }
    // The name is reserved before the write, so a second host file with the same disk name is
    // reported even if this write is refused.
    FNomsImportes.emplace(cle, chemin);
    if (ImporteOctets(fs, dialogue, chemin, octets, lu == TLectureFichier::TropGros, repertoire, h.Nom, h.C1, h.C2))
        ++NbImport;
    return true;
}

bool TExportImport::ImporteRepertoire(TSystemeFichiers& fs, IDialogue& dialogue) {
    // The separator is added so that file paths and messages can be built by concatenation.
    RepImport = AvecSeparateur(RepImport);
    FIgnores.clear();
    FNomsImportes.clear();
    const TDossierHote racine = TDossierHote::Ouvre(RepImport);
    if (!racine.Ouvert()) {
        dialogue.Message("Impossible de lire le dossier " + RepImport + " (" + RaisonHoteFr(racine.Erreur()) + ")");
        return false;
    }
    const std::vector<TElementHote> elements = racine.Liste();
    // Sub-folders are imported before the root's plain files, each as one disk directory.
    for (const TElementHote& d : elements) {
        if (d.Genre != TGenreHote::Dossier) continue;
        const std::string nom = DecodeEchappements(d.Nom);
        // The byte length after decoding is tested, not the host length: "%E9T%E9" is 3 disk bytes
        // and is accepted.
        if (TexteEnOctets(nom).size() > 6) {
            dialogue.Message("Nom de r\u00e9pertoire trop long : " + d.Nom);
            continue;
        }
        if (!CaracteresStockables(EnMajuscules(nom))) {
            FIgnores.push_back(Ignore(racine.Chemin() + d.Nom + "/",
                                      "un caract\u00e8re du nom ne s'\u00e9crit pas sur le disque"));
            continue;
        }
        // Opening refuses links; a folder swapped for a link since the listing fails here.
        const TDossierHote sous = racine.Sous(d.Nom, false);
        if (!sous.Ouvert()) { // swapped for a link, or gone, since the listing
            FIgnores.push_back(Ignore(racine.Chemin() + d.Nom + "/",
                                      sous.Erreur() == ELOOP ? RaisonGenre(TGenreHote::Lien)
                                                             : "illisible : " + RaisonHoteFr(sous.Erreur())));
            continue;
        }
        // The directory name is stored uppercased and framed to 6 bytes, which is also the key
        // used for its files.
        const std::string rep = NomCadre(nom, 6);
        // An existing directory is reused, so importing the same folder twice adds only files that
        // are missing.
        if (!fs.RepertoireExiste(rep)) fs.CreeRepertoire(rep);
        for (const TElementHote& f : sous.Liste())
            if (!ImporteUn(fs, dialogue, sous, f, rep)) return false;
    }
    // The listing taken before the directories were handled is reused for the root files.
    for (const TElementHote& f : elements)
        if (f.Genre != TGenreHote::Dossier && !ImporteUn(fs, dialogue, racine, f, {})) return false;
    // The ignored files are shown together once the import is complete.
    dialogue.Messages(FIgnores);
    dialogue.Information("Fichier(s) import\u00e9(s) : " + std::to_string(NbImport));
    return true;
}

void TExportImport::Importe(ISecteurs& disque, IDialogue& dialogue) {
    NbImport = 0;
    // Importing needs a disk that can be written, Etat() == 1; only state 2 gets a message. The
    // pending format request is dropped in any case.
    if (disque.Etat() != 1) {
        if (disque.Etat() == 2) dialogue.Message("Disque prot\u00e9g\u00e9 en \u00e9criture");
        MemoireFmt = false;
        return;
    }
    TSecteursTampon secteurs(disque);
    TSystemeFichiers fs(secteurs, dialogue);
    // A disk that is not formatted is accepted only when FormateEtImporte asked to format it
    // first.
    if (!fs.DisqueFormate() && !MemoireFmt) {
        dialogue.Message("Le disque n'est pas format\u00e9");
        return;
    }
    const auto dossier = dialogue.ChoisitDossier(
        "S\u00e9lectionnez le dossier contenant les fichiers \u00e0 importer", RepImport);
    // The request is consumed before the dialog, so a cancelled folder choice never formats on a
    // later import.
    const bool formate = MemoireFmt;
    MemoireFmt = false;
    if (!dossier) return;
    // Formatting waits until a folder has been chosen, so cancelling leaves the disk untouched.
    if (formate) fs.FormatInconditionnel();
    RepImport = *dossier;
    // A free sector outside the data area stops the import after SecteurLibreValide has reported
    // it.
    if (fs.SecteurLibreValide()) ImporteRepertoire(fs, dialogue);
}

void TExportImport::FormateEtImporte(ISecteurs& secteurs, IDialogue& dialogue) {
    if (!dialogue.Question("Voulez-vous vraiment formater le disque\npuis importer un r\u00e9pertoire ?"))
        return;
    // The flag lets Importe format the disk after the folder is chosen, even when the disk is not
    // formatted now.
    MemoireFmt = true;
    Importe(secteurs, dialogue);
}
