// The console's memory commands: the dump of the memory window, the editor's
// write, the fill and copy dialogs and the search, on the same logic.
#include <algorithm>

#include "core/Nombres.h"
#include "core/Texte.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"
#include "debugger/HexEdit.h"
#include "debugger/OutilsMemoire.h"

namespace {

// Takes a final view name off the arguments ("cpu", "logiciel", "data";
// with `numeros`, the bank numbers "0" and "1" as the memory blocks name
// their bank, as the monitors of the time did); the processor's view when
// there is none.
TVueMemoire VueFinale(TArgumentsConsole& a, size_t minimum, bool numeros = false) {
    // The view is taken off only while more than `minimum` words remain, so a word the command
    // needs stays a parameter: with minimum 2 and bank numbers on, "charge-mem f.bin 1" keeps "1"
    // as the load address.
    if (a.size() > minimum) {
        if (const auto v = VueNommee(a.back(), numeros)) {
            a.pop_back();
            return *v;
        }
    }
    return TVueMemoire::CPU;
}

} // namespace

// Without an end address the dump shows 128 bytes from the start, cut at FFFFH: "mem F000" shows
// F000H to F07FH as 16 lines of 8, and "mem FFF0" stops at FFFFH.
bool TConsoleDebogueur::CmdMem(const TArgumentsConsole& arguments) {
    TArgumentsConsole a = arguments;
    const TVueMemoire vue = VueFinale(a, 1);
    // What remains once the view is taken off must be one or two addresses.
    if (a.empty() || a.size() > 2) return Malforme();
    const auto debut = LitAdresse(a[0]);
    if (!debut) return false;
    // `*debut + 127` is computed in int, so the start FFF0H gives the end FFFFH through the min
    // instead of wrapping to a low address.
    const auto fin = a.size() == 2 ? LitAdresse(a[1]) : std::optional<uint16_t>(std::min(*debut + 127, 0xFFFF));
    if (!fin) return false;
    if (*fin < *debut) return Malforme();
    // The counters are int32_t so that stepping past FFF8H reaches 10000H and ends the loop; with
    // uint16_t it would wrap to 0000H and never end. The last line may be short: "mem 0000 0009"
    // gives 0000H with 8 bytes and 0008H with 2.
    for (int32_t ligne = *debut; ligne <= *fin; ligne += 8) {
        std::vector<uint8_t> octets;
        for (int32_t adr = ligne; adr <= std::min<int32_t>(ligne + 7, *fin); ++adr)
            octets.push_back(LitAcces(M, uint16_t(adr), {vue, 0}));
        Ecrit(LigneDump(uint16_t(ligne), octets, TraduitDump));
    }
    return true;
}

bool TConsoleDebogueur::CmdEcris(const TArgumentsConsole& arguments) {
    TArgumentsConsole a = arguments;
    // At least an address and one byte must stay before a final word is taken as a view.
    const TVueMemoire vue = VueFinale(a, 2);
    if (a.size() < 2) return Malforme();
    const auto adr = LitAdresse(a[0]);
    if (!adr) return false;
    std::vector<uint8_t> octets;
    for (size_t i = 1; i < a.size(); ++i) {
        const auto o = LitOctet(a[i]);
        if (!o) return false;
        octets.push_back(*o);
    }
    // The range is checked before any write, so either every byte is written or none is: "ecris
    // FFFE 1 2 3" would end at 10000H and is refused.
    if (*adr + int32_t(octets.size()) - 1 > 0xFFFF) return Erreur("ecris : les octets d\u00e9passeraient FFFFH");
    // The editor's path: the write through the view, then every memory
    // window repaints.
    for (size_t i = 0; i < octets.size(); ++i) EcritAcces(M, uint16_t(*adr + int32_t(i)), {vue, 0}, octets[i]);
    // The same windows are refreshed as after the editor's write: data and stack.
    D.MajFenDonnees();
    D.MajFenPile();
    // Singular or plural by the count: "1 octet écrit", "3 octets écrits".
    Ecrit("ecris : " + NombreFr(int64_t(octets.size())) +
          Format(" octet%s \u00e9crit%s en %.4XH (%s)", octets.size() > 1 ? "s" : "", octets.size() > 1 ? "s" : "",
                 unsigned(*adr), NomVue(vue)));
    return true;
}

bool TConsoleDebogueur::CmdRemplit(const TArgumentsConsole& arguments) {
    TArgumentsConsole a = arguments;
    const TVueMemoire vue = VueFinale(a, 3);
    if (a.size() != 3) return Malforme();
    const auto debut = LitAdresse(a[0]);
    if (!debut) return false;
    const auto fin = LitAdresse(a[1]);
    if (!fin) return false;
    const auto valeur = LitOctet(a[2]);
    if (!valeur) return false;
    const TBilanMemoire b = Remplit(M, *debut, *fin, *valeur, {vue, 0});
    D.MajFenetres();
    Ecrit(b.Message);
    return true;
}

bool TConsoleDebogueur::CmdCopie(const TArgumentsConsole& a) {
    // Either three addresses alone (both views the processor's), or three addresses followed by a
    // source view and a destination view.
    if (a.size() != 3 && a.size() != 5) return Malforme();
    std::optional<uint16_t> adresses[3];
    for (size_t i = 0; i < 3; ++i)
        if (!(adresses[i] = LitAdresse(a[i]))) return false;
    const uint16_t debut = *adresses[0], fin = *adresses[1], dest = *adresses[2];
    TVueMemoire source = TVueMemoire::CPU, destination = TVueMemoire::CPU;
    if (a.size() == 5) {
        const auto s = VueNommee(a[3]), d = VueNommee(a[4]);
        // Both names are read without bank numbers, so here "0" and "1" are not views.
        if (!s || !d) return Malforme();
        source = *s;
        destination = *d;
    }
    // The copy dialog's processor view reads and writes bank 1.
    const TBilanMemoire b = Copie(M, debut, fin, dest, {source, 1}, {destination, 1});
    // A refused copy is reported as the command's error and the windows are left as they are.
    if (b.Refuse) return Erreur(b.Message);
    D.MajFenetres();
    Ecrit(b.Message);
    return true;
}

bool TConsoleDebogueur::CmdCherche(const TArgumentsConsole& arguments) {
    TArgumentsConsole a = arguments;
    // A final view name, unless it closes a quoted text ("a data").
    TVueMemoire vue = TVueMemoire::CPU;
    // The last word is not taken as a view when it closes a quoted text: in `cherche 0 FFFF "a
    // data"` the last word `data"` stays part of the pattern.
    if (a.size() > 3 && !a.back().empty() && a.back().back() != '"') vue = VueFinale(a, 3);
    if (a.size() < 3) return Malforme();
    const auto debut = LitAdresse(a[0]);
    if (!debut) return false;
    const auto fin = LitAdresse(a[1]);
    if (!fin) return false;
    if (*fin < *debut) return Malforme();
    std::string texte = a[2];
    // The words after the two addresses are joined again with single blanks, so LitMotif reads the
    // pattern as one text.
    for (size_t i = 3; i < a.size(); ++i) texte += " " + a[i];
    const TMotif motif = LitMotif(texte);
    if (!motif.Erreur.empty()) return Erreur("cherche : " + motif.Erreur);
    size_t trouves = 0;
    // Each search starts again one past the previous hit, so overlapping matches are all listed:
    // the pattern 00 00 over 00 00 00 gives two addresses. The loop ends when Cherche finds
    // nothing more.
    for (auto adr = Cherche(M, *debut, *fin, *debut, motif.Octets, {vue, 0}); adr;
         adr = Cherche(M, *debut, *fin, *adr + 1, motif.Octets, {vue, 0})) {
        Ecrit(Format("%.4XH", unsigned(*adr)));
        ++trouves;
    }
    // No match is still a success; only the message says so.
    if (trouves == 0)
        Ecrit(Format("cherche : s\u00e9quence absente de %.4XH \u00e0 %.4XH", unsigned(*debut), unsigned(*fin)));
    return true;
}

bool TConsoleDebogueur::CmdChargeMem(const TArgumentsConsole& arguments) {
    TArgumentsConsole a = arguments;
    // Bank numbers are accepted here, and the file name comes first and the load address second.
    const TVueMemoire vue = VueFinale(a, 2, true);
    if (a.size() != 2) return Malforme();
    const auto adr = LitAdresse(a[1]);
    if (!adr) return false;
    const TBilanMemoire b = ChargeFichier(M, a[0], *adr, {vue, 0});
    if (b.Refuse) return Erreur("charge-mem : " + b.Message);
    D.MajFenDonnees();
    D.MajFenPile();
    Ecrit("charge-mem : " + b.Message + " (" + NomVue(vue) + ")");
    return true;
}

bool TConsoleDebogueur::CmdSauveMem(const TArgumentsConsole& arguments) {
    TArgumentsConsole a = arguments;
    // File name first, then start and end; "0" and "1" name a bank when they come fourth.
    const TVueMemoire vue = VueFinale(a, 3, true);
    if (a.size() != 3) return Malforme();
    const auto debut = LitAdresse(a[1]);
    if (!debut) return false;
    const auto fin = LitAdresse(a[2]);
    if (!fin) return false;
    if (*fin < *debut) return Malforme();
    const TBilanMemoire b = SauveZone(M, a[0], *debut, *fin, {vue, 0});
    if (b.Refuse) return Erreur("sauve-mem : " + b.Message);
    Ecrit("sauve-mem : " + b.Message + " (" + NomVue(vue) + ")");
    return true;
}
