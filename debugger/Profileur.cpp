/*
 * Counts executions and T-states for each executed address, fed in batches of executed steps, and
 * follows calls and returns to measure how long each call target runs. Counts are kept per bank
 * and address, using bit 16 for the bank. A stack of open frames lets each return close the frames
 * it leaves; a per-target count of open frames makes recursion count once. The tables are
 * allocated on the first activation, and the counts are then read back in three ways: the hottest
 * addresses, per-routine totals between symbol starts, or CSV text.
 */
#include "debugger/Profileur.h"

#include <algorithm>
#include <map>

#include "core/Texte.h"
#include "debugger/JeuInstructions.h"

namespace {

// CALL, a taken Ccc (18 T-states), RST.
bool EstAppel(const TPasExecute& p) {
    // 0xCD is the unconditional CALL, so it always counts. A conditional call that is not taken
    // pushes nothing, so opening a frame for it would leave a frame that no return address
    // matches.
    const uint8_t op = p.Octets[0];
    return EstRst(op) || (EstCall(op) && (op == 0xCD || p.Etats == 18));
}

// RET, a taken Rcc (12 T-states).
bool EstRetour(const TPasExecute& p) {
    const uint8_t op = p.Octets[0];
    return EstRet(op) && (op == 0xC9 || p.Etats == 12);
}

// One routine range: its first address and the symbol name shown for it.
struct TBorne {
    uint16_t Debut;
    std::string Nom;
};

// The routines' starts in address order: one per address (its first
// symbol), "(sans symbole)" from 0000H when the first starts above.
std::vector<TBorne> Bornes(const TListeSymboles& symboles) {
    // The map keeps addresses sorted, and emplace keeps the first symbol seen for an address.
    // Symbols outside 0..FFFFH are dropped.
    std::map<uint16_t, std::string> parAdresse;
    for (const TSymbole& s : symboles)
        if (s.Adresse >= 0 && s.Adresse <= 0xFFFF) parAdresse.emplace(uint16_t(s.Adresse), s.Nom);
    std::vector<TBorne> b;
    // For example, if the lowest symbol is at 0100H, a "(sans symbole)" range covers 0000H-00FFH.
    // With no symbols at all, that single range covers the whole space.
    if (parAdresse.empty() || parAdresse.begin()->first > 0) b.push_back({0, "(sans symbole)"});
    for (const auto& [a, nom] : parAdresse) b.push_back({a, nom});
    return b;
}

} // namespace

void TProfileur::Active(bool actif) {
    // The tables are allocated only once. Turning the profiler off keeps every count, so it can be
    // read after the run.
    if (actif && FComptes.empty()) {
        FComptes.assign(TailleTablesAcces, TCompte{});
        FAppels.assign(0x10000, 0);
        FInclusif.assign(0x10000, 0);
        FOuverts.assign(0x10000, 0);
    }
    FActif = actif;
    // FOuverts must be reset together with the stack, or a target would keep a nonzero count of
    // frames that no longer exist and never add its inclusive time again.
    FPile.clear(); // an interval not followed leaves no frame behind
    std::fill(FOuverts.begin(), FOuverts.end(), 0);
}

void TProfileur::Raz() {
    std::fill(FComptes.begin(), FComptes.end(), TCompte{});
    // Raz clears the counts but keeps the allocated sizes, so Recoit can keep indexing them
    // directly.
    for (auto* v : {&FAppels, &FInclusif}) std::fill(v->begin(), v->end(), 0);
    std::fill(FOuverts.begin(), FOuverts.end(), 0);
    FPile.clear();
    FInstructions = FEtats = 0;
}

void TProfileur::Recoit(const TPasExecute* pas, uint32_t n) {
    if (!FActif) return;
    TCompte* const comptes = FComptes.data();
    for (uint32_t i = 0; i < n; ++i) {
        const TPasExecute& p = pas[i];
        // Bank bit 16 joins the 16-bit address; for example, bank 1 at 1234H gives index 11234H.
        const uint32_t lieu = uint32_t(p.Banque & 1) << 16 | p.Adresse;
        ++comptes[lieu].Executions;
        comptes[lieu].Etats += p.Etats;
        FEtats += p.Etats;
        // This is a cheap prefilter. CALL, RET, RST and their conditional forms all have both top
        // opcode bits set, so most steps skip the two classifiers.
        if ((p.Octets[0] & 0xC0) == 0xC0) [[unlikely]] {
            if (EstAppel(p)) Appel(p);
            else if (EstRetour(p)) Retour(p);
        }
    }
    FInstructions += n;
}

void TProfileur::Appel(const TPasExecute& p) {
    ++FAppels[p.PC];
    // FAppels is incremented before this check, so calls beyond ProfondeurMax still show in the
    // call counts.
    if (FPile.size() >= ProfondeurMax) return; // a runaway recursion: counted, not timed
    // Each frame keeps the SP seen at the call, the target (p.PC) and the running T-state total at
    // entry. A return compares against that SP, and the entry total is subtracted from FEtats when
    // the frame closes.
    FPile.push_back({p.SP, p.PC, FEtats});
    ++FOuverts[p.PC];
}

void TProfileur::Retour(const TPasExecute& p) {
    // The return read its address at SP - 2: every frame opened at or below it is left.
    const uint16_t lu = uint16_t(p.SP - 2);
    // Frames nearer the top of the stack have equal or lower SP, so one return can also close
    // frames whose returns were skipped. For example, a return with SP F000H reads at EFFEH and
    // closes every frame whose SP is at or below EFFEH.
    while (!FPile.empty() && FPile.back().SP <= lu) {
        const TCadre c = FPile.back();
        FPile.pop_back();
        // A recursive routine counts once, from its outermost entry.
        if (--FOuverts[c.Cible] == 0) FInclusif[c.Cible] += FEtats - c.Depart;
    }
}

uint64_t TProfileur::Executions(uint16_t adresse, uint8_t banque) const {
    // Before the first activation, the tables are empty and every address reports 0.
    return FComptes.empty() ? 0 : FComptes[uint32_t(banque & 1) << 16 | adresse].Executions;
}

std::vector<TProfilAdresse> TProfileur::Chaudes(size_t n) const {
    std::vector<TProfilAdresse> v;
    for (uint32_t i = 0; i < FComptes.size(); ++i)
        if (FComptes[i].Executions)
            v.push_back({uint16_t(i), uint8_t(i >> 16), FComptes[i].Executions, FComptes[i].Etats});
    // Entries are ordered by most T-states, then most executions, then lowest bank:address, so
    // ties come out in a fixed order.
    auto avant = [](const TProfilAdresse& a, const TProfilAdresse& b) {
        if (a.Etats != b.Etats) return a.Etats > b.Etats;
        if (a.Executions != b.Executions) return a.Executions > b.Executions;
        return (a.Banque << 16 | a.Adresse) < (b.Banque << 16 | b.Adresse);
    };
    const size_t k = std::min(n, v.size());
    // Only the first k entries are fully sorted; the rest are cut off. When n is 0, the result is
    // empty.
    std::partial_sort(v.begin(), v.begin() + ptrdiff_t(k), v.end(), avant);
    v.resize(k);
    return v;
}

std::vector<TProfilRoutine> TProfileur::Routines(const TListeSymboles& symboles) const {
    if (FComptes.empty()) return {};
    // Frames still open: the outermost of each target counts up to now.
    std::vector<uint64_t> inclusif = FInclusif;
    std::vector<bool> compte(0x10000, false);
    // FPile is pushed in call order, so the first frame met for a target is its outermost one.
    // Later frames for the same target are skipped, as when they close.
    for (const TCadre& c : FPile) {
        if (compte[c.Cible]) continue;
        compte[c.Cible] = true;
        inclusif[c.Cible] += FEtats - c.Depart;
    }
    const std::vector<TBorne> bornes = Bornes(symboles);
    std::vector<TProfilRoutine> v;
    for (size_t i = 0; i < bornes.size(); ++i) {
        TProfilRoutine r;
        r.Nom = bornes[i].Nom;
        r.Debut = bornes[i].Debut;
        // Each range ends one below the next start, and the last range ends at FFFFH. For example,
        // starts 0000H and 0100H give 0000H-00FFH and 0100H-FFFFH.
        r.Fin = i + 1 < bornes.size() ? uint16_t(bornes[i + 1].Debut - 1) : 0xFFFF;
        // a is 32-bit, so the loop ends after FFFFH instead of wrapping around.
        for (uint32_t a = r.Debut; a <= r.Fin; ++a) {
            // Exclusive time adds both banks at the same address. Calls and inclusive time are
            // keyed by 16-bit PC only.
            r.Exclusif += FComptes[a].Etats + FComptes[0x10000 | a].Etats;
            r.Appels += FAppels[a];
            r.Inclusif += inclusif[a];
        }
        // Ranges with no time and no calls are left out.
        if (r.Exclusif || r.Appels) v.push_back(std::move(r));
    }
    // stable_sort keeps address order among routines whose exclusive and inclusive times are both
    // equal.
    std::stable_sort(v.begin(), v.end(), [](const TProfilRoutine& a, const TProfilRoutine& b) {
        return a.Exclusif != b.Exclusif ? a.Exclusif > b.Exclusif : a.Inclusif > b.Inclusif;
    });
    return v;
}

std::string TProfileur::Csv(const TListeSymboles& symboles) const {
    std::string t = "adresse,banque,symbole,executions,etats_t\n";
    for (uint32_t i = 0; i < FComptes.size(); ++i) {
        if (!FComptes[i].Executions) continue;
        // The symbol is looked up by the 16-bit address, so both banks get the same name.
        std::string nom = NomSymbole(symboles, int32_t(i & 0xFFFF));
        // A name holding a comma or quote is wrapped in quotes so that it stays one CSV field.
        if (nom.find_first_of(",\"") != std::string::npos) nom = "\"" + nom + "\"";
        // Each row has the shape "1234,0,NAME,5,20": the hex address, the bank, the symbol, the
        // execution count and the T-states.
        t += Format("%.4X,%u,%s,%llu,%llu\n", unsigned(i & 0xFFFF), unsigned(i >> 16), nom.c_str(),
                    static_cast<unsigned long long>(FComptes[i].Executions),
                    static_cast<unsigned long long>(FComptes[i].Etats));
    }
    return t;
}
