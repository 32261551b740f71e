/*
 * Lets the machine be taken back to an earlier instruction and run forward again. Snapshots of the
 * machine's records are taken during runs, together with a log of outside events and the former
 * bytes of every sector written. A past instant is reached by restoring the nearest earlier
 * snapshot and undoing the sector writes made since. The machine then runs forward with a muted
 * host and muted stops, and the logged events and host snapshots are given again at their
 * instants. The run loop drives the recording through Reprise, Frontiere and Suspension, in that
 * order around each run; FCurseur against the event log's end tells past from present.
 */
#include "config/Retour.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <zstd.h>

#include "config/Poste.h"
#include "core/Hote.h"
#include "core/HorlogeMachine.h"
#include "core/Machine.h"
#include "core/OctetsLE.h"
#include "core/Texte.h"
#include "debugger/Inspection.h"
#include "debugger/JeuInstructions.h"

namespace {

// Instructions between two snapshots: at the interpreter's speed a step
// back replays at most this many, a few milliseconds.
constexpr uint64_t IntervalleInstructions = 4'000'000;

// Writes each block of the cliche as a 4-byte little-endian length followed by its bytes. The
// exact total is reserved first, so the output never reallocates.
std::vector<uint8_t> Serialise(const TCliche& c) {
    std::vector<uint8_t> o;
    size_t n = 0;
    for (const auto& v : c.Octets) n += 4 + v.size();
    o.reserve(n);
    TSortieLE s{o};
    for (const auto& v : c.Octets) {
        s.Entier(v.size(), 4);
        o.insert(o.end(), v.begin(), v.end());
    }
    return o;
}

// Reads back as many length-prefixed blocks as the cliche holds. It succeeds only when the reader
// reports completion afterwards, so a count mismatch or leftover bytes fail.
bool Deserialise(const std::vector<uint8_t>& o, TCliche& c) {
    TEntreeLE e(o);
    for (auto& v : c.Octets) v = e.Bloc();
    return e.Fini();
}

// Compresses at zstd level 1, favouring speed since a snapshot is taken every few million
// instructions. On a compression error it returns an empty vector.
std::vector<uint8_t> Compresse(const std::vector<uint8_t>& brut) {
    std::vector<uint8_t> p(ZSTD_compressBound(brut.size()));
    const size_t n = ZSTD_compress(p.data(), p.size(), brut.data(), brut.size(), 1);
    p.resize(ZSTD_isError(n) ? 0 : n);
    p.shrink_to_fit();
    return p;
}

// Needs the frame to record its content size, which ZSTD_compress writes. An unknown size, an
// error or a short result all give an empty vector, and Deserialise then reports the snapshot as
// unreadable.
std::vector<uint8_t> Decompresse(const std::vector<uint8_t>& p) {
    const unsigned long long n = ZSTD_getFrameContentSize(p.data(), p.size());
    if (n == ZSTD_CONTENTSIZE_ERROR || n == ZSTD_CONTENTSIZE_UNKNOWN) return {};
    std::vector<uint8_t> o(size_t(n), 0);
    const size_t r = ZSTD_decompress(o.data(), o.size(), p.data(), p.size());
    if (ZSTD_isError(r) || r != o.size()) return {};
    return o;
}

// `a` XOR `base` over a's length (base shorter: zeros beyond it).
void Combine(std::vector<uint8_t>& a, const std::vector<uint8_t>& base) {
    // XOR is its own inverse, so the same call delta-encodes in Prend and decodes in Brut.
    // Example: a = {1,2,3} and base = {1} give {0,2,3}; a keeps its length either way.
    const size_t n = std::min(a.size(), base.size());
    for (size_t i = 0; i < n; ++i) a[i] ^= base[i];
}

// The host seen by a run forward inside the history, beside the window: the
// machine's clock and timers as usual, but nothing shown, asked, slept or
// posted (the run has been seen once already), and no pacing.
class THoteMuet : public IHote {
public:
    // Keeps the real host so that the machine's timers, tick count and local time stay the real
    // ones during a replay.
    explicit THoteMuet(IHote& vrai) : FVrai(vrai) {}
    void MessageErreur(const std::string&) override {}
    void MessageInfo(const std::string&) override {}
    // Any question asked during a replay is answered no.
    bool Question(const std::string&) override { return false; }
    void Repeint() override {}
    void DemarreTimer(TTimer t, uint32_t ms) override { FVrai.DemarreTimer(t, ms); }
    void ArreteTimer(TTimer t) override { FVrai.ArreteTimer(t); }
    bool TimerActif(TTimer t) const override { return FVrai.TimerActif(t); }
    uint32_t TickCount() override { return FVrai.TickCount(); }
    THeureLocale HeureLocale() override { return FVrai.HeureLocale(); }
    void Dors(uint32_t) override {}
    void PosteMessage(const TMessage&) override {}
    uint32_t TrancheMax() override { return FVrai.TrancheMax(); }
    // The timers that fell due, without the message pump.
    void ApresTranche(uint32_t) override { FVrai.ApresPas(); }
    void ApresPas() override { FVrai.ApresPas(); }

private:
    IHote& FVrai;
};

// What a run must not see while the history runs forward: breakpoints,
// watchpoints, tracing, the printer's host output, a Ctrl+C.
class TMachineMuette {
public:
    // Strips the machine for the life of this object and puts everything back in the destructor.
    // The printer, tracing and the stop request are always detached. Breakpoints and probes are
    // kept only when `arrets` is set, which happens when a stop callback is given. The host is
    // swapped only when asked and one exists.
    TMachineMuette(TMachine& m, bool arrets, bool hoteMuet) : FM(m) {
        if (hoteMuet && m.Hote) {
            FHoteMuet.emplace(*m.Hote);
            // The muted host lives in FHoteMuet, so m.Hote points into this object until the
            // destructor restores FHote.
            FHote = std::exchange(m.Hote, &*FHoteMuet);
        }
        FImprimante = std::exchange(m.Imprimante, nullptr);
        FSuivi = std::exchange(m.Suivi, nullptr);
        FDemande = std::exchange(m.DemandeArret, nullptr);
        if (arrets) return;
        FTable = m.TblPtArret;
        m.TblPtArret.fill(0);
        FSonde = std::exchange(m.Sonde, nullptr);
        FSondeMemoire = std::exchange(m.SondeMemoire, false);
        FArrets = false;
    }
    // FHote stays null when no host was swapped, so the machine's host is then left as it is.
    // FArrets stays true when breakpoints were never taken away, and then nothing more is put
    // back.
    ~TMachineMuette() {
        if (FHote) FM.Hote = FHote;
        FM.Imprimante = FImprimante;
        FM.Suivi = FSuivi;
        FM.DemandeArret = FDemande;
        if (FArrets) return;
        FM.TblPtArret = FTable;
        FM.Sonde = FSonde;
        FM.SondeMemoire = FSondeMemoire;
    }
    TMachineMuette(const TMachineMuette&) = delete;
    TMachineMuette& operator=(const TMachineMuette&) = delete;

private:
    TMachine& FM;
    std::optional<THoteMuet> FHoteMuet;
    IHote* FHote = nullptr;
    IPortImprimante* FImprimante;
    TSuiviExecution* FSuivi;
    // The pointer through which a Ctrl+C asks the run to stop.
    const volatile std::sig_atomic_t* FDemande;
    TTblPtArret FTable{};
    ISondeMachine* FSonde = nullptr;
    bool FSondeMemoire = false;
    bool FArrets = true;
};

} // namespace

// Registers as the machine's journal and as the drives' guard, then starts the history from the
// current state.
TRetour::TRetour(TPoste& poste, THorlogeMachine& horloge, uint64_t capacite, bool hoteMuet)
    : FPoste(poste), FHorloge(horloge), FCapacite(capacite), FHoteMuet(hoteMuet) {
    TMachine& m = M();
    m.Journal = this;
    FPoste.Lecteurs.Garde = this;
    FChangements = FPoste.Lecteurs.ChangementsHote;
    Recommence(m);
}

// From the machine as it is now, with nothing behind it.
void TRetour::Recommence(TMachine& m) {
    FInstantanes.clear();
    FEvenements.clear();
    FEcritures.clear();
    FEvenementsOublies = FEcrituresOubliees = FCurseur = 0;
    FOctets = 0;
    FComplet.clear();
    FChangements = FPoste.Lecteurs.ChangementsHote;
    // UINT64_MAX means no rendez-vous: the run is not asked to stop anywhere for the journal.
    m.RendezVous = UINT64_MAX;
    // The first snapshot is always whole, since the list is empty.
    Prend(m);
    FFin = FInstantVu = m.NbInstructions;
    FFinUs = FHorloge.MaintenantUs;
    // The fingerprint of the standing machine, against which Reprise detects host changes.
    FEmpreinteArret = Empreintes(m, nullptr);
}

// Detaches only while still registered, so a newer journal or guard is left in place.
TRetour::~TRetour() {
    TMachine& m = M();
    if (m.Journal == this) {
        m.Journal = nullptr;
        m.RendezVous = UINT64_MAX;
    }
    if (FPoste.Lecteurs.Garde == this) FPoste.Lecteurs.Garde = nullptr;
}

TMachine& TRetour::M() const { return FPoste.Machine(); }

uint64_t TRetour::Present() const { return M().NbInstructions; }

// With no snapshot, only FFin itself can be reached.
uint64_t TRetour::Debut() const { return FInstantanes.empty() ? FFin : FInstantanes.front().Instruction; }

// Runs from the oldest snapshot's time to the later of the end time and the newest snapshot's
// time.
uint64_t TRetour::DureeUs() const {
    if (FInstantanes.empty()) return 0;
    const uint64_t fin = std::max(FFinUs, FInstantanes.back().TempsUs);
    return fin - FInstantanes.front().TempsUs;
}

// --- Snapshots ---------------------------------------------------------------

std::vector<uint8_t> TRetour::Brut(size_t i) const {
    // Walks back to the nearest whole snapshot, or to index 0 when none comes earlier. OublieTete
    // keeps a whole snapshot at the front.
    size_t j = i;
    while (j > 0 && !FInstantanes[j].Complet) --j;
    std::vector<uint8_t> base = Decompresse(FInstantanes[j].Octets);
    if (j == i) return base;
    // A partial snapshot holds its records XORed with that whole one, so XORing again restores
    // them.
    std::vector<uint8_t> o = Decompresse(FInstantanes[i].Octets);
    Combine(o, base);
    return o;
}

void TRetour::Prend(TMachine& m, bool hote) {
    // Brings the clock up to date so the cliche captures its current state.
    FHorloge.Synchronise(&m);
    std::vector<uint8_t> brut = Serialise(Cliche(m, &FHorloge));
    TInstantane s;
    s.Instruction = m.NbInstructions;
    s.TempsUs = FHorloge.MaintenantUs;
    s.NbEvenements = FEvenementsOublies + FEvenements.size();
    s.NbEcritures = FEcrituresOubliees + FEcritures.size();
    s.Hote = hote;
    FHoteFait = s.Instruction;
    // A later look at the same instant (a change of the host) stands for it.
    bool complet = false;
    // A snapshot at the same instruction is replaced rather than added. It keeps the old one's
    // whole and host flags, so a group's base is never lost and a host change is not forgotten.
    if (!FInstantanes.empty() && FInstantanes.back().Instruction == s.Instruction) {
        complet = FInstantanes.back().Complet;
        s.Hote = s.Hote || FInstantanes.back().Hote;
        FOctets -= FInstantanes.back().Octets.size();
        FInstantanes.pop_back();
    }
    size_t depuis = 0;
    // Counts the partial snapshots after the last whole one.
    for (auto it = FInstantanes.rbegin(); it != FInstantanes.rend() && !it->Complet; ++it) ++depuis;
    // Whole when the replaced one was whole, the list is empty, no base exists, or the group is
    // full. Example with Groupe = 16: after one whole and 15 partials, depuis = 15 and 15 + 1 >=
    // 16, so this one is whole.
    complet = complet || FInstantanes.empty() || depuis + 1 >= Groupe || FComplet.empty();
    if (complet) {
        s.Complet = true;
        s.Octets = Compresse(brut);
        FComplet = std::move(brut);
    } else {
        // Each partial is relative to the last whole snapshot only, not to the partial before it.
        // Dropping a partial therefore never breaks another.
        Combine(brut, FComplet);
        s.Octets = Compresse(brut);
    }
    // FOctets counts compressed snapshot sizes plus the pre-images of sector writes.
    FOctets += s.Octets.size();
    FInstantanes.push_back(std::move(s));
    Allege();
}

void TRetour::ChangeCapacite(uint64_t capacite) {
    FCapacite = capacite;
    Allege();
}

// Over the memory given: first the partial snapshots of the older half go,
// then the oldest whole ones with what depends on them.
void TRetour::Allege() {
    if (FOctets <= FCapacite) return;
    // Only partials below the middle index are candidates, and index 0 is always kept. The check
    // on FOctets inside the loop stops dropping as soon as the total fits.
    const size_t moitie = FInstantanes.size() / 2;
    std::deque<TInstantane> gardes;
    for (size_t i = 0; i < FInstantanes.size(); ++i) {
        TInstantane& s = FInstantanes[i];
        if (i > 0 && i < moitie && !s.Complet && FOctets > FCapacite) {
            FOctets -= s.Octets.size();
            continue;
        }
        gardes.push_back(std::move(s));
    }
    FInstantanes = std::move(gardes);
    // Stops when the total fits or when only the last group remains.
    while (FOctets > FCapacite && OublieTete()) {
    }
}

// The oldest whole snapshot and those that depend on it go, when another
// whole one follows.
bool TRetour::OublieTete() {
    // Finds the next whole snapshot after the front; without one nothing is dropped.
    size_t suivant = 1;
    while (suivant < FInstantanes.size() && !FInstantanes[suivant].Complet) ++suivant;
    if (suivant >= FInstantanes.size()) return false;
    // Example: whole snapshots at indexes 0 and 16 mean 16 snapshots go and index 16 becomes the
    // front.
    for (size_t k = 0; k < suivant; ++k) {
        FOctets -= FInstantanes.front().Octets.size();
        FInstantanes.pop_front();
    }
    const TInstantane& t = FInstantanes.front();
    // Events and writes counted before the new front can no longer be replayed. The forgotten
    // counters grow so that the absolute indexes stored in snapshots and in FCurseur stay valid.
    while (FEvenementsOublies < t.NbEvenements && !FEvenements.empty()) {
        FEvenements.pop_front();
        ++FEvenementsOublies;
    }
    while (FEcrituresOubliees < t.NbEcritures && !FEcritures.empty()) {
        FOctets -= FEcritures.front().Avant.size();
        FEcritures.pop_front();
        ++FEcrituresOubliees;
    }
    return true;
}

// --- Events -----------------------------------------------------------------

void TRetour::Note(TMachine& m, TGenre genre, uint16_t entree) {
    // An event coming while the machine is back in the past drops the recorded future first.
    if (DansLePasse()) Branche(m);
    uint64_t t = m.InstantHote();
    // The log's instants never go backwards, which DonneEvenements relies on when it stops at the
    // first future event.
    if (!FEvenements.empty()) t = std::max(t, FEvenements.back().Instruction);
    FEvenements.push_back({t, genre, entree});

    // The cursor moves to the log's end: the event has already acted, so it counts as given.
    FCurseur = FEvenementsOublies + FEvenements.size();
}

bool TRetour::Touche(TMachine& m, uint16_t entree) {
    // Returning false drops the key, since the replayed log owns the keyboard.
    if (FInterne) return false; // nothing from outside while the history runs forward
    // An event being given again is not logged a second time, but it still goes into the queue.
    if (!FApplique) Note(m, TGenre::Touche, entree);
    return true;
}

void TRetour::Imprime(TMachine& m) {
    if (FInterne) return;
    const uint64_t t = m.InstantHote();
    // Keeps one instant per segment, a segment starting at the newest snapshot. A print in the
    // same segment moves the last entry forward instead of adding one.
    const uint64_t segment = FInstantanes.empty() ? 0 : FInstantanes.back().Instruction;
    if (!FImpressions.empty() && FImpressions.back() >= segment) FImpressions.back() = t;
    else FImpressions.push_back(t);
    while (FImpressions.size() > 1 && FImpressions.front() < Debut()) FImpressions.pop_front();
}

bool TRetour::ImpressionEntre(uint64_t depuis, uint64_t jusqua) const {
    // The interval is open at `depuis` and closed at `jusqua`.
    return std::any_of(FImpressions.begin(), FImpressions.end(),
                       [&](uint64_t t) { return t > depuis && t <= jusqua; });
}

void TRetour::Raz(TMachine& m) {
    // Nothing is logged during a replay or a run forward. Nothing is logged within a host
    // modification either, since ApresModification then takes a host snapshot instead.
    if (!FApplique && !FInterne && FModifications == 0) Note(m, TGenre::Raz, 0);
}

void TRetour::Int(TMachine& m) {
    if (!FApplique && !FInterne && FModifications == 0) Note(m, TGenre::Int, 0);
}

void TRetour::DonneEvenements(TMachine& m) {
    const uint64_t n = m.NbInstructions;
    // Gives, in log order, every event due at or before the current instruction, and stops at the
    // first later one.
    while (FCurseur < FEvenementsOublies + FEvenements.size()) {
        const TEvenementRetour& e = FEvenements[FCurseur - FEvenementsOublies];
        if (e.Instruction > n) break;
        ++FCurseur;
        // Synchronises so that a timer started by the event counts from this instant.
        FHorloge.Synchronise(&m); // a timer the event starts counts from now
        // Tells Touche, Raz and Int that this event is being replayed, so it is not logged again.
        FApplique = true;
        switch (e.Genre) {
        case TGenre::Touche: m.AjouteTouche(e.Entree); break;
        case TGenre::Raz: m.TBRazClick(); break;
        case TGenre::Int: m.TBIntClick(); break;
        }
        FApplique = false;
    }
    // What the host changed at this instant, as the snapshot taken then.
    const size_t i = ProchainHote(FHoteFait);
    if (i < FInstantanes.size() && FInstantanes[i].Instruction == n) {
        std::string erreur;
        FHoteFait = n;
        Applique(i, erreur);
    }
}

size_t TRetour::ProchainHote(uint64_t apres) const {
    // Strictly after `apres`, then the first snapshot marked as a host change.
    auto it = std::upper_bound(FInstantanes.begin(), FInstantanes.end(), apres,
                               [](uint64_t n, const TInstantane& s) { return n < s.Instruction; });
    while (it != FInstantanes.end() && !it->Hote) ++it;
    return size_t(it - FInstantanes.begin());
}

void TRetour::PlaceRendezVous(TMachine& m, uint64_t cible) const {
    // The nearest of the target, the next host snapshot and the next event. The run comes back at
    // that instant so each one is given on time.
    uint64_t r = cible;
    if (const size_t i = ProchainHote(FHoteFait); i < FInstantanes.size()) r = std::min(r, FInstantanes[i].Instruction);
    if (FCurseur < FEvenementsOublies + FEvenements.size())
        r = std::min(r, FEvenements[FCurseur - FEvenementsOublies].Instruction);
    m.RendezVous = r;
}

// The future recorded beyond the present instant is dropped.
void TRetour::Branche(TMachine& m) {
    const uint64_t n = m.NbInstructions;
    // Events the cursor has not reached are the future, and they are erased.
    const size_t garde = FCurseur - FEvenementsOublies;
    FEvenements.erase(FEvenements.begin() + long(garde), FEvenements.end());
    // Snapshots beyond the present, or counting erased events, go, but one always remains. Sector
    // write records are left in place.
    while (FInstantanes.size() > 1 &&
           (FInstantanes.back().Instruction > n || FInstantanes.back().NbEvenements > FCurseur)) {
        FOctets -= FInstantanes.back().Octets.size();
        FInstantanes.pop_back();
    }
    size_t j = FInstantanes.size() - 1;
    while (j > 0 && !FInstantanes[j].Complet) --j;
    FComplet = Decompresse(FInstantanes[j].Octets);
    FFin = n;
    m.RendezVous = UINT64_MAX;
}

// --- The journal of the run loop ----------------------------------------------

void TRetour::Reprise(TMachine& m) {
    if (FInterne) return;
    // Another instant put in by the host (a state loaded): the history
    // starts again from it.
    if (m.NbInstructions != FInstantVu) return Recommence(m);
    const bool disques = FPoste.Lecteurs.ChangementsHote != FChangements;
    // Drive changes or a different fingerprint of the records mean the host edited the machine
    // while it stood. That change becomes a host snapshot, after the recorded future is dropped.
    const bool change = disques || !FEmpreinteArret || Empreintes(m, nullptr) != *FEmpreinteArret;
    if (change) {
        if (DansLePasse()) Branche(m);
        FChangements = FPoste.Lecteurs.ChangementsHote;
        Prend(m, true);
    }
    // Still in the past, the run must come back at the next event, host snapshot or the recorded
    // end.
    if (DansLePasse()) PlaceRendezVous(m, FFin);
}

void TRetour::Frontiere(TMachine& m) {
    if (FInterne) {
        // Inside Avance the log is replayed up to FCible, and nothing is recorded.
        DonneEvenements(m);
        PlaceRendezVous(m, FCible);
        return;
    }
    const uint64_t n = m.NbInstructions;
    if (DansLePasse()) {
        // Giving events may use up the log and reach FFin; the run is then in the present again.
        DonneEvenements(m);
        if (DansLePasse()) return PlaceRendezVous(m, FFin);
        m.RendezVous = UINT64_MAX; // the present again
    }
    // In the present the recorded end follows the machine.
    FFin = n;
    FFinUs = FHorloge.MaintenantUs;
    if (FPoste.Lecteurs.ChangementsHote != FChangements) {
        FChangements = FPoste.Lecteurs.ChangementsHote;
        return Prend(m, true);
    }
    // Regular snapshots: with the last at 8,000,000, the next is taken at the first boundary at or
    // beyond 12,000,000.
    if (n >= FInstantanes.back().Instruction + IntervalleInstructions) Prend(m);
}

void TRetour::Suspension(TMachine& m) {
    if (FInterne) return;
    // Remembered so that Reprise can tell whether the host moved the machine.
    FInstantVu = m.NbInstructions;
    if (!DansLePasse()) {
        // In the past the recorded end stays; in the present it follows the machine.
        FFin = std::max(FFin, m.NbInstructions);
        FFinUs = std::max(FFinUs, FHorloge.MaintenantUs);
    }
    FEmpreinteArret = Empreintes(m, nullptr);
}

void TRetour::AvantModification(TMachine&) { ++FModifications; }

void TRetour::ApresModification(TMachine& m) {
    // Only the outermost of nested modifications acts.
    if (--FModifications > 0 || !m.BoucleActive || FInterne) return; // standing still: Reprise sees it
    if (m.NbInstructions < FFin && !DansLePasse()) return Recommence(m);
    if (DansLePasse()) Branche(m);
    Prend(m, true);
}

void TRetour::AvantEcriture(int slot, int64_t debut, int64_t longueur) {
    const Param_Disque& d = FPoste.Lecteurs.Disques[size_t(slot)];
    // The write is stamped with the slice's done instructions, and with the drive's change count
    // so that Restaure can tell whether the same image is still there.
    TEcriture e{M().NbInstructions + M().FaitesTranche, slot, FPoste.Lecteurs.ChangementsHote[size_t(slot)], debut,
                std::vector<uint8_t>(size_t(longueur), 0)};
    try {
        // The sectors' current content is read before the controller overwrites it.
        d.Fichier.Lit(debut, e.Avant.data(), longueur);
    } catch (const TErreurES&) {
        return; // the write will fail the same way
    }
    FOctets += e.Avant.size();
    FEcritures.push_back(std::move(e));
}

// --- Going back ---------------------------------------------------------------

bool TRetour::Restaure(size_t i, std::vector<std::string>& avis, std::string& erreur) {
    const TInstantane& s = FInstantanes[i];
    // The sectors written since, newest first.
    std::array<bool, NbLecteurs + 1> dits{};
    TLecteurs& l = FPoste.Lecteurs;
    // Undoes the writes made after the snapshot, newest first, so a sector written twice ends with
    // its oldest content.
    while (FEcrituresOubliees + FEcritures.size() > s.NbEcritures && !FEcritures.empty()) {
        const TEcriture& e = FEcritures.back();
        Param_Disque& d = l.Disques[size_t(e.Slot)];
        // A drive whose image was changed or closed since is left alone, and it is named once in
        // `avis`.
        if (l.ChangementsHote[size_t(e.Slot)] == e.Changements && d.Fichier.Ouvert()) {
            try {
                d.Fichier.Ecrit(e.Debut, e.Avant.data(), int64_t(e.Avant.size()));
            } catch (const TErreurES& x) {
                avis.push_back(x.what());
            }
        } else if (!dits[size_t(e.Slot)]) {
            dits[size_t(e.Slot)] = true;
            avis.push_back(Format("lecteur %d : l'image a changé depuis, ses secteurs sont laissés tels quels",
                                  LecteurDuSlot(e.Slot)));
        }
        FOctets -= e.Avant.size();
        FEcritures.pop_back();
    }
    if (!Applique(i, erreur)) return false;
    // The cursor and FHoteFait move to the snapshot, so only events and host snapshots after it
    // replay.
    FCurseur = s.NbEvenements;
    FHoteFait = s.Instruction;
    return true;
}

bool TRetour::Applique(size_t i, std::string& erreur) {
    TMachine& m = M();
    const TInstantane& s = FInstantanes[i];
    TCliche cible;
    // An unreadable snapshot leaves the machine untouched.
    if (!Deserialise(Brut(i), cible)) {
        erreur = "l'instantané de l'instruction " + NombreFr(int64_t(s.Instruction)) + " est illisible";
        return false;
    }
    FHorloge.Synchronise(&m);
    size_t composant = 0;
    // Only what differs between the current records and the target is written back; an empty
    // difference needs nothing.
    const std::vector<uint8_t> d = CodeDifference(Cliche(m, &FHorloge), cible);
    return d.empty() || AppliqueDifference(m, &FHorloge, d, composant, erreur);
}

bool TRetour::Avance(uint64_t cible, const std::function<bool(const TRapportArret&)>& surArret) {
    TMachine& m = M();
    // Breakpoints stay only when a stop callback is given. FInterne makes the journal calls replay
    // without recording.
    TMachineMuette muette(m, bool(surArret), FHoteMuet);
    FInterne = true;
    FCible = cible;
    m.DebutCourse = -1;
    bool ok = true;
    while (m.NbInstructions < cible && !m.FinEmul) {
        if (m.EtatCPU == CPUStop) m.ChangeEtatCPU(CPURun);
        PlaceRendezVous(m, cible);
        // Executes at most the remaining instruction count; the rendez-vous may end it earlier.
        const TRapportArret r = m.Execute(cible - m.NbInstructions);
        if (m.NbInstructions >= cible) break;
        // A halted CPU waits for an outside event. When none is due, or the event did not wake the
        // CPU, the target cannot be reached.
        if (m.EtatCPU == CPUHalt) {
            const size_t avant = FCurseur;
            DonneEvenements(m);
            if (FCurseur == avant || m.EtatCPU == CPUHalt) {
                ok = false; // the machine waits: nothing reaches it before the target
                break;
            }
        } else if (m.EtatCPU == CPUStop && surArret) {
            if (!surArret(r)) break;
            m.DebutCourse = m.RegPC; // go on past this stop
        }
    }
    m.RendezVous = UINT64_MAX;
    FInterne = false;
    // True only when the machine stands exactly at the target.
    return ok && m.NbInstructions == cible;
}

bool TRetour::VaA(uint64_t instruction, std::vector<std::string>& avis, std::string& erreur) {
    TMachine& m = M();
    if (m.BoucleActive) {
        erreur = "le processeur tourne : arrêtez-le d'abord";
        return false;
    }
    // Example: with history 1,000 to 9,000, asking for 500 or 9,500 fails with this message.
    if (instruction < Debut() || instruction > FFin) {
        erreur = "l'instruction " + NombreFr(int64_t(instruction)) + " est hors de l'historique (" +
                 NombreFr(int64_t(Debut())) + " à " + NombreFr(int64_t(FFin)) + ")";
        return false;
    }
    // In the present the current count may be beyond FFin, and it still belongs to the reachable
    // range.
    if (!DansLePasse()) FFin = std::max(FFin, m.NbInstructions);
    // Going back restores the latest snapshot at or before the target, falling back to index 0.
    // Going forward only replays from where the machine stands.
    if (instruction < m.NbInstructions) {
        size_t i = FInstantanes.size() - 1;
        while (i > 0 && FInstantanes[i].Instruction > instruction) --i;
        if (!Restaure(i, avis, erreur)) return false;
    }
    if (!Avance(instruction, nullptr)) {
        erreur = "l'instruction " + NombreFr(int64_t(instruction)) + " n'a pas pu être atteinte";
        return false;
    }
    if (m.EtatCPU == CPURun) m.ChangeEtatCPU(CPUStop);
    // Refreshing the fingerprint, drive changes and stand point keeps the next Reprise from taking
    // this move for a host change.
    FEmpreinteArret = Empreintes(m, nullptr);
    FChangements = FPoste.Lecteurs.ChangementsHote;
    FInstantVu = m.NbInstructions;
    return true;
}

uint64_t TRetour::Avant(uint64_t n) const {
    const uint64_t present = M().NbInstructions;
    // Example: with the present at 1,000 and Debut() at 900, n = 200 gives 900 and n = 50 gives
    // 950.
    return present - Debut() <= n ? Debut() : present - n;
}

// Back segment by segment from the one holding `fin`: the machine is put
// at each segment's start and `cherche` runs it up to the segment's end;
// the first instant found ends the search.
std::optional<uint64_t> TRetour::DernierDuPasse(uint64_t fin, const std::function<std::optional<uint64_t>(uint64_t)>& cherche) {
    std::vector<std::string> avis;
    std::string erreur;
    // Newest snapshot first; those at or after `fin` are skipped. Each segment searched narrows
    // `fin` to its own start, and a failed VaA ends the search.
    for (size_t i = FInstantanes.size(); i-- > 0;) {
        const uint64_t debut = FInstantanes[i].Instruction;
        if (debut >= fin) continue;
        if (!VaA(debut, avis, erreur)) break;
        if (const auto t = cherche(fin)) return t;
        fin = debut;
    }
    return std::nullopt;
}

std::optional<std::pair<uint64_t, TRapportArret>> TRetour::DernierArret() {
    TMachine& m = M();
    const uint64_t present = m.NbInstructions;
    std::optional<TRapportArret> rapport;
    const auto t = DernierDuPasse(present, [&](uint64_t fin) {
        std::optional<uint64_t> dernier;
        // A breakpoint met at the very start of a segment counts too.
        Avance(fin, [&](const TRapportArret& r) {
            if (m.NbInstructions >= fin) return false;
            dernier = m.NbInstructions;
            rapport = r;
            return true;
        });
        return dernier;
    });
    std::vector<std::string> avis;
    std::string erreur;
    // The machine ends at the instant found, or back at the present when none was.
    VaA(t.value_or(present), avis, erreur);
    if (!t) return std::nullopt;
    return std::make_pair(*t, *rapport);
}

std::optional<uint64_t> TRetour::AvantAppel() {
    TMachine& m = M();
    const uint64_t present = m.NbInstructions;
    if (present <= Debut()) return std::nullopt;
    const uint16_t sp = m.RegSP;
    std::vector<std::string> avis;
    std::string erreur;
    // The instruction just before: a plain one or the return of a routine.
    if (!VaA(present - 1, avis, erreur)) return std::nullopt;
    // A RET pops the stack, so a genuine return shows a lower SP before it than now. Otherwise the
    // previous instruction itself is the answer.
    if (!EstRet(m.ReadMem(m.RegPC, BanqueCode(m))) || m.RegSP >= sp) return present - 1;
    // A return: the call it came back from, the latest CALL or RST met at
    // the stack depth of now.
    const auto t = DernierDuPasse(present - 1, [&](uint64_t fin) {
        std::optional<uint64_t> trouve;
        FInterne = true;
        FCible = fin;
        {
            // Single steps with no breakpoints, noting each CALL or RST taken at the current
            // depth; the last one noted wins.
            TMachineMuette muette(m, false, FHoteMuet);
            while (m.NbInstructions < fin) {
                const uint8_t op = m.ReadMem(m.RegPC, BanqueCode(m));
                if (m.RegSP == sp && (EstCall(op) || EstRst(op))) trouve = m.NbInstructions;
                if (m.EtatCPU == CPUStop) m.ChangeEtatCPU(CPURun);
                PlaceRendezVous(m, fin);
                m.Execute(1);
                // Events are not given here, so a halted CPU ends the segment's scan.
                if (m.EtatCPU == CPUHalt) break;
            }
        }
        FInterne = false;
        m.RendezVous = UINT64_MAX;
        return trouve;
    });
    VaA(t.value_or(present - 1), avis, erreur);
    // Without a call found, the machine stays one instruction back.
    return t.value_or(present - 1);
}
