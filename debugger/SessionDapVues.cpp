// What the debug adapter shows of the stopped machine: the call stack,
// registers, flags, symbols, stack and memory as variables, the REPL's
// console commands and expressions, the disassembly and raw memory.
#include <algorithm>
#include <filesystem>

#include "config/Poste.h"
#include "core/Texte.h"
#include "debugger/CarteSource.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"
#include "debugger/Desassembleur.h"
#include "debugger/Inspection.h"
#include "debugger/JeuInstructions.h"
#include "debugger/SessionDap.h"
#include "debugger/Sondes.h"

namespace {

// Variables references: the scopes, then the memory rows under "Mémoire".
enum : int64_t { vrRegistres = 1, vrDrapeaux, vrSymboles, vrPile, vrMemoire, vrMemHL, vrMemDE, vrMemBC, vrMemSP, vrMemPC };
// Bytes in one Mémoire row and in its expansion.
constexpr int NbOctetsRangee = 16;
// Frames in a stack trace, counting PC's own.
constexpr int ProfondeurMax = 32;
// Stack words listed under the Pile scope, from SP upward.
constexpr int MotsPileVus = 16;

// Flag order of the Drapeaux scope; setVariable also finds a flag here by its name.
const std::pair<const char*, TDrapeauCPU> Drapeaux[] = {
    {"S", drS}, {"Z", drZ}, {"AC", drAC}, {"P", drP}, {"CY", drCY}};
// Indexed by reference minus vrMemHL, so its order must follow vrMemHL..vrMemPC.
const char* const NomsRangees[] = {"HL", "DE", "BC", "SP", "PC"};

// RST 7 (FF) is left out: it is what erased memory and absent ROM read.
bool EstRstVraisemblable(uint8_t op) { return EstRst(op) && op != 0xFF; }

// Joins a high and a low byte: Paire(0x12, 0x34) is 1234H.
uint16_t Paire(uint8_t h, uint8_t l) { return uint16_t(h << 8 | l); }

// Start of a memory row: the register pair, SP or PC named by the reference. Any other reference
// falls to PC.
uint16_t ValeurRangee(const TRegistresCPU& r, int64_t ref) {
    switch (ref) {
    case vrMemHL: return Paire(uint8_t(r.Valeur(rgH)), uint8_t(r.Valeur(rgL)));
    case vrMemDE: return Paire(uint8_t(r.Valeur(rgD)), uint8_t(r.Valeur(rgE)));
    case vrMemBC: return Paire(uint8_t(r.Valeur(rgB)), uint8_t(r.Valeur(rgC)));
    case vrMemSP: return uint16_t(r.Valeur(rgSP));
    default: return uint16_t(r.Valeur(rgPC));
    }
}

// The label at or below `adresse` that names the routine there.
std::string Routine(const TListeSymboles& symboles, uint16_t adresse) {
    // Takes the symbol with the highest address not above adresse, the first such on a tie. With a
    // symbol NAME at 2000H, 2005H gives "NAME+5 (2005H)"; with no symbol below, only "2005H".
    const TSymbole* meilleur = nullptr;
    for (const TSymbole& s : symboles)
        if (s.Adresse <= adresse && (!meilleur || s.Adresse > meilleur->Adresse)) meilleur = &s;
    const std::string a = Format("%.4XH", unsigned(adresse));
    if (!meilleur) return a;
    if (meilleur->Adresse == adresse) return meilleur->Nom + " (" + a + ")";
    return meilleur->Nom + Format("+%X", unsigned(adresse - meilleur->Adresse)) + " (" + a + ")";
}

TJsonDap Variable(const std::string& nom, const std::string& valeur, int64_t ref = 0,
                  std::optional<uint16_t> memoire = std::nullopt) {
    // The memoryReference, when given, lets the client open a memory view at that address.
    TJsonDap v{{"name", nom}, {"value", valeur}, {"variablesReference", ref}};
    if (memoire) v["memoryReference"] = ReferenceMemoire(*memoire);
    return v;
}

} // namespace

TJsonDap TSessionDap::Source(uint16_t adresse, int* ligne) const {
    // An empty object means no known source: either no range holds the address, or the range's
    // file index is past the map's file list. ligne is written only on success, so callers start
    // it at 0.
    const TCarteSource& c = F.Poste()->Debogueur().CarteSource;
    const TPlageSource* p = PlageDe(c, adresse);
    if (!p || p->Source >= c.Fichiers.size()) return TJsonDap::object();
    if (ligne) *ligne = p->Ligne;
    const std::string& f = c.Fichiers[p->Source];
    return {{"path", f}, {"name", std::filesystem::path(f).filename().string()}};
}

void TSessionDap::Fils(const TJsonDap& r, TChampsDap&) {
    // One thread, id 1, for the one processor.
    Reponse(r, {{"threads", TJsonDap::array({{{"id", 1}, {"name", "8085"}}})}});
}

// The frames: PC, then each word above SP that returns after a CALL or an
// RST (the caller's line is that of the call).
void TSessionDap::Pile(const TJsonDap& r, TChampsDap& a) {
    a.Entier("threadId", 0, INT32_MAX);
    const int64_t premier = a.Entier("startFrame", 0, INT32_MAX).value_or(0);
    const int64_t nombre = a.Entier("levels", 0, INT32_MAX).value_or(0);
    if (!a.Ok()) return Refus(r, "stackTrace : " + a.Erreur());
    const TMachine& m = M();
    // A halted processor shows MemPC rather than RegPC as the first frame.
    std::vector<uint16_t> adresses{m.EtatCPU == CPUHalt ? m.MemPC : m.RegPC};
    // Scans at most 64 words from SP and stops before a word would pass FFFFH or once
    // ProfondeurMax frames are listed. A word w counts as a return when the byte at w-3 is a CALL,
    // the frame being the call itself, or else when the byte at w-1 is an RST other than FF. For
    // example, word 2043H over a CALL at 2040H gives frame 2040H. Any data word that fits these
    // tests is listed too.
    for (uint32_t sp = m.RegSP; sp + 1 <= 0xFFFF && sp < uint32_t(m.RegSP) + 2 * 64 &&
                                int(adresses.size()) < ProfondeurMax;
         sp += 2) {
        const uint16_t mot = Paire(m.ReadMem(uint16_t(sp + 1), 0), m.ReadMem(uint16_t(sp), 0));
        if (mot >= 3 && EstCall(m.ReadMem(uint16_t(mot - 3), 0)))
            adresses.push_back(uint16_t(mot - 3));
        else if (mot >= 1 && EstRstVraisemblable(m.ReadMem(uint16_t(mot - 1), 0)))
            adresses.push_back(uint16_t(mot - 1));
    }
    TJsonDap cadres = TJsonDap::array();
    // startFrame and levels page through the list, and levels 0 means all of it. Frame ids are
    // positions plus one, so they hold only for the current stop, and totalFrames is the whole
    // count.
    for (size_t i = size_t(premier); i < adresses.size(); ++i) {
        if (nombre > 0 && int64_t(cadres.size()) >= nombre) break;
        int ligne = 0;
        // A frame with no source keeps line and column at 0.
        TJsonDap c{{"id", int64_t(i) + 1},
                   {"name", Routine(D().Symboles, adresses[i])},
                   {"line", 0},
                   {"column", 0},
                   {"instructionPointerReference", ReferenceMemoire(adresses[i])}};
        const TJsonDap s = Source(adresses[i], &ligne);
        if (!s.empty()) {
            c["source"] = s;
            c["line"] = ligne;
            c["column"] = 1;
        }
        cadres.push_back(c);
    }
    Reponse(r, {{"stackFrames", cadres}, {"totalFrames", adresses.size()}});
}

void TSessionDap::Portees(const TJsonDap& r, TChampsDap& a) {
    // frameId is checked but not used: every frame gets the same five scopes of the whole machine,
    // with fixed references.
    a.Exige("frameId");
    a.Entier("frameId", 0, INT32_MAX);
    if (!a.Ok()) return Refus(r, "scopes : " + a.Erreur());
    const auto portee = [](const char* nom, int64_t ref, const char* genre) {
        TJsonDap p{{"name", nom}, {"variablesReference", ref}, {"expensive", false}};
        if (*genre) p["presentationHint"] = genre;
        return p;
    };
    Reponse(r, {{"scopes", {portee("Registres", vrRegistres, "registers"), portee("Drapeaux", vrDrapeaux, ""),
                            portee("Symboles", vrSymboles, ""), portee("Pile", vrPile, ""),
                            portee("Mémoire", vrMemoire, "")}}});
}

void TSessionDap::Variables(const TJsonDap& r, TChampsDap& a) {
    a.Exige("variablesReference");
    const int64_t ref = a.Entier("variablesReference", 0, INT32_MAX).value_or(0);
    a.Texte("filter");
    if (!a.Ok()) return Refus(r, "variables : " + a.Erreur());
    // Each request reads the machine anew, so values are those of the moment of the request.
    const TMachine& m = M();
    const TRegistresCPU reg = LitRegistres(m);
    TJsonDap v = TJsonDap::array();
    switch (ref) {
    case vrRegistres:
        for (TRegistreCPU g : {rgA, rgB, rgC, rgD, rgE, rgH, rgL})
            v.push_back(Variable(NomRegistre(g), Format("%.2XH", unsigned(reg.Valeur(g)))));
        // Register pairs, SP and PC carry a memoryReference, so the editor can open memory at
        // their value.
        for (const auto& [nom, h, l] : {std::tuple{"BC", rgB, rgC}, std::tuple{"DE", rgD, rgE}, std::tuple{"HL", rgH, rgL}}) {
            const uint16_t p = Paire(uint8_t(reg.Valeur(h)), uint8_t(reg.Valeur(l)));
            v.push_back(Variable(nom, Format("%.4XH", unsigned(p)), 0, p));
        }
        for (TRegistreCPU g : {rgSP, rgPC})
            v.push_back(Variable(NomRegistre(g), Format("%.4XH", unsigned(reg.Valeur(g))), 0, uint16_t(reg.Valeur(g))));
        v.push_back(Variable("PSW", Format("%.2XH", unsigned(reg.PSW))));
        break;
    case vrDrapeaux:
        for (const auto& [nom, d] : Drapeaux) v.push_back(Variable(nom, reg.Drapeau(d) ? "1" : "0"));
        break;
    case vrSymboles: {
        // Symbols come from a copy sorted stably by address, at most 2000 of them, each with its
        // address and the byte stored there.
        TListeSymboles tries = D().Symboles;
        std::stable_sort(tries.begin(), tries.end(), [](const TSymbole& x, const TSymbole& y) { return x.Adresse < y.Adresse; });
        for (const TSymbole& s : tries) {
            if (v.size() >= 2000) break;
            const uint16_t adr = uint16_t(s.Adresse);
            v.push_back(Variable(s.Nom, Format("%.4XH ([%.4XH] = %.2XH)", unsigned(adr), unsigned(adr), unsigned(m.ReadMem(adr, 0))), 0, adr));
        }
        break;
    }
    case vrPile:
        // Each stack word is named by its symbol when it has one; the loop stops before a word
        // would pass FFFFH.
        for (uint32_t sp = m.RegSP, k = 0; sp + 1 <= 0xFFFF && k < MotsPileVus; sp += 2, ++k) {
            const uint16_t mot = Paire(m.ReadMem(uint16_t(sp + 1), 0), m.ReadMem(uint16_t(sp), 0));
            const std::string nom = NomSymbole(D().Symboles, mot);
            v.push_back(Variable(Format("%.4XH", unsigned(sp)), Format("%.4XH", unsigned(mot)) + (nom.empty() ? "" : " " + nom), 0, uint16_t(sp)));
        }
        break;
    case vrMemoire:
        // Five rows, HL to PC, each expandable through its own reference (vrMemHL..vrMemPC) into
        // its bytes. Row addresses wrap at FFFFH through the 16-bit cast.
        for (int64_t k = vrMemHL; k <= vrMemPC; ++k) {
            const uint16_t debut = ValeurRangee(reg, k);
            std::string octets;
            for (int i = 0; i < NbOctetsRangee; ++i) octets += Format(i ? " %.2X" : "%.2X", unsigned(m.ReadMem(uint16_t(debut + i), 0)));
            v.push_back(Variable(Format("[%s] %.4XH", NomsRangees[k - vrMemHL], unsigned(debut)), octets, k, debut));
        }
        break;
    case vrMemHL: case vrMemDE: case vrMemBC: case vrMemSP: case vrMemPC: {
        const uint16_t debut = ValeurRangee(reg, ref);
        for (int i = 0; i < NbOctetsRangee; ++i) {
            const uint16_t adr = uint16_t(debut + i);
            v.push_back(Variable(Format("[%.4XH]", unsigned(adr)), Format("%.2XH", unsigned(m.ReadMem(adr, 0))), 0, adr));
        }
        break;
    }
    // Reference 0 and any other unknown reference are refused.
    default: return Refus(r, Format("variables : référence inconnue %lld", (long long)ref));
    }
    Reponse(r, {{"variables", v}});
}

void TSessionDap::ChangeVariable(const TJsonDap& r, TChampsDap& a) {
    a.Exige("variablesReference");
    a.Exige("name");
    a.Exige("value");
    const int64_t ref = a.Entier("variablesReference", 0, INT32_MAX).value_or(0);
    const std::string nom = EnMajuscules(SansBlancs(a.Texte("name").value_or("")));
    const std::string texte = a.Texte("value").value_or("");
    if (!a.Ok()) return Refus(r, "setVariable : " + a.Erreur());
    // Changes are refused while a run is under way or its stop is awaited.
    if (FAttendArret || M().EtatCPU == CPURun) return Refus(r, "setVariable : impossible, le processeur tourne");
    const auto valeur = LitValeurHexa(texte);
    if (!valeur) return Refus(r, "setVariable : valeur hexadécimale attendue (3E, 3EH ou 0x3E) : " + TexteVisible(texte));
    std::vector<std::string> lignes;
    // echec reports the console's last line, or the name when the console printed nothing.
    const auto echec = [&] { return Refus(r, "setVariable : " + (lignes.empty() ? nom : lignes.back())); };
    if (ref == vrRegistres) {
        // A pair is written as two console commands, high byte first: HL = 1234 gives "reg H=12"
        // then "reg L=34". The value must fit in 16 bits.
        const auto paire = nom == "BC" ? std::pair{"B", "C"} : nom == "DE" ? std::pair{"D", "E"} : nom == "HL" ? std::pair{"H", "L"} : std::pair{"", ""};
        if (*paire.first) {
            if (*valeur > 0xFFFF) return Refus(r, "setVariable : valeur trop grande pour " + nom);
            if (!Commande(Format("reg %s=%X", paire.first, *valeur >> 8), &lignes) ||
                !Commande(Format("reg %s=%X", paire.second, *valeur & 0xFF), &lignes))
                return echec();
            return Reponse(r, {{"value", Format("%.4XH", *valeur)}});
        }
        const auto g = RegistreNomme(nom);
        if (!g) return Refus(r, "setVariable : registre inconnu " + nom);
        if (!Commande(Format("reg %s=%X", NomRegistre(*g), *valeur), &lignes)) return echec();
        // The answer echoes the value in the register's width rather than reading it back.
        return Reponse(r, {{"value", Format(LargeurRegistre(*g) == 2 ? "%.4XH" : "%.2XH", *valeur)}});
    }
    if (ref == vrDrapeaux) {
        for (const auto& [n, d] : Drapeaux) {
            if (nom != n) continue;
            if (*valeur > 1) return Refus(r, "setVariable : un drapeau vaut 0 ou 1");
            // Unlike registers and memory, a flag is written through TInspection instead of a
            // console command.
            TInspection(M()).EcritDrapeau(d, *valeur == 1);
            D().AfficheRegistres();
            D().MajFenetres();
            return Reponse(r, {{"value", *valeur ? "1" : "0"}});
        }
        return Refus(r, "setVariable : drapeau inconnu " + nom);
    }
    // Only byte rows under a register's row reference can be written; the row list itself falls to
    // the final refusal. Names like "[2005H]" lose their brackets. The answer rereads the byte, so
    // it shows what memory holds after the write.
    if (ref >= vrMemHL && ref <= vrMemPC) {
        const std::string t = nom.size() > 2 && nom.front() == '[' && nom.back() == ']' ? nom.substr(1, nom.size() - 2) : nom;
        const auto adr = LitReferenceMemoire(t);
        if (!adr) return Refus(r, "setVariable : adresse incorrecte " + TexteVisible(nom));
        if (*valeur > 0xFF) return Refus(r, "setVariable : un octet va de 00H à FFH");
        std::string erreur;
        if (!EcritOctets(*adr, {uint8_t(*valeur)}, erreur)) return Refus(r, "setVariable : " + erreur);
        return Reponse(r, {{"value", Format("%.2XH", unsigned(M().ReadMem(*adr, 0)))}});
    }
    Refus(r, "setVariable : seuls les registres, les drapeaux et les octets de « Mémoire » se changent");
}

// A register by its width, a symbol by its address, anything else as an
// expression of the breakpoint conditions.
std::string TSessionDap::ValeurExpression(const std::string& texte, bool& ok) const {
    const std::string t = EnMajuscules(SansBlancs(texte));
    const TMachine& m = F.Poste()->Machine();
    const TDebogueur& d = F.Poste()->Debogueur();
    ok = true;
    // Lookup order is a register, then a symbol, both taken from the upper-cased trimmed text,
    // then an expression from the text as given. An expression's value is shown in hex and
    // decimal, so 255 gives "FFH (255)". On failure, ok is false and the error text is returned.
    if (const auto g = RegistreNomme(t))
        return Format(LargeurRegistre(*g) == 2 ? "%.4XH" : "%.2XH", unsigned(LitRegistres(m).Valeur(*g)));
    if (const int i = IndexSymboleNomme(d.Symboles, t); i >= 0)
        return Format("%.4XH", unsigned(d.Symboles[size_t(i)].Adresse & 0xFFFF));
    std::string erreur;
    const auto v = d.Sondes.Evalue(texte, erreur);
    if (!v) {
        ok = false;
        return erreur;
    }
    return Format("%XH (%d)", unsigned(*v), int(*v));
}

std::string TSessionDap::TexteMessage(const std::string& message) const {
    std::string t;
    // DecoupeMessage splits the log message into literal pieces and expressions. An expression
    // that fails puts its error text into the message in place of a value.
    for (const TMorceauMessage& m : DecoupeMessage(message)) {
        bool ok = true;
        t += m.Expression ? ValeurExpression(m.Texte, ok) : m.Texte;
    }
    return t;
}

void TSessionDap::Evalue(const TJsonDap& r, TChampsDap& a) {
    a.Exige("expression");
    const std::string expression = a.Texte("expression").value_or("");
    const std::string contexte = a.Texte("context").value_or("repl");
    a.Entier("frameId", 0, INT32_MAX);
    if (!a.Ok()) return Refus(r, "evaluate : " + a.Erreur());
    // The first word decides. In the repl, a word naming a console command (in any case) runs that
    // command; anything else, or any other context, is evaluated as an expression.
    std::string mot = SansBlancs(expression);
    mot = mot.substr(0, mot.find_first_of(" \t"));
    bool commande = false;
    for (const TCommandeConsole& c : TConsoleDebogueur::Table()) commande = commande || EgalSansCasse(mot, c.Nom);
    if (contexte == "repl" && commande) {
        if (FCourse != TCourse::Aucune) return Refus(r, "evaluate : impossible, le processeur tourne (pause l'arrête)");
        // The instruction count from before the command tells afterwards whether it ran the
        // machine.
        const uint64_t avant = M().NbInstructions;
        FRapport.reset();
        // A command beginning with recule is a run backwards; any other is a console run.
        FCourse = EgalSansCasse(mot.substr(0, 6), "recule") ? TCourse::Arriere : TCourse::Console;
        std::vector<std::string> lignes;
        const bool ok = Commande(expression, &lignes);
        if (!ok) {
            FCourse = TCourse::Aucune;
            return Refus(r, lignes.empty() ? expression : lignes.back());
        }
        std::string resultat;
        for (const std::string& l : lignes) resultat += (resultat.empty() ? "" : "\n") + l;
        Reponse(r, {{"result", resultat}, {"variablesReference", 0}});
        // A run the console left pending ends later through the stop report, so the stop is
        // awaited here instead of concluded.
        if (C().CourseEnAttente()) {
            FAttendArret = true;
            return;
        }
        // A command that executed instructions or brought a stop report is concluded now, which
        // sends the stop. One that ran nothing just clears the run.
        if (M().NbInstructions != avant || FRapport) return Conclut();
        FCourse = TCourse::Aucune;
        return;
    }
    bool ok = true;
    const std::string valeur = ValeurExpression(expression, ok);
    if (!ok) return Refus(r, valeur);
    TJsonDap corps{{"result", valeur}, {"variablesReference", 0}};
    // The leading hex token of the value becomes a memoryReference when it fits in 16 bits: "FFH
    // (255)" gives 00FFH.
    if (const auto v = LitValeurHexa(valeur.substr(0, valeur.find(' '))); v && *v <= 0xFFFF)
        corps["memoryReference"] = ReferenceMemoire(uint16_t(*v));
    Reponse(r, corps);
}

void TSessionDap::Desassemble(const TJsonDap& r, TChampsDap& a) {
    a.Exige("memoryReference");
    a.Exige("instructionCount");
    const std::string ref = a.Texte("memoryReference").value_or("");
    const int64_t decalage = a.Entier("offset", -0x10000, 0x10000).value_or(0);
    const int64_t instrDecalage = a.Entier("instructionOffset", -0x10000, 0x10000).value_or(0);
    const int64_t nombre = a.Entier("instructionCount", 0, 0x10000).value_or(0);
    const bool symboles = a.Booleen("resolveSymbols").value_or(true);
    if (!a.Ok()) return Refus(r, "disassemble : " + a.Erreur());
    const auto base = LitReferenceMemoire(ref);
    if (!base) return Refus(r, "disassemble : memoryReference incorrecte « " + TexteVisible(ref) + " »");
    // The listing reads the machine's memory with no breakpoint table and no PC, and without
    // symbols when resolveSymbols is false.
    TSourceDasm src = SourceMachine(M(), 0, D().Symboles);
    src.PtArret = nullptr;
    src.PC = -1;
    if (!symboles) src.Symboles = nullptr;
    const auto longueur = [&src](int64_t adr) { return int64_t(LgInstr[src.Lit(uint16_t(adr))]); };
    // The start is base plus offset, clamped into 0000H-FFFFH.
    int64_t debut = std::clamp<int64_t>(*base + decalage, 0, 0xFFFF);
    // Backwards: the earliest start whose instructions fall exactly on
    // `debut` after as many of them as asked, else as near as there is.
    if (instrDecalage < 0) {
        const int64_t k = -instrDecalage;
        int64_t trouve = debut;
        // Candidates run upward from 3*k bytes back. With k = 2, debut 2010H and instructions of
        // 1, 2 and 3 bytes at 200AH, 200BH and 200DH, the walk from 200AH lands on 2010H after 3
        // instructions, so 1 is skipped and 200BH is the start. The earliest start that lands
        // exactly with fewer instructions is the fallback; if none lands, debut stays.
        for (int64_t s = std::max<int64_t>(0, debut - 3 * k); s < debut; ++s) {
            int64_t a2 = s, n = 0;
            while (a2 < debut) a2 += longueur(a2), ++n;
            if (a2 == debut && n >= k) {
                int64_t t = s;
                for (int64_t i = 0; i < n - k; ++i) t += longueur(t);
                trouve = t;
                break;
            }
            if (a2 == debut && trouve == debut) trouve = s;
        }
        debut = trouve;
    } else {
        // A positive instructionOffset walks forward one instruction at a time.
        for (int64_t i = 0; i < instrDecalage && debut <= 0xFFFF; ++i) debut += longueur(debut);
    }
    TJsonDap instructions = TJsonDap::array();
    int64_t adr = debut;
    for (int64_t i = 0; i < nombre; ++i) {
        // Past FFFFH, placeholder entries marked invalid, one address each, keep the count asked.
        if (adr > 0xFFFF) {
            instructions.push_back({{"address", Format("0x%llX", (unsigned long long)adr)}, {"instruction", ""}, {"presentationHint", "invalid"}});
            ++adr;
            continue;
        }
        const TLigneDasm l = LigneDasm(src, uint16_t(adr), true);
        std::string etiquette = src.Symboles ? NomSymbole(D().Symboles, int32_t(adr)) : std::string();
        // Fields are cut from the listing line by columns: the label padded to 8 characters, then
        // 8 more, then 10 for the bytes, then the instruction. A 6-character label gives 6 + 2 + 8
        // = 16.
        const size_t colonne = etiquette.size() + (NbCaracteres(etiquette) < 8 ? 8 - NbCaracteres(etiquette) : 0) + 8;
        const std::string octets = colonne < l.Texte.size() ? SansBlancs(l.Texte.substr(colonne, 10)) : "";
        const std::string texte = colonne + 10 < l.Texte.size() ? SansBlancs(l.Texte.substr(colonne + 10)) : "";
        TJsonDap j{{"address", ReferenceMemoire(uint16_t(adr))}, {"instructionBytes", octets}, {"instruction", texte}};
        if (!etiquette.empty()) j["symbol"] = etiquette;
        int ligne = 0;
        const TJsonDap s = Source(uint16_t(adr), &ligne);
        if (!s.empty()) {
            j["location"] = s;
            j["line"] = ligne;
        }
        instructions.push_back(j);
        // Each next address follows the listed instruction's length, so the listing stays aligned
        // from debut.
        adr += l.Longueur;
    }
    Reponse(r, {{"instructions", instructions}});
}

void TSessionDap::LitMemoire(const TJsonDap& r, TChampsDap& a) {
    a.Exige("memoryReference");
    a.Exige("count");
    const std::string ref = a.Texte("memoryReference").value_or("");
    const int64_t decalage = a.Entier("offset", -0x10000, 0x10000).value_or(0);
    const int64_t nombre = a.Entier("count", 0, 0x10000).value_or(0);
    if (!a.Ok()) return Refus(r, "readMemory : " + a.Erreur());
    const auto base = LitReferenceMemoire(ref);
    if (!base) return Refus(r, "readMemory : memoryReference incorrecte « " + TexteVisible(ref) + " »");
    const int64_t debut = *base + decalage;
    if (debut < 0 || debut > 0xFFFF) return Refus(r, "readMemory : adresse hors de 0000H-FFFFH");
    // Bytes past FFFFH are not read but counted as unreadable: FFF0H with count 32 reads 16 and
    // reports 16 unreadable.
    const int64_t lisibles = std::min<int64_t>(nombre, 0x10000 - debut);
    std::vector<uint8_t> octets(static_cast<size_t>(lisibles));
    for (int64_t i = 0; i < lisibles; ++i) octets[size_t(i)] = M().ReadMem(uint16_t(debut + i), 0);
    Reponse(r, {{"address", ReferenceMemoire(uint16_t(debut))}, {"data", EnBase64(octets)},
                {"unreadableBytes", nombre - lisibles}});
}

// Writes go through the console's ecris command, 32 bytes per command, so 40 bytes at 2000H make
// two commands, at 2000H and 2020H. The first failing command stops the loop, the chunks before it
// stay written, and the console's last line becomes the error.
bool TSessionDap::EcritOctets(uint16_t adresse, const std::vector<uint8_t>& octets, std::string& erreur) {
    constexpr size_t ParLigne = 32;
    for (size_t i = 0; i < octets.size(); i += ParLigne) {
        std::string ligne = Format("ecris %.4X", unsigned(adresse + i));
        for (size_t k = i; k < octets.size() && k < i + ParLigne; ++k) ligne += Format(" %.2X", unsigned(octets[k]));
        std::vector<std::string> lignes;
        if (!Commande(ligne, &lignes)) {
            erreur = lignes.empty() ? ligne : lignes.back();
            return false;
        }
    }
    return true;
}

void TSessionDap::EcritMemoire(const TJsonDap& r, TChampsDap& a) {
    a.Exige("memoryReference");
    a.Exige("data");
    const std::string ref = a.Texte("memoryReference").value_or("");
    const int64_t decalage = a.Entier("offset", -0x10000, 0x10000).value_or(0);
    const std::string donnees = a.Texte("data").value_or("");
    a.Booleen("allowPartial");
    if (!a.Ok()) return Refus(r, "writeMemory : " + a.Erreur());
    // Refused while a run is under way or its stop is awaited.
    if (FAttendArret || M().EtatCPU == CPURun) return Refus(r, "writeMemory : impossible, le processeur tourne");
    const auto base = LitReferenceMemoire(ref);
    if (!base) return Refus(r, "writeMemory : memoryReference incorrecte « " + TexteVisible(ref) + " »");
    const auto octets = DeBase64(donnees);
    if (!octets) return Refus(r, "writeMemory : data n'est pas du base64");
    const int64_t debut = *base + decalage;
    // The whole block must fit below 10000H; allowPartial is read, but the write either happens in
    // full or is refused.
    if (debut < 0 || debut + int64_t(octets->size()) > 0x10000)
        return Refus(r, "writeMemory : les octets dépassent 0000H-FFFFH");
    std::string erreur;
    // Empty data writes nothing but is still answered, with a memory event of count 0.
    if (!octets->empty() && !EcritOctets(uint16_t(debut), *octets, erreur)) return Refus(r, "writeMemory : " + erreur);
    Reponse(r, {{"offset", 0}, {"bytesWritten", octets->size()}});
    // The memory event tells the client to refresh its views of the written range.
    Evenement("memory", {{"memoryReference", ReferenceMemoire(uint16_t(debut))}, {"offset", 0}, {"count", octets->size()}});
}
