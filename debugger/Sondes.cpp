/*
 * Implements the debugger's probe on the machine: the constructor registers the object as M.Sonde,
 * and the destructor unregisters it only if it is still the registered probe. Breakpoint
 * conditions are kept per address as the SansBlancs form of their text. They are checked once when
 * set and evaluated again at each stop through ArretPermis, with registers, flags and symbols
 * resolved by one lookup. Watchpoints and an armed step out share the interpreter's memory-probe
 * path, and every change to either goes through MajChemin so that M.SondeMemoire is on while one
 * of them is set. Lecture and Ecriture report a hit through Touche, which keeps only the first
 * access until Rearme.
 */
#include "debugger/Sondes.h"

#include <algorithm>

#include "core/Texte.h"
#include "debugger/ExpressionAsm.h"
#include "debugger/Inspection.h"
#include "debugger/JeuInstructions.h"
#include "debugger/OutilsMemoire.h"
#include "debugger/PointsArret.h"

namespace {

// The value of a register or flag name (upper case), or nothing.
std::optional<int32_t> ValeurRegistreNomme(const TMachine& m, const std::string& nom) {
    // A register pair reads as high byte times 256 plus low: H=12H and L=34H give 1234H.
    const auto paire = [](uint8_t h, uint8_t l) { return int32_t((h << 8) | l); };
    // A flag reads as 0 or 1, whatever its bit position in RegPSW.
    const auto drapeau = [&m](uint8_t bit) { return int32_t((m.RegPSW & bit) ? 1 : 0); };
    if (nom == "A") return m.RegA;
    if (nom == "B") return m.RegB;
    if (nom == "C") return m.RegC;
    if (nom == "D") return m.RegD;
    if (nom == "E") return m.RegE;
    if (nom == "H") return m.RegH;
    if (nom == "L") return m.RegL;
    if (nom == "BC") return paire(m.RegB, m.RegC);
    if (nom == "DE") return paire(m.RegD, m.RegE);
    if (nom == "HL") return paire(m.RegH, m.RegL);
    if (nom == "SP") return m.RegSP;
    if (nom == "PC") return m.RegPC;
    if (nom == "S") return drapeau(drS);
    if (nom == "Z") return drapeau(drZ);
    if (nom == "AC") return drapeau(drAC);
    if (nom == "P") return drapeau(drP);
    if (nom == "CY") return drapeau(drCY);
    // Unknown names give nothing, so callers go on to the symbol list.
    return std::nullopt;
}

} // namespace

const char* TexteAcces(uint8_t acces) {
    // Any value other than read-only or write-only, 0 included, prints as both.
    return acces == asLecture ? "l" : acces == asEcriture ? "e" : "le";
}

std::string TexteSurveillance(const TPointSurv& p) {
    std::string t = Format("%.4XH", unsigned(p.Debut));
    // A one-address range prints its start only: 2000H-2000H shows as 2000H.
    if (p.Fin != p.Debut) t += Format("-%.4XH", unsigned(p.Fin));
    return t + " " + TexteAcces(p.Acces) + " " + NomVue(p.Vue);
}

std::string TexteDeclenchement(const TDeclenchement& d) {
    // A step-out end takes precedence over the read/write distinction, and Adresse then holds the
    // return target.
    if (d.Sortie) return Format("retour de routine à %.4XH", unsigned(d.Adresse));
    if (d.Ecriture)
        return Format("écriture de %.4XH (%.2XH → %.2XH) par %.4XH", unsigned(d.Adresse), unsigned(d.Avant),
                      unsigned(d.Apres), unsigned(d.PC));
    return Format("lecture de %.4XH par %.4XH", unsigned(d.Adresse), unsigned(d.PC));
}

TSondesDebogueur::TSondesDebogueur(TMachine& m, const TListeSymboles& symboles) : M(m), FSymboles(symboles) {
    // MajChemin then clears SondeMemoire, since no watchpoint or step out exists yet.
    M.Sonde = this;
    MajChemin();
}

TSondesDebogueur::~TSondesDebogueur() {
    // The machine's hooks are cleared only if no other probe has replaced this one since.
    if (M.Sonde == this) {
        M.Sonde = nullptr;
        M.SondeMemoire = false;
    }
}

// --- Conditions -------------------------------------------------------------------

std::optional<std::string> TSondesDebogueur::VerifieCondition(const std::string& texte) const {
    if (SansBlancs(texte).empty()) return "condition vide";
    // Every name left undefined: the syntax is checked without values (so
    // that no division by zero of the moment refuses a sound condition),
    // then each name must be a register, a flag or a symbol.
    std::vector<std::string> noms;
    TContexteExpr ctx;
    ctx.Comparaisons = true;
    // Memory reads yield 0 and every symbol is reported undefined, so only syntax can throw here;
    // the names are collected for the check below.
    ctx.Octet = [](uint16_t) { return 0; };
    ctx.Symbole = [&noms](const std::string& nom) -> std::optional<int32_t> {
        noms.push_back(nom);
        return std::nullopt;
    };
    try {
        EvalueExpression(texte, ctx);
    } catch (const TErreurSource& e) {
        return std::string("condition incorrecte : ") + e.what();
    }
    // Each collected name must be a register, a flag or a symbol now, so a condition naming FOO
    // passes only while FOO is in the symbol list.
    for (const std::string& n : noms)
        if (!ValeurRegistreNomme(M, n) && IndexSymboleNomme(FSymboles, n) < 0)
            return "condition incorrecte : symbole inconnu " + n;
    return std::nullopt;
}

std::optional<std::string> TSondesDebogueur::PoseCondition(uint16_t adresse, const std::string& texte) {
    // The stored text is this form, so later evaluations see exactly the text that was checked.
    const std::string t = SansBlancs(texte);
    if (t.empty()) {
        // Erasing an address with no condition does nothing.
        FConditions.erase(adresse);
        return std::nullopt;
    }
    // A refused condition leaves the previous one in place.
    if (auto erreur = VerifieCondition(t)) return erreur;
    FConditions[adresse] = t;
    return std::nullopt;
}

std::string TSondesDebogueur::Condition(uint16_t adresse) const {
    const auto i = FConditions.find(adresse);
    return i == FConditions.end() ? std::string() : i->second;
}

TContexteExpr TSondesDebogueur::Contexte() const {
    TContexteExpr ctx;
    ctx.Comparaisons = true;
    ctx.Dollar = M.RegPC;
    ctx.Octet = [this](uint16_t a) { return int32_t(M.ReadMem(a, 0)); };
    ctx.Symbole = [this](const std::string& nom) -> std::optional<int32_t> {
        // Registers and flags win over a symbol of the same name.
        if (auto r = ValeurRegistreNomme(M, nom)) return r;
        const int i = IndexSymboleNomme(FSymboles, nom);
        if (i < 0) return std::nullopt;
        return FSymboles[size_t(i)].Adresse;
    };
    return ctx;
}

bool TSondesDebogueur::ConditionVraie(const std::string& texte) const {
    try {
        const TValeurExpr v = EvalueExpression(texte, Contexte());
        // An undefined name counts as true, like an expression that throws, so a stale condition
        // stops the processor rather than never firing.
        return !v.NonDefini.empty() || v.Valeur != 0;
    } catch (const TErreurSource&) {
        return true;
    }
}

std::optional<int32_t> TSondesDebogueur::Evalue(const std::string& texte, std::string& erreur) const {
    if (SansBlancs(texte).empty()) {
        erreur = "expression vide";
        return std::nullopt;
    }
    try {
        const TValeurExpr v = EvalueExpression(texte, Contexte());
        // Unlike ConditionVraie, an undefined name is an error here, reported with the name held
        // in NonDefini.
        if (v.NonDefini.empty()) return v.Valeur;
        erreur = "symbole inconnu " + v.NonDefini;
    } catch (const TErreurSource& e) {
        erreur = std::string("expression incorrecte : ") + e.what();
    }
    return std::nullopt;
}

void TSondesDebogueur::OublieSansPtArret() {
    // TblPtArret decides which addresses still have a breakpoint.
    std::erase_if(FConditions, [this](const auto& c) { return !EstPtArret(M.TblPtArret, c.first); });
}

bool TSondesDebogueur::ArretPermis(uint16_t adresse) {
    const auto i = FConditions.find(adresse);
    // A breakpoint without a condition always allows the stop.
    return i == FConditions.end() || ConditionVraie(i->second);
}

// --- Watchpoints --------------------------------------------------------------------

bool TSondesDebogueur::AjouteSurveillance(const TPointSurv& p) {
    TPointSurv q = p;
    // The range and a zero access mask are normalised before comparing, so 20FFH-2000H with access
    // 0 matches an existing 2000H-20FFH le.
    if (q.Fin < q.Debut) std::swap(q.Debut, q.Fin);
    if (q.Acces == 0) q.Acces = asLes2;
    // All four fields are compared, so the same range with another view is a separate watchpoint.
    if (std::find(FSurveillances.begin(), FSurveillances.end(), q) != FSurveillances.end()) return false;
    FSurveillances.push_back(q);
    MajChemin();
    return true;
}

int TSondesDebogueur::RetireSurveillance(uint16_t debut) {
    // Every watchpoint starting at debut goes, whatever its end, access or view; MajChemin runs
    // even when none matched.
    const size_t n = std::erase_if(FSurveillances, [debut](const TPointSurv& p) { return p.Debut == debut; });
    MajChemin();
    return int(n);
}

bool TSondesDebogueur::RetireSurveillanceNo(size_t index) {
    if (index >= FSurveillances.size()) return false;
    // The index is in list order, as returned by Surveillances.
    FSurveillances.erase(FSurveillances.begin() + std::ptrdiff_t(index));
    MajChemin();
    return true;
}

void TSondesDebogueur::EffaceSurveillances() {
    FSurveillances.clear();
    MajChemin();
}

bool TSondesDebogueur::Surveille(uint16_t adresse, uint8_t banque, uint8_t acces) const {
    for (const TPointSurv& p : FSurveillances) {
        // Ranges are inclusive at both ends, and an access kind missing from the mask skips the
        // entry.
        if (!(p.Acces & acces) || adresse < p.Debut || adresse > p.Fin) continue;
        // A CPU view matches any bank; Banque0 matches only bank 0, and any other view matches
        // only nonzero banks.
        if (p.Vue == TVueMemoire::CPU || (p.Vue == TVueMemoire::Banque0) == (banque == 0)) return true;
    }
    return false;
}

bool TSondesDebogueur::Touche(const TDeclenchement& d) {
    if (!FDeclenchement) FDeclenchement = d; // the first access of the instruction
    // Every hit stops the processor, even when its description is not kept.
    return true;
}

void TSondesDebogueur::ArmeSortie(uint16_t sp) {
    FSortie = sp;
    MajChemin();
}

void TSondesDebogueur::DesarmeSortie() {
    FSortie.reset();
    MajChemin();
}

// The first byte of the return address read by a return of the frame the
// step out began in.
bool TSondesDebogueur::FinDeSortie(uint16_t adresse, uint8_t banque, uint16_t pc) {
    // Reads below the armed SP belong to deeper calls, and the opcode at pc, read from the code
    // bank, must be a return, so a plain load from the stack does not end the step.
    if (!FSortie || adresse < *FSortie || !EstRet(M.ReadMem(pc, BanqueCode(M)))) return false;
    // The two bytes are little-endian: 34H at adresse and 12H after it give the return address
    // 1234H.
    const uint16_t retour = uint16_t(M.ReadMem(adresse, banque) | M.ReadMem(uint16_t(adresse + 1), banque) << 8);
    // Avant and Apres stay 0; Sortie, the last field, is left out of the braces and set after.
    TDeclenchement d{false, retour, banque, 0, 0, pc};
    d.Sortie = true;
    return Touche(d);
}

bool TSondesDebogueur::Lecture(uint16_t adresse, uint8_t banque, uint8_t valeur, uint16_t pc) {
    // A step-out end is checked before watchpoints, so it is reported even on an unwatched stack
    // read.
    if (FinDeSortie(adresse, banque, pc)) return true;
    if (!Surveille(adresse, banque, asLecture)) return false;
    return Touche({false, adresse, banque, valeur, valeur, pc});
}

bool TSondesDebogueur::Ecriture(uint16_t adresse, uint8_t banque, uint8_t avant, uint8_t apres, uint16_t pc) {
    // Writes never end a step out; only the return's read of the stack does.
    if (!Surveille(adresse, banque, asEcriture)) return false;
    return Touche({true, adresse, banque, avant, apres, pc});
}
